/*
 * Turns a window's saved place into text and back, and fits a saved rectangle to the screens
 * present now. ParseWndPos refuses a malformed text as a whole, so a caller gets five numbers or
 * nothing; BringOnScreen then either keeps the place or moves it to the nearest screen. The
 * functions share no state and depend only on their arguments.
 */
#include "shell/window_placement.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

namespace placement {

namespace {

constexpr int kVisibleWidth = 100;
constexpr int kVisibleHeight = 30;
constexpr long long kCoordinateLimit = 1000000;

// An optionally signed decimal integer at text[pos]; false when there is none. Clamped to +-1e6.
bool ReadInt(std::string_view text, size_t& pos, int& out)
{
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+'))
        negative = text[pos++] == '-';
    const size_t start = pos;
    long long v = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        // Clamped at each digit, so v stays at most 1000000 and a long run of digits cannot
        // overflow.
        v = std::min(v * 10 + (text[pos] - '0'), kCoordinateLimit);
        ++pos;
    }
    if (pos == start)
        return false;
    out = int(negative ? -v : v);
    return true;
}

long long Distance(const QRect& a, const QRect& b)
{
    // The result is the squared gap; an axis on which the rectangles overlap adds 0. Squares order
    // the same as lengths and need no root.
    const long long dx = std::max({0, b.left() - a.right(), a.left() - b.right()});
    const long long dy = std::max({0, b.top() - a.bottom(), a.top() - b.bottom()});
    return dx * dx + dy * dy;
}

}  // namespace

std::optional<SavedPlacement> ParseWndPos(std::string_view text)
{
    // Only the first character counts, so a text starting with "10" is refused as well.
    if (text.empty() || text[0] == '1' || text[0] == '2')
        return std::nullopt;
    int values[5] = {};
    size_t pos = 0;
    for (int i = 0; i < 5; ++i) {
        if (i > 0) {
            if (pos >= text.size() || text[pos] != ',')
                return std::nullopt;
            ++pos;
        }
        if (!ReadInt(text, pos, values[i]))
            return std::nullopt;
    }
    SavedPlacement p;
    p.state = values[0];
    p.rect = QRect(values[1], values[2], values[3], values[4]);
    return p;
}

std::string FormatWndPos(int state, const QRect& rect)
{
    char text[80];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d,%d", state, rect.x(), rect.y(), rect.width(), rect.height());
    return text;
}

QRect BringOnScreen(const QRect& saved, const std::vector<QRect>& screens, int minWidth, int minHeight)
{
    QRect r(saved.topLeft(), QSize(std::max(saved.width(), minWidth), std::max(saved.height(), minHeight)));
    if (screens.empty())
        return r;
    const QRect* nearest = &screens.front();
    long long best = LLONG_MAX;
    for (const QRect& s : screens) {
        // The top strip (the title bar) must show on the screen.
        const QRect seen = QRect(r.x(), r.y(), r.width(), std::min(kVisibleHeight, r.height())).intersected(s);
        if (seen.width() >= std::min(kVisibleWidth, r.width()) && seen.height() >= std::min(kVisibleHeight, r.height()))
            return r;
        const long long d = Distance(r, s);
        // Strictly less, so of two equally near screens the earlier one wins.
        if (d < best) {
            best = d;
            nearest = &s;
        }
    }
    const QRect& s = *nearest;
    // Cut before the clamps: a window larger than the screen would give std::clamp an upper bound
    // below the lower one, which is undefined.
    r.setSize(QSize(std::min(r.width(), s.width()), std::min(r.height(), s.height())));
    // QRect::right() is left + width - 1, hence the + 1. On a screen 1920 wide from 0, a window
    // 800 wide saved at x 1900 moves to 1120.
    const int x = std::clamp(r.x(), s.left(), s.right() + 1 - r.width());
    const int y = std::clamp(r.y(), s.top(), s.bottom() + 1 - r.height());
    r.moveTo(x, y);
    return r;
}

}  // namespace placement
