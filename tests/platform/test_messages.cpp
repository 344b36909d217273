/*
 * Exercises a window-message layer on top of the Qt event loop: targets register for a handle, and
 * posted, sent and timer messages reach their WindowProc. Recorder stores what it receives, and
 * the tests pump events on the GUI thread until the expected state appears. Waiting for a worker
 * that is blocked in SendMessage requires pumping before joining. Several tests destroy the target
 * early to check that its handle, queued messages and timers end with it.
 */
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include "platform/messages.h"
#include "test_app.h"

namespace {

struct Received {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    std::vector<uint8_t> payload;
    // Tells a message without a payload from one whose payload is empty, since both leave the
    // vector empty.
    bool hadPayload;
    bool onGuiThread;
};

class Recorder final : public IMessageTarget {
public:
    Recorder() { hwnd = RegisterMessageTarget(this); }
    // Unregistering comes before the members are destroyed, so no WindowProc call can find a dead
    // mutex or vector.
    ~Recorder() override { UnregisterMessageTarget(hwnd); }

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        // The payload is available only during the call, so it is copied below; outside a call the
        // pointer is null.
        const std::vector<uint8_t>* p = CurrentMessagePayload();
        std::lock_guard lock(mutex);
        got.push_back({msg, wParam, lParam, p ? *p : std::vector<uint8_t> {}, p != nullptr,
                       QThread::currentThread() == TestApp().thread()});
        // Doubling makes the reply recognisable: sending 21 must return 42, while 0 stands for a
        // message that was not handled.
        return LRESULT(wParam) * 2;
    }
    size_t Count()
    {
        std::lock_guard lock(mutex);
        return got.size();
    }

    HWND hwnd = 0;
    std::mutex mutex;
    std::vector<Received> got;
};

class MessagesTest : public ::testing::Test {
protected:
    void SetUp() override { TestApp(); }
};

TEST_F(MessagesTest, PostFromAnotherThreadArrivesInOrderOnTheGuiThread)
{
    Recorder r;
    std::thread worker([&] {
        for (WPARAM i = 0; i < 50; ++i)
            EXPECT_TRUE(PostMessage(r.hwnd, WM_USER + 1, i, -LPARAM(i)));
        EXPECT_TRUE(PostMessage(r.hwnd, WM_USER + 2, 0, 0, std::vector<uint8_t> {1, 2, 3}));
    });
    // Joining before pumping works because PostMessage only queues and does not wait for delivery.
    worker.join();
    // 50 plain messages plus the one with a payload.
    ASSERT_TRUE(PumpUntil([&] { return r.Count() == 51; }));
    for (WPARAM i = 0; i < 50; ++i) {
        EXPECT_EQ(r.got[i].wParam, i);
        EXPECT_EQ(r.got[i].lParam, -LPARAM(i));
        EXPECT_FALSE(r.got[i].hadPayload);
        EXPECT_TRUE(r.got[i].onGuiThread);
    }
    EXPECT_TRUE(r.got[50].hadPayload);
    EXPECT_EQ(r.got[50].payload, (std::vector<uint8_t> {1, 2, 3}));
    EXPECT_EQ(CurrentMessagePayload(), nullptr);
}

TEST_F(MessagesTest, SendIsDirectOnGuiThreadAndBlocksElsewhere)
{
    Recorder r;
    EXPECT_EQ(SendMessage(r.hwnd, WM_USER, 21, 0), 42);
    // No events were pumped, so the message was handled inside SendMessage itself.
    EXPECT_EQ(r.Count(), 1u);

    std::atomic<LRESULT> result {-1};
    std::thread worker([&] { result = SendMessage(r.hwnd, WM_USER, 5, 0); });
    // The worker's send completes only while this thread runs events; joining first would
    // deadlock.
    ASSERT_TRUE(PumpUntil([&] { return result.load() != -1; }));
    worker.join();
    EXPECT_EQ(result.load(), 10);
    EXPECT_TRUE(r.got[1].onGuiThread);
}

TEST_F(MessagesTest, StaleHandlesAreDetected)
{
    HWND old;
    {
        Recorder r;
        old = r.hwnd;
        EXPECT_TRUE(IsWindow(old));
        // Queued for a target that goes away: dropped, never delivered to freed memory.
        EXPECT_TRUE(PostMessage(old, WM_USER, 1, 0));
        EXPECT_TRUE(PostMessage(old, WM_USER, 2, 0, std::vector<uint8_t>(64, 7)));
    }
    // Runs the queue after the target is gone, which is when the two posts would be delivered if
    // they had been kept.
    QCoreApplication::processEvents();
    EXPECT_FALSE(IsWindow(old));
    EXPECT_FALSE(PostMessage(old, WM_USER, 1, 0));
    EXPECT_EQ(SendMessage(old, WM_USER, 1, 0), 0);
    EXPECT_FALSE(IsWindow(0));
    Recorder next;
    EXPECT_NE(next.hwnd, old);  // ids are not reused at once
}

