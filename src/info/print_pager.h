#pragma once

#include <vector>

// Places printed lines on pages: each line advances y by (width / (pageWidth - margin) + 1.2) * height;
// a line that does not fit goes to a new page at the top margin, and a line taller than a whole page
// is cut at the page's bottom (it would otherwise start new pages without end).
namespace info {

struct PrintedLine {
    int page = 0;
    int y = 0;
    int height = 0;  // the height it may use; shorter than its advance when cut
};

struct LineExtent {
    int width = 0;
    int height = 0;
};

std::vector<PrintedLine> PlaceLines(const std::vector<LineExtent>& lines, int pageWidth, int pageHeight, int margin,
                                    int firstY);

}  // namespace info
