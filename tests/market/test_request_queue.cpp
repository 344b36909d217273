// The request ring of the request/reply client: at most 2 in flight, FIFO completion, code 2,
// time-outs on Enqueue and on the timer, the 257th request, late replies.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "core/mem_alloc.h"
#include "market/normal_clnt_queue.h"
#include "market/wire_frame.h"
#include "market/wire_request.h"
#include "platform/tick.h"

namespace {

// Drives TRequestQueue with a recording sender and a clock the tests move by hand, so that
// sending, completion and time-outs can be checked without a network or waiting. Enqueue hands
// requests to SendQueued while fewer than two are in flight; Complete closes the head if the
// reply's identity fits it, and the next waiting request goes out. CheckTimeouts and Pump move the
// queue on when no reply or new request does. Tags show the order of requests, and the count of
// live memory blocks shows whether key lists were freed.
class FakeSender : public IRequestSender {
public:
    // The result steers the queue: -1 is a failure, kNoRoom leaves the request waiting, 0 finishes
    // it without sending and 1 puts it in flight. Just the last case records the tag. failNext
    // clears itself and so fails a single call.
    int SendQueued(REQUEST& r) override
    {
        if (failNext) {
            failNext = false;
            return -1;
        }
        if (noRoom)
            return IRequestSender::kNoRoom;
        if (r.type == 28 && r.keyCount == 0)
            return 0;
        sent.push_back(r.tag);
        return 1;
    }
    void OnSendFailed() override { ++failures; }
    void OnCompleted(const REQUEST& r, uint8_t code) override
    {
        completed.push_back(r.tag);
        codes.push_back(code);
    }

    std::vector<uint32_t> sent;
    std::vector<uint32_t> completed;
    std::vector<uint8_t> codes;
    int failures = 0;
    bool failNext = false;
    bool noRoom = false;
};

class RequestQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_now = 1000;
        // The queue's time now comes from m_now, so a test passes 20 seconds by adding to it.
        SetTickCountSource([this] { return m_now; });
    }
    // The clock function holds a pointer to this fixture and must be gone before the fixture is.
    void TearDown() override { SetTickCountSource({}); }

    // A bar request (type 6, reply 12) for an instrument of market 0.
    static REQUEST Bars(uint32_t tag, const char* code = "cu2603", uint8_t kind = 8)
    {
        REQUEST r{};
        r.type = 6;
        r.option = kind;
        r.index = 0xFFFF;
        // The request was zeroed and the last byte is never written, so the name stays terminated.
        std::strncpy(r.code, code, sizeof r.code - 1);
        r.tag = tag;
        return r;
    }
    // The identity a reply to Bars() carries. The defaults of both helpers must stay equal,
    // because tests pair Bars(n) with a plain BarsId().
    static REPLYID BarsId(const char* code = "cu2603", uint8_t kind = 8)
    {
        REPLYID id;
        id.hasInstrument = true;
        id.market = 0;
        std::strncpy(id.code, code, sizeof id.code - 1);
        id.hasKind = true;
        id.kind = kind;
        return id;
    }
    static REQUEST Sort(uint32_t tag, int keys)
    {
        REQUEST r{};
        r.type = 25;
        r.option = 2;
        r.tag = tag;
        // The queue takes over this block, even when it refuses the request, so no test frees it.
        // The contents are left unset; the fake sender does not read them.
        r.keys = static_cast<uint8_t*>(MemAlloc(keys * 3));
        r.keyCount = uint16_t(keys);
        return r;
    }

    DWORD m_now = 0;
    FakeSender m_sender;
};

