// The push client under a flood that never pauses, for 20 s at the loopback's full rate: memory stays
// bounded, the GUI thread answers a posted no-op quickly throughout, and every quote reaches the
// drain in order.
#include <chrono>
#include <cstdio>
#include <fstream>

#include <QEventLoop>
#include <QTimer>

#include "client_folder.h"
#include "market/client_peers.h"

#include "core/packed_time.h"
#include "market/market_data.h"
#include "market/real_data_clnt.h"
#include "market/reply_handler_quotes.h"

using namespace peers;

namespace {

using Clock = std::chrono::steady_clock;

int64_t NowUs() { return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count(); }

// Resident memory of this process (kB), from /proc/self/status.
long ResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        long value = 0;
        if (key == "VmRSS:" && status >> value)
            return value;
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

// The main window's part: drains the batches in order, and answers the no-op (lParam: when posted).
class FloodWindow final : public IMessageTarget {
public:
    static constexpr UINT kNoop = 0x0400 + 77;
    FloodWindow() : m_hwnd(RegisterMessageTarget(this)) {}
    ~FloodWindow() override { UnregisterMessageTarget(m_hwnd); }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == kNoop) {
            longestNoopUs = std::max(longestNoopUs, NowUs() - int64_t(lParam));
            ++noops;
        } else if (msg == WM_QUOTE_UPDATE && wParam == kQuoteBatchWParam && push) {
            push->DrainQuotes([this](const uint8_t* r) {
                inOrder = inOrder && wire::GetU32(r + 8) == next;
                ++next;
            });
        }
        return 0;
    }
    HWND Handle() const { return m_hwnd; }

    TRealDataClnt* push = nullptr;
    uint32_t next = 1;
    bool inOrder = true;
    int64_t longestNoopUs = 0;
    int noops = 0;

private:
    HWND m_hwnd;
};

class PushFloodSoak : public ClientFolder {
protected:
    PushFloodSoak() : ClientFolder(100000) {}
};

TEST_F(PushFloodSoak, TwentySecondsOfFloodKeepMemoryAndTheGuiThreadInBounds)
{
    constexpr int kSeconds = 20;
    constexpr uint32_t kPerFrame = 64;
    std::atomic<bool> stop{false};
    std::atomic<uint32_t> sent{0};
    ScriptedPeer peer([&](PeerConn& conn, int) {
        wire::FrameHeader h;
        std::vector<uint8_t> body;
        if (!conn.ReadFrame(h, body) || h.code != 202)
            return;
        REALREC real{};
        real.reference = 1000;
        // One frame buffer, its records rewritten in place: the peer allocates nothing per frame.
        std::vector<uint8_t> frame = Frame(8, std::vector<uint8_t>(kPerFrame * 128), uint16_t(kPerFrame));
        uint8_t* records = frame.data() + wire::kHeaderSize;
        const auto end = Clock::now() + std::chrono::seconds(kSeconds + 10);
        for (uint32_t first = 1; !stop && Clock::now() < end && first < 0xF0000000u; first += kPerFrame) {
            for (uint32_t q = 0; q < kPerFrame; ++q) {
                real.last = first + q;
                reply::BuildQuoteRecord(0, 0, "cu2603", PackDateTime(2026, 1, 5, 9, 31), &real, records + q * 128);
            }
            if (!conn.Send(frame))
                return;
            sent = first + kPerFrame - 1;
        }
    });
    Write(m_prog + "server.ini", "[Server]\nNOJH=1\nAddress=127.0.0.1\ndsAddr=127.0.0.1\nPort2=" +
                                     std::to_string(peer.Port()) + "\n");
    FloodWindow window;
    TRealDataClnt push;
    push.SetProgramPath(m_prog);
    push.SetSettingFile(User() + "SETTING.INI");
    push.SetMainWindow(window.Handle());
    window.push = &push;
    ASSERT_TRUE(push.ConnectAndLogin());

    const long startKb = ResidentKb();
    long peakKb = startKb;
    long halfwayKb = 0;
    const auto start = Clock::now();
    QTimer noop;
    QObject::connect(&noop, &QTimer::timeout, [&] {
        PostMessage(window.Handle(), FloodWindow::kNoop, 0, LPARAM(NowUs()));
        peakKb = std::max(peakKb, ResidentKb());
        if (!halfwayKb && Clock::now() - start >= std::chrono::seconds(kSeconds / 2))
            halfwayKb = peakKb;
    });
    noop.start(10);
    QEventLoop loop;
    QTimer::singleShot(kSeconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    noop.stop();
    stop = true;
    push.Close();
    peer.Join();

    const uint32_t drained = window.next - 1;
    std::printf("flood: %u quotes drained in %d s (%.0f a second), peak resident %ld MB (start %ld MB, "
                "halfway %ld MB), longest no-op wait %.1f ms over %d no-ops\n",
                drained, kSeconds, double(drained) / kSeconds, peakKb / 1024, startKb / 1024, halfwayKb / 1024,
                double(window.longestNoopUs) / 1000.0, window.noops);
    EXPECT_TRUE(window.inOrder);
    EXPECT_GT(drained, 100000u);
    // Memory is flat once the flood runs: nothing grows with the quotes received. (AddressSanitizer's
    // quarantine of freed blocks is counted as well.)
    EXPECT_LT(peakKb - halfwayKb, 32L * 1024);
    EXPECT_LT(peakKb, 300L * 1024);
    EXPECT_LT(window.longestNoopUs, 50000);
    EXPECT_GT(window.noops, kSeconds * 50);
}

}  // namespace
