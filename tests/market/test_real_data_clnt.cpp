// The push client: log-in and subscription frames, code-8 quotes (plain, zlib, LCompressLite) into
// the store, the 2026 updates, the slow-network notice with its 45-minute and date rule, bad
// frames, and the real quote server's push port.
#include <filesystem>

#include "client_folder.h"
#include "market/client_peers.h"

#include "core/packed_time.h"
#include "market/market_data.h"
#include "market/market_slots.h"
#include "market/news_index.h"
#include "market/normal_clnt.h"
#include "market/real_data_clnt.h"
#include "market/reply_handler_quotes.h"
#include "market/wire_compressor.h"
#include "platform/system_time.h"
#include "platform/tick.h"

using namespace peers;
using market::REALREC;

namespace {

constexpr uint32_t kQuoteTime = PackDateTime(2026, 1, 5, 9, 31);

std::vector<uint8_t> QuoteRecord(uint16_t index, const char* code, uint32_t last, uint32_t time = kQuoteTime)
{
    REALREC real{};
    real.reference = 1000;
    real.open = 1001;
    real.high = last + 5;
    real.low = 990;
    real.last = last;
    real.volume = 12.5f;
    uint8_t r[128];
    reply::BuildQuoteRecord(0, index, code, time, &real, r);
    return std::vector<uint8_t>(r, r + 128);
}

class PushTest : public ClientFolder {
protected:
    PushTest() : ClientFolder(100000) {}
    void TearDown() override
    {
        m_push.reset();
        ClientFolder::TearDown();
    }
    void WriteServerIni(uint16_t port, uint16_t pushPort)
    {
        Write(m_prog + "server.ini", "[Server]\nNOJH=1\nAddress=127.0.0.1\nPort=" + std::to_string(port) +
                                         "\nPort1=" + std::to_string(port) + "\ndsAddr=127.0.0.1\nPort2=" +
                                         std::to_string(pushPort) + "\n");
    }
    TRealDataClnt& NewPush()
    {
        m_push = std::make_unique<TRealDataClnt>();
        m_push->SetProgramPath(m_prog);
        m_push->SetSettingFile(User() + "SETTING.INI");
        m_push->SetMainWindow(m_sink.Handle());
        m_push->SetTimeouts(3000, 3000);
        return *m_push;
    }
    // The push peer's side of the log-in: the 14-byte frame, checked.
    static bool ReadPushLogin(PeerConn& c)
    {
        wire::FrameHeader h;
        std::vector<uint8_t> body;
        return c.ReadFrame(h, body) && h.code == 202 && h.count == 1 && h.index == 0 && body.size() == 4 &&
               wire::GetU32(body.data()) == 4;
    }
    // The update records the push client queued, drained as the main window drains them on 2026 (1, 6).
    const std::vector<std::vector<uint8_t>>& Updates()
    {
        if (m_push)
            while (m_push->DrainQuotes([this](const uint8_t* r) { m_drained.emplace_back(r, r + kQuoteUpdateSize); }))
                ;
        return m_drained;
    }
    std::vector<std::vector<uint8_t>> m_drained;

