#include "market/wire_request.h"

#include <cstring>

#include "market/wire_frame.h"

namespace wire {

namespace {

size_t BoundedLength(const char* s, size_t max)
{
    const void* nul = std::memchr(s, 0, max);
    return nul ? size_t(static_cast<const char*>(nul) - s) : max;
}

// An instrument code: 8 bytes on the wire, NUL-padded (a code of 8 characters fills the field).
void PutCode(uint8_t* p, const char (&code)[12])
{
    std::memset(p, 0, 8);
    std::memcpy(p, code, BoundedLength(code, 8));
}

void PutRaw(uint8_t* p, size_t width, const char* src, size_t srcSize)
{
    std::memset(p, 0, width);
    std::memcpy(p, src, BoundedLength(src, srcSize < width ? srcSize : width));
}

// A text field whose last byte stays NUL.
template <size_t N>
void PutField(uint8_t* p, size_t width, const char (&src)[N])
{
    std::memset(p, 0, width);
    const size_t n = BoundedLength(src, N);
    std::memcpy(p, src, n < width ? n : width - 1);
}

void PutKeys(uint8_t* p, const WireRequest& r, uint16_t& count)
{
    std::memset(p, 0, kMaxListKeys * 3);
    count = r.keys ? (r.keyCount < kMaxListKeys ? r.keyCount : kMaxListKeys) : 0;
    if (count)
        std::memcpy(p, r.keys, size_t(count) * 3);
}

}  // namespace

void PutText(uint8_t* field, size_t width, std::string_view text)
{
    if (width == 0)
        return;
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), text.size() < width ? text.size() : width - 1);
}

std::string_view GetText(const uint8_t* field, size_t width)
{
    return {reinterpret_cast<const char*>(field), BoundedLength(reinterpret_cast<const char*>(field), width)};
}

int RankingKindByte(int kind)
{
    static const int8_t kMap[30] = {
        -1, -1, 0, 1, 2, 3, 4, 5, 6, -1,  // 0-9
        14, 15, 13, 16, 17, 19, 20, 21, 22, 23,  // 10-19
        18, 24, 25, 26, 7, 8, 9, 12, 10, 11,  // 20-29
    };
    return kind >= 0 && kind < 30 ? kMap[kind] : -1;
}

uint8_t ReplyCodeForType(uint8_t type)
{
    switch (type) {
    case 3: return 6;
    case 6: case 7: return 12;
    case 8: return 21;
    case 9: return 15;
    case 10: return 10;
    case 11: return 11;
    case 13: return 18;
    case 14: return 20;
    case 16: return 102;
    case 22: return 203;
    case 23: return 204;
    case 25: return 101;
    case 26: case 27: return 16;
    case 28: return 9;
    case 29: return 30;
    case 32: return 33;
    case 33: return 31;
    case 35: return 40;
    case 36: return 41;
    default: return 0;
    }
}

