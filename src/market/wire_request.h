#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Request bodies of the market-data wire. A queued request names a request type; the builder
// turns it into a message code and body (strings GBK, NUL-padded to their field width).

namespace wire {

// Texts of a login (type 17) or password change (type 29).
struct WireLogin {
    char user[16] = {};
    char password[12] = {};
    char newPassword[12] = {};
    uint16_t networkType = 1;        // "Network" of Server.ini
    bool direct = false;             // NOJH: u32 2 at offset 60 of the code-3 login
    const uint8_t* record = nullptr; // 128-byte server record: set for the code-207 login
};

struct WireRequest {
    uint8_t type = 0;
    uint32_t option = 0;
    uint16_t market = 0;
    char code[12] = {};
    uint32_t arg1 = 0;
    uint32_t arg2 = 0;
    uint32_t arg3 = 0;
    char text[80] = {};
    const uint8_t* keys = nullptr;  // types 25 and 28: three-byte instrument keys
    uint16_t keyCount = 0;          // at most 256 are sent
    const WireLogin* login = nullptr;  // types 17 and 29
};

constexpr size_t kMaxRequestBody = 1014;  // a body of 1015 bytes or more is refused
constexpr int kMaxListKeys = 256;

// Message code and body of a request; false for a type that is not sent, an unknown ranking kind,
// or a login request without its texts. body must hold kMaxRequestBody bytes.
bool BuildRequestBody(const WireRequest& request, uint8_t& code, uint8_t* body, size_t& length);
// Header + body; the frame's size, or 0 when refused or when it does not fit capacity.
size_t BuildRequestFrame(const WireRequest& request, uint8_t* out, size_t capacity);

// The byte sent for a caller's ranking kind (type 25), -1 when the kind is unknown.
int RankingKindByte(int kind);
// The reply code that closes a request of this type; 0 when the type expects none. Code 2 (the
// server's error or notice) closes the oldest outstanding request too.
uint8_t ReplyCodeForType(uint8_t type);

// Copies text into a NUL-padded field of width bytes; the field always ends in a NUL.
void PutText(uint8_t* field, size_t width, std::string_view text);
// Reads a NUL-padded field: the bytes up to the first NUL, at most width.
std::string_view GetText(const uint8_t* field, size_t width);

}  // namespace wire
