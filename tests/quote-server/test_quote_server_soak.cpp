// The quote server under 200 hostile connections (silent ones, ones that flood requests and never
// read, ones that keep trying bad passwords): a good client's log-in and snapshot request take at
// most 3 times what they take on an idle server. Every loop stops by itself within seconds.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "login_frame.h"
#include "server_fixture.h"

namespace {

using qstest::Frame;
using qstest::ServerProcess;
using qstest::WireClient;
using Clock = std::chrono::steady_clock;

// One good client: connect, log in, ask for a snapshot of two instruments, take the reply (µs; -1
// when a step failed).
int64_t GoodSession(uint16_t port)
{
    const auto start = Clock::now();
    WireClient c;
    if (!c.Connect(port) || !c.Login())
        return -1;
    const uint8_t keys[6] = {0, 1, 0, 3, 2, 0};
    wire::WireRequest snapshot;
    snapshot.type = 28;
    snapshot.keys = keys;
    snapshot.keyCount = 2;
    std::vector<Frame> frames;
    if (!c.SendRequest(snapshot) || !c.Reply(frames, 10000) || frames.empty() || frames[0].header.code != 9)
        return -1;
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
}

// The median of n good sessions (µs), -1 when any failed.
int64_t MedianSession(uint16_t port, int n)
{
    std::vector<int64_t> times;
    for (int i = 0; i < n; ++i) {
        const int64_t t = GoodSession(port);
        if (t < 0)
            return -1;
        times.push_back(t);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

TEST(QuoteServerUnderAttack, GoodClientStaysWithinThreeTimesItsIdleTime)
{
    ServerProcess server;
    server.SetLogFile(server.Folder() + "/server.log");
    ASSERT_EQ(server.Start({"--always-open"}), "");
    const uint16_t port = server.Port();
    GoodSession(port);  // warm up
    const int64_t idle = MedianSession(port, 9);
    ASSERT_GT(idle, 0);

    constexpr int kSilent = 70, kFlooding = 65, kBadLogins = 65;
    std::atomic<bool> stop{false};
    std::atomic<int> connected{0};
    const auto until = Clock::now() + std::chrono::seconds(20);  // a bound even if the test fails
    std::vector<std::thread> attackers;
    // Silent ones hold a connection and say nothing.
    attackers.emplace_back([&] {
        std::vector<WireClient> silent(kSilent);
        for (WireClient& c : silent)
            connected += c.Connect(port, 0, "127.0.0.2");
        while (!stop && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
    // Flooding ones log in and send snapshot requests without ever reading.
    attackers.emplace_back([&] {
        std::vector<WireClient> flood(kFlooding);
        std::vector<uint8_t> request(wire::kHeaderSize + wire::kMaxRequestBody);
        const uint8_t keys[6] = {0, 1, 0, 3, 2, 0};
        wire::WireRequest snapshot;
        snapshot.type = 28;
        snapshot.keys = keys;
        snapshot.keyCount = 2;
        request.resize(wire::BuildRequestFrame(snapshot, request.data(), request.size()));
        for (WireClient& c : flood) {
            if (c.Connect(port, 4096, "127.0.0.4") && c.Login()) {
                ++connected;
                sock::SetBlocking(c.Handle(), false);
            }
        }
        while (!stop && Clock::now() < until) {
            for (WireClient& c : flood)
                for (int i = 0; i < 16; ++i)
                    if (sock::Send(c.Handle(), request.data(), int(request.size()), 0) <= 0)
                        break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    // Bad log-ins, again and again, each connection until the server closes it.
    attackers.emplace_back([&] {
        const std::vector<uint8_t> bad = qstest::LoginFrame(ServerProcess::kUser, "wrong");
        std::vector<WireClient> tries(kBadLogins);
        bool first = true;
        while (!stop && Clock::now() < until) {
            for (WireClient& c : tries) {
                c.Close();
                if (!c.Connect(port, 0, "127.0.0.3"))
                    continue;
                sock::SetTimeouts(c.Handle(), 500, 500);
                connected += first;
                for (int i = 0; i < 3; ++i)
                    c.SendBytes(bad.data(), bad.size());
            }
            first = false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    const auto attackStart = Clock::now();
    while (connected < kSilent + kFlooding + kBadLogins && Clock::now() - attackStart < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const int64_t attacked = MedianSession(port, 9);
    stop = true;
    for (std::thread& t : attackers)
        t.join();

    std::printf("good log-in and snapshot: idle %.2f ms, under %d hostile connections %.2f ms (%.2fx)\n",
                double(idle) / 1000, connected.load(), double(attacked) / 1000, double(attacked) / double(idle));
    EXPECT_EQ(connected.load(), kSilent + kFlooding + kBadLogins);
    ASSERT_GT(attacked, 0);
    // Three times the idle time, plus 20 ms for the scheduler of a machine that runs other tests' servers
    // too (a 3 ms exchange moves by that much); the flood without read pauses cost 200 times the idle time.
    EXPECT_LE(attacked, 3 * idle + 20000);
    EXPECT_TRUE(server.Running());
}

// A log-in on a connected client (µs; -1 when it failed).
int64_t TimedLogin(WireClient& c)
{
    const auto start = Clock::now();
    if (!c.Login())
        return -1;
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
}

// Hundreds of wrong passwords queued from other addresses: the password checks run beside the
// event loop and an address that keeps trying waits behind the others, so a good log-in sent right
// after them is answered within a bound instead of after every queued check.
TEST(QuoteServerUnderAttack, QueuedBadLogInsDoNotHoldUpAGoodOne)
{
    ServerProcess server;
    server.SetLogFile(server.Folder() + "/server.log");
    ASSERT_EQ(server.Start({}), "");
    const uint16_t port = server.Port();
    std::vector<int64_t> idle;
    for (int i = 0; i < 6; ++i) {
        WireClient c;
        ASSERT_TRUE(c.Connect(port));
        idle.push_back(TimedLogin(c));
    }
    idle.erase(idle.begin());  // the warm-up
    std::sort(idle.begin(), idle.end());
    ASSERT_GT(idle.front(), 0);
    WireClient good;
    ASSERT_TRUE(good.Connect(port));

    constexpr int kAddresses = 100, kPerAddress = 3, kTries = 3;
    const std::vector<uint8_t> one = qstest::LoginFrame(ServerProcess::kUser, "wrong");
    std::vector<uint8_t> bad;
    for (int i = 0; i < kTries; ++i)
        bad.insert(bad.end(), one.begin(), one.end());
    std::vector<WireClient> attackers(kAddresses * kPerAddress);
    int connected = 0;
    for (int a = 0; a < kAddresses; ++a) {
        const std::string from = "127.0.2." + std::to_string(a + 1);
        for (int k = 0; k < kPerAddress; ++k)
            connected += attackers[size_t(a * kPerAddress + k)].Connect(port, 0, from.c_str());
    }
    ASSERT_EQ(connected, kAddresses * kPerAddress);
    int sent = 0;
    for (WireClient& c : attackers)
        sent += c.SendBytes(bad.data(), bad.size());
    ASSERT_EQ(sent, kAddresses * kPerAddress);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the server reads and queues them
    const int64_t attacked = TimedLogin(good);

    // Every attacker hears back (a refusal or the close after too many), each wait bounded.
    int answered = 0;
    const auto until = Clock::now() + std::chrono::seconds(30);
    for (WireClient& c : attackers) {
        Frame f;
        answered += Clock::now() < until && c.Next(f, 5000) && f.header.code == wire::kCodeError;
    }
    std::printf("good log-in: idle %.2f ms, behind %d queued wrong passwords %.2f ms\n",
                double(idle[idle.size() / 2]) / 1000, kAddresses * kPerAddress * kTries, double(attacked) / 1000);
    ASSERT_GT(attacked, 0);
    EXPECT_LE(attacked, 3 * idle[idle.size() / 2] + 120000);
    EXPECT_EQ(answered, kAddresses * kPerAddress);
    EXPECT_TRUE(server.Running());
}

}  // namespace
