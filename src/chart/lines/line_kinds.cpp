// The line kinds of the drawing-tool palette: their captions and the factory.
#include <memory>

#include "chart/lines/curve_lines.h"
#include "chart/lines/figure_lines.h"
#include "chart/lines/level_lines.h"
#include "chart/lines/regression_lines.h"
#include "chart/lines/straight_lines.h"
#include "chart/lines/text_line.h"
#include "chart/lines/tline.h"

namespace {

struct KindCaption {
    int kind;
    const char* caption;
};
// Holds the same kinds as the switch in CreateLine, so a new kind needs an entry in both. The
// numbering has gaps: 18, 19 and 28 appear in neither.
constexpr KindCaption kCaptions[] = {
    {1, "两点直线"},   {2, "两点线段"},   {3, "平行线"},     {4, "正弦线"},     {5, "黄金分割线"},
    {6, "百分比线"},   {7, "圆弧"},       {8, "矩形"},       {9, "甘氏线"},     {10, "费波拉契周期"},
    {11, "周期线"},    {12, "速阻线"},    {13, "线形回归带"}, {14, "回归通道"},  {15, "文字"},
    {16, "上箭头"},    {17, "下箭头"},    {20, "右下箭头"},  {21, "左下箭头"},  {22, "右上箭头"},
    {23, "左上箭头"},  {24, "水平线"},    {25, "垂直线"},    {26, "上45度"},    {27, "下45度"},
    {29, "复杂百分比"},
};

}  // namespace

// Scans the table by kind number. The result is a string literal, so it is never null, lives as
// long as the program and must not be freed; a kind without an entry gives an empty caption.
const char* LineKindCaption(int kind)
{
    for (const KindCaption& k : kCaptions)
        if (k.kind == kind)
            return k.caption;
    return "";
}

// The caller owns the new line, and must check for null, which is the answer to a kind without a
// case.
std::unique_ptr<TLine> CreateLine(int kind)
{
    switch (kind) {
    case 1:
        return std::make_unique<DrawDDLINE>();
    case 2:
        return std::make_unique<DrawDOT_DOT>();
    case 3:
        return std::make_unique<DrawPLINE>();
    case 4:
        return std::make_unique<DrawSINLINE>();
    case 5:
    case 6:
    case 29:
        // The three level kinds share a class that picks its ratios by kind; the narrowing cast
        // loses nothing, as the case labels have already limited the value.
        return std::make_unique<LevelLines>(uint16_t(kind));
    case 7:
        return std::make_unique<DrawARCLINE>();
    case 8:
        return std::make_unique<DrawRECTANGLE>();
    case 9:
        return std::make_unique<FanLines>(true);
    case 10:
        return std::make_unique<CycleLines>(true);
    case 11:
        return std::make_unique<CycleLines>(false);
    case 12:
        return std::make_unique<FanLines>(false);
    case 13:
    case 14:
        // Kinds 13 and 14 differ just in this flag.
        return std::make_unique<RegressionLines>(kind == 14);
    case 15:
        return std::make_unique<DrawTEXT>();
    case 16:
    case 17:
    case 20:
    case 21:
    case 22:
    case 23:
        return std::make_unique<DrawArrow>(uint16_t(kind));
    case 24:
        return std::make_unique<HorizontalLine>();
    case 25:
        return std::make_unique<VerticalLine>();
    case 26:
        return std::make_unique<AngularBisector>(true);
    case 27:
        return std::make_unique<AngularBisector>(false);
    default:
        return nullptr;
    }
}
