/*
 * Turns one cell's column code and values into text, colours and a flash fill. FormatCell maps the
 * code to a kind and works in two stages: kinds that need no value, or test their own, return from
 * a first switch; the rest pass a common missing-value test and reach a second. Displayed values
 * come in already scaled, while the colours mostly compare the raw quote prices with the raw
 * reference. No state is kept between calls.
 */
#include "views/report_cell.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace report {

namespace {

// Indexed by column code, so the order is fixed: inserting a title in the middle would shift the
// titles of all later codes. A list shorter than kColumnCodeCount would leave null titles at its
// end.
constexpr const char* kTitles[kColumnCodeCount] = {
    "序",     "名称",     "昨收",     "开盘",     "最高",     "最低",     "最新",      "成交量",
    "成交金额", "代码",     "涨跌",     "幅度%",    "振幅%",    "量比",     "强弱度",     "多空平衡",
    "多头获利", "多头停损", "空头回补", "空头停损", "委比",     "快速涨跌%", "换手率%",   "市盈率",
    "现手",     "买价",     "卖价",     "结算价",   "买量",     "卖量",     "仓差",      "时间",
    "买价/卖价", "买量/卖量", "前成一",   "前成二",   "前成三",   "前成四",   "前成五",
};

constexpr const char* kMissing = "---";

void Copy(char* dst, size_t size, const char* src)
{
    std::snprintf(dst, size, "%s", src);
}

// "%.Nf" with N the instrument's decimals (0..9).
void FormatPrice(char* dst, size_t size, double value, int decimals)
{
    // The lower bound matters: printf treats a negative precision as if none were given and would
    // print six decimals.
    if (decimals < 0)
        decimals = 0;
    if (decimals > 9)
        decimals = 9;
    std::snprintf(dst, size, "%.*f", decimals, value);
}

// A unit of 0 counts as 1, so volumes are never divided by zero.
double Unit(double unit) { return unit == 0 ? 1.0 : unit; }

// Flash colour of a bid or ask price that is not inverted.
int FlashPriceColor(int color)
{
    if (color == kColorUp)
        return kColorFlashUp;
    if (color == kColorDown)
        return kColorFlashDown;
    return kColorFlashFlat;
}

double QuotePriceOf(int code, const CellQuote& q)
{
    // Gives the raw price that decides a cell's colour, which need not be the value shown: codes
    // 10 and 11 show a change but take their colour from the last price.
    switch (code) {
    case 3: return q.open;
    case 4: return q.high;
    case 5: return q.low;
    case 25: return q.bid;
    case 26: return q.ask;
    case 27: return q.settle;
    default: return q.last;  // 6, 10, 11
    }
}

// A flashing cell: the background lights up, the text keeps its rise/fall colour.
void Invert(CellOutput& out) { out.background = kColorInvertBack; }

}  // namespace

const char* ColumnTitle(int code)
{
    if (code < 0 || code >= kColumnCodeCount)
        return nullptr;
    return kTitles[code];
}

const char* ColumnTitleFor(int code, int marketKind, bool userBlock)
{
    if (code != 2 && code != 8)
        return ColumnTitle(code);
    if (userBlock)
        return code == 2 ? "昨收/昨结" : "额/仓";
    if (marketKind == 2)
        return code == 2 ? "昨结算" : "持仓量";
    if (marketKind == 7)
        return code == 2 ? "昨收" : "持仓量";
    return code == 2 ? "昨收" : "成交金额";
}

CellKind KindOfCode(int code)
{
    switch (code) {
    case 0: return CellKind::RowNumber;
    case 1: return CellKind::Name;
    case 9: return CellKind::Code;
    case 2: return CellKind::Reference;
    // Codes 10 and 11 are changes rather than prices, but belong here because they are coloured by
    // the last price against the reference.
    case 3: case 4: case 5: case 6: case 10: case 11: case 25: case 26: case 27: return CellKind::Price;
    case 7: case 8: case 24: case 28: case 29: case 30: return CellKind::Volume;
    case 13: case 22: case 23: return CellKind::Plain;
    case 12: case 14: case 20: case 21: return CellKind::SignedPercent;
    case 15: case 16: case 17: case 18: case 19: return CellKind::ReferenceColoured;
    case 31: return CellKind::Time;
    case 32: case 33: return CellKind::BidAskPair;
    case 34: case 35: case 36: case 37: case 38: return CellKind::RecentTrade;
    default: return CellKind::Unknown;
    }
}

uint32_t FlashBitOfCode(int code)
{
    // Codes 32 and 33 give 0 because each half flashes on its own bit; FormatCell tests those bits
    // directly.
    switch (code) {
    case 6: return kChangeLast;
    case 24: return kChangeHand;
    case 25: return kChangeBid;
    case 26: return kChangeAsk;
    case 28: return kChangeBidVol;
    case 29: return kChangeAskVol;
    case 7: return kChangeVolume;
    default: return 0;
    }
}

