/*
 * Sorts the main window's numbered messages and passes each to the matching action of the
 * IFrameRoutes object. Dispatch handles the simple ones itself and hands view records, quotes and
 * the clock to OnShowOrQuote and server replies to OnReply. A returned 0 means the message is
 * finished, while nullopt leaves it to the inherited handling. The router keeps little state of
 * its own: the last server clock, the midnight check and whether the window has ever been
 * restored. Payload data is checked for size before it is read.
 */
#include "shell/frame_router.h"

#include <cstring>

#include "platform/gbk.h"
#include "views/view_attr.h"

IFrameRoutes::~IFrameRoutes() = default;

namespace {

// A news notice: u32 id, u32 packed date-time, u32 (unused), then the text (GBK, up to a NUL or the
// end of the record).
constexpr size_t kNoticeTextOffset = 12;
constexpr size_t kMaxNoticeText = 512;
constexpr size_t kMaxPopupText = 65536;

// Copying the bytes avoids a misaligned read, since p may point anywhere in a record; the value is
// taken in the machine's own byte order.
uint32_t LoadU32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The text up to its NUL or the end of the record, at most limit bytes cut on a GBK character boundary.
std::string_view BoundedText(const uint8_t* data, size_t size, size_t limit)
{
    // The result points into the payload and is valid only as long as that buffer. The bytes "ab",
    // NUL, "cd" give "ab"; with a limit of 512, a two-byte character starting at offset 511 is
    // dropped whole, leaving 511 bytes.
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const size_t nul = all.find('\0');
    const std::string_view text = all.substr(0, nul == std::string_view::npos ? size : nul);
    return text.size() <= limit ? text : text.substr(0, GbkCutLength(text, limit));
}

}  // namespace

std::optional<LRESULT> TFrameRouter::Dispatch(UINT msg, WPARAM wParam, LPARAM lParam,
                                              const std::vector<uint8_t>* payload)
{
    using namespace frame;
    switch (msg) {
    case kMsgGetMinMaxInfo:
        if (lParam == 0)
            return std::nullopt;
        FillMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
        return 0;
    case kMsgSysCommand:
        // Windows uses the low four bits of this wParam internally, so they are masked off before
        // the comparison: 61730 (0xF122) becomes 61728 (0xF120), the restore command.
        if ((wParam & 0xFFF0) == kScRestore)
            m_restoredOnce = true;
        return std::nullopt;  // the inherited handling runs as well
    case kMsgShowOrQuote:
        return OnShowOrQuote(wParam, lParam, payload);
    case kMsgKLineCommandA:
    case kMsgKLineCommandB:
        m_routes.ForwardToKLinePanes(msg, wParam, lParam);
        return 0;
    case kMsgOptionsChanged:
        // The last branch takes the K-line mode and anti-alias modes and also any unknown mode, so
        // each of these recolours the K-line panes.
        if (lParam == kOptionsTheme || lParam == kOptionsColours)
            m_routes.ReloadTheme();
        else if (lParam == kOptionsZoomLevel)
            m_routes.ApplyZoomLevel();
        else
            m_routes.RecolourKLinePanes();
        return 0;
    case kMsgTradingButton:
        m_routes.TradingButtonClick();
        return 0;
    case kMsgSendNextRequest:
        m_routes.SendNextRequest();
        return 0;
    case kMsgClientClosed:
        // With wParam 1 the user is asked first and Connect runs only on a yes. Otherwise lParam
        // must be 0 or 1 to be passed on; other values are dropped, though the message still
        // counts as handled.
        if (wParam == 1) {
            m_routes.ShowOfflineHint();
            if (m_routes.AskReconnect())
                m_routes.Connect();
        } else if (lParam == 0 || lParam == 1) {
            m_routes.ClientClosed(int(lParam));
        }
        return 0;
    case kMsgShowAlarms:
        m_routes.ShowTriggeredAlarms();
        return 0;
    case kMsgMessengerFront:
        m_routes.MessengerToFront();
        return 0;
    case kMsgServerText:
        m_routes.ShowServerText();
        return 0;
    case kMsgNewsNotice:
        // The 12-byte header must be complete, or the notice is ignored. A record of exactly 12
        // bytes is accepted and gives an empty text.
        if (payload && payload->size() >= kNoticeTextOffset) {
            const uint8_t* p = payload->data();
            m_routes.ShowNewsNotice(LoadU32(p), LoadU32(p + 4),
                                    BoundedText(p + kNoticeTextOffset, payload->size() - kNoticeTextOffset,
                                                kMaxNoticeText));
        }
        return 0;
    case kMsgLinkedCharts:
        m_routes.NotifyLinkedCharts(lParam);
        return 0;
    case kMsgTradeReply:
        m_routes.TradeReply(wParam, lParam);
        return 0;
    case kMsgFocusLeft:
        m_routes.FocusLeft(lParam);
        return 0;
    case kMsgReply:
        return OnReply(wParam, lParam, payload);
    case kMsgRebuildPushList:
        m_routes.RebuildPushList();
        return 0;
    case kMsgStripReply:
        m_routes.StripReply(LowWord(wParam));
        return 0;
    case kMsgRefreshCharts:
        m_routes.RefreshKLinePanes();
        return 0;
    default:
        return std::nullopt;
    }
}

