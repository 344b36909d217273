#pragma once

#include <cstdint>

// The keys the K-line chart answers itself, decoded into commands: the key (virtual-key code),
// its modifiers and the chart's state give one command; every other key is consumed unanswered.
namespace chartkeys {

constexpr int kShift = 0x1;
constexpr int kCtrl = 0x2;

enum class Command : uint8_t {
    None,              // consumed, nothing happens
    PassOn,            // the bar table is shown: the key is left to it
    LeaveBarTable,
    CancelLine,        // a line being drawn or moved
    CrosshairOff,
    GoBack,            // message 2545 to the page host
    OpenDayTrend,      // message 2541 with the bar's time
    ToggleCrosshair,
    QuoteTable,
    PreviousInstrument,
    NextInstrument,
    FirstBarOfHistory,  // Home with Shift or Ctrl
    FollowNewest,       // End with Shift or Ctrl
    CursorToFirstVisible,
    CursorToLastVisible,
    PageLeft,
    PageRight,
    CursorLeft,
    CursorRight,
    ZoomIn,
    ZoomOut,
    Delete,
    ForwardExRights,   // Ctrl+V
    BackwardExRights,  // Ctrl+B
    ToggleInversion,   // Ctrl+R
};

struct KeyState {
    int modifiers = 0;  // kShift | kCtrl
    bool barTableShown = false;
    bool crosshairOn = false;
    bool dragging = false;  // a time-axis or pane-border drag
    bool barsPresent = false;
    bool dayBased = false;          // periods 8 to 12
    bool barUnderMouse = false;     // the bar under the mouse exists
    bool enterTogglesCrosshair = false;  // property bit 0x200
    int zoomLevel = 16;
    bool lineInProgress = false;
};

Command CommandFor(int key, const KeyState& s);

}  // namespace chartkeys