bool BuildRequestBody(const WireRequest& r, uint8_t& code, uint8_t* b, size_t& length)
{
    const uint8_t market = uint8_t(r.market);
    const uint8_t option = uint8_t(r.option);
    length = 0;
    switch (r.type) {
    case 3:
    case 4:
        code = r.type == 3 ? 6 : 7;
        b[0] = market;
        length = 1;
        return true;
    case 6:
    case 7:
        code = 12;
        b[0] = option;
        b[1] = market;
        PutCode(b + 2, r.code);
        PutU32(b + 10, 0);
        PutU32(b + 14, r.arg1);
        PutU32(b + 18, r.arg2);
        length = 22;
        return true;
    case 8:
    case 13:
        code = r.type == 8 ? 21 : 18;
        b[0] = market;
        PutU32(b + 1, r.arg1);
        PutCode(b + 5, r.code);
        length = 13;
        return true;
    case 9:
        code = 15;
        b[0] = option;
        b[1] = market;
        if (option == 2) {
            PutU32(b + 2, r.arg1);
            length = 6;
        } else {
            PutU32(b + 2, r.arg2);
            PutU32(b + 6, r.arg1);
            length = 10;
        }
        return true;
    case 10:
    case 14:
        code = r.type == 10 ? 10 : 20;
        b[0] = option;
        b[1] = market;
        PutCode(b + 2, r.code);
        PutU32(b + 10, r.arg1);
        length = 14;
        return true;
    case 11:
        code = 11;
        b[0] = market;
        PutCode(b + 1, r.code);
        PutU32(b + 9, r.arg1);
        length = 13;
        return true;
    case 16:
        code = 102;
        b[0] = market;
        PutCode(b + 1, r.code);
        length = 9;
        return true;
    case 17: {
        if (!r.login)
            return false;
        const WireLogin& l = *r.login;
        if (!l.record) {
            code = 3;
            std::memset(b, 0, 64);
            PutField(b, 16, l.user);
            PutField(b + 16, 12, l.password);
            PutU16(b + 28, l.networkType);
            PutU32(b + 60, l.direct ? 2 : 0);
            length = 64;
            return true;
        }
        code = 207;
        std::memset(b, 0, 160);
        PutField(b, 16, l.user);
        PutField(b + 16, 12, l.password);
        PutU16(b + 28, 2);
        std::memcpy(b + 30, l.record + 2, 96);
        std::memcpy(b + 126, l.record + 98, 16);
        std::memcpy(b + 142, l.record + 118, 4);
        std::memcpy(b + 146, l.record + 122, 2);
        std::memcpy(b + 148, l.record + 124, 4);
        length = 160;
        return true;
    }
    case 21:
    case 22:
        code = r.type == 21 ? 202 : 203;
        PutU32(b, 0);
        length = 4;
        return true;
    case 23:
        code = 204;
        PutU32(b, r.arg1);
        length = 4;
        return true;
    case 25: {
        const int kind = RankingKindByte(int(r.option));
        if (kind < 0)
            return false;
        code = 101;
        b[0] = uint8_t(kind);
        uint16_t count = 0;
        PutKeys(b + 7, r, count);
        PutU32(b + 1, r.keys ? 0 : 1);
        PutU16(b + 5, count);
        length = 775;
        return true;
    }
    case 26:
        code = 16;
        b[0] = 0;
        b[1] = market;
        PutU32(b + 2, r.arg1);
        PutU32(b + 6, r.arg2);
        length = 10;
        return true;
    case 27:
        code = 16;
        b[0] = 1;
        b[1] = market;
        PutRaw(b + 2, 16, r.text, sizeof r.text);
        PutU16(b + 18, uint16_t(r.option));
        length = 20;
        return true;
    case 28: {
        code = 9;
        uint16_t count = 0;
        PutKeys(b, r, count);
        PutU16(b + 768, count);
        length = 770;
        return true;
    }
    case 29: {
        if (!r.login)
            return false;
        code = 30;
        PutField(b, 16, r.login->user);
        PutField(b + 16, 12, r.login->password);
        PutField(b + 28, 12, r.login->newPassword);
        length = 40;
        return true;
    }
    case 30:
    case 31:
        code = 206;
        PutText(b, 32, r.type == 30 ? "MKINFO.CFG" : "SYSTIME.DAT");
        PutU16(b + 32, uint16_t(r.arg1));
        PutU32(b + 34, r.arg2);
        length = 38;
        return true;
    case 32:
        code = 33;
        b[0] = market;
        PutCode(b + 1, r.code);
        PutU32(b + 9, r.arg1);
        PutU32(b + 13, r.arg2);
        length = 17;
        return true;
    case 33:
        code = 31;
        b[0] = 1;
        b[1] = market;
        PutCode(b + 2, r.code);
        PutU32(b + 10, r.arg1);
        length = 14;
        return true;
    case 34:
        code = 34;
        b[0] = market;
        length = 1;
        return true;
    case 35:
        code = 40;
        b[0] = market;
        PutCode(b + 1, r.code);
        b[9] = uint8_t(r.arg3);
        PutU32(b + 10, r.arg2);
        length = 14;
        return true;
    case 36:
        code = 41;
        b[0] = market;
        PutCode(b + 1, r.code);
        b[9] = option;
        PutRaw(b + 10, 80, r.text, sizeof r.text);
        PutU32(b + 90, r.arg1);
        PutU32(b + 94, r.arg2);
        length = 98;
        return true;
    default:
        return false;
    }
}

size_t BuildRequestFrame(const WireRequest& request, uint8_t* out, size_t capacity)
{
    uint8_t body[kMaxRequestBody];
    uint8_t code = 0;
    size_t length = 0;
    if (!BuildRequestBody(request, code, body, length) || length > kMaxRequestBody)
        return 0;
    if (capacity < kHeaderSize + length)
        return 0;
    FrameHeader h;
    h.code = code;
    h.length = uint16_t(length);
    WriteHeader(h, out);
    std::memcpy(out + kHeaderSize, body, length);
    return kHeaderSize + length;
}

}  // namespace wire
