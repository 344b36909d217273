#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QPoint>
#include <QRect>
#include <QSize>

#include "platform/win_types.h"

// The decisions of the main window's show, close and status handling that do not need the window:
// the close question, the saved window position, the hint tip's place and the connection state.
namespace frame_close {

enum class CloseDecision { Close, Refuse, SaveAsThenClose };

// Asks as the close query does: a named page other than the default asks only whether to quit;
// an unnamed or default page asks whether to save it under a new name (Cancel refuses; Yes with
// an empty pane shows the message and refuses). ask(text, caption, flags) answers IDYES/IDNO/IDCANCEL.
using Ask = std::function<int(const std::string& textUtf8, const std::string& captionUtf8, UINT flags)>;
CloseDecision DecideClose(const std::string& pageNameGbk, const std::string& pagePath, bool anyEmptyPane,
                          const Ask& ask);

// "WndPos": "%d,%d,%d,%d,%d" of the state (1 full screen, 2 maximised, 0 otherwise) and the frame.
std::string FormatWindowPosition(bool fullScreen, bool maximized, const QRect& frame);

// The hint tip: 21 pixels below the cursor, above it (by its height + 32, not above 0) when it
// would pass the window's bottom edge, moved left (not past 0) when it would pass the right edge.
QPoint HintPosition(const QPoint& cursor, const QSize& tip, const QRect& window);
// A hint beginning with '^' is not shown; others are cut to 64 bytes (GBK).
bool ShowsHint(const std::string& hintGbk);

// The connection panel of the status bar.
enum class NetState { Offline = 0, Normal = 1, Blocked = 2, Closed = 3 };
// Connected when the request client exists; blocked when the push stream has brought nothing
// for blockedAfterMs while its instruments are subscribed.
NetState ConnectionState(bool requestClient, bool pushClient, uint32_t msSinceLastQuote, bool subscribed,
                         uint32_t blockedAfterMs = 60000);
// A connected state becomes Closed while no market trades (the quiet stream is no blockage).
NetState WithMarketHours(NetState state, bool anyMarketTrading);
const char* NetStateText(NetState state);  // UTF-8

// The duties of one tick of the main window's one-second timer.
struct TimerDuties {
    bool status = false;     // every tick: status bar state and clock
    bool heartbeat = false;  // every 5th: heartbeats of both clients
    bool reconnect = false;  // every 57th: reconnect after a loss
    bool refresh = false;    // every 63rd: the trading panel and the alarm checks
};
TimerDuties DutiesOfTick(uint32_t counter);

}  // namespace frame_close
