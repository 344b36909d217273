#pragma once

#include <cstddef>
#include <cstdint>

// The quote table's cells as text and theme colour: the column codes, their titles and the
// format, colour and flash rule of every code. Pure functions; the table's painter draws what
// they return. Colours are theme colour numbers (COLOR01..COLOR64 = 1..64).
namespace report {

constexpr int kColumnCodeCount = 39;  // codes 0..38; any other code shows "---"

// Change bits of a row: which cells flash after a quote update.
constexpr uint32_t kChangeLast = 0x01;      // code 6
constexpr uint32_t kChangeHand = 0x02;      // code 24
constexpr uint32_t kChangeBid = 0x08;       // code 25
constexpr uint32_t kChangeAsk = 0x10;       // code 26
constexpr uint32_t kChangeBidVol = 0x20;    // code 28
constexpr uint32_t kChangeAskVol = 0x40;    // code 29
constexpr uint32_t kChangeVolume = 0x80;    // code 7

// Theme colours of the table.
constexpr int kColorOddRow = 17;
constexpr int kColorRowNumber = 18;
constexpr int kColorDown = 19;
constexpr int kColorFlat = 20;
constexpr int kColorUp = 21;
constexpr int kColorTitle = 22;
constexpr int kColorSortTitle = 23;
constexpr int kColorInvertBack = 25;
constexpr int kColorGridPen = 26;
constexpr int kColorInvertText = 42;  // flash text where its own colour would not read on COLOR25
constexpr int kColorTitleBack = 34;
constexpr int kColorFlashDown = 36;
constexpr int kColorFlashFlat = 37;
constexpr int kColorFlashUp = 38;
constexpr int kColorFlashVolume = 39;
constexpr int kColorCode = 47;
constexpr int kColorVolume = 48;
constexpr int kColorAmount = 49;
constexpr int kColorHand = 50;
constexpr int kColorEvenRow = 63;
constexpr int kColorCurrentRow = 64;

enum class CellKind : uint8_t {
    RowNumber,
    Name,
    Code,
    Reference,
    Price,
    Volume,
    Plain,
    SignedPercent,
    ReferenceColoured,
    Time,
    RecentTrade,
    BidAskPair,
    Unknown,
};

// The code's title (UTF-8), or null for a code outside 0..38.
const char* ColumnTitle(int code);
// Titles of codes 2 and 8 follow the block: kind-2 markets "昨结算"/"持仓量", kind-7 markets
// "昨收"/"持仓量", user blocks "昨收/昨结"/"额/仓", else "昨收"/"成交金额". userBlock wins.
const char* ColumnTitleFor(int code, int marketKind, bool userBlock);
CellKind KindOfCode(int code);
// The change bit that flashes this code (0 for none).
uint32_t FlashBitOfCode(int code);
// Bytes of the text in the system's GBK encoding (ASCII 1, other characters 2).
size_t GbkLength(const char* utf8);

// 0 or equal reference: flat; below: down; else up.
int RiseFallColor(double reference, double value);
// The text colour number of a flashing cell on the flash background (COLOR25): its own, unless the
// two (COLORREF 0x00BBGGRR) differ in luminance by less than 2.5:1 (a theme saved by an older release
// or set by the user), then COLOR42.
int FlashTextColor(int color, uint32_t text, uint32_t background);

// The quote prices of an instrument in its raw units (0 = none).
struct CellQuote {
    double reference = 0;
    double open = 0;
    double high = 0;
    double low = 0;
    double last = 0;
    double bid = 0;
    double ask = 0;
    double settle = 0;
};

// Moves the hour of a quote time by the market's zone offset.
using ShiftHourFn = int (*)(const void* context, int hour);

struct CellInput {
    int code = 0;
    int gridRow = 0;
    // The field getter's value (field code = column code); for the pairs the first value.
    bool hasValue = false;
    double value = 0;
    // Codes 32 and 33: the second value (ask price / ask volume).
    bool hasValue2 = false;
    double value2 = 0;
    int decimals = 2;
    double priceDivisor = 1;
    double volumeUnit = 1;
    int marketKind = 0;
    CellQuote quote;
    double recentTrade = 0;  // codes 34..38: that recent trade price, raw units
    uint32_t changeBits = 0;
    bool flashOn = false;    // the row's flash is still running
    bool invertDisplay = false;
    ShiftHourFn shiftHour = nullptr;
    const void* shiftContext = nullptr;
};

struct CellOutput {
    static constexpr size_t kTextSize = 48;
    char text[kTextSize] = {};   // UTF-8 (names and codes are left empty: the caller has them)
    int color = kColorFlat;
    int background = 0;          // 0: the row's background; else a flash fill
    bool pair = false;           // codes 32, 33: text2 / color2 right of " / "
    char text2[kTextSize] = {};
    int color2 = kColorFlat;
    bool nameFont = false;       // code 1 uses the name font
    bool instrumentText = false; // codes 1 and 9: the caller's GBK name or code
};

// Text, colour and flash fill of one data cell. Never allocates.
void FormatCell(const CellInput& in, CellOutput& out);

// A cell's text is drawn when it fits with 6 pixels to spare both ways, else "***" is.
constexpr bool TextFits(int textWidth, int textHeight, int cellWidth, int cellHeight)
{
    return textWidth + 6 <= cellWidth && textHeight + 6 <= cellHeight;
}

// "%.2f万亿" / "%.2f亿" / "%.2f万" / "%.2f" of an amount.
void FormatAmount(double value, char* buffer, size_t size);

}  // namespace report
