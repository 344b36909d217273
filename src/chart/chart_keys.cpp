/*
 * Maps a key and a snapshot of the chart's state to one command, without changing anything itself.
 * The caller fills KeyState before the call and carries out the command after it. A shown bar
 * table is tested first and overrides every other rule; after that, the order of tests within a
 * key decides which meaning wins.
 */
#include "chart/chart_keys.h"

#include "chart/chart_geometry.h"

namespace chartkeys {

namespace {

// These are Windows virtual-key codes. Letter keys need no constants, since their codes equal the
// uppercase ASCII letters.
constexpr int kEnter = 13;
constexpr int kEscape = 27;
constexpr int kPageUp = 33;
constexpr int kPageDown = 34;
constexpr int kEnd = 35;
constexpr int kHome = 36;
constexpr int kLeft = 37;
constexpr int kUp = 38;
constexpr int kRight = 39;
constexpr int kDown = 40;
constexpr int kDelete = 46;

}  // namespace

Command CommandFor(int key, const KeyState& s)
{
    if (s.barTableShown)
        return key == kEscape ? Command::LeaveBarTable : Command::PassOn;
    const bool modified = (s.modifiers & (kShift | kCtrl)) != 0;
    // A drag blocks cursor moves, paging and the crosshair toggle, but not zooming or changing the
    // instrument.
    const bool navigable = !s.dragging && s.barsPresent;
    switch (key) {
    case kEscape:
        // Escape backs out one step at a time: first the unfinished line, then the crosshair, and
        // only then the page.
        if (s.lineInProgress)
            return Command::CancelLine;
        return s.crosshairOn ? Command::CrosshairOff : Command::GoBack;
    case kEnter:
        // If one condition fails, Enter falls through to its other meanings, so a crosshair with
        // no bar under the mouse can still be toggled off.
        if (s.crosshairOn && navigable && s.dayBased && s.barUnderMouse)
            return Command::OpenDayTrend;
        if (s.enterTogglesCrosshair)
            return navigable ? Command::ToggleCrosshair : Command::None;
        return Command::QuoteTable;
    case kPageUp:
        return Command::PreviousInstrument;
    case kPageDown:
        return Command::NextInstrument;
    case kHome:
    case kEnd:
        // Home and End need the crosshair even with a modifier, whereas Left and Right work
        // without it.
        if (!s.crosshairOn || !navigable)
            return Command::None;
        if (modified)
            return key == kHome ? Command::FirstBarOfHistory : Command::FollowNewest;
        return key == kHome ? Command::CursorToFirstVisible : Command::CursorToLastVisible;
    case kLeft:
    case kRight:
        if (!navigable)
            return Command::None;
        if (modified)
            return key == kLeft ? Command::PageLeft : Command::PageRight;
        return key == kLeft ? Command::CursorLeft : Command::CursorRight;
    case kUp:
        return s.barsPresent && s.zoomLevel < chartgeo::kMaxZoomLevel ? Command::ZoomIn : Command::None;
    case kDown:
        return s.barsPresent && s.zoomLevel > 0 ? Command::ZoomOut : Command::None;
    case kDelete:
        return Command::Delete;
    case 'V':
        // The comparison is for equality, so Ctrl+Shift+V gives None.
        return s.modifiers == kCtrl ? Command::ForwardExRights : Command::None;
    case 'B':
        return s.modifiers == kCtrl ? Command::BackwardExRights : Command::None;
    case 'R':
        return s.modifiers == kCtrl ? Command::ToggleInversion : Command::None;
    default:
        return Command::None;
    }
}

}  // namespace chartkeys
