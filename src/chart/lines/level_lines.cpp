/*
 * Turns two anchors into horizontal rows across the pane, paints them and tests clicks against
 * them. ComputePoints works out the y of each level and hands it to SetLevel, which stores a left
 * and a right point in points; drawing and hit testing read those pairs, so they must be computed
 * first. A level's number fixes its ratio, whether it is solid or dotted and, by counting the
 * dotted ones, its label, so these orders have to change together.
 */
#include "chart/lines/level_lines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include <QPainter>
#include <QStaticText>

#include "chart/lines/line_style.h"
#include "chart/lines/straight_lines.h"

namespace {

// The two solid levels come first because SolidLevel tests level < 2; the dotted ratios follow in
// the order of the golden labels.
constexpr float kGoldenRatios[] = {0.0f, 1.0f, 0.382f, 0.5f, 0.618f, 1.618f, 2.618f};

// Labels of the dotted levels in level order, laid out once (kept to the end of the program).
const QStaticText& LevelLabel(int kind, int dotted)
{
    static const auto* labels = [] {
        auto* texts = new std::array<std::vector<QStaticText>, 3>;
        const char* const golden[] = {"38.2% ", "50%   ", "61.8% ", "161.8%", "261.8%"};
        const char* const percent[] = {"25%", "50%", "75%"};
        // Eighths first, then the thirds, as ComputePoints numbers the dotted levels: 1 to 7, then
        // 9 and 10.
        const char* const complex[] = {"12.5%", "25%  ", "37.5%", "50%  ", "62.5%", "75%  ", "87.5%", "33.3%", "66.7%"};
        for (const char* t : golden)
            (*texts)[0].push_back(LineStyle::StaticLabel(t));
        for (const char* t : percent)
            (*texts)[1].push_back(LineStyle::StaticLabel(t));
        for (const char* t : complex)
            (*texts)[2].push_back(LineStyle::StaticLabel(t));
        return texts;
    }();
    const std::vector<QStaticText>& set = (*labels)[kind == 5 ? 0 : kind == 6 ? 1 : 2];
    return set[size_t(std::clamp(dotted, 0, int(set.size()) - 1))];
}

// Two points per level, so 7, 5 and 11 levels; m_prices has 11 entries and is indexed by level.
uint16_t PointsOf(uint16_t kind) { return kind == 5 ? 14 : kind == 6 ? 10 : 22; }

// Clamped before the cast, since converting a double beyond the range of int32_t is undefined.
int32_t Trunc(double v) { return int32_t(std::clamp(std::trunc(v), -1e7, 1e7)); }

}  // namespace

LevelLines::LevelLines(uint16_t k) : TLine(k, 2, PointsOf(k)) {}

bool LevelLines::AnchorsPlaced()
{
    if (kind == 5)
        std::swap(anchors[0], anchors[1]);
    return true;
}

// The price comes from the untruncated y. With the pane from 100 to 300 and prices 10 to 20, y =
// 150 gives 20 - 50 * 10 / 200 = 17.5.
void LevelLines::SetLevel(int level, double y)
{
    const int32_t* r = Pane();
    const CLineContext& c = context;
    const float price = r[3] > r[1] ? float(c.priceHigh - (y - r[1]) * (c.priceHigh - c.priceLow) / (r[3] - r[1])) : 0.0f;
    const int32_t row = Trunc(y);
    points[size_t(2 * level)] = {r[0], row, 0, price, 0};
    points[size_t(2 * level + 1)] = {r[2], row, 0, price, 0};
}

void LevelLines::ComputePoints()
{
    const int32_t y0 = anchors[0].y;
    const int32_t y1 = anchors[1].y;
    const int64_t d = int64_t(y1) - y0;
    if (kind == 5) {
        // From y0 = 300 and y1 = 100 the 38.2 % level falls at 223.6, stored as row 223; ratios
        // above 1 run past anchor 1.
        for (int k = 0; k < 7; ++k)
            SetLevel(k, y0 + double(d) * double(kGoldenRatios[k]));
        anchors[1].y = points[2].y;
    } else if (kind == 6) {
        for (int i = 0; i < 5; ++i)
            SetLevel(i, double(y0 + d * i / 4));
        // Index 9 is the right end of level 4, the 100 % row.
        anchors[1].y = points[9].y;
    } else {
        for (int j = 0; j < 9; ++j)
            SetLevel(j, double(y0 + d * j / 8));
        for (int k = 1; k <= 2; ++k)
            SetLevel(8 + k, double(y0 + k * d / 3));
        anchors[1].y = points[16].y;
    }
    anchors[0].y = points[0].y;
}

bool LevelLines::SolidLevel(int level) const
{
    if (kind == 5)
        return level < 2;
    return level == 0 || level == (kind == 6 ? 4 : 8);
}

bool LevelLines::LevelShown(int level) const
{
    const int32_t y = points[size_t(2 * level)].y;
    const int32_t* r = Pane();
    return kind == 5 ? y >= r[1] && y <= r[3] : y > r[1] && y < r[3];
}

void LevelLines::DrawFigure(QPainter& p, const QColor&, const COLORREF*) const
{
    const int32_t* r = Pane();
    const int decimals = std::clamp(context.decimals, 0, 8);
    char price[sizeof(PriceLabel::made)];
    int dotted = 0;
    LineStyle::UseFont(p, LineStyle::LabelFont());
    for (int level = 0; level < LevelCount(); ++level) {
        const bool solid = SolidLevel(level);
        // Counted before the visibility test, so a level outside the pane does not shift the
        // labels after it: in kind 29 level 9 keeps index 7, "33.3%".
        const int labelIndex = solid ? -1 : dotted++;
        if (!LevelShown(level))
            continue;
        const LinePoint& a = points[size_t(2 * level)];
        const LinePoint& b = points[size_t(2 * level + 1)];
        if (solid) {
            Segment(p, a, b);
            continue;
        }
        DottedSegment(p, a, b);
        p.drawStaticText(r[0] + 4, a.y, LevelLabel(kind, labelIndex));
        // The price, right-aligned at the pane's right edge; laid out again only when it changes.
        std::snprintf(price, sizeof price, "%-7.*f", decimals, double(a.price));
        PriceLabel& label = m_prices[size_t(level)];
        if (std::strncmp(label.made, price, sizeof label.made) != 0) {
            std::snprintf(label.made, sizeof label.made, "%s", price);
            label.text = LineStyle::StaticLabel(price);
        }
        p.drawStaticText(r[2] - int(label.text.size().width()), a.y, label.text);
    }
}

bool LevelLines::HitsFigure(int32_t px, int32_t py) const
{
    if (!lines::InsidePane(px, py, Pane()))
        return false;
    for (int level = 0; level < LevelCount(); ++level)
        if (lines::NearSegment(px, py, points[size_t(2 * level)], points[size_t(2 * level + 1)]))
            return true;
    return false;
}
