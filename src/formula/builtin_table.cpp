/*
 * Holds the built-in functions of the formula language as one compile-time array and answers
 * questions about it by position, name or category. Named queries all end in
 * LookupBuiltinFunction, a binary search through CompareName; the other entry points only measure
 * the text, copy the row or pick out its implementation. The same CompareName drives a
 * compile-time check of the row order, so the search and the order it relies on cannot drift
 * apart. Everything here is constant data: no start-up call is needed, and pointers to rows, names
 * and help texts stay valid for the whole run.
 */
#include "formula/builtin_table.h"

#include <cstring>

#include "formula/builtins_p.h"

namespace {

using namespace formula;

// Sorted by name, ASCII letters folded to lower case (the lookup's order).
constexpr BuiltinFunctionEntry kBuiltins[] = {
    {"ABS", 0, 1, 1, builtins::Abs, 2,
     "求绝对值。\n用法：ABS(X)\n参数：X可为变量或常数。\n说明：返回X的绝对值。"},
    {"ACOS", 0, 1, 1, builtins::Acos, 3,
     "求反余弦值。\n用法：ACOS(X)\n参数：X可为变量或常数，取值在-1到1之间。\n说明：结果以弧度表示。"},
    {"AMOUNT", 0, 0, 0, builtins::Amount, 1,
     "求持仓量（期货）或成交金额（股票）。\n用法：AMOUNT\n参数：无。"},
    {"ASIN", 0, 1, 1, builtins::Asin, 3,
     "求反正弦值。\n用法：ASIN(X)\n参数：X可为变量或常数，取值在-1到1之间。\n说明：结果以弧度表示。"},
    {"ATAN", 0, 1, 1, builtins::Atan, 3,
     "求反正切值。\n用法：ATAN(X)\n参数：X可为变量或常数。\n说明：结果以弧度表示。"},
    {"AVEDEV", 0, 2, 2, builtins::AveDev, 7,
     "求平均绝对偏差。\n用法：AVEDEV(X,N)\n参数：X可为变量或常数，N为周期数。\n说明：N为0时从第一个周期起计算；N建议小于8192，否则将计算缓慢。"},
    {"BACKSET", kBuiltinWholeSeries | kBuiltinUsesLaterBars, 2, 2, builtins::BackSet, 8,
     "逆向赋值。注意：此函数为未来函数。\n用法：BACKSET(X,N)\n参数：X为条件，N为周期数。\n说明：若X成立，则将当前周期及之前共N个周期的值设为1。"},
    {"BARPOS", 0, 0, 0, builtins::BarPos, 5,
     "求当前周期的位置。\n用法：BARPOS\n参数：无。\n说明：第一个周期为1。"},
    {"BARSCOUNT", 0, 0, 1, builtins::BarsCount, 8,
     "求到当前周期为止有效的周期数。\n用法：BARSCOUNT或BARSCOUNT(X)\n参数：X不参与计算。"},
    {"BARSLAST", 0, 1, 1, builtins::BarsLast, 8,
     "求上一次条件成立到当前的周期数。\n用法：BARSLAST(X)\n参数：X为条件。\n说明：例如BARSLAST(CLOSE>OPEN)表示上一个阳线到当前的周期数。"},
    {"BARSSINCE", 0, 1, 1, builtins::BarsSince, 8,
     "求第一次条件成立到当前的周期数，如返回0表示条件从未成立。\n用法：BARSSINCE(X)\n参数：X为条件。"},
    {"BARSTATUS", 0, 0, 0, builtins::BarStatus, 5,
     "求当前周期的位置状态。\n用法：BARSTATUS\n参数：无。\n说明：返回1表示第一个周期，2表示最后一个周期，0表示中间周期。"},
    {"BETWEEN", 0, 3, 3, builtins::Between, 6,
     "求是否介于两个数之间。\n用法：BETWEEN(A,B,C)\n参数：A、B、C可为变量或常数。\n说明：A介于B和C之间时返回1，否则返回0。"},
    {"C", 0, 0, 0, builtins::Close, 1,
     "求收盘价。\n用法：C\n参数：无。\n说明：同CLOSE。"},
    {"CEILING", 0, 1, 1, builtins::Ceiling, 2,
     "向上取整函数。\n用法：CEILING(X)\n参数：X可为变量或常数。\n说明：例如CEILING(-2.8)返回-2。"},
    {"CLOSE", 0, 0, 0, builtins::Close, 1,
     "求收盘价。\n用法：CLOSE\n参数：无。"},
    {"COLORRGB", 0, 3, 3, builtins::ColorRgb, 4,
     "计算颜色值。\n用法：COLORRGB(R,G,B)\n参数：R、G、B为红、绿、蓝分量，取值0-255。\n说明：例如COLORRGB(255,0,0)为红色。"},
    {"COS", 0, 1, 1, builtins::Cos, 3,
     "求余弦值。\n用法：COS(X)\n参数：X以弧度表示。"},
    {"COUNT", 0, 2, 2, builtins::Count, 8,
     "求满足条件的周期数。\n用法：COUNT(X,N)\n参数：X为条件，N为周期数。\n说明：N为0时从第一个周期起统计；N建议小于1024，否则将计算缓慢。"},
    {"CROSS", 0, 2, 2, builtins::Cross, 6,
     "判断是否交叉。\n用法：CROSS(A,B)\n参数：A、B可为变量或常数。\n说明：A从下方向上穿过B时返回1，否则返回0。"},
    {"CURRENTDATE", 0, 0, 0, builtins::CurrentDate, 5,
     "求当前（计算时）的年月日。\n用法：CURRENTDATE\n参数：无。\n说明：返回(年-1900)*10000+月*100+日。"},
    {"CURRENTTIME", 0, 0, 0, builtins::CurrentTime, 5,
     "求当前（计算时）的时分秒。\n用法：CURRENTTIME\n参数：无。\n说明：返回时*10000+分*100+秒。"},
    {"DATE", 0, 0, 0, builtins::Date, 5,
     "求当前周期的年月日。\n用法：DATE\n参数：无。\n说明：返回(年-1900)*10000+月*100+日，例如2006年1月1日为1060101。"},
    {"DAY", 0, 0, 0, builtins::Day, 5,
     "求当前周期的日期。\n用法：DAY\n参数：无。\n说明：返回1-31。"},
    {"DEVSQ", 0, 2, 2, builtins::DevSq, 7,
     "求数据偏差平方和。\n用法：DEVSQ(X,N)\n参数：X可为变量或常数，N为周期数。\n说明：N建议小于8192，否则将计算缓慢。"},
    {"DMA", 0, 2, 2, builtins::Dma, 8,
     "求动态移动平均。\n用法：DMA(X,A)\n参数：X可为变量，A为平滑因子，取值0-1。\n说明：Y=A*X+(1-A)*Y'，Y'为上一周期的Y值。"},
    {"EMA", 0, 2, 2, builtins::Ema, 8,
     "求指数平滑移动平均。\n用法：EMA(X,N)\n参数：X可为变量，N为周期数。\n说明：Y=(2*X+(N-1)*Y')/(N+1)，Y'为上一周期的Y值。"},
    {"EXP", 0, 1, 1, builtins::Exp, 3,
     "求指数。\n用法：EXP(X)\n参数：X可为变量或常数。\n说明：返回e的X次幂。"},
    {"FILTER", kBuiltinWholeSeries, 2, 2, builtins::Filter, 8,
     "信号过滤。\n用法：FILTER(X,N)\n参数：X为条件，N为周期数。\n说明：X成立时返回1，其后N个周期内的信号被忽略。"},
    {"FLOOR", 0, 1, 1, builtins::Floor, 2,
     "向下取整函数。\n用法：FLOOR(X)\n参数：X可为变量或常数。\n说明：例如FLOOR(-2.8)返回-3。"},
    {"FRACPART", 0, 1, 1, builtins::FracPart, 2,
     "取小数部分。\n用法：FRACPART(X)\n参数：X可为变量或常数。\n说明：例如FRACPART(-2.8)返回-0.8。"},
    {"H", 0, 0, 0, builtins::High, 1,
     "求最高价。\n用法：H\n参数：无。\n说明：同HIGH。"},
    {"HHV", 0, 2, 2, builtins::Hhv, 8,
     "求最高值。\n用法：HHV(X,N)\n参数：X可为变量，N为周期数。\n说明：N为0时从第一个周期起计算；N建议小于1024，否则将计算缓慢。"},
    {"HIGH", 0, 0, 0, builtins::High, 1,
     "求最高价。\n用法：HIGH\n参数：无。"},
    {"HOUR", 0, 0, 0, builtins::Hour, 5,
     "求当前周期的小时数。\n用法：HOUR\n参数：无。\n说明：返回0-23。"},
    {"IF", 0, 3, 3, builtins::If, 6,
     "条件函数。\n用法：IF(X,A,B)\n参数：X为条件，A、B可为变量或常数。\n说明：X成立时返回A，否则返回B。"},
    {"INTPART", 0, 1, 1, builtins::IntPart, 2,
     "取整函数。\n用法：INTPART(X)\n参数：X可为变量或常数。\n说明：向零取整，例如INTPART(-2.8)返回-2。"},
    {"ISDOWN", 0, 0, 0, builtins::IsDown, 6,
     "当前周期是否收阴。\n用法：ISDOWN\n参数：无。\n说明：收盘价低于开盘价时返回1。"},
    {"ISEQUAL", 0, 0, 0, builtins::IsEqual, 6,
     "当前周期是否平盘。\n用法：ISEQUAL\n参数：无。\n说明：收盘价等于开盘价时返回1。"},
    {"ISLASTBAR", 0, 0, 0, builtins::IsLastBar, 6,
     "当前周期是否最后一个周期。\n用法：ISLASTBAR\n参数：无。"},
    {"ISLASTPERIOD", 0, 0, 0, builtins::IsLastBar, 6,
     "当前周期是否最后一个周期，同ISLASTBAR。\n用法：ISLASTPERIOD\n参数：无。"},
    {"ISUP", 0, 0, 0, builtins::IsUp, 6,
     "当前周期是否收阳。\n用法：ISUP\n参数：无。\n说明：收盘价高于开盘价时返回1。"},
    {"L", 0, 0, 0, builtins::Low, 1,
     "求最低价。\n用法：L\n参数：无。\n说明：同LOW。"},
    {"LLV", 0, 2, 2, builtins::Llv, 8,
     "求最低值。\n用法：LLV(X,N)\n参数：X可为变量，N为周期数。\n说明：N为0时从第一个周期起计算；N建议小于1024，否则将计算缓慢。"},
    {"LN", 0, 1, 1, builtins::Ln, 3,
     "求自然对数。\n用法：LN(X)\n参数：X应大于0。"},
    {"LOG", 0, 1, 1, builtins::Log, 3,
     "求以10为底的对数。\n用法：LOG(X)\n参数：X应大于0。\n说明：例如LOG(100)返回2。"},
    {"LONGCROSS", 0, 3, 3, builtins::LongCross, 6,
     "维持交叉函数。\n用法：LONGCROSS(A,B,N)\n参数：A、B可为变量，N为周期数。\n说明：A在N个周期内都小于B，本周期A大于等于B时返回1。"},
    {"LOW", 0, 0, 0, builtins::Low, 1,
     "求最低价。\n用法：LOW\n参数：无。"},
    {"MA", 0, 2, 2, builtins::Ma, 8,
     "求简单移动平均。\n用法：MA(X,N)\n参数：X可为变量，N为周期数。\n说明：N为0时从第一个周期起计算；N建议小于1024，否则将计算缓慢。"},
    {"MAX", 0, 2, 16, builtins::Max, 2,
     "求最大值。\n用法：MAX(A,B,...)\n参数：2至16个参数，可为变量或常数。"},
    {"MIN", 0, 2, 16, builtins::Min, 2,
     "求最小值。\n用法：MIN(A,B,...)\n参数：2至16个参数，可为变量或常数。"},
    {"MINUTE", 0, 0, 0, builtins::Minute, 5,
     "求当前周期的分钟数。\n用法：MINUTE\n参数：无。\n说明：返回0-59。"},
    {"MOD", 0, 2, 2, builtins::Mod, 2,
     "求模（求余）。\n用法：MOD(A,B)\n参数：A、B可为变量或常数。\n说明：例如MOD(13,10)返回3；B为0时返回0。"},
    {"MONTH", 0, 0, 0, builtins::Month, 5,
     "求当前周期的月份。\n用法：MONTH\n参数：无。\n说明：返回1-12。"},
    {"NOT", 0, 1, 1, builtins::Not, 6,
     "求逻辑非（逻辑取反）。\n用法：NOT(X)\n参数：X为条件。\n说明：X成立时返回0，否则返回1。"},
    {"O", 0, 0, 0, builtins::Open, 1,
     "求开盘价。\n用法：O\n参数：无。\n说明：同OPEN。"},
    {"OPEN", 0, 0, 0, builtins::Open, 1,
     "求开盘价。\n用法：OPEN\n参数：无。"},
    {"POW", 0, 2, 2, builtins::Pow, 3,
     "求幂。\n用法：POW(A,B)\n参数：A、B可为变量或常数。\n说明：返回A的B次幂。"},
    {"RANGE", 0, 3, 3, builtins::Range, 6,
     "范围判断。\n用法：RANGE(A,B,C)\n参数：A、B、C可为变量或常数。\n说明：B≤A≤C时返回1，否则返回0。"},
    {"REF", 0, 2, 2, builtins::Ref, 8,
     "向前引用。\n用法：REF(X,N)\n参数：X、N可为变量或常数。\n说明：返回N周期前的X值，例如REF(CLOSE,1)表示昨收。"},
    {"REVERSE", 0, 1, 1, builtins::Reverse, 2,
     "求相反数。\n用法：REVERSE(X)\n参数：X可为变量或常数。\n说明：返回-X。"},
    {"SAR", kBuiltinWholeSeries, 3, 3, builtins::Sar, 7,
     "抛物转向。\n用法：SAR(N,S,M)\n参数：N为周期数，S为步长，M为极值，S、M以百分比表示。\n说明：例如SAR(10,2,20)。"},
    {"SAR_VEMO", kBuiltinWholeSeries, 3, 3, builtins::SarVemo, 7,
     "抛物转向（Vemo传统算法）。\n用法：SAR_VEMO(N,S,M)\n参数：N为周期数，S为步长，M为极值，S、M以百分比表示。"},
    {"SETTLE", 0, 0, 0, builtins::Settle, 1,
     "求结算价。\n用法：SETTLE\n参数：无。"},
    {"SGN", 0, 1, 1, builtins::Sgn, 2,
     "正负判断。\n用法：SGN(X)\n参数：X可为变量或常数。\n说明：X大于0返回1，小于0返回-1，否则返回0。"},
    {"SIN", 0, 1, 1, builtins::Sin, 3,
     "求正弦值。\n用法：SIN(X)\n参数：X以弧度表示。"},
    {"SMA", 0, 3, 3, builtins::Sma, 8,
     "求移动平均。\n用法：SMA(X,N,M)\n参数：X可为变量，N为周期数，M为权重。\n说明：Y=(M*X+(N-M)*Y')/N，M应不大于N。"},
    {"SQRT", 0, 1, 1, builtins::Sqrt, 3,
     "求平方根（开平方）。\n用法：SQRT(X)\n参数：X可为变量或常数。\n说明：X不大于0时返回0。"},
    {"STD", 0, 2, 2, builtins::Std, 7,
     "求估算标准差。\n用法：STD(X,N)\n参数：X可为变量，N为周期数。\n说明：N建议小于8192，否则将计算缓慢。"},
    {"STDP", 0, 2, 2, builtins::StdP, 7,
     "求总体标准差。\n用法：STDP(X,N)\n参数：X可为变量，N为周期数。\n说明：N建议小于8192，否则将计算缓慢。"},
    {"SUM", 0, 2, 2, builtins::Sum, 8,
     "求和。\n用法：SUM(X,N)\n参数：X可为变量，N为周期数。\n说明：N为0时从第一个周期起累加；N建议小于1024，否则将计算缓慢。"},
    {"T0TOTIME", 0, 1, 1, builtins::T0ToTime, 5,
     "秒数转换为时间。\n用法：T0TOTIME(X)\n参数：X为自0点以来的秒数。\n说明：例如T0TOTIME(46860)返回130100。"},
    {"TAN", 0, 1, 1, builtins::Tan, 3,
     "求正切值。\n用法：TAN(X)\n参数：X以弧度表示。"},
    {"TIME", 0, 0, 0, builtins::Time, 5,
     "求当前周期的时分秒。\n用法：TIME\n参数：无。\n说明：返回时*10000+分*100，例如13:01为130100。"},
    {"TIME0", 0, 0, 0, builtins::Time0, 5,
     "求当前周期自该日0点以来的秒数。\n用法：TIME0\n参数：无。"},
    {"TIMETOT0", 0, 1, 1, builtins::TimeToT0, 5,
     "时间转换为秒数。\n用法：TIMETOT0(X)\n参数：X为时分秒（HHMMSS）。\n说明：例如TIMETOT0(130100)返回46860。"},
    {"V", 0, 0, 0, builtins::Volume, 1,
     "求成交量。\n用法：V\n参数：无。\n说明：同VOL。"},
    {"VAR", 0, 2, 2, builtins::Var, 7,
     "求估算样本方差。\n用法：VAR(X,N)\n参数：X可为变量，N为周期数。\n说明：N建议小于8192，否则将计算缓慢。"},
    {"VARP", 0, 2, 2, builtins::VarP, 7,
     "求总体样本方差。\n用法：VARP(X,N)\n参数：X可为变量，N为周期数。\n说明：N建议小于8192，否则将计算缓慢。"},
    {"VOL", 0, 0, 0, builtins::Volume, 1,
     "求成交量。\n用法：VOL\n参数：无。"},
    {"WEEKDAY", 0, 0, 0, builtins::Weekday, 5,
     "求当前周期的星期数。\n用法：WEEKDAY\n参数：无。\n说明：返回0-6，0为星期日。"},
    {"YEAR", 0, 0, 0, builtins::Year, 5,
     "求当前周期的年份。\n用法：YEAR\n参数：无。"},
    {"ZIG", kBuiltinWholeSeries | kBuiltinUsesLaterBars, 2, 2, builtins::Zig, 7,
     "之字转向。注意：此函数为未来函数。\n用法：ZIG(K,N)\n参数：K、N为常数。\n说明：当价格变化量超过N%时转向。K取值：0-开盘价；1-最高价；2-最低价；3-收盘价；4-低点采用最低价，高点采用最高价。"},
};
// The array takes its size from its rows, while the search and the index checks use the constant
// from the header. Adding or removing a row therefore has to change kBuiltinFunctionCount too, or
// the build stops here.
static_assert(sizeof(kBuiltins) / sizeof(kBuiltins[0]) == kBuiltinFunctionCount);

// Folding goes to lower case, which decides where '_' sorts: it is 95, below 'a' (97) but above
// 'Z' (90). So SAR_VEMO would come before a name such as SARX here, though plain upper-case order
// puts it after. The locale plays no part, and bytes outside A-Z are returned unchanged.
constexpr int FoldCase(unsigned char ch)
{
    return ch >= 'A' && ch <= 'Z' ? ch + ('a' - 'A') : ch;
}

// <0, 0, >0 comparing a NUL-terminated name with text[0..length).
constexpr int CompareName(const char* name, const char* text, int32_t length)
{
    // The loop has no bound of its own; it ends at the first difference or at the NUL of name, so
    // name must be terminated.
    for (int32_t i = 0;; ++i) {
        const int a = FoldCase(static_cast<unsigned char>(name[i]));
        // The end of text counts as a 0 byte, so text needs no terminator and a prefix sorts
        // first: "MA" against "MAX" gives 0 - 'x' = -120 at i = 2.
        const int b = i < length ? FoldCase(static_cast<unsigned char>(text[i])) : 0;
        // Equal bytes end the loop only when both are 0, meaning both strings finished together;
        // the difference returned is then 0, a match.
        if (a != b || a == 0)
            return a - b;
    }
}

// A strlen that can run in constant expressions, as the static_asserts below need.
constexpr int32_t NameLength(const char* s)
{
    int32_t n = 0;
    while (s[n])
        ++n;
    return n;
}

// Comparing neighbours is enough, since a strictly rising chain orders the whole table.
constexpr bool TableIsSorted()
{
    for (int32_t i = 1; i < kBuiltinFunctionCount; ++i) {
        // Equality is rejected as well, so two rows whose names differ only in letter case fail
        // the build. Without this the search could return either of them.
        if (CompareName(kBuiltins[i - 1].name, kBuiltins[i].name, NameLength(kBuiltins[i].name)) >= 0)
            return false;
    }
    return true;
}
static_assert(TableIsSorted(), "the built-ins are sorted by name and unique");

// Checks at compile time the limits that other code takes for granted in a row.
constexpr bool RowsAreWellFormed()
{
    for (const BuiltinFunctionEntry& row : kBuiltins) {
        // Equal bounds mean a fixed number of arguments; BARSCOUNT (0 to 1) and MAX and MIN (2 to
        // 16) are the rows with a real range.
        if (row.minArgs < 0 || row.maxArgs < row.minArgs || row.maxArgs > 16)
            return false;
        // Keeps every row's category a valid, non-empty slot of kCategoryNames.
        if (row.category < kCategoryQuote || row.category > kCategoryReference)
            return false;
        // 15 bytes and the NUL fill name[16]. LookupBuiltinFunction turns away longer text unseen,
        // so this limit and the one there must change together.
        if (NameLength(row.name) > 15)
            return false;
    }
    return true;
}
static_assert(RowsAreWellFormed());

// Indexed directly by BuiltinCategory, so the order must follow the enum. Categories start at 1,
// and slot 0 is a filler that gives "" for category 0.
constexpr const char* kCategoryNames[] = {"", "行情", "算术", "数学", "绘图", "时间", "逻辑", "统计", "引用"};
// A category added at the end of the enum needs its name here; the lookup below would otherwise
// read past the array.
static_assert(sizeof(kCategoryNames) / sizeof(kCategoryNames[0]) == kCategoryReference + 1);

}  // namespace

