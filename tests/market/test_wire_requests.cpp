#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "market/wire_frame.h"
#include "market/wire_request.h"

namespace {

// Expected bodies, written field by field from the wire layout.
class Bytes {
public:
    Bytes& U8(uint32_t v) { return m_b.push_back(uint8_t(v)), *this; }
    Bytes& U16(uint32_t v) { return U8(v & 0xFF).U8(v >> 8); }
    Bytes& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
    Bytes& Text(std::string_view s, size_t width)
    {
        for (size_t i = 0; i < width; ++i)
            U8(i < s.size() ? uint8_t(s[i]) : 0);
        return *this;
    }
    Bytes& Zero(size_t n) { return Text("", n); }
    Bytes& Raw(const uint8_t* p, size_t n) { return m_b.insert(m_b.end(), p, p + n), *this; }
    const std::vector<uint8_t>& Get() const { return m_b; }

private:
    std::vector<uint8_t> m_b;
};

constexpr uint32_t A1 = 0x11223344;
constexpr uint32_t A2 = 0x55667788;

wire::WireRequest Request(uint8_t type, uint32_t option = 1)
{
    wire::WireRequest r;
    r.type = type;
    r.option = option;
    r.market = 5;
    std::strcpy(r.code, "AB1234");
    r.arg1 = A1;
    r.arg2 = A2;
    r.arg3 = 0x99;
    std::strcpy(r.text, "note.txt");
    return r;
}

TEST(WireRequest, BodiesOfEveryRequestType)
{
    uint8_t keys[6] = {1, 2, 0, 3, 4, 0};
    wire::WireRequest sortAll = Request(25, 3);
    wire::WireRequest sortList = Request(25, 29);
    sortList.keys = keys;
    sortList.keyCount = 2;
    wire::WireRequest list = Request(28);
    list.keys = keys;
    list.keyCount = 2;
    wire::WireRequest mkinfo = Request(30);
    mkinfo.arg1 = 0x12345;  // only the low 16 bits travel
    mkinfo.arg2 = 20261231;

    struct Case {
        wire::WireRequest request;
        uint8_t code;
        std::vector<uint8_t> body;
    };
    const Case cases[] = {
        {Request(3), 6, Bytes().U8(5).Get()},
        {Request(4), 7, Bytes().U8(5).Get()},
        {Request(6), 12, Bytes().U8(1).U8(5).Text("AB1234", 8).U32(0).U32(A1).U32(A2).Get()},
        {Request(7, 0), 12, Bytes().U8(0).U8(5).Text("AB1234", 8).U32(0).U32(A1).U32(A2).Get()},
        {Request(8), 21, Bytes().U8(5).U32(A1).Text("AB1234", 8).Get()},
        {Request(9, 0), 15, Bytes().U8(0).U8(5).U32(A2).U32(A1).Get()},
        {Request(9, 2), 15, Bytes().U8(2).U8(5).U32(A1).Get()},
        {Request(10), 10, Bytes().U8(1).U8(5).Text("AB1234", 8).U32(A1).Get()},
        {Request(11), 11, Bytes().U8(5).Text("AB1234", 8).U32(A1).Get()},
        {Request(13), 18, Bytes().U8(5).U32(A1).Text("AB1234", 8).Get()},
        {Request(14), 20, Bytes().U8(1).U8(5).Text("AB1234", 8).U32(A1).Get()},
        {Request(16), 102, Bytes().U8(5).Text("AB1234", 8).Get()},
        {Request(21), 202, Bytes().U32(0).Get()},
        {Request(22), 203, Bytes().U32(0).Get()},
        {Request(23), 204, Bytes().U32(A1).Get()},
        {sortAll, 101, Bytes().U8(1).U32(1).U16(0).Zero(768).Get()},
        {sortList, 101, Bytes().U8(11).U32(0).U16(2).Raw(keys, 6).Zero(762).Get()},
        {Request(26), 16, Bytes().U8(0).U8(5).U32(A1).U32(A2).Get()},
        {Request(27, 7), 16, Bytes().U8(1).U8(5).Text("note.txt", 16).U16(7).Get()},
        {list, 9, Bytes().Raw(keys, 6).Zero(762).U16(2).Get()},
        {mkinfo, 206, Bytes().Text("MKINFO.CFG", 32).U16(0x2345).U32(20261231).Get()},
        {Request(31), 206, Bytes().Text("SYSTIME.DAT", 32).U16(A1 & 0xFFFF).U32(A2).Get()},
        {Request(32), 33, Bytes().U8(5).Text("AB1234", 8).U32(A1).U32(A2).Get()},
        {Request(33), 31, Bytes().U8(1).U8(5).Text("AB1234", 8).U32(A1).Get()},
        {Request(34), 34, Bytes().U8(5).Get()},
        {Request(35), 40, Bytes().U8(5).Text("AB1234", 8).U8(0x99).U32(A2).Get()},
        {Request(36, 4), 41, Bytes().U8(5).Text("AB1234", 8).U8(4).Text("note.txt", 80).U32(A1).U32(A2).Get()},
    };
    for (const Case& c : cases) {
        uint8_t code = 0;
        uint8_t body[wire::kMaxRequestBody];
        size_t length = 0;
        ASSERT_TRUE(wire::BuildRequestBody(c.request, code, body, length)) << int(c.request.type);
        EXPECT_EQ(code, c.code) << int(c.request.type);
        EXPECT_EQ(std::vector<uint8_t>(body, body + length), c.body) << int(c.request.type);
    }
}

TEST(WireRequest, LoginBodies)
{
    wire::WireLogin login;
    std::memcpy(login.user, "fifteen-chars-x", 15);
    std::strcpy(login.password, "pass");
    login.networkType = 3;
    login.direct = true;
    wire::WireRequest r;
    r.type = 17;
    r.login = &login;
    uint8_t code = 0;
    uint8_t body[wire::kMaxRequestBody];
    size_t length = 0;
    ASSERT_TRUE(wire::BuildRequestBody(r, code, body, length));
    EXPECT_EQ(code, 3);
    EXPECT_EQ(std::vector<uint8_t>(body, body + length),
              Bytes().Text("fifteen-chars-x", 16).Text("pass", 12).U16(3).Zero(30).U32(2).Get());

    // A 16-character name keeps the field's last byte NUL.
    std::memcpy(login.user, "sixteen-chars-xx", 16);
    login.direct = false;
    ASSERT_TRUE(wire::BuildRequestBody(r, code, body, length));
    EXPECT_EQ(body[15], 0);
    EXPECT_EQ(wire::GetU32(body + 60), 0u);

    uint8_t record[128];
    for (int i = 0; i < 128; ++i)
        record[i] = uint8_t(i);
    login.record = record;
    ASSERT_TRUE(wire::BuildRequestBody(r, code, body, length));
    EXPECT_EQ(code, 207);
    EXPECT_EQ(std::vector<uint8_t>(body + 28, body + length), Bytes()
                                                                   .U16(2)
                                                                   .Raw(record + 2, 96)
                                                                   .Raw(record + 98, 16)
                                                                   .Raw(record + 118, 4)
                                                                   .Raw(record + 122, 2)
                                                                   .Raw(record + 124, 4)
                                                                   .Zero(8)
                                                                   .Get());

    std::strcpy(login.newPassword, "eleven-char");
    r.type = 29;
    ASSERT_TRUE(wire::BuildRequestBody(r, code, body, length));
    EXPECT_EQ(code, 30);
    EXPECT_EQ(length, 40u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(body + 28)), "eleven-char");
}

