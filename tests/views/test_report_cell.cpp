/*
 * Feeds hand-built cells to FormatCell and compares the text, colour slot and background slot it
 * writes back. Displayed values arrive already scaled, while the quote prices that choose a colour
 * stay in raw units, so most cases set both sides to match. Smaller tests call the helpers for
 * flash text colour, column titles, GBK length and text fit directly. The last test reads the
 * theme file below the working directory and measures contrast between colour slots. No test
 * depends on another having run.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/util_data.h"
#include "platform/profile.h"
#include "views/report_cell.h"
#include "views/view_colors.h"

namespace {

using report::CellInput;
using report::CellOutput;

// Instrument facts of the two markets the cases use.
constexpr int kStock = 1;    // market kind of a stock market
constexpr int kFutures = 2;  // market kind of a futures market

// One row of the big table below. Rows are brace-initialised by position, so a field added or
// moved here shifts the values in every row.
struct DrawCase {
    const char* what;
    int code;
    bool hasValue;
    double value;
    // With the divisor of 100 set in Input, 1000 here stands for a displayed 10.00, whereas value
    // is already in displayed units.
    double reference;   // raw units
    double quotePrice;  // raw units: the price the colour compares (last, bid, ...)
    // Not limited to the two constants above: one row passes 7 and expects the amount column to be
    // divided by the unit, as for futures.
    int marketKind;
    double volumeUnit;
    uint32_t changeBits;
    bool flashOn;
    bool invert;
    const char* text;
    int color;
    // Colour slot expected behind the text; 0 is expected wherever the cell is not lit.
    int background;
};

CellInput Input(const DrawCase& c)
{
    CellInput in;
    in.code = c.code;
    // Column 0 has no value of its own and prints this number, which is why its row expects "7".
    in.gridRow = 7;
    in.hasValue = c.hasValue;
    in.value = c.value;
    in.decimals = 2;
    in.priceDivisor = 100;
    in.volumeUnit = c.volumeUnit;
    in.marketKind = c.marketKind;
    in.quote.reference = c.reference;
    // Every quote price gets the same number, so the table cannot tell which of them a column
    // compares. The recent-trade and bid/ask tests use differing prices for that.
    in.quote.last = in.quote.open = in.quote.high = in.quote.low = c.quotePrice;
    in.quote.bid = in.quote.ask = in.quote.settle = c.quotePrice;
    in.changeBits = c.changeBits;
    in.flashOn = c.flashOn;
    in.invertDisplay = c.invert;
    return in;
}

TEST(ReportCell, TextColourAndFlashOfEveryKind)
{
    using namespace report;
    // Text and colour are decided separately: an open of 0 prints "---" yet is up, because the
    // quote of 1010 beats the reference of 1000. Stock amounts ignore the volume unit and scale by
    // size (123456789 with unit 100 is still 1.23亿), while futures divide (123456789 / 10 rounds
    // to 12345679); a unit of 0 leaves the number undivided. For signed columns -0.004 is down but
    // +0.004 is flat, so neither the raw sign nor the rounded value alone gives both results.
    const DrawCase cases[] = {
        {"row number", 0, false, 0, 0, 0, kStock, 1, 0, false, false, "7", kColorRowNumber, 0},
        {"last above reference", 6, true, 10.5, 1000, 1050, kStock, 1, 0, false, false, "10.50", kColorUp, 0},
        {"last below reference", 6, true, 9.5, 1000, 950, kStock, 1, 0, false, false, "9.50", kColorDown, 0},
        {"price of 0", 6, true, 0, 1000, 0, kStock, 1, 0, false, false, "---", kColorFlat, 0},
        {"open of 0 with a quote", 3, true, 0, 1000, 1010, kStock, 1, 0, false, false, "---", kColorUp, 0},
        {"change of 0", 10, true, 0, 1000, 1000, kStock, 1, 0, false, false, "0.00", kColorFlat, 0},
        {"change percent", 11, true, 1.2345, 1000, 1012, kStock, 1, 0, false, false, "1.23", kColorUp, 0},
        {"no value", 6, false, 0, 1000, 1000, kStock, 1, 0, false, false, "---", kColorFlat, 0},
        {"reference", 2, true, 10, 1000, 1000, kStock, 1, 0, false, false, "10.00", kColorFlat, 0},
        {"reference of 0", 2, true, 0, 0, 0, kStock, 1, 0, false, false, "---", kColorFlat, 0},
        {"stock amount 亿", 8, true, 123456789, 1000, 1000, kStock, 100, 0, false, false, "1.23亿", kColorAmount, 0},
        {"stock amount 万亿", 8, true, 1.5e12, 1000, 1000, kStock, 1, 0, false, false, "1.50万亿", kColorAmount, 0},
        {"stock amount 万", 8, true, 12345, 1000, 1000, kStock, 1, 0, false, false, "1.23万", kColorAmount, 0},
        {"stock amount small", 8, true, 999, 1000, 1000, kStock, 1, 0, false, false, "999.00", kColorAmount, 0},
        {"futures interest ÷ unit", 8, true, 123456789, 1000, 1000, kFutures, 10, 0, false, false, "12345679",
         kColorAmount, 0},
        {"kind-7 interest ÷ unit", 30, true, 500, 1000, 1000, 7, 5, 0, false, false, "100", kColorAmount, 0},
        {"volume ÷ unit", 7, true, 12345, 1000, 1000, kFutures, 100, 0, false, false, "123", kColorVolume, 0},
        {"volume, unit 0", 7, true, 12345, 1000, 1000, kFutures, 0, 0, false, false, "12345", kColorVolume, 0},
        {"current hand", 24, true, 3, 1000, 1000, kFutures, 1, 0, false, false, "3", kColorHand, 0},
        {"plain number", 13, true, 1.456, 1000, 1000, kStock, 1, 0, false, false, "1.46", kColorFlat, 0},
        {"signed -0.004 is down", 12, true, -0.004, 1000, 1000, kStock, 1, 0, false, false, "-0.00", kColorDown, 0},
        {"signed +0.004 is flat", 12, true, 0.004, 1000, 1000, kStock, 1, 0, false, false, "+0.00", kColorFlat, 0},
        {"signed +0.01 is up", 21, true, 0.01, 1000, 1000, kStock, 1, 0, false, false, "+0.01", kColorUp, 0},
        {"reference-coloured above", 15, true, 10.2, 1000, 1000, kStock, 1, 0, false, false, "10.20", kColorUp, 0},
        {"reference-coloured equal", 16, true, 10.0, 1000, 1000, kStock, 1, 0, false, false, "10.00", kColorFlat, 0},
        {"unknown code 45", 45, true, 1, 1000, 1000, kStock, 1, 0, false, false, "---", kColorFlat, 0},
        {"unknown code -1", -1, true, 1, 1000, 1000, kStock, 1, 0, false, false, "---", kColorFlat, 0},
        // Flashing.
        {"last flashes on a lit background, in its colour", 6, true, 10.5, 1000, 1050, kStock, 1, kChangeLast, true,
         false, "10.50", kColorUp, kColorInvertBack},
        {"a falling last keeps its colour", 6, true, 9.5, 1000, 950, kStock, 1, kChangeLast, true, false, "9.50",
         kColorDown, kColorInvertBack},
        {"flash over", 6, true, 10.5, 1000, 1050, kStock, 1, kChangeLast, false, false, "10.50", kColorUp, 0},
        {"other bit does not flash", 6, true, 10.5, 1000, 1050, kStock, 1, kChangeBid, true, false, "10.50",
         kColorUp, 0},
        {"bid up flashes", 25, true, 10.5, 1000, 1050, kStock, 1, kChangeBid, true, false, "10.50", kColorFlashUp, 0},
        {"bid down flashes", 25, true, 9.5, 1000, 950, kStock, 1, kChangeBid, true, false, "9.50", kColorFlashDown,
         0},
        {"ask flat flashes", 26, true, 10, 1000, 1000, kStock, 1, kChangeAsk, true, false, "10.00",
         kColorFlashFlat, 0},
        {"bid inverted", 25, true, 10.5, 1000, 1050, kStock, 1, kChangeBid, true, true, "10.50", kColorUp,
         kColorInvertBack},
        {"volume flashes", 7, true, 50, 1000, 1000, kStock, 1, kChangeVolume, true, false, "50", kColorFlashVolume,
         0},
        {"volume inverted", 7, true, 50, 1000, 1000, kStock, 1, kChangeVolume, true, true, "50", kColorVolume,
         kColorInvertBack},
        {"hand inverted always", 24, true, 5, 1000, 1000, kStock, 1, kChangeHand, true, false, "5",
         kColorHand, kColorInvertBack},
        {"amount never flashes", 8, true, 50, 1000, 1000, kStock, 1, 0xFFFFFFFF, true, true, "50.00", kColorAmount,
         0},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the streamed name
    // tells which row broke.
    for (const DrawCase& c : cases) {
        CellOutput out;
        report::FormatCell(Input(c), out);
        // Compares bytes, so the Chinese unit literals in the table must be compiled to the same
        // encoding that FormatCell writes.
        EXPECT_STREQ(out.text, c.text) << c.what;
        EXPECT_EQ(out.color, c.color) << c.what;
        EXPECT_EQ(out.background, c.background) << c.what;
    }
}

// On the flash background a text keeps its colour where it reads; on a background saved by an older
// release (a strong blue under black or red text, a pale one under light text) it turns COLOR42.
TEST(ReportCell, FlashTextFallsBackWhereItsColourWouldNotRead)
{
    using namespace report;
    const struct {
        // Colours hold red in the lowest byte: 0x3C3CFF is red 255, green 60, blue 60, and
        // 0x5A2800 is red 0, green 40, blue 90.
        uint32_t text, back;
        int color;
    } cases[] = {
        {0x3C3CFF, 0x5A2800, kColorUp},          // red on navy
        {0x00E600, 0x5A2800, kColorUp},          // green on navy
        {0x000000, 0x943F1C, kColorInvertText},  // black on strong blue
        {0x0000D0, 0x943F1C, kColorInvertText},  // dark red on strong blue
        {0x7070FF, 0xFFE4D8, kColorInvertText},  // light red on pale blue
        {0x000000, 0x99FFFF, kColorUp},          // black on pale yellow
    };
    // The same slot is passed each time, so a result is either that slot handed back or the
    // fallback; only the two actual colours decide which.
    for (const auto& c : cases)
        EXPECT_EQ(FlashTextColor(kColorUp, c.text, c.back), c.color) << std::hex << c.text << " on " << c.back;
}

TEST(ReportCell, RecentTradesAreColouredByTheirOwnPrice)
{
    using namespace report;
    struct Case {
        double trade;  // raw units
        int color;
    };
    const Case cases[] = {{1010, kColorUp}, {990, kColorDown}, {1000, kColorFlat}};
    for (const Case& c : cases) {
        CellInput in;
        in.code = 36;
        in.hasValue = true;
        in.value = c.trade / 100;
        in.decimals = 2;
        in.priceDivisor = 100;
        in.quote.reference = 1000;
        // Equal to the reference on purpose: if the column were coloured by the last price, all
        // three cases would come out flat and the 1010 and 990 rows would fail.
        in.quote.last = 1000;  // the last price does not colour the column
        in.recentTrade = c.trade;
        CellOutput out;
        FormatCell(in, out);
        char want[16];
        std::snprintf(want, sizeof want, "%.2f", c.trade / 100);
        EXPECT_STREQ(out.text, want);
        EXPECT_EQ(out.color, c.color) << c.trade;
    }
}

TEST(ReportCell, BidAskPairsAndTheirFlash)
{
    using namespace report;
    CellInput in;
    in.code = 32;
    in.decimals = 1;
    // Text and colour have separate sources here too. The left half prints value 11 with one
    // decimal and is up because bid 110 is above 100; the right half has no value and prints "-",
    // yet is still down because ask 90 is below 100.
    in.quote.reference = 100;
    in.quote.bid = 110;
    in.quote.ask = 90;
    in.hasValue = true;
    in.value = 11;
    in.hasValue2 = false;
    CellOutput out;
    FormatCell(in, out);
    EXPECT_TRUE(out.pair);
    EXPECT_STREQ(out.text, "11.0");
    EXPECT_STREQ(out.text2, "-");
    EXPECT_EQ(out.color, kColorUp);
    EXPECT_EQ(out.color2, kColorDown);
    in.changeBits = kChangeBid | kChangeAsk;
    in.flashOn = true;
    // The output object is reused, so FormatCell has to overwrite the colours left by the previous
    // call.
    FormatCell(in, out);
    EXPECT_EQ(out.color, kColorFlashUp);
    EXPECT_EQ(out.color2, kColorFlashDown);

    in = CellInput();
    in.code = 33;
    in.volumeUnit = 10;
    in.hasValue = in.hasValue2 = true;
    in.value = 250;
    in.value2 = 40;
    // Only the ask side has changed, so just the right half takes the flash colour. Both halves
    // are divided by the unit: 250 / 10 is 25 and 40 / 10 is 4.
    in.changeBits = kChangeAskVol;
    in.flashOn = true;
    FormatCell(in, out);
    EXPECT_STREQ(out.text, "25");
    EXPECT_STREQ(out.text2, "4");
    EXPECT_EQ(out.color, kColorVolume);
    EXPECT_EQ(out.color2, kColorFlashVolume);
}

TEST(ReportCell, TimeColumnUnpacksItsOwnBits)
{
    // The value carries the quote time's raw 32 bits in its first 4 bytes.
    const uint32_t packed = 45u | 30u << 6 | 14u << 12;
    double v = 0;
    // Copies the bit pattern. Assigning packed to v would convert it to the number 59309.0, whose
    // bytes are quite different and would not unpack to this time.
    std::memcpy(&v, &packed, sizeof packed);
    report::CellInput in;
    in.code = 31;
    in.hasValue = true;
    in.value = v;
    report::CellOutput out;
    report::FormatCell(in, out);
    EXPECT_STREQ(out.text, "14:30:45");
    EXPECT_EQ(out.color, report::kColorRowNumber);
    // The hook receives the unpacked hour and returns the one to print: (14 + 8) % 24 is 22, with
    // minutes and seconds untouched. The call above shows that the hour is printed as stored when
    // no hook is set.
    in.shiftHour = [](const void*, int hour) { return (hour + 8) % 24; };
    report::FormatCell(in, out);
    EXPECT_STREQ(out.text, "22:30:45");
}

TEST(ReportCell, TitlesFollowTheBlockAndLookupsAreBounded)
{
    // A user block replaces the market-specific title with a combined one, whatever kind is
    // passed. Code 38 still has a title and 39 has none; codes outside the range, negative ones
    // included, must yield null rather than read past the table.
    struct Case {
        int code;
        int marketKind;
        bool userBlock;
        const char* title;
    } cases[] = {
        {2, 2, false, "昨结算"}, {8, 2, false, "持仓量"}, {2, 7, false, "昨收"},     {8, 7, false, "持仓量"},
        {8, 1, false, "成交金额"}, {8, 1, true, "额/仓"},  {2, 2, true, "昨收/昨结"}, {6, 2, false, "最新"},
        {38, 1, false, "前成五"},  {39, 1, false, nullptr}, {-1, 1, false, nullptr}, {1000, 1, false, nullptr},
    };
    for (const Case& c : cases) {
        const char* t = report::ColumnTitleFor(c.code, c.marketKind, c.userBlock);
        if (c.title)
            EXPECT_STREQ(t, c.title) << c.code;
        else
            EXPECT_EQ(t, nullptr) << c.code;
    }
    // Counts two bytes for a Chinese character and one for ASCII, so four characters give 8 and
    // "幅度%" gives 2 + 2 + 1 = 5.
    EXPECT_EQ(report::GbkLength("成交金额"), 8u);
    EXPECT_EQ(report::GbkLength("幅度%"), 5u);
}

TEST(ReportCell, TooNarrowACellShowsStars)
{
    // Text fits with 6 pixels to spare both ways; a 12-pixel cell never holds a 12-pixel font.
    struct Case {
        // Text width and height, then cell width and height. The limit is inclusive: 40 + 6 = 46
        // fits a width of 46 and 41 does not; 14 + 6 = 20 fits a height of 20 and 15 does not.
        int tw, th, cw, ch;
        bool fits;
    } cases[] = {{40, 12, 46, 20, true}, {41, 12, 46, 20, false}, {10, 12, 80, 12, false}, {10, 14, 80, 20, true},
                 {10, 15, 80, 20, false}};
    for (const Case& c : cases)
        EXPECT_EQ(report::TextFits(c.tw, c.th, c.cw, c.ch), c.fits) << c.tw << "x" << c.th;
}

// Relative luminance contrast of two COLORREF values (0x00BBGGRR), 1 (same) to 21.
double Contrast(uint32_t a, uint32_t b)
{
    auto luminance = [](uint32_t c) {
        // Undoes the sRGB curve for the lowest byte only; the mask drops the rest, so the caller
        // shifts green and blue down into place.
        auto channel = [](uint32_t v) {
            const double x = double(v & 0xFF) / 255.0;
            return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c) + 0.7152 * channel(c >> 8) + 0.0722 * channel(c >> 16);
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // Dividing the lighter by the darker makes the argument order irrelevant. The 0.05 keeps the
    // divisor above zero for black: white on black is 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Every text colour the table draws stays readable on the backgrounds it is drawn on, in each
// theme of the shipped SETTING.INI; the compiled-in fallback is theme 0 of that file.
TEST(ReportCell, ShippedThemesKeepEveryTextReadable)
{
    using namespace report;
    const std::string file = (std::filesystem::current_path() / "CFG" / "SETTING.INI").string();
    // Stops here when the tests run from a directory without CFG. Otherwise every lookup would
    // return the default -1, text and background would be equal, and each pair would fail with a
    // contrast of 1.
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    struct Pair {
        int text;
        int back;
    };
    std::vector<Pair> pairs;
    // Each of these is paired with all three row backgrounds, giving 36 pairs; titles and flashing
    // cells add 7 more, checked for every theme.
    const int dataTexts[] = {kColorRowNumber, kColorDown,      kColorFlat,        kColorUp,
                             kColorFlashDown, kColorFlashFlat, kColorFlashUp,     kColorFlashVolume,
                             kColorCode,      kColorVolume,    kColorAmount,      kColorHand};
    for (int text : dataTexts)
        for (int back : {kColorOddRow, kColorEvenRow, kColorCurrentRow})
            pairs.push_back({text, back});
    pairs.push_back({kColorTitle, kColorTitleBack});
    pairs.push_back({kColorSortTitle, kColorTitleBack});
    // The amount colour is left out because that column never lights up, as the table above
    // expects.
    for (int text : {kColorDown, kColorFlat, kColorUp, kColorVolume, kColorHand})
        pairs.push_back({text, kColorInvertBack});  // a flashing cell
    for (int theme = 0; theme < 4; ++theme) {
        const std::string section = "Color" + std::to_string(theme);
        auto color = [&](int n) {
            char key[16];
            // Keys are padded to two digits, so slot 7 is looked up as COLOR07.
            std::snprintf(key, sizeof key, "COLOR%02d", n);
            return uint32_t(GetPrivateProfileInt(section.c_str(), key, -1, file));
        };
        for (const Pair& p : pairs)
            EXPECT_GE(Contrast(color(p.text), color(p.back)), 2.5)
                << section << ": COLOR" << p.text << " on COLOR" << p.back;
        // Compares all 64 slots, not just the paired ones, and only while no UtilData is present,
        // when ThemeColor is expected to give the compiled-in colours. A change to theme 0 in the
        // file therefore needs the same change in the fallback.
        if (theme == 0 && !UtilData()) {
            for (int n = 1; n <= 64; ++n) {
                EXPECT_EQ(uint32_t(views::ThemeColor(n)), color(n)) << "COLOR" << n;
            }
        }
    }
}

}  // namespace