TEST_F(MessagesTest, BlockedSenderIsReleasedWhenTargetGoes)
{
    auto r = std::make_unique<Recorder>();
    const HWND hwnd = r->hwnd;
    std::atomic<bool> done {false};
    std::atomic<LRESULT> result {-1};
    std::thread worker([&] {
        result = SendMessage(hwnd, WM_USER, 9, 0);
        done = true;
    });
    // Let the send get queued, then remove the target before the GUI thread handles it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // No events run on this thread before this point, so the send cannot have been handled; a
    // delivered one would have returned 18, not 0.
    r.reset();
    ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(result.load(), 0);
}

TEST_F(MessagesTest, UnregisterFromWorkerWaitsForRunningCall)
{
    class Slow final : public IMessageTarget {
    public:
        LRESULT WindowProc(UINT, WPARAM, LPARAM) override
        {
            entered = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            finished = true;
            return 1;
        }
        std::atomic<bool> entered {false};
        std::atomic<bool> finished {false};
    } slow;
    const HWND hwnd = RegisterMessageTarget(&slow);
    std::atomic<bool> finishedBeforeReturn {false};
    std::atomic<bool> unregistered {false};
    std::thread worker([&] {
        // Waits until WindowProc is running, so that the unregistering below overlaps the call.
        while (!slow.entered)
            std::this_thread::yield();
        UnregisterMessageTarget(hwnd);
        // Read straight after unregistering: if that did not wait for the 100 ms call, this would
        // still be false.
        finishedBeforeReturn = slow.finished.load();
        unregistered = true;
    });
    EXPECT_EQ(SendMessage(hwnd, WM_USER, 0, 0), 1);
    worker.join();
    EXPECT_TRUE(unregistered);
    EXPECT_TRUE(finishedBeforeReturn);
}

TEST_F(MessagesTest, TimersDeliverWmTimerUntilKilled)
{
    Recorder r;
    EXPECT_EQ(SetTimer(r.hwnd, 7, 15), 7u);
    EXPECT_EQ(SetTimer(r.hwnd, 8, 15), 8u);
    // Both timers must fire repeatedly and keep their own ids; the lock is taken because the
    // predicate reads the list directly.
    ASSERT_TRUE(PumpUntil([&] {
        std::lock_guard lock(r.mutex);
        int seven = 0, eight = 0;
        for (const Received& m : r.got) {
            seven += m.msg == WM_TIMER && m.wParam == 7;
            eight += m.msg == WM_TIMER && m.wParam == 8;
        }
        return seven >= 3 && eight >= 3;
    }));
    EXPECT_TRUE(KillTimer(r.hwnd, 7));
    EXPECT_FALSE(KillTimer(r.hwnd, 7));
    EXPECT_TRUE(KillTimer(r.hwnd, 8));
    // Handles whatever is already queued before the count is taken, so a late tick is not mistaken
    // for a running timer.
    QCoreApplication::processEvents();
    const size_t count = r.Count();
    // The predicate never holds, so this just runs events for 80 ms, over five periods of the
    // killed timers.
    PumpUntil([] { return false; }, 80);
    EXPECT_EQ(r.Count(), count);

    EXPECT_EQ(SetTimer(0xDEADu, 1, 10), 0u);  // no such window
    // Starts at 1 so that the 0 checked below must come from the refused call on the worker
    // thread.
    size_t fromWorker = 1;
    std::thread([&] { fromWorker = SetTimer(r.hwnd, 1, 10); }).join();
    EXPECT_EQ(fromWorker, 0u);
}

TEST_F(MessagesTest, TimersStopWithTheirTarget)
{
    auto r = std::make_unique<Recorder>();
    ASSERT_EQ(SetTimer(r->hwnd, 1, 10), 1u);
    ASSERT_TRUE(PumpUntil([&] { return r->Count() >= 1; }));
    // The handle is copied because the Recorder that holds it is destroyed next.
    const HWND hwnd = r->hwnd;
    r.reset();
    PumpUntil([] { return false; }, 50);  // a stale timer would touch freed memory here (ASan)
    EXPECT_FALSE(KillTimer(hwnd, 1));
}

}  // namespace
