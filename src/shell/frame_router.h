#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "market/stkptr.h"
#include "platform/win_types.h"
#include "shell/frame_messages.h"
#include "shell/midnight_reset.h"
#include "shell/quote_update.h"

struct VIEW_ATTR_12;
class TFrameRouter;
using frame::QuoteUpdate;

// What the main window's window procedure does with a message, one call per action. TMFrame answers
// them with the views and subsystems; tests answer them with recorders.
class IFrameRoutes {
public:
    virtual ~IFrameRoutes();

    // 36: the desktop's work area (left, top, right, bottom).
    virtual RECT WorkArea() = 0;

    // 2026 (0, 0), (0, 2) and the quote chain of (1, 5), in the order it runs.
    virtual void ShowViewRecord(const VIEW_ATTR_12& record) = 0;
    virtual void SetServerClock(uint32_t minutes) = 0;  // keep it, repaint the clock panel
    virtual void ResetAlarmTriggers() = 0;
    virtual void NotifyAllViews(int code, STKPTR stock, int param, const void* data) = 0;
    virtual void CheckStopOrders(const QuoteUpdate& update) = 0;
    virtual void RefreshOrderPrice(const QuoteUpdate& update) = 0;
    virtual void CheckAlarms(const QuoteUpdate& update) = 0;
    virtual void AgentsTakeUpdate(const QuoteUpdate& update) = 0;
    virtual void UpdateIndexSnapshot(const QuoteUpdate& update) = 0;
    virtual void UpdateStripCell(const QuoteUpdate& update) = 0;
    // 2026 (1, 6): hands the waiting update records, in order, to router.RunQuoteChain.
    virtual void DrainQuoteBatch(TFrameRouter& router) = 0;

    virtual void RebuildPushList() = 0;                                // 2626 and others
    virtual void ForwardToKLinePanes(UINT msg, WPARAM w, LPARAM l) = 0;  // 2125, 2126
    virtual void ReloadTheme() = 0;                                    // 2128 mode 0, 1
    virtual void ApplyZoomLevel() = 0;                                 // 2128 mode 3
    virtual void RecolourKLinePanes() = 0;                             // 2128 other modes
    virtual void TradingButtonClick() = 0;                             // 2129
    virtual void SendNextRequest() = 0;                                // 2526
    virtual void ShowOfflineHint() = 0;                                // 2527 (1, -)
    virtual bool AskReconnect() = 0;
    virtual void Connect() = 0;
    virtual void ClientClosed(int which) = 0;                          // 2527 (0, 0 / 1)
    virtual void ShowTriggeredAlarms() = 0;                            // 2530
    virtual void MessengerToFront() = 0;                               // 2531
    virtual void ShowServerText() = 0;                                 // 2533
    virtual void ShowNewsNotice(uint32_t id, uint32_t stamp, std::string_view textGbk) = 0;  // 2547
    virtual void NotifyLinkedCharts(LPARAM senderPane) = 0;            // 2550
    virtual void TradeReply(WPARAM kind, LPARAM block) = 0;            // 2566
    virtual void FocusLeft(LPARAM control) = 0;                        // 2567
    virtual void StripReply(uint16_t requestId) = 0;                   // 2627
    virtual void RefreshKLinePanes() = 0;                              // 2628

    // 2624 by reply code.
    virtual void MarketTablesLoaded() = 0;                                   // 6, lParam 1
    virtual void NotifyInstrument(int code, STKPTR stock, uint16_t id) = 0;  // 9, 18, 31, 33
    virtual void AgentsTakeReply(int code, STKPTR stock, uint16_t id) = 0;   // 10, 11, 12, 20
    virtual void ReloadNewsPanes() = 0;                                      // 15
    virtual void ReloadNotesPanes() = 0;                                     // 16
    virtual void ReloadF10Panes(STKPTR stock) = 0;                           // 21
    virtual void ReloadInfoLinks(int code) = 0;                              // 40, 41
    virtual void RepaintChartPanes(STKPTR stock) = 0;                        // 102
    virtual void VersionNotice() = 0;                                        // 203
    virtual void PopupMessage(std::string_view textGbk) = 0;                 // 204
};

