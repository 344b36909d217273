#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/messages.h"
#include "platform/win_types.h"
#include "market/ds_info.h"
#include "market/esock.h"
#include "market/send_buffer.h"
#include "market/frame_receiver.h"
#include "market/market_requests.h"
#include "market/normal_clnt_queue.h"
#include "market/reply_handler.h"
#include "market/wire_request.h"

class TNewsIndex;

// The client of the quote server's request/reply service. Blocking phase (before StartAsync): log
// in (directly, or in two stages through the balancing server), download mkinfo.cfg and
// systime.dat, the instrument tables, the version number. Asynchronous phase: the views' requests
// wait in a ring of 256 and are sent at most 2 at a time; replies are filed by TReplyHandler.
// Every loss of the connection ends in OnClose, which posts 2527 (0, 0) to the main window.
class TNormalClnt final : public ESock, public IMarketRequests, private IRequestSender {
public:
    static constexpr size_t kErrorTextSize = 38;   // GBK bytes of a server's error text
    static constexpr uint16_t kDefaultDataPort = 13152;
    static constexpr UINT_PTR kTimeoutTimer = 1;
    static constexpr UINT kTimeoutTimerMs = 1000;
    static constexpr int kMaxNewsRounds = 50;      // news-index requests repeated after one fill
    static constexpr int kDefaultBlockingDeadlineMs = 30000;  // one log-in, version check or download
    static constexpr int kLinkLostTimeouts = 2;

    TNormalClnt();
    ~TNormalClnt() override;

    // Where server.ini, version.txt, SYSMSG.TXT and RTMSG.TXT live (ending in '/'); default "./".
    void SetProgramPath(const std::string& path);
    void SetUserPath(const std::string& path) { m_reply.SetUserPath(path); }
    void SetMainWindow(HWND window) { m_main = window; m_reply.SetNotifyWindow(window); }
    void SetNewsIndex(TNewsIndex* index);
    void SetLogin(const char* user, const char* password);
    // The overall limit of each blocking exchange (the whole log-in, a version check, a download),
    // however slowly the peer sends.
    void SetBlockingDeadline(int ms) { m_blockingDeadlineMs = ms; }
    // A log-in clears the stores' quote-fresh marks (true by default); a log-in on a worker thread
    // leaves that to the GUI thread.
    void SetClearsQuoteFresh(bool clears) { m_clearsQuoteFresh = clears; }
    // The main window's market-rights test (market, class); requests for bars, ticks, trades,
    // trend days and weights are made only when it passes. None set: every market passes.
    using RightsTest = std::function<bool(int market, int cls)>;
    void SetRightsTest(RightsTest test) { m_rights = std::move(test); }

    // 0 connected and logged in; 1 first connection failed or no cached record; 2 data-server
    // connection failed; 3 refused; 4 the server's error text (ErrorText()).
    int ConnectQuoteServer(HWND notifyWindow, bool useCachedRecord);
    // stage 1: code-3 log-in; stage 2: code-207 log-in with the server record. 0 success, 1 transport
    // failure, 2 refused (error text set).
    int Login(int stage, const TDsInfo* record);
    // 0 changed; 1 or 2 connection failures; 3 exchange failed; 4 the server's text; 5 NOJH set.
    int ConnectForPasswordChange(const char* newPassword);
    // mkinfo.cfg and systime.dat into the configuration folder; 0 or -1.
    int DownloadMarketInfo();
    // The instrument tables of a market, blocking; the number of instruments, -1 on failure.
    int DownloadNameTable(int market) override;
    // The server's version number (0 when none came); tells the user when a newer one exists.
    uint32_t CheckVersion(HWND notifyWindow);
    bool StartAsync();
    int SendHeartbeat();

    // Queued requests (asynchronous mode); false when not queued.
    bool RequestMarket(int market);
    bool RequestBars(int market, int index, uint8_t fileKind, uint32_t tag);
    bool RequestTicksFile(int market, int index, uint32_t tag);
    bool RequestTradesFile(int market, int index, uint32_t tag);
    bool RequestTickDetailFile(int market, int index, uint32_t a, uint32_t b, uint32_t tag = 0);
    bool RequestTrend(int market, int index, uint32_t date, uint32_t tag);
    // older 0: items newer than the newest of the column; 1: older than its oldest. column 0 = any.
    bool RequestNewsIndex(int older, uint32_t column);
    bool RequestNews(int market, uint32_t id);
    bool RequestNotes(int32_t number);
    bool RequestNoteText(int market, const char* name, uint16_t option);
    bool RequestWeight(int market, int index, uint32_t tag);
    bool RequestType16(int market, int index);
    bool RequestF10Index(int market, int index, uint8_t kind, uint32_t tag);
    bool RequestF10Text(int market, int index, uint8_t kind, const char* name, uint32_t a, uint32_t b);
    bool RequestAdvice(int market, int index, uint32_t a, uint32_t b);
    // keys: count three-byte STKMS keys (copied); null for the whole market. The records of the
    // reply go to target (0: the main window) as the payload of 2529, lParam the sequence.
    bool RequestSort(int kind, const uint8_t* keys, int count, HWND target = 0, uint32_t sequence = 0);
    bool RequestSystemMessages();
    bool RequestRealTimeMessages(uint32_t arg);
    bool RequestStockList(const uint8_t* keys, int count);
    bool RequestChangePassword(const char* newPassword);

