#pragma once

#include "formula/index_scale.h"

class CVmIndex;
class EDibBitmap;

// Paints a calculated indicator into its pane: the output lines in their styles (lines, dots,
// sticks, the volume-at-value histogram, candlesticks, bars, towers, volume columns with the
// extreme-price labels), then, with includeChain, the indicators chained after it. low and high
// are the pane's scale; an overlay on its own scale takes its own range. smoothAllowed lets thin
// lines be drawn anti-aliased when the style's AntiAlias is on.
void VmIndexDraw(const CVmIndex& index, EDibBitmap& surface, const IndexPane& pane, double low, double high,
                 bool inverted, bool includeChain, bool smoothAllowed, const IndexPaintStyle& style);
