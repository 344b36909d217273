// The chart's key table: (key, modifiers, state) -> command.
#include <gtest/gtest.h>

#include "chart/chart_keys.h"

using chartkeys::Command;
using chartkeys::KeyState;

namespace {

struct KeyCase {
    int key;
    int modifiers;
    bool crosshairOn;
    bool barsPresent;
    bool dragging;
    int zoomLevel;
    Command expected;
};

KeyState StateOf(const KeyCase& c)
{
    KeyState s;
    s.modifiers = c.modifiers;
    s.crosshairOn = c.crosshairOn;
    s.barsPresent = c.barsPresent;
    s.dragging = c.dragging;
    s.zoomLevel = c.zoomLevel;
    return s;
}

}  // namespace

TEST(ChartKeys, CommandTable)
{
    constexpr int S = chartkeys::kShift;
    constexpr int C = chartkeys::kCtrl;
    const KeyCase cases[] = {
        // Escape: the crosshair first, then back.
        {27, 0, true, true, false, 16, Command::CrosshairOff},
        {27, 0, false, true, false, 16, Command::GoBack},
        // Arrows: one bar with the cursor, a page with Shift or Ctrl; nothing during a drag or without bars.
        {37, 0, false, true, false, 16, Command::CursorLeft},
        {39, 0, true, true, false, 16, Command::CursorRight},
        {37, C, false, true, false, 16, Command::PageLeft},
        {39, S, false, true, false, 16, Command::PageRight},
        {37, 0, false, true, true, 16, Command::None},
        {39, 0, false, false, false, 16, Command::None},
        // Zoom stops at both ends of the table.
        {38, 0, false, true, false, 27, Command::ZoomIn},
        {38, 0, false, true, false, 28, Command::None},
        {40, 0, false, true, false, 1, Command::ZoomOut},
        {40, 0, false, true, false, 0, Command::None},
        {38, 0, false, false, false, 16, Command::None},
        // Home / End move the crosshair, with Shift or Ctrl the view; only while the crosshair is on.
        {36, 0, true, true, false, 16, Command::CursorToFirstVisible},
        {35, 0, true, true, false, 16, Command::CursorToLastVisible},
        {36, C, true, true, false, 16, Command::FirstBarOfHistory},
        {35, S, true, true, false, 16, Command::FollowNewest},
        {36, 0, false, true, false, 16, Command::None},
        {35, 0, true, true, true, 16, Command::None},
        // Page Up / Down switch the instrument even without bars.
        {33, 0, false, false, false, 16, Command::PreviousInstrument},
        {34, 0, false, false, false, 16, Command::NextInstrument},
        {46, 0, false, true, false, 16, Command::Delete},
        {13, 0, false, true, false, 16, Command::QuoteTable},
        // Ctrl+V / Ctrl+B: forward / backward ex-rights; Ctrl+R the inversion; only with Ctrl alone.
        {'V', C, false, false, false, 16, Command::ForwardExRights},
        {'B', C, false, true, false, 16, Command::BackwardExRights},
        {'R', C, true, true, false, 16, Command::ToggleInversion},
        {'V', 0, false, true, false, 16, Command::None},
        {'B', C | S, false, true, false, 16, Command::None},
        // A letter is consumed without a command.
        {'A', 0, true, true, false, 16, Command::None},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(chartkeys::CommandFor(c.key, StateOf(c)), c.expected)
            << "key " << c.key << " modifiers " << c.modifiers << " crosshair " << c.crosshairOn;
}

TEST(ChartKeys, EnterAndTheBarTable)
{
    KeyState s;
    s.barsPresent = true;
    s.crosshairOn = true;
    s.dayBased = true;
    s.barUnderMouse = true;
    EXPECT_EQ(chartkeys::CommandFor(13, s), Command::OpenDayTrend);
    s.dayBased = false;
    EXPECT_EQ(chartkeys::CommandFor(13, s), Command::QuoteTable);
    s.enterTogglesCrosshair = true;
    EXPECT_EQ(chartkeys::CommandFor(13, s), Command::ToggleCrosshair);
    s.dragging = true;
    EXPECT_EQ(chartkeys::CommandFor(13, s), Command::None);
    // Escape drops a line being drawn or moved before anything else.
    s.lineInProgress = true;
    EXPECT_EQ(chartkeys::CommandFor(27, s), Command::CancelLine);
    // The bar table keeps every key but Escape.
    s = KeyState {};
    s.barTableShown = true;
    s.barsPresent = true;
    EXPECT_EQ(chartkeys::CommandFor(27, s), Command::LeaveBarTable);
    EXPECT_EQ(chartkeys::CommandFor(37, s), Command::PassOn);
    EXPECT_EQ(chartkeys::CommandFor(46, s), Command::PassOn);
}