    MessageSink m_sink;
    std::unique_ptr<TRealDataClnt> m_push;
};

TEST_F(PushTest, LogsInAndEachSubscriptionReplacesTheList)
{
    std::vector<std::vector<uint8_t>> subscriptions;
    std::atomic<bool> loggedIn{false};
    ScriptedPeer peer([&](PeerConn& conn, int) {
        loggedIn = ReadPushLogin(conn);
        wire::FrameHeader h;
        std::vector<uint8_t> body;
        while (conn.ReadRequest(h, body))
            if (h.code == 100)
                subscriptions.push_back(body);
    });
    WriteServerIni(1, peer.Port());
    ASSERT_TRUE(NewPush().ConnectAndLogin());
    const STKMS keys[3] = {{0, 0}, {0, 1}, {1, 300}};
    ASSERT_TRUE(m_push->Subscribe(keys, 3, 0, 1));
    EXPECT_EQ(m_push->SubscribedCount(), 3);
    STKMS many[300];
    for (int i = 0; i < 300; ++i)
        many[i] = STKMS{0, uint16_t(i)};
    ASSERT_TRUE(m_push->Subscribe(many, 300, 0, 0));  // at most 256 are sent and kept
    EXPECT_EQ(m_push->SubscribedCount(), 256);
    m_push->OnClose(0);
    EXPECT_EQ(m_push->SubscribedCount(), 0);
    peer.Join();

    EXPECT_TRUE(loggedIn);
    ASSERT_EQ(subscriptions.size(), 2u);
    const std::vector<uint8_t>& a = subscriptions[0];
    ASSERT_EQ(a.size(), 774u);
    EXPECT_EQ(a[0], 0);
    EXPECT_EQ(a[1], 1);
    EXPECT_EQ(wire::GetU16(a.data() + 2), 3);
    EXPECT_EQ(a[4 + 6], 1);
    EXPECT_EQ(wire::GetU16(a.data() + 4 + 7), 300);
    EXPECT_EQ(a[4 + 9], 0);  // unused keys are zero
    EXPECT_EQ(wire::GetU16(subscriptions[1].data() + 2), 256);
    EXPECT_EQ(wire::GetU16(subscriptions[1].data() + 4 + 255 * 3 + 1), 255);
    EXPECT_EQ(m_sink.Count(WM_CLIENT_CLOSED), 0);  // posted, not yet delivered
    PumpUntil([&] { return m_sink.Count(WM_CLIENT_CLOSED) == 1; }, 1000);
    ASSERT_EQ(m_sink.Count(WM_CLIENT_CLOSED), 1);
    EXPECT_EQ(m_sink.messages.back().lParam, 1);  // the push client's loss
}

TEST_F(PushTest, QuoteFramesOfEveryBodyKindReachTheStore)
{
    struct Case {
        const char* what;
        int method;  // 0 plain, 1 LCompressLite, 2 zlib
    };
    const Case cases[] = {{"plain", 0}, {"zlib", 2}, {"LCompressLite", 1}, {"zlib again", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_sink.messages.clear();
        m_drained.clear();
        std::memset(m_store->Real(), 0, sizeof(REALREC) * 2);
        const uint32_t price = 2000 + uint32_t(c.method) * 10;
        ScriptedPeer peer([&](PeerConn& conn, int) {
            if (!ReadPushLogin(conn))
                return;
            std::vector<uint8_t> body = QuoteRecord(0, "cu2603", price);
            const std::vector<uint8_t> second = QuoteRecord(7, "al2603", price + 1);  // stale index, found by code
            body.insert(body.end(), second.begin(), second.end());
            const std::vector<uint8_t> unknown = QuoteRecord(1, "zz9999", 1);  // not in the table: skipped
            body.insert(body.end(), unknown.begin(), unknown.end());
            std::vector<uint8_t> packed;
            if (c.method == 1)
                wire::LiteCompressor().Compress(body.data(), body.size(), packed);
            else if (c.method == 2)
                wire::CompressZlib(body.data(), body.size(), packed);
            conn.Send(Frame(8, c.method ? packed : body, 1, 0, '@', c.method ? 1 : 0));
            conn.WaitClosed(3000);
        });
        WriteServerIni(1, peer.Port());
        ASSERT_TRUE(NewPush().ConnectAndLogin());
        ASSERT_TRUE(PumpUntil([&] { return m_push->QuotesApplied() == 2; }));
        EXPECT_EQ(m_store->Real()[0].last, price);
        EXPECT_EQ(m_store->Real()[0].high, price + 5);
        EXPECT_EQ(m_store->Real()[1].last, price + 1);
        EXPECT_FLOAT_EQ(m_store->Real()[1].volume, 12.5f);
        if (c.method) {
            EXPECT_EQ(m_push->ExpandMethod(), c.method);
        }

        ASSERT_TRUE(PumpUntil([&] { return Updates().size() == 2; }));
        const std::vector<uint8_t>& u = Updates()[1];
        STKPTR key;
        std::memcpy(&key, u.data() + 4, sizeof key);
        EXPECT_EQ(key.index, 1);
        EXPECT_EQ(wire::GetU32(u.data() + 8), price + 1);
        EXPECT_EQ(wire::GetU32(u.data() + 40), reply::kChangedLast | reply::kChangedVolume);
        EXPECT_EQ(wire::GetU32(u.data() + 44), kQuoteTime);
        EXPECT_EQ(market::ServerClock(), kQuoteTime);
        m_push.reset();
    }
}

TEST_F(PushTest, ServerClockMinuteIsPostedOncePerChange)
{
    ScriptedPeer peer([&](PeerConn& conn, int) {
        if (!ReadPushLogin(conn))
            return;
        for (uint32_t t : {kQuoteTime, kQuoteTime, kQuoteTime + 1})
            conn.Send(Frame(8, QuoteRecord(0, "cu2603", 5, t)));
        conn.WaitClosed(3000);
    });
    WriteServerIni(1, peer.Port());
    ASSERT_TRUE(NewPush().ConnectAndLogin());
    ASSERT_TRUE(PumpUntil([&] { return m_push->QuotesApplied() == 3; }));
    PumpFor(50);
    // The same quote again changes nothing; the first one changed price and volume.
    const std::vector<std::vector<uint8_t>> updates = Updates();
    ASSERT_EQ(updates.size(), 3u);
    EXPECT_EQ(wire::GetU32(updates[0].data() + 40), reply::kChangedLast | reply::kChangedVolume);
    EXPECT_EQ(wire::GetU32(updates[1].data() + 40), 0u);
    std::vector<LPARAM> clocks;
    for (const Posted& p : m_sink.messages)
        if (p.msg == WM_QUOTE_UPDATE && p.wParam == kServerClockWParam)
            clocks.push_back(p.lParam);
    // 2026-01-05 09:31 at UTC + 8 is 01:31 UTC.
    const int64_t days = 20458;  // 1970-01-01 .. 2026-01-05
    ASSERT_EQ(clocks.size(), 2u);
    EXPECT_EQ(clocks[0], LPARAM(days * 1440 + 1 * 60 + 31));
    EXPECT_EQ(clocks[1], clocks[0] + 1);
    m_push.reset();
}

TEST_F(PushTest, SlowNetworkNoticeAsksForMessagesByRateAndDate)
{
    // The request client, logged in to a scripted server that counts real-time message requests.
    std::atomic<int> messageRequests{0};
    ScriptedPeer requests([&](PeerConn& conn, int) {
        wire::FrameHeader h;
        std::vector<uint8_t> body;
        if (!conn.ReadRequest(h, body) || h.code != 3)
            return;
        conn.SendFrame(3, std::vector<uint8_t>(128, 0));
        while (conn.ReadRequest(h, body)) {
            if (h.code == 204 && wire::GetU32(body.data()) == 3) {
                ++messageRequests;
                conn.SendFrame(204, std::vector<uint8_t>{'m'});
            }
        }
    });
    std::atomic<int> step{0};
    std::atomic<int> sent{0};
    ScriptedPeer push([&](PeerConn& conn, int) {
        if (!ReadPushLogin(conn))
            return;
        // One frame each time the test moves `step` on: '#' notices, with an '@' quote at step 3.
        for (int s = 1; s <= 6; ++s) {
            while (step < s)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            conn.Send(s == 3 ? Frame(8, QuoteRecord(0, "cu2603", 9)) : Frame(1, {}, 1, 0, '#'));
            ++sent;
        }
        conn.WaitClosed(3000);
    });
    WriteServerIni(requests.Port(), push.Port());
    TNormalClnt client;
    client.SetProgramPath(m_prog);
    client.SetUserPath(User());
    client.SetLogin("demo", "x");
    ASSERT_EQ(client.ConnectQuoteServer(0, false), 0);
    ASSERT_TRUE(client.StartAsync());
    NewPush().SetRequestClient(&client);
    ASSERT_TRUE(m_push->ConnectAndLogin());

    SYSTEMTIME today;
    GetLocalTime(&today);
    const unsigned todayNumber = today.wYear * 10000u + today.wMonth * 100u + today.wDay;
    auto next = [&](int s) {
        step = s;
        return PumpUntil([&] { return sent == s; }) && (PumpFor(60), true);
    };

    ASSERT_TRUE(next(1));  // the first notice asks
    EXPECT_TRUE(m_push->NetworkSlow());
    EXPECT_EQ(messageRequests.load(), 1);
    m_now += 60000;
    ASSERT_TRUE(next(2));  // a minute later: not again
    EXPECT_EQ(messageRequests.load(), 1);
    ASSERT_TRUE(next(3));  // an '@' frame: the network is well again
    EXPECT_FALSE(m_push->NetworkSlow());
    m_now += TRealDataClnt::kSlowNoticeIntervalMs;
    ASSERT_TRUE(next(4));  // 45 minutes after the first: asks again
    EXPECT_EQ(messageRequests.load(), 2);
    // The user said "not today": later notices ask nothing, even after 45 minutes.
    Write(User() + "SETTING.INI", "[PARAMETER]\nNetworkblocked=" + std::to_string(todayNumber) + "\n");
    m_now += TRealDataClnt::kSlowNoticeIntervalMs + 1;
    ASSERT_TRUE(next(5));
    EXPECT_EQ(messageRequests.load(), 2);
    // A date before today asks again.
    Write(User() + "SETTING.INI", "[PARAMETER]\nNetworkblocked=" + std::to_string(todayNumber - 1) + "\n");
    m_now += TRealDataClnt::kSlowNoticeIntervalMs + 1;
    ASSERT_TRUE(next(6));
    EXPECT_EQ(messageRequests.load(), 3);
    EXPECT_TRUE(PumpUntil([&] { return client.Queue().Count() == 0; }));
    m_push.reset();
    client.OnClose(0);
}

// A peer that never pauses: while nobody drains the queue the client stops reading (the peer is held
// back), its queue stays within its capacity, and one batch notice waits; drained, every quote
// comes through once, in order.
TEST_F(PushTest, FloodIsHeldBackAndEveryQuoteArrivesInOrder)
{
    constexpr uint32_t kQuotes = 64 * 1600;
    constexpr uint32_t kPerFrame = 64;
    std::atomic<uint32_t> sent{0};
    ScriptedPeer peer([&](PeerConn& conn, int) {
        if (!ReadPushLogin(conn))
            return;
        std::vector<uint8_t> body;
        body.reserve(kPerFrame * 128);
        for (uint32_t first = 1; first <= kQuotes; first += kPerFrame) {
            body.clear();
            for (uint32_t q = first; q < first + kPerFrame; ++q) {
                const std::vector<uint8_t> r = QuoteRecord(0, "cu2603", q);
                body.insert(body.end(), r.begin(), r.end());
            }
            if (!conn.Send(Frame(8, body, uint16_t(kPerFrame))))
                return;
            sent = first + kPerFrame - 1;
        }
        conn.WaitClosed(3000);
    });
    WriteServerIni(1, peer.Port());
    ASSERT_TRUE(NewPush().ConnectAndLogin());
    ASSERT_TRUE(PumpUntil([&] { return m_push->ReadingPaused(); }));
    PumpFor(300);
    EXPECT_TRUE(m_push->ReadingPaused());
    EXPECT_LE(m_push->QuotesWaiting(), TRealDataClnt::kQuoteQueueCapacity);
    EXPECT_LT(uint32_t(m_push->QuotesApplied()), kQuotes);
    EXPECT_LT(sent.load(), kQuotes);  // TCP holds the peer back
    int batches = 0;
    for (const Posted& p : m_sink.messages)
        batches += p.msg == WM_QUOTE_UPDATE && p.wParam == kQuoteBatchWParam;
    EXPECT_EQ(batches, 1);

    uint32_t expected = 1;
    bool inOrder = true;
    const auto take = [&](const uint8_t* r) {
        inOrder = inOrder && wire::GetU32(r + 8) == expected;
        ++expected;
    };
    ASSERT_TRUE(PumpUntil([&] {
        m_push->DrainQuotes(take);
        return expected > kQuotes;
    }, 60000));
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(m_store->Real()[0].last, kQuotes);
    EXPECT_EQ(m_push->QuotesWaiting(), 0u);
    EXPECT_TRUE(m_push->IsOpen());
    m_push.reset();
}

// The time since the last quote counts quote frames only: the client's heartbeats and the server's
// other frames leave it alone.
TEST_F(PushTest, LastQuoteIsTheLastQuoteFrame)
{
    std::atomic<int> step{0};
    ScriptedPeer peer([&](PeerConn& conn, int) {
        if (!ReadPushLogin(conn))
            return;
        while (step < 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        conn.Send(Frame(0, {}));  // a heartbeat answer
        while (step < 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        conn.Send(Frame(8, QuoteRecord(0, "cu2603", 3)));
        conn.WaitClosed(3000);
    });
    WriteServerIni(1, peer.Port());
    ASSERT_TRUE(NewPush().ConnectAndLogin());
    const DWORD connected = m_now;
    EXPECT_EQ(m_push->LastQuote(), connected);
    m_now += 30000;
    m_push->SendHeartbeat();
    step = 1;
    PumpFor(100);
    EXPECT_EQ(m_push->LastActivity(), m_now.load());
    EXPECT_EQ(m_push->LastQuote(), connected);
    m_now += 1000;
    step = 2;
    ASSERT_TRUE(PumpUntil([&] { return m_push->QuotesApplied() == 1; }));
    EXPECT_EQ(m_push->LastQuote(), m_now.load());
    m_push.reset();
}

TEST_F(PushTest, BadFramesDropTheConnection)
{
    std::vector<uint8_t> badMarker = Frame(8, QuoteRecord(0, "cu2603", 1));
    badMarker[0] = '!';
    std::vector<uint8_t> oversize(wire::kHeaderSize);
    wire::FrameHeader big;
    big.code = 8;
    big.length = 8193;
    wire::WriteHeader(big, oversize.data());
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"another marker", badMarker},
        {"a length over 8192", oversize},
        {"a body that expands by neither method", Frame(8, std::vector<uint8_t>(64, 0xA5), 1, 0, '@', 1)},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        m_sink.messages.clear();
        ScriptedPeer peer([&](PeerConn& conn, int) {
            if (!ReadPushLogin(conn))
                return;
            conn.Send(Frame(8, QuoteRecord(0, "cu2603", 77)));
            conn.Send(bytes);
            conn.WaitClosed(3000);
        });
        WriteServerIni(1, peer.Port());
        ASSERT_TRUE(NewPush().ConnectAndLogin());
        ASSERT_TRUE(PumpUntil([&] { return m_sink.Count(WM_CLIENT_CLOSED) == 1; }));
        EXPECT_EQ(m_sink.messages.back().lParam, 1);
        EXPECT_FALSE(m_push->IsOpen());
        EXPECT_EQ(m_store->Real()[0].last, 77u);  // the good frame before it was applied
        m_push.reset();
    }
}

TEST_F(PushTest, QuotesFromTheQuoteServerReachTheStore)
{
    const std::string folder = Cfg().substr(0, Cfg().size() - 4) + "server";
    std::filesystem::create_directories(folder);
    QuoteServerProcess server;
    ASSERT_TRUE(server.Start(folder, "demo", "pass123", {"--always-open", "--rate", "200"}));
    ASSERT_NE(server.PushPort(), 0);
    WriteServerIni(server.Port(), server.PushPort());

    // The push log-in is taken beside a logged-in request connection.
    TNormalClnt client;
    client.SetProgramPath(m_prog);
    client.SetUserPath(User());
    client.SetLogin("demo", "pass123");
    ASSERT_EQ(client.ConnectQuoteServer(0, false), 0) << client.ErrorText();
    ASSERT_GT(client.DownloadNameTable(0), 1);
    ASSERT_TRUE(client.StartAsync());

    ASSERT_TRUE(NewPush().ConnectAndLogin());
    const STKMS keys[2] = {{0, 0}, {0, 1}};
    ASSERT_TRUE(m_push->Subscribe(keys, 2, 0, 0));
    ASSERT_TRUE(PumpUntil([&] { return m_push->QuotesApplied() >= 4; }, 10000));
    EXPECT_GT(m_store->Real()[0].reference, 0u);
    EXPECT_GT(m_store->Real()[1].reference, 0u);
    EXPECT_EQ(m_sink.Count(WM_CLIENT_CLOSED), 0);
    m_push.reset();
    client.OnClose(0);
}

}  // namespace
