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
    changeBits = 0;
    key = STKPTR::None();
    const uint8_t marketNumber = record[0];
    TMarketData* store = marketNumber < market::kMaxMarkets ? market::StoreAt(marketNumber) : nullptr;
    if (!store || !store->Real() || !store->Names())
        return false;
    const std::string_view code = market::FieldText(reinterpret_cast<const char*>(record + 4), 7);
    int index = wire::GetU16(record + 2);
    if (index >= store->Count() || !CodeEquals(store->Names()[index].code, sizeof store->Names()[index].code, code))
        index = code.empty() ? -1 : store->FindCode(code);
    if (index < 0 || index >= store->Count())
        return false;
    const uint8_t* data = record + kQuoteDataOffset;
    if (record[1] == kQuoteKindDayValues) {
        if (WORK244* work = store->Work244()) {
            market::DAYVALUES v{};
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
    if (std::memcmp(real + offsetof(market::REALREC, last), data + offsetof(market::REALREC, last), 4) != 0)
        changeBits |= kChangedLast;
    if (std::memcmp(real + offsetof(market::REALREC, volume), data + offsetof(market::REALREC, volume), 4) != 0)
        changeBits |= kChangedVolume;
    std::memcpy(real, data, kQuoteDataSize);
    const uint32_t time = wire::GetU32(record + 12);
    const uint32_t quoteTime = PackedHour(time) << 12 | PackedMinute(time) << 6 | std::min<uint32_t>(record[11], 59);
    std::memcpy(real + offsetof(market::REALREC, quoteTime), &quoteTime, 4);
    MarkQuoteFresh(marketNumber, uint16_t(index));
    key = STKPTR(marketNumber, index);
    return true;
}

namespace {

void PutHeader(uint8_t market, uint8_t kind, uint16_t index, const char* code, uint32_t time, int second,
               uint8_t* out)
{
    std::memset(out, 0, kQuoteRecordSize);
    out[0] = market;
    out[1] = kind;
    wire::PutU16(out + 2, index);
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
    if (real124)
        std::memcpy(out + kQuoteDataOffset, real124, kQuoteDataSize);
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
    for (auto& bits : g_fresh)
        std::fill(bits.begin(), bits.end(), 0);
}

}  // namespace reply