TEST_F(RequestQueueTest, AtMostTwoInFlightAndRepliesCompleteInOrder)
{
    TRequestQueue q(&m_sender);
    ASSERT_TRUE(q.Enqueue(Bars(1)));
    ASSERT_TRUE(q.Enqueue(Bars(2)));
    ASSERT_TRUE(q.Enqueue(Bars(3)));
    EXPECT_EQ(m_sender.sent, (std::vector<uint32_t>{1, 2}));  // the third waits
    EXPECT_EQ(q.InFlight(), 2);
    EXPECT_EQ(q.Count(), 3);

    // Closing the head frees one of the two places, and request 3 is sent within this same call.
    EXPECT_TRUE(q.Complete(12, BarsId()));
    EXPECT_EQ(m_sender.sent, (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_TRUE(q.Complete(12, BarsId()));
    EXPECT_TRUE(q.Complete(12, BarsId()));
    // The three requests have the same identity, so their position alone decides which one a reply
    // closes.
    EXPECT_EQ(m_sender.completed, (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(q.Count(), 0);
    EXPECT_FALSE(q.Complete(12, BarsId()));  // nothing outstanding: a stray reply closes nothing
}

TEST_F(RequestQueueTest, CodeTwoClosesTheHeadWhenItNamesItsRequest)
{
    struct Case {
        const char* what;
        uint8_t requestCode;  // byte 0 of the code-2 body
        bool closes;
    };
    const Case cases[] = {
        {"unknown request code closes the oldest", 0, true},
        {"the head's own message code", 12, true},
        {"another request's code", 15, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeSender sender;
        TRequestQueue q(&sender);
        q.Enqueue(Bars(7));
        q.Enqueue(Bars(8));
        REPLYID id;
        id.requestCode = c.requestCode;
        EXPECT_EQ(q.Complete(wire::kCodeError, id), c.closes);
        // When the code names another request, both stay queued and nothing is reported.
        EXPECT_EQ(q.Count(), c.closes ? 1 : 2);
        if (c.closes) {
            EXPECT_EQ(sender.completed, (std::vector<uint32_t>{7}));
            EXPECT_EQ(sender.codes, (std::vector<uint8_t>{wire::kCodeError}));
        }
    }
}

TEST_F(RequestQueueTest, ReplyMustMatchTheHeadsCodeInstrumentAndKind)
{
    struct Case {
        const char* what;
        uint8_t code;
        REPLYID id;
        bool closes;
    };
    // Each of these identities differs from the head's in a single field, so a case fails on that
    // field alone.
    REPLYID other = BarsId("al2603");
    REPLYID otherKind = BarsId("cu2603", 1);
    REPLYID otherMarket = BarsId();
    otherMarket.market = 1;
    const Case cases[] = {
        {"same instrument and kind", 12, BarsId(), true},
        {"another instrument", 12, other, false},
        {"another bar kind", 12, otherKind, false},
        {"another market", 12, otherMarket, false},
        {"another reply code", 10, BarsId(), false},
        {"a reply without identity", 12, REPLYID{}, true},
    };
    // An empty REPLYID still closes the head: fields a reply does not carry are not compared, and
    // the reply code decides alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeSender sender;
        TRequestQueue q(&sender);
        q.Enqueue(Bars(1));
        EXPECT_EQ(q.Complete(c.code, c.id), c.closes);
    }
}

TEST_F(RequestQueueTest, TimedOutRequestIsDroppedOnEnqueueAndOnTheTimer)
{
    {
        TRequestQueue q(&m_sender);
        q.Enqueue(Bars(1));
        q.Enqueue(Bars(2));
        q.Enqueue(Bars(3));
        m_now += TRequestQueue::kTimeoutMs;  // exactly 20 000 ms: still waiting
        q.Enqueue(Bars(4));
        EXPECT_EQ(q.Count(), 4);
        m_now += 1;
        // 20 001 ms have passed, one more than the limit. Request 3 is as old as 1 and 2 but is
        // kept, because the time runs from sending and not from Enqueue. Requests 3, 4 and 5
        // remain, with 5 waiting behind the two in flight.
        q.Enqueue(Bars(5));  // 1 and 2 are dropped, 3 and 4 go out
        EXPECT_EQ(q.Count(), 3);
        EXPECT_EQ(q.TimedOutCount(), 2);
        EXPECT_EQ(m_sender.sent, (std::vector<uint32_t>{1, 2, 3, 4}));
    }
    // Nothing is enqueued after the silence: the timer alone moves the queue on.
    FakeSender sender;
    // A fresh queue and sender, so the tags and counts of the first part do not mix in.
    TRequestQueue q(&sender);
    q.Enqueue(Bars(1));
    q.Enqueue(Bars(2));
    q.Enqueue(Bars(3));
    m_now += TRequestQueue::kTimeoutMs + 1;
    q.CheckTimeouts();
    EXPECT_EQ(sender.sent, (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(q.Count(), 1);
    EXPECT_TRUE(sender.completed.empty());  // a dropped request is not reported as answered
}

TEST_F(RequestQueueTest, NewsTextRepliesMatchTheirItem)
{
    TRequestQueue q(&m_sender);
    REQUEST news{};
    news.type = 9;
    news.option = 2;
    // The number of the wanted text; a reply has to carry the same one in item.
    news.arg1 = 42;
    news.tag = 1;
    q.Enqueue(news);
    REPLYID other;
    other.hasKind = true;
    other.kind = 2;
    other.hasItem = true;
    other.item = 41;  // a late answer to an earlier text
    EXPECT_FALSE(q.Complete(15, other));
    // Keeps the kind field but sets it to 0, so this reply is turned away by its kind, as it has
    // no item to compare.
    REPLYID list = other;
    list.kind = 0;
    list.hasItem = false;
    EXPECT_FALSE(q.Complete(15, list));  // a list is not a text
    REPLYID mine = other;
    mine.item = 42;
    EXPECT_TRUE(q.Complete(15, mine));
}

TEST_F(RequestQueueTest, LateReplyAfterTimeOutDoesNotCloseTheNextRequest)
{
    TRequestQueue q(&m_sender);
    q.Enqueue(Bars(1, "cu2603"));
    m_now += TRequestQueue::kTimeoutMs + 1;
    q.CheckTimeouts();
    q.Enqueue(Bars(2, "al2603"));
    ASSERT_EQ(q.InFlight(), 1);

    // Request 2 is the head by now, and the instrument is what tells the late answer apart, since
    // code, market and kind are all equal.
    EXPECT_FALSE(q.Complete(12, BarsId("cu2603")));  // the answer to request 1 arrives late
    ASSERT_NE(q.Head(), nullptr);
    EXPECT_EQ(q.Head()->tag, 2u);
    EXPECT_TRUE(q.Complete(12, BarsId("al2603")));
    EXPECT_EQ(m_sender.completed, (std::vector<uint32_t>{2}));
}

TEST_F(RequestQueueTest, FullRingDropsThe257thAndFreesItsList)
{
    const int64_t before = core::MemLiveBlocks();
    {
        FakeSender sender;
        TRequestQueue q(&sender);
        for (int i = 0; i < TRequestQueue::kSlots; ++i)
            ASSERT_TRUE(q.Enqueue(Bars(uint32_t(i)))) << i;
        EXPECT_EQ(q.Count(), 256);
        // Taken with the ring full, so that the comparison below sees just the refused list.
        const int64_t withRing = core::MemLiveBlocks();
        // The list is allocated before Enqueue is entered, so an unchanged count means that
        // Enqueue freed it.
        EXPECT_FALSE(q.Enqueue(Sort(999, 10)));
        EXPECT_EQ(core::MemLiveBlocks(), withRing);  // the refused list is gone
        EXPECT_EQ(q.Count(), 256);

        // Once one completes there is room again, and the ring's indices wrap correctly.
        EXPECT_TRUE(q.Complete(12, BarsId()));
        // Tag 0 has left and tag 1000 takes its place past the end of the ring. The 256
        // completions that follow run through the wrap and must end with 1000.
        EXPECT_TRUE(q.Enqueue(Bars(1000)));
        for (int i = 1; i <= 256; ++i)
            ASSERT_TRUE(q.Complete(12, BarsId())) << i;
        EXPECT_EQ(sender.completed.back(), 1000u);
        EXPECT_EQ(q.Count(), 0);
    }
    // Compared after the queue is destroyed, so blocks held until then would show up.
    EXPECT_EQ(core::MemLiveBlocks(), before);
}

TEST_F(RequestQueueTest, ListsAreFreedWhenSentTimedOutOrCleared)
{
    const int64_t before = core::MemLiveBlocks();
    {
        TRequestQueue q(&m_sender);
        q.Enqueue(Bars(1));
        q.Enqueue(Bars(2));
        q.Enqueue(Sort(3, 5));  // waits with its list
        q.Enqueue(Sort(4, 5));
        // The two bar requests own no list and fill both places, so the two extra blocks are the
        // waiting lists.
        EXPECT_EQ(core::MemLiveBlocks(), before + 2);
        m_now += TRequestQueue::kTimeoutMs + 1;
        q.CheckTimeouts();  // 1 and 2 time out; 3 and 4 are sent, their lists freed
        EXPECT_EQ(core::MemLiveBlocks(), before);
        q.Enqueue(Bars(5));
        // Requests 3 and 4 are still in flight, so 6 waits with its list and Clear has to free it.
        q.Enqueue(Sort(6, 5));
        q.Clear();  // connection lost
        EXPECT_EQ(q.Count(), 0);
    }
    EXPECT_EQ(core::MemLiveBlocks(), before);
}

TEST_F(RequestQueueTest, RequestWaitsWhileTheSendBufferIsFull)
{
    TRequestQueue q(&m_sender);
    // Set before the first Enqueue, which would otherwise send at once.
    m_sender.noRoom = true;
    q.Enqueue(Bars(1));
    q.Enqueue(Bars(2));
    EXPECT_EQ(q.InFlight(), 0);
    EXPECT_EQ(q.Count(), 2);
    // 40 seconds pass, yet both stay, because a request that was never sent has no running
    // time-out.
    m_now += TRequestQueue::kTimeoutMs * 2;  // waiting to be sent is not a time-out
    q.CheckTimeouts();
    EXPECT_EQ(q.Count(), 2);
    m_sender.noRoom = false;
    q.Pump();  // the buffer drained (FD_WRITE)
    EXPECT_EQ(m_sender.sent, (std::vector<uint32_t>{1, 2}));
    // A full buffer is not a failure; reporting it as one would make the owner drop the
    // connection.
    EXPECT_EQ(m_sender.failures, 0);
}

TEST_F(RequestQueueTest, IgnoredTypesEmptiedListsAndSendFailures)
{
    TRequestQueue q(&m_sender);
    // These types are refused at the door: Enqueue returns false and takes no slot.
    for (uint8_t type : {0, 1, 2, 4, 5, 12, 15, 17, 18, 19, 20, 21, 24, 30, 31, 34, 37, 200}) {
        REQUEST r{};
        r.type = type;
        EXPECT_FALSE(q.Enqueue(r)) << int(type);
    }
    EXPECT_EQ(q.Count(), 0);

    REQUEST empty{};
    empty.type = 28;  // a snapshot list whose quotes all came already: finished without sending
    empty.tag = 50;
    // The sender answers 0 for an empty list of type 28. The request was accepted, so Enqueue
    // returns true, but it leaves the ring at once.
    EXPECT_TRUE(q.Enqueue(empty));
    EXPECT_EQ(q.Count(), 0);
    EXPECT_TRUE(m_sender.sent.empty());

    m_sender.failNext = true;
    q.Enqueue(Bars(51));
    EXPECT_EQ(m_sender.failures, 1);  // the owner closes the connection (and clears the queue)
}

}  // namespace