std::optional<LRESULT> TFrameRouter::OnShowOrQuote(WPARAM wParam, LPARAM lParam,
                                                   const std::vector<uint8_t>* payload)
{
    using namespace frame;
    if (wParam == kQuoteUpdate) {
        QuoteUpdate update;
        if (!ReadQuoteUpdate(payload, update))
            return 0;  // never a pointer: an update travels inside its event
        RunQuoteChain(update);
        return 0;
    }
    if (wParam == kQuoteBatch) {
        m_routes.DrainQuoteBatch(*this);
        return 0;
    }
    if (wParam == kServerClock) {
        m_clock = uint32_t(lParam);
        m_routes.SetServerClock(m_clock);
        // The clock is stored and shown before the day check, so the two routes below run with the
        // new time already set. They run only when Advance reports a new day, not on each clock
        // message.
        if (m_midnight.Advance(m_clock)) {
            m_routes.ResetAlarmTriggers();
            m_routes.RebuildPushList();
        }
        return 0;
    }
    if (wParam == kShowViewRecord) {
        // A payload takes precedence, and its size must match the record exactly. Only without one
        // is lParam read as a pointer to a record, which must then stay valid during the call;
        // zero is ignored.
        if (payload) {
            if (payload->size() != sizeof(VIEW_ATTR_12))
                return 0;
            // The event's buffer is allocated, so aligned for the record.
            m_routes.ShowViewRecord(*reinterpret_cast<const VIEW_ATTR_12*>(payload->data()));
        } else if (lParam != 0) {
            m_routes.ShowViewRecord(*reinterpret_cast<const VIEW_ATTR_12*>(lParam));
        }
        return 0;
    }
    return std::nullopt;
}

void TFrameRouter::RunQuoteChain(const QuoteUpdate& update)
{
    // The views read the record's value (change bits) through the pointer, during the call.
    m_routes.NotifyAllViews(0, update.stock, 0, &update.words[8]);
    // The views have been notified by now; the remaining steps get the same update one after
    // another, so stop orders are checked before the order price is refreshed and alarms are
    // checked.
    m_routes.CheckStopOrders(update);
    m_routes.RefreshOrderPrice(update);
    m_routes.CheckAlarms(update);
    m_routes.AgentsTakeUpdate(update);
    m_routes.UpdateIndexSnapshot(update);
    m_routes.UpdateStripCell(update);
}

std::optional<LRESULT> TFrameRouter::OnReply(WPARAM wParam, LPARAM lParam, const std::vector<uint8_t>* payload)
{
    using namespace frame;
    // A wParam of 0x00090012 splits into code 9 and request id 18.
    const int code = HighWord(wParam);
    const uint16_t id = LowWord(wParam);
    switch (code) {
    case 6:
        // Any other lParam is accepted without effect, so the tables are announced only for the
        // value 1.
        if (lParam == 1)
            m_routes.MarketTablesLoaded();
        return 0;
    case 9:
        // Quote records of the instrument: the views' notice 17 (a quote arrived).
        m_routes.NotifyInstrument(kNoticeQuoteArrived, ReplyInstrument(lParam), id);
        return 0;
    // These three codes serve unchanged as the notice number sent to the views, unlike code 9,
    // which is translated to 17.
    case 18:  // the ex-rights file arrived: notice 18
    case 31:
    case 33:
        m_routes.NotifyInstrument(code, ReplyInstrument(lParam), id);
        return 0;
    case 10:
    case 11:
    case 12:
    case 20:
        m_routes.AgentsTakeReply(code, ReplyInstrument(lParam), id);
        return 0;
    case 15:
        m_routes.ReloadNewsPanes();
        return 0;
    case 16:
        m_routes.ReloadNotesPanes();
        return 0;
    case 21:
        m_routes.ReloadF10Panes(ReplyInstrument(lParam));
        return 0;
    case 40:
    case 41:
        // An index file (40) or a section text (41): the instrument's views get notice 14 (the F10 view
        // reads its new index or section, the K-line chart its info-mine marks), the info links reload.
        m_routes.NotifyInstrument(kNoticeInfoMineIndex, ReplyInstrument(lParam), code == 41 ? 1 : 0);
        m_routes.ReloadInfoLinks(code);
        return 0;
    case 102:
        m_routes.RepaintChartPanes(ReplyInstrument(lParam));
        return 0;
    case 203:
        m_routes.VersionNotice();
        return 0;
    case 204:
        // An empty payload opens no popup. The text is limited to 65536 bytes here, far above the
        // 512 of a news notice.
        if (payload && !payload->empty())
            m_routes.PopupMessage(BoundedText(payload->data(), payload->size(), kMaxPopupText));
        return 0;
    default:
        return std::nullopt;
    }
}

void TFrameRouter::FillMinMaxInfo(MINMAXINFO* info)
{
    // The maximised window fills the work area: left 100, top 0, right 1920 and bottom 1040 give
    // position (100, 0) and size 1820 by 1040. The fields not assigned here keep the values they
    // came with.
    const RECT area = m_routes.WorkArea();
    info->ptMaxPosition = POINT{area.left, area.top};
    info->ptMaxSize = POINT{area.right - area.left, area.bottom - area.top};
    // The minimum is 640 by 480 until the first restore command and 250 by 275 from then on,
    // because the flag is set in Dispatch and not cleared again there.
    info->ptMinTrackSize = m_restoredOnce ? POINT{frame::kRestoredMinWidth, frame::kRestoredMinHeight}
                                          : POINT{frame::kMinTrackWidth, frame::kMinTrackHeight};
}