const char* BuiltinCategoryName(uint8_t category)
{
    // The argument is unsigned, so the upper bound is the only one to test. The result is never
    // null.
    return category <= kCategoryReference ? kCategoryNames[category] : "";
}

// Upper bound for walking the table with GetBuiltinFunctionAt, whose n runs from 0 to this count
// minus 1.
int32_t BuiltinFunctionCount()
{
    return kBuiltinFunctionCount;
}

bool GetBuiltinFunctionAt(int32_t n, BuiltinFunctionEntry* row)
{
    // On failure *row is left as it was. A null row is a failure here, unlike in
    // GetBuiltinFunction.
    if (n < 0 || n >= kBuiltinFunctionCount || !row)
        return false;
    *row = kBuiltins[n];
    return true;
}

// Binary search in the table's order.
const BuiltinFunctionEntry* LookupBuiltinFunction(const char* text, int32_t length)
{
    // No name is longer than 15 bytes, so longer text cannot match. The callers that measure a
    // name with strnlen rely on this test to refuse one that was cut at 16.
    if (!text || length <= 0 || length > 15)
        return nullptr;
    // lo and hi are both inclusive. They must be signed, because hi becomes -1 when the text sorts
    // before the first row.
    int32_t lo = 0;
    int32_t hi = kBuiltinFunctionCount - 1;
    // 83 rows take at most 7 probes. For "ma" the search visits 41 ISUP, 62 SAR_VEMO, 51 MINUTE,
    // 46 LONGCROSS and then 48 MA.
    while (lo <= hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        const int cmp = CompareName(kBuiltins[mid].name, text, length);
        if (cmp == 0)
            return &kBuiltins[mid];
        // A positive result means the row sorts after the text, so the search goes on in the lower
        // half.
        if (cmp > 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return nullptr;
}

// Copies the row found, including its help pointer, which still refers to the table's own text.
bool GetBuiltinFunction(const char* text, int32_t length, BuiltinFunctionEntry* row)
{
    const BuiltinFunctionEntry* found = LookupBuiltinFunction(text, length);
    if (!found)
        return false;
    // row may be null when the caller only wants to know whether the name exists.
    if (row)
        *row = *found;
    return true;
}

bool GetBuiltinFunction(const char* name, BuiltinFunctionEntry* row)
{
    // strnlen reads at most 16 bytes. A name of 16 or more gives 16, which the lookup refuses, so
    // a long name is never shortened into a match. A null name returns false before it is read.
    return name && GetBuiltinFunction(name, int32_t(strnlen(name, 16)), row);
}

// Several names can share one implementation, such as C and CLOSE or ISLASTBAR and ISLASTPERIOD,
// so the pointer returned does not tell which name was used.
BuiltinFunctionImpl FindBuiltinFunction(const char* text, int32_t length)
{
    const BuiltinFunctionEntry* found = LookupBuiltinFunction(text, length);
    return found ? found->implementation : nullptr;
}

BuiltinFunctionImpl FindBuiltinFunction(const char* name)
{
    // Measuring up to 16 rather than 15 keeps an overlong name distinguishable from one that just
    // fits.
    return name ? FindBuiltinFunction(name, int32_t(strnlen(name, 16))) : nullptr;
}
