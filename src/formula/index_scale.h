#pragma once

#include <cstdint>

#include "formula/bar_record.h"
#include "platform/win_types.h"

class CVmIndex;
class EDibBitmap;

// Height of the title strip at the top of every pane; values are plotted below it.
inline constexpr int32_t kIndexTitleHeight = 17;

// One pane as the chart hands it to the indicator scale and painter.
struct IndexPane {
    int32_t rect[4] = {};  // left, top, right, bottom
    uint32_t firstBar = 0;
    uint32_t visibleBars = 0;
    const uint32_t* barTimes = nullptr;  // the chart's bar positions
    uint32_t barTimeCount = 0;
    const BarRecord* bars = nullptr;  // the bars the indicator was calculated on
    uint32_t barCount = 0;
    double barWidth = 1;
    double barGap = 0;
};

// What the painter takes from the chart's settings: the 64 colours of the scheme (COLOR01 first),
// "KLineMode" (1: rising bodies outlined) and "AntiAlias".
struct IndexPaintStyle {
    const COLORREF* scheme = nullptr;
    int32_t kLineMode = 0;
    bool antiAlias = true;

    COLORREF Color(int number) const { return scheme && number >= 1 && number <= 64 ? scheme[number - 1] : 0; }
};

// Left edge, right edge and centre of chart bar position i (truncating toward zero).
struct BarColumns {
    int32_t left;
    int32_t right;
    int32_t centre;
};
BarColumns BarColumnsOf(const IndexPane& pane, uint32_t i);

// The row of a value whose pixel offset from low is offset.
int32_t ValueToY(bool inverted, const int32_t rect[4], int32_t offset);
// Row of value v on a pane with low and scale (plot height / (high - low)); offsets saturate.
int32_t ValueRow(bool inverted, const int32_t rect[4], double v, double low, double scale);

// The index of the bar at or before time, -1 when none (a time equal to the first bar's gives -1).
int32_t FindBarAtOrBefore(const BarRecord* bars, uint32_t count, uint32_t time);

// Walks the visible bars of an indicator: chart positions from firstBar with the index of the
// indicator bar of the same time (positions without one, or not yet computed, are skipped).
class VisibleBarWalker {
public:
    VisibleBarWalker(const IndexPane& pane, uint32_t computedCount);
    // The next visible bar: its chart position and indicator bar index; false at the end.
    bool Next(uint32_t& position, uint32_t& bar);

private:
    const IndexPane& m_pane;
    uint32_t m_limit;
    uint32_t m_end;
    uint32_t m_position;
    uint32_t m_cursor = 0;
};

// The indicator's values cover some of the visible positions (the coverage test).
bool IndexCoversPane(const CVmIndex& index, const IndexPane& pane);

// The range of values the indicator shows over the visible bars (with its chain when asked);
// false when none was found. low and high are set to 0 first.
bool VmIndexGetValueRange(const CVmIndex& index, const IndexPane& pane, double& low, double& high, bool inverted,
                          bool includeChain);

// The pane's value axis: labels in axisRect at round values (or at the reference lines, or in
// percent of base), each with a dotted grid row across the pane. percentMode 0 values, 1 percent.
void VmIndexDrawValueAxis(const CVmIndex& index, EDibBitmap& surface, const IndexPane& pane,
                          const int32_t axisRect[4], double low, double high, double base, int32_t percentMode,
                          bool rightAligned, bool inverted, const IndexPaintStyle& style);

// The colour at every odd x with fromX <= x < toX on row y (pixels outside the surface skipped).
void DrawDottedRow(EDibBitmap& surface, int32_t fromX, int32_t toX, int32_t y, COLORREF colour);

// The label text of an axis value with d decimals: "万" / "亿" for values with 4 to 7 / 8 trailing zeros.
int FormatAxisValue(char* out, int size, double v, int decimals);