TEST(WireRequest, RefusedRequestsAndFrames)
{
    uint8_t frame[2048];
    for (int kind : {0, 1, 9, 30, -1, 1000})
        EXPECT_EQ(wire::BuildRequestFrame(Request(25, uint32_t(kind)), frame, sizeof frame), 0u) << kind;
    for (uint8_t type : {0, 1, 2, 5, 12, 15, 17, 18, 19, 20, 24, 29, 37, 200})
        EXPECT_EQ(wire::BuildRequestFrame(Request(type), frame, sizeof frame), 0u) << int(type);

    const size_t n = wire::BuildRequestFrame(Request(16), frame, sizeof frame);
    ASSERT_EQ(n, 19u);
    const wire::FrameHeader h = wire::ReadHeader(frame);
    EXPECT_EQ(h.marker, '@');
    EXPECT_EQ(h.code, 102);
    EXPECT_EQ(h.count, 1);
    EXPECT_EQ(h.index, 0);
    EXPECT_EQ(h.length, 9);
    EXPECT_EQ(h.flag, 0);
    EXPECT_EQ(wire::BuildRequestFrame(Request(16), frame, 18), 0u) << "does not fit";

    uint8_t beat[10];
    wire::WriteHeartbeat(beat);
    const uint8_t expected[10] = {'@', 1, 1, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(beat, expected, 10), 0);

    EXPECT_EQ(wire::ReplyCodeForType(25), 101);
    EXPECT_EQ(wire::ReplyCodeForType(33), 31);
    EXPECT_EQ(wire::ReplyCodeForType(17), 0);
}

}  // namespace