size_t GbkLength(const char* utf8)
{
    size_t n = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p; ++p) {
        // Continuation bytes (10xxxxxx) add nothing, so each multi-byte character counts once, at
        // its lead byte. "幅度%" is 7 bytes in UTF-8 and gives 2 + 2 + 1 = 5.
        if (*p < 0x80)
            ++n;
        else if ((*p & 0xC0) != 0x80)
            n += 2;  // a lead byte: one double-byte character
    }
    return n;
}

int FlashTextColor(int color, uint32_t text, uint32_t background)
{
    // Relative luminance of sRGB (WCAG 2).
    auto luminance = [](uint32_t c) {
        // Reads only the low byte, so the shifts below select the channel: red is lowest in a
        // COLORREF, then green, then blue.
        auto channel = [](uint32_t v) {
            const double x = double(v & 0xFF) / 255.0;
            return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c) + 0.7152 * channel(c >> 8) + 0.0722 * channel(c >> 16);
    };
    const double a = luminance(text);
    const double b = luminance(background);
    // Putting the lighter colour on top makes the order of the two irrelevant. The result runs
    // from 1 for equal colours to 1.05 / 0.05 = 21 for black on white; the 0.05 also prevents a
    // division by zero.
    const double contrast = (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
    return contrast >= 2.5 ? color : kColorInvertText;
}

int RiseFallColor(double reference, double value)
{
    if (reference == 0 || value == reference)
        return kColorFlat;
    return value < reference ? kColorDown : kColorUp;
}

void FormatAmount(double value, char* buffer, size_t size)
{
    // The unit is picked before rounding: 123456 gives "12.35万", but 99999999 is still below 1e8
    // and gives "10000.00万". Negative amounts fail all three tests and are printed in full.
    if (value >= 1e12)
        std::snprintf(buffer, size, "%.2f万亿", value * 1e-12);
    else if (value >= 1e8)
        std::snprintf(buffer, size, "%.2f亿", value * 1e-8);
    else if (value >= 1e4)
        std::snprintf(buffer, size, "%.2f万", value * 1e-4);
    else
        std::snprintf(buffer, size, "%.2f", value);
}

void FormatCell(const CellInput& in, CellOutput& out)
{
    // Clears whatever the caller's struct held from an earlier cell; the early returns below rely
    // on these defaults.
    out = CellOutput();
    const CellKind kind = KindOfCode(in.code);
    const bool flashing = in.flashOn && (in.changeBits & FlashBitOfCode(in.code)) != 0;
    const CellQuote& q = in.quote;
    const size_t n = CellOutput::kTextSize;

    switch (kind) {
    case CellKind::RowNumber:
        std::snprintf(out.text, n, "%d", in.gridRow);
        out.color = kColorRowNumber;
        return;
    case CellKind::Name:
        out.nameFont = true;
        out.instrumentText = true;
        out.color = kColorCode;
        return;
    case CellKind::Code:
        out.instrumentText = true;
        out.color = kColorCode;
        return;
    case CellKind::Reference:
        // The reference is in raw units and is scaled here: 345600 with divisor 100 and 2 decimals
        // gives "3456.00". A zero divisor is shown as missing instead of being divided by.
        if (q.reference == 0 || in.priceDivisor == 0)
            Copy(out.text, n, kMissing);
        else
            FormatPrice(out.text, n, q.reference / in.priceDivisor, in.decimals);
        out.color = kColorFlat;
        return;
    case CellKind::BidAskPair: {
        out.pair = true;
        // Code 33 pairs volumes and code 32 prices. Each half can be missing by itself and then
        // shows "-", so the other half stays readable.
        const bool volumes = in.code == 33;
        if (volumes) {
            if (in.hasValue)
                std::snprintf(out.text, n, "%.0f", in.value / Unit(in.volumeUnit));
            else
                Copy(out.text, n, "-");
            if (in.hasValue2)
                std::snprintf(out.text2, n, "%.0f", in.value2 / Unit(in.volumeUnit));
            else
                Copy(out.text2, n, "-");
            out.color = in.flashOn && (in.changeBits & kChangeBidVol) ? kColorFlashVolume : kColorVolume;
            out.color2 = in.flashOn && (in.changeBits & kChangeAskVol) ? kColorFlashVolume : kColorVolume;
        } else {
            if (in.hasValue)
                FormatPrice(out.text, n, in.value, in.decimals);
            else
                Copy(out.text, n, "-");
            if (in.hasValue2)
                FormatPrice(out.text2, n, in.value2, in.decimals);
            else
                Copy(out.text2, n, "-");
            // The colours use the raw bid and ask, since in.value is already scaled and cannot be
            // compared with the raw reference.
            out.color = RiseFallColor(q.reference, q.bid);
            out.color2 = RiseFallColor(q.reference, q.ask);
            if (in.flashOn && (in.changeBits & kChangeBid))
                out.color = FlashPriceColor(out.color);
            if (in.flashOn && (in.changeBits & kChangeAsk))
                out.color2 = FlashPriceColor(out.color2);
        }
        return;
    }
    case CellKind::Unknown:
        Copy(out.text, n, kMissing);
        return;
    default:
        break;
    }

    if (!in.hasValue) {
        Copy(out.text, n, kMissing);
        out.color = kColorFlat;
        return;
    }
    const double v = in.value;
    switch (kind) {
    case CellKind::Price: {
        // A zero price means there is none, but for code 10 a zero is a real result: the price has
        // not changed.
        if (v == 0 && in.code != 10)
            Copy(out.text, n, kMissing);
        else if (in.code == 11)
            std::snprintf(out.text, n, "%.2f", v);
        else
            FormatPrice(out.text, n, v, in.decimals);
        const double price = QuotePriceOf(in.code, q);
        // Without the zero test a missing price would compare below the reference and be coloured
        // as falling.
        out.color = price == 0 ? kColorFlat : RiseFallColor(q.reference, price);
        if (flashing) {
            // Code 6 always flashes by its background. Codes 25 and 26 do so only with
            // invertDisplay and otherwise switch to a flash text colour. The other price codes
            // have no change bit.
            if (in.code == 6 || in.invertDisplay)
                Invert(out);
            else
                out.color = FlashPriceColor(out.color);
        }
        return;
    }
    case CellKind::Volume: {
        // For market kinds 2 and 7 these two codes are counts, not money, and are printed like a
        // volume: 1234500 with unit 100 gives "12345".
        const bool amount = (in.code == 8 || in.code == 30) && in.marketKind != 2 && in.marketKind != 7;
        if (amount)
            FormatAmount(v, out.text, n);
        else
            std::snprintf(out.text, n, "%.0f", v / Unit(in.volumeUnit));
        if (in.code == 8 || in.code == 30)
            out.color = kColorAmount;
        else if (in.code == 24)
            out.color = kColorHand;
        else
            out.color = kColorVolume;
        if (flashing) {
            if (in.code == 24 || in.invertDisplay)
                Invert(out);
            else if (out.color == kColorVolume)
                out.color = kColorFlashVolume;
        }
        return;
    }
    case CellKind::Plain:
        std::snprintf(out.text, n, "%.2f", v);
        out.color = kColorFlat;
        return;
    case CellKind::SignedPercent:
        std::snprintf(out.text, n, "%+.2f", v);
        // Compares whole hundredths, shifted by 1000000 because a reference of 0 would always come
        // out flat. 0.25 becomes 1000025 and is up, -0.25 becomes 999975 and is down, 0.004
        // becomes 1000000 and is flat.
        out.color = RiseFallColor(1000000.0, std::trunc(v * 100 + 1000000.0));
        return;
    case CellKind::ReferenceColoured:
        // The text uses the scaled value; for the colour it is turned back into raw units. Adding
        // 0.5 before truncating absorbs floating-point error, so 34.56 with divisor 100 becomes
        // exactly 3456 and matches a raw reference of 3456.
        FormatPrice(out.text, n, v, in.decimals);
        // Compared in the instrument's own price units.
        out.color = RiseFallColor(q.reference, std::trunc(v * in.priceDivisor + 0.5));
        return;
    case CellKind::Time: {
        uint32_t bits = 0;
        // The double is only a carrier here: its first four bytes hold the packed time, so it must
        // not be converted as a number. Seconds take 6 bits, minutes 6 and hours 5; 09:30:15 is 9
        // * 4096 + 30 * 64 + 15 = 38799.
        std::memcpy(&bits, &v, sizeof bits);
        const int second = int(bits & 0x3F);
        const int minute = int((bits >> 6) & 0x3F);
        int hour = int((bits >> 12) & 0x1F);
        if (in.shiftHour)
            hour = in.shiftHour(in.shiftContext, hour);
        std::snprintf(out.text, n, "%02d:%02d:%02d", hour % 100, minute, second);
        out.color = kColorRowNumber;
        return;
    }
    case CellKind::RecentTrade:
        FormatPrice(out.text, n, v, in.decimals);
        // The colour comes from the raw trade price, not from the scaled value that is printed.
        out.color = RiseFallColor(q.reference, in.recentTrade);
        return;
    default:
        Copy(out.text, n, kMissing);
        return;
    }
}

}  // namespace report
