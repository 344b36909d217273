#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// The frames between libbrokertrader.so and the simulated broker of vemo-quote-server
// (docs/broker-protocol.md). Every frame: a 12-byte header (u32 body length, u16 code, u16 flags,
// u32 request id, little-endian) and the body. Requests carry fields (u16 length + bytes each);
// replies carry the block the library hands to the terminal (or its text). Header only: both
// tools include it.
namespace broker_wire {

constexpr size_t kHeaderSize = 12;
constexpr uint32_t kMaxBody = 1u << 20;
constexpr uint16_t kErrorFlag = 1;

// Requests (library -> broker).
enum Op : uint16_t {
    kLogin = 1,         // account, password, next order reference wanted ("0")
    kSettlement = 2,    // date, kind -> reply 4
    kConfirm = 3,       // -> reply 5
    kContracts = 4,     // -> replies 8, end
    kMaxVolume = 5,     // contract, price, buy -> reply 15
    kInsert = 6,        // ref, contract, price, volume, buy, offset, speculation -> replies 21, 22
    kCancel = 7,        // ref, reason -> reply 21 or 7
    kFunds = 8,         // date -> reply 10
    kPositions = 9,     // contract ("" all) -> replies 11, end
    kTrades = 10,       // -> replies 12, end
    kOrders = 11,       // -> replies 13, end
    kPassword = 12,     // kind, old, new -> reply 14
    kNotice = 13,       // -> reply 28
    kBanks = 14,        // -> replies 23, end
    kBankBalance = 15,  // bank id, funds password -> reply 24
    kTransfers = 16,    // bank id -> replies 25, end
    kToFutures = 17,    // bank id, funds password, amount -> reply 26
    kToBank = 18,       // bank id, funds password, amount -> reply 27
    kTextQuery = 19,    // kind, start, end -> reply 16
    kPing = 20,
};

// Broker -> library, besides the reply codes 0-30 of message 2566.
constexpr uint16_t kLoginAnswer = 100;  // error: text; else investor name, account, trade date,
                                        // settlement state (2 digits), settlement text, next order ref
constexpr uint16_t kPong = 101;

struct Header {
    uint32_t length = 0;
    uint16_t code = 0;
    uint16_t flags = 0;
    uint32_t id = 0;
};

inline void PutU16(std::string& out, uint16_t v) { out.push_back(char(v & 0xFF)); out.push_back(char(v >> 8)); }
inline void PutU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char((v >> (8 * i)) & 0xFF));
}
inline uint32_t GetU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
inline uint16_t GetU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

inline std::string Frame(uint16_t code, uint16_t flags, uint32_t id, std::string_view body)
{
    std::string out;
    out.reserve(kHeaderSize + body.size());
    PutU32(out, uint32_t(body.size()));
    PutU16(out, code);
    PutU16(out, flags);
    PutU32(out, id);
    out.append(body);
    return out;
}

enum class Cut { kComplete, kIncomplete, kBad };

// Whether buffer starts with a whole frame; on kComplete header and the frame's total size are set.
inline Cut CutFrame(const uint8_t* data, size_t size, Header& header, size_t& frameSize)
{
    if (size < kHeaderSize)
        return Cut::kIncomplete;
    header.length = GetU32(data);
    header.code = GetU16(data + 4);
    header.flags = GetU16(data + 6);
    header.id = GetU32(data + 8);
    if (header.length > kMaxBody)
        return Cut::kBad;
    frameSize = kHeaderSize + header.length;
    return size < frameSize ? Cut::kIncomplete : Cut::kComplete;
}

// Request fields: u16 length + bytes each.
class FieldWriter {
public:
    FieldWriter& Add(std::string_view text)
    {
        const size_t n = text.size() > 0xFFFF ? 0xFFFF : text.size();
        PutU16(m_body, uint16_t(n));
        m_body.append(text.data(), n);
        return *this;
    }
    const std::string& Body() const { return m_body; }

private:
    std::string m_body;
};

// Reads the fields of a body; a field that runs past the end makes the body bad.
inline bool SplitFields(std::string_view body, std::vector<std::string_view>& fields, size_t maxFields = 16)
{
    fields.clear();
    size_t at = 0;
    while (at < body.size()) {
        if (body.size() - at < 2 || fields.size() >= maxFields)
            return false;
        const uint16_t n = GetU16(reinterpret_cast<const uint8_t*>(body.data() + at));
        at += 2;
        if (body.size() - at < n)
            return false;
        fields.push_back(body.substr(at, n));
        at += n;
    }
    return true;
}

// Copies text into a fixed field of width bytes (cut to width - 1, NUL-terminated, rest zero).
inline void PutText(char* field, size_t width, std::string_view text)
{
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), text.size() < width ? text.size() : width - 1);
}

// The NUL-terminated text of a fixed field (never reads past width).
inline std::string_view FieldText(const char* field, size_t width) { return std::string_view(field, strnlen(field, width)); }

}  // namespace broker_wire