// Routes that do nothing: the base of recorders and benchmarks that answer only some messages.
class TNullFrameRoutes : public IFrameRoutes {
public:
    RECT WorkArea() override { return {}; }
    void ShowViewRecord(const VIEW_ATTR_12&) override {}
    void SetServerClock(uint32_t) override {}
    void ResetAlarmTriggers() override {}
    void NotifyAllViews(int, STKPTR, int, const void*) override {}
    void CheckStopOrders(const QuoteUpdate&) override {}
    void RefreshOrderPrice(const QuoteUpdate&) override {}
    void CheckAlarms(const QuoteUpdate&) override {}
    void AgentsTakeUpdate(const QuoteUpdate&) override {}
    void UpdateIndexSnapshot(const QuoteUpdate&) override {}
    void UpdateStripCell(const QuoteUpdate&) override {}
    void DrainQuoteBatch(TFrameRouter&) override {}
    void RebuildPushList() override {}
    void ForwardToKLinePanes(UINT, WPARAM, LPARAM) override {}
    void ReloadTheme() override {}
    void ApplyZoomLevel() override {}
    void RecolourKLinePanes() override {}
    void TradingButtonClick() override {}
    void SendNextRequest() override {}
    void ShowOfflineHint() override {}
    bool AskReconnect() override { return false; }
    void Connect() override {}
    void ClientClosed(int) override {}
    void ShowTriggeredAlarms() override {}
    void MessengerToFront() override {}
    void ShowServerText() override {}
    void ShowNewsNotice(uint32_t, uint32_t, std::string_view) override {}
    void NotifyLinkedCharts(LPARAM) override {}
    void TradeReply(WPARAM, LPARAM) override {}
    void FocusLeft(LPARAM) override {}
    void StripReply(uint16_t) override {}
    void RefreshKLinePanes() override {}
    void MarketTablesLoaded() override {}
    void NotifyInstrument(int, STKPTR, uint16_t) override {}
    void AgentsTakeReply(int, STKPTR, uint16_t) override {}
    void ReloadNewsPanes() override {}
    void ReloadNotesPanes() override {}
    void ReloadF10Panes(STKPTR) override {}
    void ReloadInfoLinks(int) override {}
    void RepaintChartPanes(STKPTR) override {}
    void VersionNotice() override {}
    void PopupMessage(std::string_view) override {}
};

// The window procedure's table: decodes a message and makes its calls. Returns the message's result,
// or nothing when the message (or the value of it) goes to the inherited window procedure.
//
// Payloads: the quote update (2026, 1, 5) comes only by value inside the posted event, or from the
// push client's queue on (2026, 1, 6); a view record
// (2026, 0, 0) by value, or as a pointer in lParam when it was sent on the GUI thread; a news notice
// (2547) and a pop-up text (204) by value.
// 2564 (the messenger's request for the login) is not answered: it would hand the user name and
// password to any window that asks.
class TFrameRouter {
public:
    explicit TFrameRouter(IFrameRoutes& routes) : m_routes(routes) {}

    std::optional<LRESULT> Dispatch(UINT msg, WPARAM wParam, LPARAM lParam,
                                     const std::vector<uint8_t>* payload);
    // The per-quote chain of 2026 (1, 5): the views, then the stop orders, order price, alarms,
    // data agents, index snapshot and strip cell.
    void RunQuoteChain(const QuoteUpdate& update);

    // The window has been restored once (274 SC_RESTORE): the smaller minimum tracking size holds.
    bool RestoredOnce() const { return m_restoredOnce; }
    uint32_t ServerClockMinutes() const { return m_clock; }

private:
    std::optional<LRESULT> OnShowOrQuote(WPARAM wParam, LPARAM lParam, const std::vector<uint8_t>* payload);
    std::optional<LRESULT> OnReply(WPARAM wParam, LPARAM lParam, const std::vector<uint8_t>* payload);
    void FillMinMaxInfo(MINMAXINFO* info);

    IFrameRoutes& m_routes;
    TMidnightReset m_midnight;
    uint32_t m_clock = 0;
    bool m_restoredOnce = false;
};

namespace frame {
// The instrument named by lParam of an instrument reply: the packed key (market | index << 16).
inline STKPTR ReplyInstrument(LPARAM lParam) { return STKPTR::FromPacked(uint32_t(lParam)); }
// A news notice (2547) of id reaches a news pane whose filter is 0 or id / 2.
bool NoticeReachesFilter(uint32_t filter, uint32_t id);
}  // namespace frame