    // IMarketRequests (the store and the history readers).
    void RequestTicks(int market, int index, uint32_t tag) override;
    void RequestTickDetail(int market, int index, int count, uint32_t tag) override;
    void RequestTrades(int market, int index, uint32_t tag) override;
    void RequestTrendDay(int market, int index, uint32_t date) override;
    void RequestHistory(int market, int index, int zero, int periodCode, int periodLength, int requestKind,
                        int flag) override;

    // ESock events.
    void OnRead(int error) override;
    void OnWrite(int error) override;
    void OnOOB(int) override {}
    void OnAccept(int) override {}
    void OnConnect(int) override {}
    void OnClose(int error) override;

    // Runs the time-out check of the queue (also run by the client's own timer). Once
    // kLinkLostTimeouts requests in a row timed out with no reply between them, the link is taken as
    // lost: the connection closes (2527 (0, 0)) and the main window's reconnect takes over.
    void CheckTimeouts();

    const char* ErrorText() const { return m_errorText; }
    const char* NoticeText() const { return m_reply.NoticeText(); }
    const TDsInfo& ServerRecord() const { return m_record; }
    const SYSTEMTIME& ConnectTime() const { return m_connectTime; }
    bool IsAsync() const { return m_async; }
    bool IsBalanced() const { return m_balanced; }
    TRequestQueue& Queue() { return m_queue; }
    TReplyHandler& Replies() { return m_reply; }
    uint32_t ServerVersion() const { return m_serverVersion; }

private:
    class TimerTarget;

    // IRequestSender
    int SendQueued(REQUEST& request) override;
    void OnSendFailed() override;
    void OnCompleted(const REQUEST& request, uint8_t replyCode) override;

    std::string ServerIni() const;
    void SetError(const char* utf8);
    void SetServerError(const uint8_t* text, size_t length);
    bool FillInstrument(REQUEST& r, int market, int index) const;
    bool HasRights(int market, int index) const;
    bool Queue(REQUEST& r);

    // Blocking exchange.
    bool SendFrameBlocking(const wire::WireRequest& request);
    bool ReceiveExact(uint8_t* buffer, size_t n);
    // One frame; body points into the receive or expansion buffer until the next call.
    bool ReceiveFrame(wire::FrameHeader& header, const uint8_t*& body, size_t& length);
    // The frames of one reply, each handed to `frame`, up to its last (at most 65536 frames);
    // false when one does not come whole.
    using ReplyFrame = std::function<void(const wire::FrameHeader&, const uint8_t* body, size_t length)>;
    bool ReceiveReply(const ReplyFrame& frame);
    int DownloadFile(uint8_t type, const std::string& target);
    int ConnectTo(const std::string& host, uint16_t port);

    // Asynchronous sending.
    int AppendFrame(const uint8_t* frame, size_t length);
    int FlushSend();

    wire::FrameHeader m_header;
    wire::FrameReceiver m_rx;
    TSendBuffer m_send;
    TRequestQueue m_queue;
    TReplyHandler m_reply;
    TNewsIndex* m_news = nullptr;
    TDsInfo m_record;
    SYSTEMTIME m_connectTime = {};
    char m_errorText[128] = {};
    char m_user[16] = {};
    char m_password[12] = {};
    bool m_async = false;
    bool m_balanced = true;
    bool m_closing = false;
    HWND m_main = 0;
    HWND m_timerWindow = 0;
    TimerTarget* m_timer = nullptr;
    std::string m_programPath = "./";
    uint32_t m_serverVersion = 0;
    uint32_t m_loginClock = 0;  // server clock of the last log-in reply (packed), 0 none
    int m_newsRounds = 0;
    RightsTest m_rights;
    int m_blockingDeadlineMs = kDefaultBlockingDeadlineMs;
    bool m_clearsQuoteFresh = true;
    int m_timedOutAtLastReply = 0;  // the queue's time-out count when the server last replied
};
