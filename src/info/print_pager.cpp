/*
 * Gives each line a page, position and height in one pass, carrying y from line to line.
 */
#include "info/print_pager.h"

#include <algorithm>

namespace info {

std::vector<PrintedLine> PlaceLines(const std::vector<LineExtent>& lines, int pageWidth, int pageHeight, int margin,
                                    int firstY)
{
    std::vector<PrintedLine> placed;
    placed.reserve(lines.size());
    const int usableWidth = std::max(1, pageWidth - margin);
    const int bottom = pageHeight - margin;
    int page = 0;
    int y = firstY;
    for (const LineExtent& e : lines) {
        // The quotient is a whole number: width 300 on 200 usable at height 10 gives (1 + 1.2) *
        // 10 = 22.
        const int advance = int((e.width / usableWidth + 1.2) * std::max(0, e.height));
        // A line already at the top margin stays there, however tall.
        if (y + advance > bottom && y > margin) {
            ++page;
            y = margin;
        }
        const int height = std::min(advance, std::max(0, bottom - y));
        placed.push_back(PrintedLine{page, y, height});
        y += height;
    }
    return placed;
}

}  // namespace info
