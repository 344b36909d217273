#include "market/reply_handler_quotes.h"

#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

#include "market/market_data.h"
#include "market/market_slots.h"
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
    const std::string_view code = market::FieldText(reinterpret_cast<const char*>(record + 4), 8);
    int index = wire::GetU16(record + 2);
    if (index >= store->Count() || !CodeEquals(store->Names()[index].code, sizeof store->Names()[index].code, code))
        index = code.empty() ? -1 : store->FindCode(code);
    if (index < 0 || index >= store->Count())
        return false;
    uint8_t* real = reinterpret_cast<uint8_t*>(&store->Real()[index]);
    const uint8_t* data = record + kQuoteDataOffset;
    if (std::memcmp(real + offsetof(market::REALREC, last), data + offsetof(market::REALREC, last), 4) != 0)
        changeBits |= kChangedLast;
    if (std::memcmp(real + offsetof(market::REALREC, volume), data + offsetof(market::REALREC, volume), 4) != 0)
        changeBits |= kChangedVolume;
    std::memcpy(real, data, kQuoteDataSize);
    MarkQuoteFresh(marketNumber, uint16_t(index));
    key = STKPTR(marketNumber, index);
    return true;
}

void BuildQuoteRecord(uint8_t market, uint16_t index, const char* code, uint32_t time, const void* real124,
                      uint8_t* out)
{
    std::memset(out, 0, kQuoteRecordSize);
    out[0] = market;
    wire::PutU16(out + 2, index);
    if (code)
        std::memcpy(out + 4, code, strnlen(code, 8));
    wire::PutU32(out + 12, time);
    if (real124)
        std::memcpy(out + kQuoteDataOffset, real124, kQuoteDataSize);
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
