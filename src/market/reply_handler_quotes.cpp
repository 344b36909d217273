/*
 * Encodes and decodes fixed-size quote records and applies them to the market store.
 * ApplyQuoteRecord finds the instrument, then either stores its day values or notes the changes,
 * decodes into the real-time table and marks the instrument in g_fresh, the bitmaps shared by the
 * freshness functions. BuildQuoteRecord and DecodeQuote use the same byte offsets, so a layout
 * change must touch both. DayValuesOf reads back what a day-values record left in the work table.
 */
#include "market/reply_handler_quotes.h"

#include <cstddef>
#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "market/market_data.h"
#include "market/market_slots.h"
#include "core/packed_time.h"
#include "market/wire_frame.h"

namespace reply {

namespace {

// One bit per instrument, allocated at a market's first mark. The 65536 bits cover every uint16_t
// index, so the bit functions need no range check on it.
std::vector<uint8_t> g_fresh[market::kMaxMarkets];

bool CodeEquals(const char* a, size_t aSize, std::string_view b)
{
    return market::FieldText(a, aSize) == b;
}

}  // namespace

bool ApplyQuoteRecord(const uint8_t* record, STKPTR& key)
{
    uint32_t bits = 0;
    return ApplyQuoteRecord(record, key, bits);
}

bool ApplyQuoteRecord(const uint8_t* record, STKPTR& key, uint32_t& changeBits)
{
    // Reset first, so an early return leaves the none key and no change bits.
    changeBits = 0;
    key = STKPTR::None();
    const uint8_t marketNumber = record[0];
    TMarketData* store = marketNumber < market::kMaxMarkets ? market::StoreAt(marketNumber) : nullptr;
    if (!store || !store->Real() || !store->Names())
        return false;
    const std::string_view code = market::FieldText(reinterpret_cast<const char*>(record + 4), 7);
    int index = wire::GetU16(record + 2);
    // The sent index counts only if the table holds the same code there; the range test comes
    // first because the index is used to read Names(). On a mismatch the code is searched for, and
    // an empty code ends the attempt.
    if (index >= store->Count() || !CodeEquals(store->Names()[index].code, sizeof store->Names()[index].code, code))
        index = code.empty() ? -1 : store->FindCode(code);
    if (index < 0 || index >= store->Count())
        return false;
    const uint8_t* data = record + kQuoteDataOffset;
    if (record[1] == kQuoteKindDayValues) {
        if (WORK244* work = store->Work244()) {
            market::DAYVALUES v{};
            // DayValuesOf tests this mark before it hands out the values.
            v.present = 1;
            v.previousHigh = wire::GetU32(data);
            v.previousLow = wire::GetU32(data + 4);
            std::memcpy(&v.previousInterest, data + 8, 4);
            std::memcpy(&v.averageVolume, data + 12, 4);
            std::memcpy(work[index].bytes, &v, sizeof v);
        }
        return false;
    }
    if (record[1] != kQuoteKindReal)
        return false;
    uint8_t* real = reinterpret_cast<uint8_t*>(&store->Real()[index]);
    // Compared before DecodeQuote overwrites the stored record. One offset serves both sides
    // because the leading data bytes have the layout of REALREC.
    if (std::memcmp(real + offsetof(market::REALREC, last), data + offsetof(market::REALREC, last), 4) != 0)
        changeBits |= kChangedLast;
    if (std::memcmp(real + offsetof(market::REALREC, volume), data + offsetof(market::REALREC, volume), 4) != 0)
        changeBits |= kChangedVolume;
    DecodeQuote(record, store->Real()[index]);
    MarkQuoteFresh(marketNumber, uint16_t(index));
    key = STKPTR(marketNumber, index);
    return true;
}

namespace {

constexpr size_t kLeadingBytes = 36;  // reference ... the last trade's volume, as the record holds them
constexpr uint16_t kNoLevel = 0xFFFF;

// A deeper level as its distance from the best price (in price units); no order, a price on the
// wrong side of the best, or a distance that does not fit: no level.
uint16_t BookGap(uint32_t best, uint32_t price, bool ask)
{
    if (!best || !price)
        return kNoLevel;
    // Signed 64-bit arithmetic turns a price on the wrong side into a negative gap instead of a
    // wrapped one. With best bid 1000, a level at 998 gives 2 and one at 1001 gives -1, hence no
    // level. The largest gap kept is 65534, since 65535 means none.
    const int64_t gap = ask ? int64_t(price) - int64_t(best) : int64_t(best) - int64_t(price);
    return gap < 0 || gap >= kNoLevel ? kNoLevel : uint16_t(gap);
}

uint32_t BookPrice(uint32_t best, uint16_t gap, bool ask)
{
    if (!best || gap == kNoLevel)
        return 0;
    if (ask)
        return best + gap;
    // A gap that reaches zero or below yields 0, no order, instead of a wrapped unsigned price.
    return best > gap ? best - gap : 0;
}

void PutHeader(uint8_t market, uint8_t kind, uint16_t index, const char* code, uint32_t time, int second,
               uint8_t* out)
{
    // Clears the whole record, so the header must be written before any data. This also pads the
    // code and zeroes the unused tail.
    std::memset(out, 0, kQuoteRecordSize);
    out[0] = market;
    out[1] = kind;
    wire::PutU16(out + 2, index);
    // At most 6 characters are copied into the 7 bytes, so a NUL remains at the end.
    if (code)
        std::memcpy(out + 4, code, strnlen(code, 6));
    out[11] = uint8_t(std::clamp(second, 0, 59));
    wire::PutU32(out + 12, time);
}

}  // namespace

void BuildQuoteRecord(uint8_t market, uint16_t index, const char* code, uint32_t time, const void* real124,
                      uint8_t* out, int second)
{
    PutHeader(market, kQuoteKindReal, index, code, time, second, out);
    // A header alone still decodes to an empty book, because BookPrice returns 0 for a best price
    // of 0.
    if (!real124)
        return;
    market::REALREC r;
    std::memcpy(&r, real124, sizeof r);
    uint8_t* data = out + kQuoteDataOffset;
    std::memcpy(data, &r, kLeadingBytes);
    wire::PutU32(data + 36, r.bidPrice[0]);
    wire::PutU32(data + 40, r.askPrice[0]);
    for (int level = 1; level < market::kBookLevels; ++level) {
        // Each level takes two bytes: bids at 44 to 51, asks at 52 to 59, right up to the volumes
        // at 60.
        wire::PutU16(data + 44 + 2 * (level - 1), BookGap(r.bidPrice[0], r.bidPrice[level], false));
        wire::PutU16(data + 52 + 2 * (level - 1), BookGap(r.askPrice[0], r.askPrice[level], true));
    }
    std::memcpy(data + 60, r.bidVolume, sizeof r.bidVolume);
    std::memcpy(data + 80, r.askVolume, sizeof r.askVolume);
}

void DecodeQuote(const uint8_t* record, market::REALREC& out)
{
    const uint8_t* data = record + kQuoteDataOffset;
    // Starts from the current contents, so bytes that the quote does not carry survive.
    market::REALREC r = out;
    std::memcpy(&r, data, kLeadingBytes);
    r.bidPrice[0] = wire::GetU32(data + 36);
    r.askPrice[0] = wire::GetU32(data + 40);
    for (int level = 1; level < market::kBookLevels; ++level) {
        // Needs the best prices set above: best bid 1000 and gap 2 give 998.
        r.bidPrice[level] = BookPrice(r.bidPrice[0], wire::GetU16(data + 44 + 2 * (level - 1)), false);
        r.askPrice[level] = BookPrice(r.askPrice[0], wire::GetU16(data + 52 + 2 * (level - 1)), true);
    }
    std::memcpy(r.bidVolume, data + 60, sizeof r.bidVolume);
    std::memcpy(r.askVolume, data + 80, sizeof r.askVolume);
    const uint32_t time = wire::GetU32(record + 12);
    // Hour from bit 12, minute from bit 6, second below: 09:30:15 gives 36864 + 1920 + 15 = 38799.
    // The cap at 59 keeps the second out of the minute bits.
    r.quoteTime = PackedHour(time) << 12 | PackedMinute(time) << 6 | std::min<uint32_t>(record[11], 59);
    out = r;
}

void BuildDayValuesRecord(uint8_t market, uint16_t index, const char* code, uint32_t time,
                          const market::DAYVALUES& values, uint8_t* out)
{
    PutHeader(market, kQuoteKindDayValues, index, code, time, 0, out);
    uint8_t* data = out + kQuoteDataOffset;
    wire::PutU32(data, values.previousHigh);
    wire::PutU32(data + 4, values.previousLow);
    std::memcpy(data + 8, &values.previousInterest, 4);
    std::memcpy(data + 12, &values.averageVolume, 4);
}

bool DayPivots(uint32_t previousHigh, uint32_t previousLow, uint32_t reference, double out[5])
{
    if (!previousHigh || !previousLow || !reference)
        return false;
    const double high = previousHigh, low = previousLow;
    // High 110, low 100 and reference 105 give a balance of 105, then 110, 95, 100 and 115.
    const double balance = (high + low + 2.0 * reference) / 4.0;
    out[0] = balance;
    out[1] = 2 * balance - low;
    out[2] = balance - (high - low);
    out[3] = 2 * balance - high;
    out[4] = balance + (high - low);
    return true;
}

const market::DAYVALUES* DayValuesOf(const TMarketData* store, uint16_t index)
{
    if (!store || index >= store->Count())
        return nullptr;
    const WORK244* work = store->Work244();
    if (!work)
        return nullptr;
    // The record is byte-aligned inside the table: read it through the packed struct.
    const auto* v = reinterpret_cast<const market::DAYVALUES*>(work[index].bytes);
    return v->present == 1 ? v : nullptr;
}

void MarkQuoteFresh(uint8_t market, uint16_t index)
{
    if (market >= market::kMaxMarkets)
        return;
    std::vector<uint8_t>& bits = g_fresh[market];
    if (bits.empty())
        bits.assign(65536 / 8, 0);
    // Index 13 is bit 5 of byte 1.
    bits[index >> 3] |= uint8_t(1u << (index & 7));
}

bool IsQuoteFresh(uint8_t market, uint16_t index)
{
    if (market >= market::kMaxMarkets || g_fresh[market].empty())
        return false;
    return (g_fresh[market][index >> 3] >> (index & 7)) & 1;
}

void ClearQuoteFresh()
{
    // The maps are zeroed but stay allocated, so later marks in these markets need no new memory.
    for (auto& bits : g_fresh)
        std::fill(bits.begin(), bits.end(), 0);
}

}  // namespace reply
