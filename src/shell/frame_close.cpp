/*
 * Keeps main window decisions as functions of their arguments, without touching the window.
 * DecideClose puts its questions through the ask callback and returns what the caller has to do.
 * ConnectionState gives the raw link state, WithMarketHours then adjusts it for closed markets,
 * and NetStateText turns the result into status text.
 */
#include "shell/frame_close.h"

#include <algorithm>

#include "platform/gbk.h"
#include "platform/message_box.h"
#include "shell/window_placement.h"

namespace frame_close {

namespace {

bool IsDefaultPage(const std::string& name, const std::string& path)
{
    if (name.empty())
        return true;
    if (GbkCompareNoCase(name, "Default") == 0)
        return true;
    // The program's own "..\Cfg\Default.ppg", relative or as the full path the page host keeps, in
    // either separator form.
    std::string p = path;
    std::replace(p.begin(), p.end(), '/', '\\');
    static constexpr std::string_view kTail = "\\Cfg\\Default.ppg";
    // The size test keeps the subtraction from wrapping on short paths. The tail's leading
    // backslash demands a whole folder name, so "D:\MyCfg\Default.ppg" does not match.
    return p.size() >= kTail.size() && GbkCompareNoCase(p.substr(p.size() - kTail.size()), kTail) == 0;
}

}  // namespace

CloseDecision DecideClose(const std::string& pageName, const std::string& pagePath, bool anyEmptyPane, const Ask& ask)
{
    if (!IsDefaultPage(pageName, pagePath)) {
        // The second button, No, is the default, so a stray Enter does not quit.
        const int answer = ask("确定要退出Vemo吗？  ", "确认", MB_YESNO | MB_ICONQUESTION | MB_TOPMOST | MB_DEFBUTTON2);
        return answer == IDYES ? CloseDecision::Close : CloseDecision::Refuse;
    }
    const int answer = ask("对默认页面所作的修改不会被保存，是否另存当前页面？  ", "确认",
                           MB_YESNOCANCEL | MB_ICONQUESTION | MB_TOPMOST | MB_DEFBUTTON3);
    if (answer == IDNO)
        return CloseDecision::Close;
    // Any answer other than Yes or No counts as Cancel.
    if (answer != IDYES)
        return CloseDecision::Refuse;
    if (anyEmptyPane) {
        ask("请先指定空白窗口的内容。  ", "提示", MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
        return CloseDecision::Refuse;
    }
    return CloseDecision::SaveAsThenClose;
}

std::string FormatWindowPosition(bool fullScreen, bool maximized, const QRect& frame)
{
    // Full screen wins when both flags are set.
    return placement::FormatWndPos(fullScreen ? 1 : maximized ? 2 : 0, frame);
}

QPoint HintPosition(const QPoint& cursor, const QSize& tip, const QRect& window)
{
    int x = cursor.x();
    int y = cursor.y() + 21;
    // QRect's bottom is inclusive, hence the + 1. With the edge at 600, a cursor at 590 and a tip
    // 20 high, 611 + 20 passes it, so y becomes 538.
    if (y + tip.height() > window.bottom() + 1)
        y = std::max(cursor.y() - tip.height() - 32, 0);
    if (x + tip.width() > window.right() + 1)
        x = std::max(window.right() + 1 - tip.width(), 0);
    return QPoint(x, y);
}

bool ShowsHint(const std::string& hint) { return !hint.empty() && hint[0] != '^'; }

NetState ConnectionState(bool requestClient, bool pushClient, uint32_t msSinceLastQuote, bool subscribed,
                         uint32_t blockedAfterMs)
{
    if (!requestClient)
        return NetState::Offline;
    // Silence counts only while subscribed; a missing push client then blocks at once.
    if (subscribed && (!pushClient || msSinceLastQuote >= blockedAfterMs))
        return NetState::Blocked;
    return NetState::Normal;
}

NetState WithMarketHours(NetState state, bool anyMarketTrading)
{
    // Closed replaces Blocked as well as Normal, but Offline stays.
    return state != NetState::Offline && !anyMarketTrading ? NetState::Closed : state;
}

const char* NetStateText(NetState state)
{
    switch (state) {
    case NetState::Normal: return "已联机，网络正常";
    case NetState::Blocked: return "已联机，行情堵塞";
    case NetState::Closed: return "已联机，休市";
    default: return "未联机";
    }
}

TimerDuties DutiesOfTick(uint32_t counter)
{
    TimerDuties d;
    d.status = true;
    // Duties can coincide: tick 0 sets all four, tick 285 both heartbeat and reconnect.
    d.heartbeat = counter % 5 == 0;
    d.reconnect = counter % 57 == 0;
    d.refresh = counter % 63 == 0;
    return d;
}

}  // namespace frame_close
