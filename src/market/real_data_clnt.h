#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/win_types.h"
#include "core/earray.h"
#include "market/esock.h"
#include "market/send_buffer.h"
#include "market/frame_receiver.h"
#include "market/quote_queue.h"
#include "market/stkptr.h"

class TNormalClnt;

// Message of a quote update to the main window: wParam kQuoteUpdateWParam, lParam 0, the event's
// payload the 48-byte update record (u16 0, u16 0, STKPTR, the last price u32 at 8, the volume f32
// at 12, the change bits u32 at 40 (reply::kChangedLast, kChangedVolume: against the store before
// the quote was applied), the quote's server time u32 at 44). wParam kServerClockWParam: lParam the server clock in
// minutes since 1970-01-01 00:00 UTC, posted when its minute changes. wParam kQuoteBatchWParam:
// quotes wait in the push client's queue (DrainQuotes); posted once while any wait.
constexpr UINT WM_QUOTE_UPDATE = 2026;
constexpr WPARAM kQuoteUpdateWParam = 65541;
constexpr WPARAM kQuoteBatchWParam = 65542;
constexpr WPARAM kServerClockWParam = 2;
constexpr size_t kQuoteUpdateSize = 48;

// The push client: a second connection, to the data server's push port, over which the server
// streams 128-byte quote records (code 8) for the instruments the main window subscribes to.
// '#' frames are the server's slow-network notice. Every failure ends in OnClose, which posts
// 2527 (0, 1) to the main window.
//
// A flood cannot starve the GUI thread or grow memory: one read event takes at most kReadsPerEvent
// receives; every applied quote's update record goes into a bounded queue that the main window
// drains on 2026 (kQuoteBatchWParam), a bounded number per turn. While the queue lacks room for a
// whole frame's quotes the socket is not read (the peer is held back by TCP) until a drain makes
// room. No quote is dropped or merged.
class TRealDataClnt final : public ESock {
public:
    static constexpr uint16_t kDefaultPushPort = 13153;
    static constexpr DWORD kSlowNoticeIntervalMs = 2700000;
    static constexpr size_t kSubscribeBody = 774;
    static constexpr int kMaxSubscribed = 256;
    static constexpr int kServerClockOffsetMinutes = 8 * 60;  // the server clock is UTC + 8 hours
    static constexpr int kReadsPerEvent = 8;
    static constexpr int kLoginDeadlineMs = 15000;  // connect (through a proxy) and log-in frame
    static constexpr size_t kQuoteQueueCapacity = 8192;
    static constexpr size_t kMaxQuotesPerFrame = wire::kMaxExpanded / 128;
    static constexpr size_t kDrainPerTurn = 1024;
    static constexpr int kDrainBudgetMs = 20;

    TRealDataClnt();
    ~TRealDataClnt() override;

    // Where server.ini lives (ending in '/'); default "./".
    void SetProgramPath(const std::string& path) { m_programPath = path.empty() ? std::string("./") : path; }
    // The user's SETTING.INI ([PARAMETER] Networkblocked); default market::UserFolder() + "SETTING.INI".
    void SetSettingFile(const std::string& path) { m_settingFile = path; }
    void SetMainWindow(HWND window) { m_main = window; }
    // The request client asked for the real-time messages on a slow-network notice.
    void SetRequestClient(TNormalClnt* client) { m_requests = client; }

    // Connects to [Server] dsAddr at Port2 and sends the code-202 log-in frame.
    bool ConnectAndLogin();
    int SendHeartbeat();
    // Code 100 with the keys of the list (at most 256), the market and the flag; false when the
    // send buffer lacks room. The client keeps a copy of the list.
    bool Subscribe(const STKMS* keys, int count, uint8_t market, uint8_t flag);

    // The receive path without a socket: bytes as OnRead would have read them, cut into frames,
    // expanded and applied (benchmarks; update records nobody drains are let go when the queue
    // fills). False on a bad frame (the caller drops the peer).
    bool Consume(const uint8_t* data, size_t length);

    void OnRead(int error) override;
    void OnWrite(int error) override;
    void OnOOB(int) override {}
    void OnAccept(int) override {}
    void OnConnect(int) override {}
    void OnClose(int error) override;

    // Hands waiting quotes, oldest first, to take(const uint8_t* record48): at most kDrainPerTurn
    // and about kDrainBudgetMs of work; posts the batch message again when some remain, and reads
    // the socket again once there is room. The number handed over.
    template <class Take>
    size_t DrainQuotes(Take&& take)
    {
        m_batchPosted = false;
        size_t handed = 0;
        uint8_t record[kQuoteUpdateSize];
        const DrainClock clock;
        while (handed < kDrainPerTurn && m_quotes.Pop(record)) {
            take(static_cast<const uint8_t*>(record));
            if (++handed % 64 == 0 && clock.Spent() >= kDrainBudgetMs)
                break;
        }
        AfterDrain();
        return handed;
    }
    size_t QuotesWaiting() const { return m_quotes.Count(); }
    bool ReadingPaused() const { return m_readPaused; }

    bool NetworkSlow() const { return m_slow; }
    DWORD LastActivity() const { return m_lastActivity; }
    // When the last quote frame (code 8) arrived: heartbeats, sends and notices leave it alone.
    DWORD LastQuote() const { return m_lastQuote; }
    // The keys of the last subscription sent on this connection; HasSubscription is false until one was.
    bool HasSubscription() const { return m_hasSubscription; }
    int SubscribedCount() const { return m_subscribed.GetCount(); }
    const STKMS* SubscribedKeys() const { return m_subscribed.GetData(); }
    int QuotesApplied() const { return m_quotesApplied; }
    int ExpandMethod() { return m_rx.Expander().Method(); }

private:
    struct DrainClock {
        DrainClock();
        int Spent() const;
        int64_t start;
    };
    void AfterDrain();
    void PostBatch();
    bool RoomForFrame() const { return m_quotes.Room() >= kMaxQuotesPerFrame; }
    void ReadSocket();
    int HandleFrame(const wire::FrameHeader& h, const uint8_t* body, size_t length);
    bool ProcessReceived();
    void OnSlowNotice();
    int AppendFrame(const uint8_t* frame, size_t length);
    int FlushSend();
    void PostUpdate(const STKPTR& key, const uint8_t* record, uint32_t changeBits);
    void OnServerTime(uint32_t packed);

    wire::FrameReceiver m_rx{true};
    TSendBuffer m_send;
    DWORD m_lastActivity = 0;
    DWORD m_lastQuote = 0;
    DWORD m_lastSlowRequest = 0;
    bool m_slow = false;
    EArray<STKMS> m_subscribed{kMaxSubscribed};
    bool m_hasSubscription = false;
    HWND m_main = 0;
    TNormalClnt* m_requests = nullptr;
    std::string m_programPath = "./";
    std::string m_settingFile;
    int m_quotesApplied = 0;
    uint32_t m_lastClock = 0;
    TQuoteQueue m_quotes{kQuoteQueueCapacity};
    bool m_batchPosted = false;
    bool m_readPaused = false;
};
