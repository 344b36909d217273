// The real vemo-quote-server on loopback: the log-in phase, every request, bad peers, the push
// stream and the fault modes.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "core/lcompress_lite.h"
#include "market/ds_info.h"
#include "platform/gbk.h"
#include "platform/profile.h"
#include "quote_login_guard.h"
#include "quote_server.h"
#include "server_fixture.h"

namespace {

using qstest::Frame;
using qstest::ServerProcess;
using qstest::WireClient;

// The literals here are UTF-8 while the server's texts come in GBK, so an expected text must pass
// through this before it is compared byte for byte.
std::string Gbk(const char* utf8) { return Utf8ToGbk(utf8); }

// One server for the tests that do not need options of their own.
ServerProcess& SharedServer()
{
    // Function statics, so the first caller starts the process and later callers get the same one.
    // State kept by the server therefore carries over between these tests, and one that needs a
    // fresh state makes its own ServerProcess.
    static ServerProcess server;  // stopped at exit
    // Start runs once and its result is kept, so a failed start is reported again in each test
    // that calls this, not just in the first.
    static const std::string error = server.Start({"--always-open", "--rate", "400"});
    EXPECT_EQ(error, "");
    return server;
}

// The content of a reply: the frames' bodies after their prefix, joined.
std::vector<uint8_t> Content(const std::vector<Frame>& frames, size_t prefix)
{
    // A frame whose body is shorter than the prefix adds nothing, which keeps begin() + prefix
    // inside the body. Callers that care about short frames have to check the body size
    // themselves, as the request table below does.
    std::vector<uint8_t> all;
    for (const Frame& f : frames)
        if (f.body.size() >= prefix)
            all.insert(all.end(), f.body.begin() + long(prefix), f.body.end());
    return all;
}

// The code of a market's first instrument, from its name table (code 6).
std::string FirstCode(WireClient& c, uint8_t market)
{
    // The reply body is one market byte followed by 32-byte entries, with the code two bytes into
    // an entry. The first entry therefore needs 1 + 32 = 33 bytes. Any failure gives an empty
    // string, so callers assert on the result before they use it.
    wire::WireRequest r;
    r.type = 3;
    r.market = market;
    std::vector<Frame> frames;
    if (!c.SendRequest(r) || !c.Reply(frames) || frames[0].body.size() < 33)
        return {};
    return std::string(wire::GetText(frames[0].body.data() + 1 + 2, 7));
}

// Takes one connection through refusal, a wrong password and the right one, then opens a second
// connection that logs in with the record the first was given. The steps build on each other: the
// downloads at the end work because c is logged in by then.
TEST(QuoteServerProcess, LogInPhase)
{
    ServerProcess& server = SharedServer();
    // SharedServer reports a failed start with EXPECT, which does not end the test; this does,
    // before a connection is tried on port 0.
    ASSERT_NE(server.Port(), 0);
    WireClient c;
    ASSERT_TRUE(c.Connect(server.Port()));
    Frame f;

    // The same request is sent twice. Before the log-in it draws code 2 with 202, the code of its
    // proper answer, in the first body byte; after the log-in it draws code 202 itself.
    wire::WireRequest version;
    version.type = 21;
    ASSERT_TRUE(c.SendRequest(version));
    ASSERT_TRUE(c.Next(f));
    EXPECT_EQ(f.header.code, 2) << "nothing before a log-in";
    EXPECT_EQ(f.body.at(0), 202) << "the text names the request it answers";
    EXPECT_EQ(qstest::ServerText(f), Gbk("请先登录。"));

    wire::WireLogin bad;
    std::strcpy(bad.user, ServerProcess::kUser);
    std::strcpy(bad.password, "wrong");
    wire::WireRequest login;
    login.type = 17;
    // The request holds a pointer to the log-in data, not a copy, so bad and good must still exist
    // when SendRequest is called. That also lets the request be reused below by pointing it at
    // good.
    login.login = &bad;
    ASSERT_TRUE(c.SendRequest(login));
    ASSERT_TRUE(c.Next(f));
    EXPECT_EQ(f.header.code, 2);
    EXPECT_EQ(qstest::ServerText(f), Gbk("用户名或密码错误，请重新登录。"));
    EXPECT_GE(f.body.at(2), 20);

    wire::WireLogin good;
    std::strcpy(good.user, ServerProcess::kUser);
    std::strcpy(good.password, ServerProcess::kPassword);
    login.login = &good;
    ASSERT_TRUE(c.SendRequest(login));
    ASSERT_TRUE(c.Next(f));
    ASSERT_EQ(f.header.code, 3);
    // The accepted log-in is answered with the data-server record followed by a 32-bit clock,
    // hence the 4 bytes on top of kSize.
    ASSERT_EQ(f.body.size(), TDsInfo::kSize + 4);
    TDsInfo record;
    std::memcpy(record.bytes, f.body.data(), TDsInfo::kSize);
    EXPECT_EQ(record.DataServerAddress(), "127.0.0.1");
    EXPECT_GT(record.DateNumber(), 20000000u);
    // The hour is in bits 6 to 10: 10:00 puts 10 * 64 = 640 there, and 640 >> 6 is 10 again once
    // the mask has removed the higher bits. Leaving out the low six bits keeps the check true for
    // a server that has already run for some minutes.
    const uint32_t clock = wire::GetU32(f.body.data() + TDsInfo::kSize);
    EXPECT_EQ((clock >> 6) & 0x1F, 10u) << "the clock was started at 10:00";

    ASSERT_TRUE(c.SendRequest(version));
    ASSERT_TRUE(c.Next(f));
    ASSERT_EQ(f.header.code, 202);
    EXPECT_EQ(wire::GetU32(f.body.data()), 1u);

    // The data-server log-in carries the record back.
    WireClient data;
    // login still points at good, so setting good.record changes the next request sent. The same
    // user and password now draw code 207 instead of code 3, which is how the two kinds of log-in
    // are told apart here.
    ASSERT_TRUE(data.Connect(server.Port()));
    good.record = record.bytes;
    ASSERT_TRUE(data.SendRequest(login));
    ASSERT_TRUE(data.Next(f));
    EXPECT_EQ(f.header.code, 207);

    // Downloads: mkinfo.cfg and systime.dat behind their 38-byte header, name tables, second codes.
    struct Download {
        uint8_t type;
        size_t unit;
    };
    // Each file must be a whole number of records of its unit. Content strips the 38 bytes from
    // each frame, since the header is repeated when a file takes several.
    for (const Download d : {Download {30, 1590}, Download {31, 24872}}) {
        wire::WireRequest r;
        r.type = d.type;
        std::vector<Frame> frames;
        ASSERT_TRUE(c.SendRequest(r));
        ASSERT_TRUE(c.Reply(frames));
        EXPECT_EQ(frames[0].header.code, 206);
        const std::vector<uint8_t> file = Content(frames, 38);
        EXPECT_FALSE(file.empty());
        EXPECT_EQ(file.size() % d.unit, 0u) << int(d.type);
        // The size field has 16 bits, so the real size is cut down the same way before comparing.
        // Three records of 24872 bytes make 74616, which would be sent as 74616 - 65536 = 9080.
        EXPECT_EQ(wire::GetU16(frames[0].body.data() + 32), uint16_t(file.size()));
    }
    for (uint8_t market : {0, 3}) {
        wire::WireRequest r;
        r.type = 3;
        r.market = market;
        std::vector<Frame> frames;
        ASSERT_TRUE(c.SendRequest(r));
        ASSERT_TRUE(c.Reply(frames));
        EXPECT_EQ(frames[0].header.code, 6);
        EXPECT_EQ(frames[0].body.at(0), market);
        // One market byte, then whole 32-byte entries; ten entries, the least accepted below, make
        // a body of 321 bytes.
        EXPECT_EQ((frames[0].body.size() - 1) % 32, 0u);
        EXPECT_GE(frames[0].body.size(), 1u + 10 * 32);
    }
    wire::WireRequest second;
    second.type = 34;
    second.market = 3;
    std::vector<Frame> frames;
    ASSERT_TRUE(c.SendRequest(second));
    ASSERT_TRUE(c.Reply(frames));
    EXPECT_EQ(frames[0].header.code, 34);
    // These replies have no prefix, so the joined bodies are records of 14 bytes from the first
    // byte on. An empty content would pass the remainder test, hence the separate check that there
    // is some.
    EXPECT_EQ(Content(frames, 0).size() % 14, 0u);
    EXPECT_FALSE(Content(frames, 0).empty());
}

// Runs a table of requests over one logged-in connection and checks the reply code, frame count,
// echoed instrument and record size of each, then the bar range and the refusals. Requests go out
// one at a time, each reply being read in full before the next is sent, so a reply can be matched
// to its request by order.
TEST(QuoteServerProcess, AnswersEveryRequestWithItsCodeAndInstrument)
{
    ServerProcess& server = SharedServer();
    WireClient c;
    ASSERT_TRUE(c.Connect(server.Port()));
    ASSERT_TRUE(c.Login());
    const std::string stock = FirstCode(c, 0);
    // The future's code is read from the server's own table and not written here, so the cases
    // below follow whatever instruments the server lists.
    const std::string future = FirstCode(c, 3);
    ASSERT_EQ(stock, "000001");
    ASSERT_FALSE(future.empty());
    // Three bytes a key: the market, then a 16-bit index with its low byte first, so 3, 2, 0 is
    // market 3, index 2. The requests below keep a pointer to this array, which has to outlive the
    // loop over the cases.
    const uint8_t keys[6] = {0, 1, 0, 3, 2, 0};  // (0, 1) and (3, 2)

    struct Case {
        const char* name;
        wire::WireRequest request;
        uint8_t reply;
        size_t prefix;       // bytes before the content in each frame
        size_t unit;         // the content is a multiple of it (0: any)
        bool contentWanted;  // the content is not empty
    };
    // Fills the fields most requests share. Keys and text are not among them, so the snapshot, the
    // sorted list and the note are completed by hand afterwards. A code too long for its field is
    // cut by snprintf, not written past the end.
    auto make = [](uint8_t type, uint8_t market, const std::string& code, uint32_t option = 0, uint32_t a1 = 0,
                   uint32_t a2 = 0, uint32_t a3 = 0) {
        wire::WireRequest r;
        r.type = type;
        r.market = market;
        std::snprintf(r.code, sizeof r.code, "%s", code.c_str());
        r.option = option;
        r.arg1 = a1;
        r.arg2 = a2;
        r.arg3 = a3;
        return r;
    };
    wire::WireRequest snapshot = make(28, 0, "");
    snapshot.keys = keys;
    snapshot.keyCount = 2;
    wire::WireRequest sortList = make(25, 0, "", 11);
    sortList.keys = keys;
    sortList.keyCount = 2;
    wire::WireRequest note = make(27, 0, "", 0);
    std::snprintf(note.text, sizeof note.text, "n0_3.txt");
    // The trend day's date is left 0 here, as it depends on the server's calendar; the loop fills
    // it in just before sending.
    const Case cases[] = {
        {"day bars", make(6, 0, stock, 8), 12, 10, 32, true},
        {"one-minute bars", make(6, 3, future, 1), 12, 10, 32, true},
        {"five-minute bars", make(6, 3, future, 4), 12, 10, 32, true},
        {"hour bars", make(7, 0, stock, 7), 12, 10, 32, true},
        {"base text", make(8, 0, stock), 21, 9, 0, true},
        {"news list", make(9, 0, ""), 15, 2, 92, true},
        {"news text", make(9, 0, "", 2, 1001), 15, 6, 0, true},
        {"trades", make(10, 3, future), 10, 9, 0, true},
        {"tick details", make(11, 3, future, 0, 20), 11, 9, 20, true},
        {"ex-rights", make(13, 0, "600010"), 18, 9, 108, true},
        {"ticks", make(14, 3, future), 20, 9, 20, true},
        {"instrument detail", make(16, 3, future), 102, 0, 128, true},
        {"system messages", make(22, 0, ""), 203, 0, 0, true},
        {"real-time message", make(23, 0, "", 0, 3), 204, 0, 0, true},
        {"sort of every instrument", make(25, 0, "", 12), 101, 0, 15, true},
        {"sort of a list", sortList, 101, 0, 11, true},
        {"notes list", make(26, 0, "", 0, 2), 16, 6, 108, true},
        {"note", note, 16, 18, 0, true},
        {"quote snapshot", snapshot, 9, 0, 128, true},
        {"advice", make(32, 3, future), 33, 9, 108, true},
        {"trend day", make(33, 0, stock), 31, 13, 12, true},
        {"F10 index", make(35, 0, stock, 0, 0, 0, 1), 40, 10, 256, true},
        {"F10 text", make(36, 0, stock, 1), 41, 10, 0, true},
    };
    // Taken by value because the trend day case changes its request while the table is const.
    for (Case c2 : cases) {
        if (c2.request.type == 33) {
            // The last trading day (today, or the Friday before a weekend): the newest day bar's date.
            wire::WireRequest d = make(6, 0, stock, 8);
            std::vector<Frame> days;
            ASSERT_TRUE(c.SendRequest(d) && c.Reply(days));
            // Day bars come oldest first in 32-byte records that begin with the date, so the date
            // wanted is the first four bytes of the last record, at size - 32.
            const std::vector<uint8_t> bars = Content(days, 10);
            ASSERT_GE(bars.size(), 32u);
            c2.request.arg1 = wire::GetU32(bars.data() + bars.size() - 32);
        }
        std::vector<Frame> frames;
        ASSERT_TRUE(c.SendRequest(c2.request)) << c2.name;
        ASSERT_TRUE(c.Reply(frames)) << c2.name;
        EXPECT_EQ(frames[0].header.code, c2.reply) << c2.name << ": " << qstest::ServerText(frames[0]);
        // With another code the body has another layout, so the checks that follow would only add
        // misleading failures. The remaining cases still run.
        if (frames[0].header.code != c2.reply)
            continue;
        for (const Frame& f : frames) {
            ASSERT_GE(f.body.size(), c2.prefix) << c2.name;
            // Each frame carries the total number of frames in its reply, not just the first one.
            EXPECT_EQ(f.header.count, frames.size()) << c2.name;
            // Replies with a prefix of at least 9 bytes repeat the market and an 8-byte code at
            // their start, apart from the codes excluded here. A new case with such a prefix must
            // either echo its instrument or be added to the exclusions.
            if (c2.prefix >= 9 && c2.reply != 12 && c2.reply != 15 && c2.reply != 16) {
                EXPECT_EQ(f.body[0], c2.request.market) << c2.name;
                EXPECT_EQ(wire::GetText(f.body.data() + 1, 8), std::string_view(c2.request.code)) << c2.name;
            }
        }
        const std::vector<uint8_t> content = Content(frames, c2.prefix);
        if (c2.contentWanted) {
            EXPECT_FALSE(content.empty()) << c2.name;
        }
        // A unit of 0 marks content of any length and must be skipped, as it would otherwise be a
        // division by zero.
        if (c2.unit) {
            EXPECT_EQ(content.size() % c2.unit, 0u) << c2.name << " " << content.size();
        }
    }

    // Bars are ascending and later than the time given.
    wire::WireRequest bars = make(6, 0, stock, 8);
    std::vector<Frame> frames;
    ASSERT_TRUE(c.SendRequest(bars) && c.Reply(frames));
    std::vector<uint8_t> all = Content(frames, 10);
    // Makes sure there are bars enough for the comparisons below: without it an empty reply would
    // pass the loop, and the offset of the tenth bar from the end would wrap around.
    ASSERT_GE(all.size(), 32u * 100);
    // Strictly less, so two bars with the same time fail as well. The loop starts at the second
    // record and compares each with the one before.
    for (size_t i = 32; i < all.size(); i += 32)
        ASSERT_LT(wire::GetU32(all.data() + i - 32), wire::GetU32(all.data() + i));
    // The time of the tenth bar from the end plays the newest bar a client already has. The bar at
    // that time is itself left out of the answer, so 10 - 1 = 9 records come back.
    const uint32_t tenth = wire::GetU32(all.data() + all.size() - 10 * 32);
    bars.arg1 = tenth;
    ASSERT_TRUE(c.SendRequest(bars) && c.Reply(frames));
    EXPECT_EQ(Content(frames, 10).size(), 9u * 32) << "only the bars after the newest local one";

    // Unknown instruments and items get code 2 naming the request.
    const wire::WireRequest unknown[] = {make(6, 0, "NOSUCH", 8), make(16, 9, stock), make(9, 0, "", 2, 5)};
    for (const wire::WireRequest& r : unknown) {
        ASSERT_TRUE(c.SendRequest(r) && c.Reply(frames));
        EXPECT_EQ(frames[0].header.code, 2) << int(r.type);
    }
    // A note name that is not one of the server's is refused, never opened.
    wire::WireRequest escape = note;
    // A copy of the note request that worked above with nothing but the name changed, so the
    // refusal can only come from the name.
    std::snprintf(escape.text, sizeof escape.text, "../accounts.txt");
    ASSERT_TRUE(c.SendRequest(escape) && c.Reply(frames));
    EXPECT_EQ(frames[0].header.code, 2);
}

// Sends malformed frames from throwaway connections while keeper, logged in before any of them,
// stays idle. At the end keeper must still get an ordinary answer, which shows that each error
// cost its own connection alone.
TEST(QuoteServerProcess, BadPeersLoseOnlyTheirOwnConnection)
{
    ServerProcess& server = SharedServer();
    WireClient keeper;
    ASSERT_TRUE(keeper.Connect(server.Port()));
    ASSERT_TRUE(keeper.Login());

    // Builds just the 'header' from the values given, without checking them against each other or
    // a body, so that frames can be made which the normal request path would not produce.
    auto header = [](uint8_t marker, uint8_t code, uint16_t count, uint16_t index, uint16_t length, uint16_t flag) {
        std::vector<uint8_t> h(wire::kHeaderSize);
        wire::FrameHeader fh;
        fh.marker = marker;
        fh.code = code;
        fh.count = count;
        fh.index = index;
        fh.length = length;
        fh.flag = flag;
        wire::WriteHeader(fh, h.data());
        return h;
    };
    // The length of 8 agrees with the eight bytes appended, so the frame itself is well formed and
    // the fault lies in expanding its body. The flag of 1 declares the body compressed.
    std::vector<uint8_t> badExpansion = header('@', 22, 1, 0, 8, 1);
    badExpansion.insert(badExpansion.end(), {'W', 'M', 'C', '1', '5', 0xFF, 0xFF, 0xFF});
    // Again the declared length matches the bytes sent; what is wrong is that code 12 does not
    // take a body of three bytes.
    std::vector<uint8_t> wrongLength = header('@', 12, 1, 0, 3, 0);
    wrongLength.insert(wrongLength.end(), {1, 2, 3});
    std::vector<uint8_t> garbage(64, 0x7E);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool loginFirst;
    };
    // The two cases with a faulty body log in first so that the body gets looked at. The others
    // must be dropped on the header alone, without a log-in: for length 8193 no body byte is ever
    // sent, so a server that waited for the body would keep the connection open and fail the test.
    const Case cases[] = {
        {"bad marker", header('$', 22, 1, 0, 0, 0), false},
        {"length 8193", header('@', 22, 1, 0, 8193, 0), false},
        {"index equals count", header('@', 22, 1, 1, 0, 0), false},
        {"slow marker on a request connection", header('#', 1, 1, 0, 0, 0), false},
        {"compressed body that does not expand", badExpansion, true},
        {"request of several frames", header('@', 1, 2, 0, 0, 0), false},
        {"body length not of its code", wrongLength, true},
        {"garbage", garbage, false},
    };
    for (const Case& c : cases) {
        WireClient bad;
        ASSERT_TRUE(bad.Connect(server.Port())) << c.name;
        if (c.loginFirst) {
            ASSERT_TRUE(bad.Login()) << c.name;
        }
        ASSERT_TRUE(bad.SendBytes(c.bytes.data(), c.bytes.size())) << c.name;
        EXPECT_TRUE(bad.ClosedByPeer()) << c.name;
    }
    // Random requests on logged-in connections: answered, refused or dropped, never a crash.
    uint64_t state = 12345;
    // A linear congruential generator with a fixed start value, so each run sends the same bytes
    // and a failure can be repeated. Adding or removing a call changes everything generated after
    // it. The low bits, the weakest of such a generator, are shifted away.
    auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t(state >> 33);
    };
    for (int connection = 0; connection < 4; ++connection) {
        WireClient random;
        ASSERT_TRUE(random.Connect(server.Port()));
        ASSERT_TRUE(random.Login());
        for (int i = 0; i < 60; ++i) {
            // About one body in 64 may be up to 1014 bytes long; the rest stay below 40.
            std::vector<uint8_t> body(next() % 64 == 0 ? next() % 1015 : next() % 40);
            for (uint8_t& b : body)
                b = uint8_t(next());
            // Half of the codes are arbitrary bytes, the other half come from a list of ten. The
            // remainder by 10 stays within the ten characters and never picks the literal's
            // closing zero.
            const uint8_t code = uint8_t(next() % 2 ? next() : "\x06\x09\x0a\x0b\x0c\x0f\x10\x12\x14\x15"[next() % 10]);
            // A failed send means the server has dropped this connection, which is an allowed
            // outcome here, so the loop moves on to the next connection without reporting it.
            if (!random.SendFrame(code, body.data(), body.size()))
                break;
        }
    }
    // The bad peers are gone; the server and the good connection carry on.
    EXPECT_TRUE(server.Running());
    wire::WireRequest r;
    r.type = 22;
    std::vector<Frame> frames;
    ASSERT_TRUE(keeper.SendRequest(r));
    ASSERT_TRUE(keeper.Reply(frames));
    EXPECT_EQ(frames[0].header.code, 203);
}

// Subscribes the push connection to keys (market, index pairs).
bool Subscribe(WireClient& push, const std::vector<std::pair<uint8_t, uint16_t>>& keys)
{
    // The body has a fixed size and is sent whole, with the unused part zero. The count is at
    // offset 2 and the keys follow from offset 4, three bytes each, so the second key has its
    // market at 7 and its index at 8. Callers must pass no more than 256 keys: 4 + 256 * 3 = 772
    // still fits, one more does not.
    uint8_t body[774] = {};
    wire::PutU16(body + 2, uint16_t(keys.size()));
    for (size_t i = 0; i < keys.size(); ++i) {
        body[4 + i * 3] = keys[i].first;
        wire::PutU16(body + 5 + i * 3, keys[i].second);
    }
    return push.SendFrame(100, body, sizeof body);
}

// What ReadPush gathered from the quote frames. codesMatch starts true and can only turn false, so
// a single bad record is enough to fail the test that looks at it.
struct PushSeen {
    int frames = 0;
    int compressed = 0;
    std::vector<std::pair<uint8_t, uint16_t>> keys;
    int dayValues = 0;  // day-values records (kind 1), each before its instrument's first quote
    bool codesMatch = true;
};

// Returns once the wanted number of quote frames is in or a read fails, so seen.frames may be less
// than asked and callers check it. The timeout applies to each frame, not to the whole call.
PushSeen ReadPush(WireClient& push, int frames, int timeoutMs)
{
    PushSeen seen;
    Frame f;
    while (seen.frames < frames && push.Next(f, timeoutMs)) {
        // Other codes on the push connection are passed over without being counted.
        if (f.header.code != 8)
            continue;
        ++seen.frames;
        seen.compressed += f.header.IsCompressed() ? 1 : 0;
        // A frame may hold several 128-byte records; the condition on off + 128 keeps every read
        // below inside the body.
        for (size_t off = 0; off + 128 <= f.body.size(); off += 128) {
            const uint8_t* q = f.body.data() + off;
            if (q[1] == 1) {
                ++seen.dayValues;  // previous high at 16, low at 20
                // High not below low and low not zero together mean that both values are filled
                // in.
                if (wire::GetU32(q + 16) < wire::GetU32(q + 20) || wire::GetU32(q + 20) == 0)
                    seen.codesMatch = false;
                continue;
            }
            seen.keys.emplace_back(q[0], wire::GetU16(q + 2));
            if (wire::GetText(q + 4, 8).empty() || wire::GetU32(q + 16 + 16) == 0)
                seen.codesMatch = false;  // no code, or no last price
        }
    }
    return seen;
}

TEST(QuoteServerProcess, PushLogInSubscriptionAndQuoteFrames)
{
    ServerProcess& server = SharedServer();
    // A push log-in without a logged-in request connection from the address is refused... unless
    // one exists: the shared server may hold one from another test, so use a dedicated server.
    ServerProcess own;
    ASSERT_EQ(own.Start({"--always-open", "--rate", "2000", "--push-compression", "mixed"}), "");
    uint8_t four[4];
    wire::PutU32(four, 4);
    {
        // This has to come before the request connection below logs in from the same address;
        // after that the server would accept the push log-in and the connection would stay open.
        WireClient lonely;
        ASSERT_TRUE(lonely.Connect(own.PushPort()));
        ASSERT_TRUE(lonely.SendFrame(202, four, 4));
        EXPECT_TRUE(lonely.ClosedByPeer());
    }
    WireClient request;
    ASSERT_TRUE(request.Connect(own.Port()));
    ASSERT_TRUE(request.Login());
    WireClient push;
    ASSERT_TRUE(push.Connect(own.PushPort()));
    ASSERT_TRUE(push.SendFrame(202, four, 4));
    // Index 999 is not a known instrument. It must not spoil the subscription for the other two,
    // and it gives no record of its own, hence two day-values records for three keys.
    ASSERT_TRUE(Subscribe(push, {{0, 1}, {3, 2}, {0, 999}}));
    PushSeen seen = ReadPush(push, 12, 5000);
    ASSERT_GE(seen.frames, 12);
    EXPECT_GT(seen.compressed, 0) << "mixed: some frames compressed";
    EXPECT_LT(seen.compressed, seen.frames) << "mixed: some frames plain";
    EXPECT_TRUE(seen.codesMatch);
    EXPECT_EQ(seen.dayValues, 2) << "one for each known instrument, after the subscription";
    for (const auto& k : seen.keys)
        EXPECT_TRUE((k == std::pair<uint8_t, uint16_t> {0, 1}) || (k == std::pair<uint8_t, uint16_t> {3, 2}));

    // A new subscription replaces the old one.
    ASSERT_TRUE(Subscribe(push, {{3, 5}}));
    Frame f;
    // Frames already on their way may still carry the old keys; after the first (3, 5) record only
    // (3, 5) comes.
    bool switched = false;
    // Only the first record of a frame is looked at, and the size test comes before the bytes are
    // read. The limit of 200 frames ends the loop if the server goes on sending the old keys.
    for (int i = 0; i < 200 && !switched && push.Next(f, 3000); ++i)
        switched = f.header.code == 8 && f.body.size() >= 128 && f.body[0] == 3 && wire::GetU16(f.body.data() + 2) == 5;
    ASSERT_TRUE(switched);
    // Assigning a new result drops the keys gathered under the first subscription, which would
    // fail the check below.
    seen = ReadPush(push, 5, 3000);
    EXPECT_GE(seen.frames, 5);
    for (const auto& k : seen.keys)
        EXPECT_TRUE((k == std::pair<uint8_t, uint16_t> {3, 5}));

    // Heartbeats are taken; anything but a subscription or a heartbeat drops the push connection.
    ASSERT_TRUE(push.SendFrame(1, nullptr, 0));
    ASSERT_TRUE(push.SendFrame(22, four, 4));
    EXPECT_TRUE(push.ClosedByPeer());
    EXPECT_TRUE(server.Running());
}

// Makes the client stop reading until the server gives up queueing quotes for it. The high rate,
// uncompressed frames and small buffers on both sides all serve to fill the connection within the
// pause.
TEST(QuoteServerProcess, APushReaderThatFallsBehindGetsTheSlowNetworkNotice)
{
    ServerProcess server;
    ASSERT_EQ(server.Start({"--always-open", "--rate", "1000000", "--push-compression", "plain", "--socket-buffer",
                            "4096"}),
              "");
    WireClient request;
    ASSERT_TRUE(request.Connect(server.Port()));
    ASSERT_TRUE(request.Login());
    WireClient push;
    ASSERT_TRUE(push.Connect(server.PushPort(), 4096));
    uint8_t four[4];
    wire::PutU32(four, 4);
    ASSERT_TRUE(push.SendFrame(202, four, 4));
    std::vector<std::pair<uint8_t, uint16_t>> all;
    // Eleven instruments of market 0 and twenty of market 3, 31 in all, to make the stream as
    // heavy as the subscription allows for here.
    for (uint16_t i = 0; i < 11; ++i)
        all.emplace_back(0, i);
    for (uint16_t i = 0; i < 20; ++i)
        all.emplace_back(3, i);
    ASSERT_TRUE(Subscribe(push, all));
    // Read nothing while the server's output backs up behind the full socket buffers.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    Frame f;
    bool notice = false;
    int quotes = 0;
    // Frames buffered before the notice have to be read first, and their number is not known, so
    // the loop is limited by time: 20 seconds overall and 5 for each frame.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!notice && std::chrono::steady_clock::now() < end && push.Next(f, 5000)) {
        // The notice is known by its marker. The loop stops at once when it comes, so f still
        // holds that frame for the checks after it.
        notice = f.header.marker == '#';
        quotes += f.header.code == 8 ? 1 : 0;
    }
    EXPECT_TRUE(notice) << "after " << quotes << " quote frames";
    if (notice) {
        EXPECT_EQ(f.header.code, 1);
        EXPECT_EQ(f.header.length, 0);
    }
}

// Starts a server for each fault mode, sees that the log-in is left alone, then that the next
// request meets the fault and that a later connection does not.
TEST(QuoteServerProcess, FaultModesForClientTests)
{
    struct Case {
        const char* mode;
        // What the client sees after asking for the system messages.
        enum { kClosedAfterPart, kBadBytes, kWrongCode, kNothing, kClosed, kLate } expect;
    };
    const Case cases[] = {
        {"cut", Case::kClosedAfterPart}, {"garbage", Case::kBadBytes}, {"oversize", Case::kBadBytes},
        {"wrong-code", Case::kWrongCode}, {"silent", Case::kNothing},   {"close", Case::kClosed},
        {"delay", Case::kLate},
    };
    for (const Case& c : cases) {
        ServerProcess server;
        ASSERT_EQ(server.Start({"--fault", c.mode}), "") << c.mode;
        WireClient client;
        ASSERT_TRUE(client.Connect(server.Port()));
        ASSERT_TRUE(client.Login()) << c.mode << ": the log-in phase is never hit";
        wire::WireRequest r;
        r.type = 22;
        ASSERT_TRUE(client.SendRequest(r));
        Frame f;
        switch (c.expect) {
        case Case::kClosedAfterPart:
        case Case::kClosed:
        case Case::kBadBytes:
            // A cut reply, a closed connection and unreadable bytes look the same from here: no
            // valid frame can be read. The enum still names them apart to say what each mode does.
            EXPECT_FALSE(client.Next(f, 3000)) << c.mode;
            break;
        case Case::kWrongCode:
            ASSERT_TRUE(client.Next(f, 3000)) << c.mode;
            EXPECT_EQ(f.header.code, 99);
            break;
        case Case::kNothing:
            // Two checks are needed: no reply also happens when the connection is closed, so the
            // second one tells silence from closing.
            EXPECT_FALSE(client.Next(f, 1500)) << c.mode;
            EXPECT_FALSE(client.ClosedByPeer(500)) << "silent keeps the connection open";
            break;
        case Case::kLate: {
            // A second request is sent while the first reply is held back. Its answer must not
            // overtake the delayed one, since the client matches replies to requests by their
            // order.
            wire::WireRequest version;
            version.type = 21;
            ASSERT_TRUE(client.SendRequest(version));
            EXPECT_FALSE(client.Next(f, 800)) << "held back";
            ASSERT_TRUE(client.Next(f, 3000));
            EXPECT_EQ(f.header.code, 203) << "the late reply first";
            ASSERT_TRUE(client.Next(f, 3000));
            EXPECT_EQ(f.header.code, 202) << "then the one behind it";
            break;
        }
        }
        // The fault fires once (--fault-count 1): a new connection is served normally.
        WireClient again;
        ASSERT_TRUE(again.Connect(server.Port()));
        ASSERT_TRUE(again.Login());
        std::vector<Frame> frames;
        ASSERT_TRUE(again.SendRequest(r) && again.Reply(frames)) << c.mode;
        EXPECT_EQ(frames[0].header.code, 203) << c.mode;
    }
}

TEST(QuoteServerProcess, WritesTheTerminalsServerIni)
{
    ServerProcess server;
    QTemporaryDir dir;
    const std::string ini = dir.path().toStdString() + "/server.ini";
    // The file gets its content before the server starts: one entry in the server list, with a
    // company name, and an unrelated section. The new entry must then take index 1 and leave all
    // of this as it was.
    ASSERT_TRUE(WritePrivateProfileString("RIGHT", "svraddr0", "192.0.2.1", ini));
    ASSERT_TRUE(WritePrivateProfileString("RIGHT", "company0", "kept", ini));
    ASSERT_TRUE(WritePrivateProfileString("Other", "Key", "kept", ini));
    ASSERT_EQ(server.Start({"--write-ini", QString::fromStdString(ini)}), "");
    // The defaults passed to these reads differ from the values expected, so a key the server
    // failed to write cannot pass as correct. The file is read as soon as Start returns, so it has
    // to be complete by then.
    EXPECT_EQ(GetPrivateProfileInt("Server", "NOJH", -1, ini), 0u);
    EXPECT_EQ(ReadProfileString("Server", "Address", "", ini), "127.0.0.1");
    EXPECT_EQ(GetPrivateProfileInt("Server", "Port", 0, ini), server.Port());
    EXPECT_EQ(GetPrivateProfileInt("Server", "Port1", 0, ini), server.Port());
    EXPECT_EQ(GetPrivateProfileInt("Server", "Port2", 0, ini), server.PushPort());
    EXPECT_EQ(GetPrivateProfileInt("RIGHT", "lastindex", -1, ini), 1u) << "after the entry already there";
    EXPECT_EQ(GetPrivateProfileInt("RIGHT", "svrport1", 0, ini), server.Port());
    EXPECT_EQ(ReadProfileString("RIGHT", "svraddr0", "", ini), "192.0.2.1");
    EXPECT_EQ(ReadProfileString("Other", "Key", "", ini), "kept");
}

// --add-account on a first run: the --data folder does not exist yet and is made.
TEST(QuoteServerProcess, AddAccountMakesTheDataFolder)
{
    QTemporaryDir dir;
    // Two levels are missing, so creating just the last folder would not be enough.
    const QString data = dir.path() + "/new/data";
    QProcess add;
    add.start(ServerProcess::Program(), {"--data", data, "--add-account", "demo"});
    ASSERT_TRUE(add.waitForStarted(10000));
    // The password is read from standard input, not from the command line. Closing the channel
    // afterwards gives the program an end of input, so it cannot sit waiting for more.
    add.write("pass123\n");
    add.closeWriteChannel();
    ASSERT_TRUE(add.waitForFinished(30000));
    EXPECT_EQ(add.exitCode(), 0) << add.readAllStandardError().toStdString();
    EXPECT_TRUE(QDir(data).exists());
}

// Every log line leads with its time; a name from a client cannot split or forge a line.
TEST(QuoteServerProcess, LogLinesAreStampedAndNamesEscaped)
{
    EXPECT_EQ(QuoteServer::LogName("demo"), "'demo'");
    // The newline, the quote and the backslash each become \x and two hex digits. Escaping the
    // quote keeps a name from ending its quoted part early, and escaping the backslash keeps a
    // name that spells out an escape distinct from one holding the real byte.
    EXPECT_EQ(QuoteServer::LogName("a\nb'c\\"), "'a\\x0Ab\\x27c\\x5C'");
    EXPECT_EQ(QuoteServer::LogName(Gbk("用户")), "'" + Gbk("用户") + "'");  // GBK bytes stay

    ServerProcess server;
    ASSERT_EQ(server.Start({}), "");
    WireClient c;
    ASSERT_TRUE(c.Connect(server.Port()));
    // The terminal's frame builder refuses such a name: the bytes are put in by hand.
    std::vector<uint8_t> frame = qstest::LoginFrame("evXx: root", "x");
    // The capital X marks the place in the name to be replaced. One byte is exchanged for another,
    // so the length in the frame's header stays right and the server reads it as a normal log-in.
    const auto at = std::find(frame.begin(), frame.end(), uint8_t('X'));
    ASSERT_NE(at, frame.end());
    *at = '\n';
    ASSERT_TRUE(c.SendBytes(frame.data(), frame.size()));
    Frame refusal;
    ASSERT_TRUE(c.Next(refusal));
    EXPECT_EQ(refusal.header.code, 2);
    server.Stop();  // the whole log is read
    const std::string log = server.Log();
    // The escaped form must be there and the raw one must not: the first shows that the name did
    // reach the log, without which the second would prove nothing.
    EXPECT_NE(log.find("login refused for 'ev\\x0Ax: root'"), std::string::npos) << log;
    EXPECT_EQ(log.find("\nx: root"), std::string::npos) << log;
    for (size_t start = 0; start < log.size();) {
        // find gives npos when the last line has no newline; min turns that into the end of the
        // log, and start then passes size() and ends the loop.
        const size_t lineEnd = std::min(log.find('\n', start), log.size());
        const std::string line = log.substr(start, lineEnd - start);
        // Lines that do not begin with the program's name are not judged. The prefix is 19
        // characters long and a time such as 2024-01-02T03:04:05.678Z takes 24, hence substr(19,
        // 24).
        if (line.rfind("vemo-quote-server: ", 0) == 0) {
            EXPECT_TRUE(QDateTime::fromString(QString::fromStdString(line.substr(19, 24)),
                                              Qt::ISODateWithMs).isValid()) << line;
        }
        start = lineEnd + 1;
    }
}

// Sessions are capped per address (and in all); a connection closed for it costs the others nothing.
TEST(QuoteServerProcess, SessionsAreCappedPerAddress)
{
    ServerProcess server;
    ASSERT_EQ(server.Start({"--max-sessions-per-address", "2"}), "");
    WireClient a, b, c, other;
    ASSERT_TRUE(a.Connect(server.Port()));
    ASSERT_TRUE(b.Connect(server.Port()));
    // The connect itself succeeds even over the limit; the server closes the connection
    // afterwards, so the refusal shows as a close and not as a failed connect.
    ASSERT_TRUE(c.Connect(server.Port()));
    EXPECT_TRUE(c.ClosedByPeer(5000));  // the third from 127.0.0.1
    // The third argument sets the address the client connects from, so this connection counts
    // against another address's share.
    ASSERT_TRUE(other.Connect(server.Port(), 0, "127.0.0.2"));
    EXPECT_TRUE(other.Login());
    // The first connection can still log in, so it was the newcomer that was closed and not an
    // older session.
    EXPECT_TRUE(a.Login());
}

// Bad passwords: a connection is closed after three; an address with five failures waits a second
// (its attempts are refused unhashed meanwhile), other addresses are not held up.
TEST(QuoteServerProcess, FailedLogInsCloseTheConnectionAndHoldTheAddressBack)
{
    // A server of its own, because failures are remembered per address beyond the connection and
    // would hold up log-ins in other tests.
    ServerProcess server;
    ASSERT_EQ(server.Start({}), "");
    // True means that some answer came, not that it was a refusal; the caller reads f to find out.
    const auto badLogin = [](WireClient& c, Frame& f) {
        const std::vector<uint8_t> frame = qstest::LoginFrame(ServerProcess::kUser, "wrong");
        return c.SendBytes(frame.data(), frame.size()) && c.Next(f);
    };
    WireClient first;
    ASSERT_TRUE(first.Connect(server.Port(), 0, "127.0.0.3"));
    Frame f;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(badLogin(first, f)) << i;
        EXPECT_EQ(qstest::ServerText(f), Gbk("用户名或密码错误，请重新登录。"));
    }
    EXPECT_TRUE(first.ClosedByPeer(5000));
    WireClient second;
    ASSERT_TRUE(second.Connect(server.Port(), 0, "127.0.0.3"));
    // Three failures on the first connection and two here make five for the address, though
    // neither connection has reached that number alone.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(badLogin(second, f));
    // The fifth failure began the address's penalty: even the right password waits.
    EXPECT_FALSE(second.Login());
    EXPECT_TRUE(second.ClosedByPeer(5000));
    WireClient elsewhere;
    ASSERT_TRUE(elsewhere.Connect(server.Port()));
    EXPECT_TRUE(elsewhere.Login());
    // Also shows that the attempt refused during the penalty was not counted as a sixth failure:
    // the penalty would then have doubled to two seconds, and this wait of just over one would be
    // too short.
    std::this_thread::sleep_for(std::chrono::milliseconds(QuoteLoginGuard::kFirstPenaltyMs + 100));
    WireClient later;
    ASSERT_TRUE(later.Connect(server.Port(), 0, "127.0.0.3"));
    EXPECT_TRUE(later.Login());
}

// The guard is handed the time in milliseconds with each call and has no clock of its own here, so
// the exact limits of a penalty can be tested without waiting.
TEST(QuoteLoginGuard, PenaltyDoublesAndAGoodLogInForgets)
{
    QuoteLoginGuard guard;
    const std::string a = "10.0.0.1";
    uint32_t now = 1000;
    // One failure short of the limit, so the address is still allowed; the next one starts the
    // penalty.
    for (int i = 0; i < QuoteLoginGuard::kFreeFailures - 1; ++i)
        guard.Failed(a, now);
    EXPECT_TRUE(guard.Allowed(a, now));
    guard.Failed(a, now);
    // The first penalty lasts 1000 ms from the failure at 1000: still refused at 1999, allowed
    // again at exactly 2000.
    EXPECT_FALSE(guard.Allowed(a, now + 999));
    EXPECT_TRUE(guard.Allowed(a, now + 1000));
    EXPECT_TRUE(guard.Allowed("10.0.0.2", now));
    now += 1000;
    // A failure after the penalty has run out does not start from the beginning: at 2000 it brings
    // 2000 ms, so 3999 is refused and 4000 allowed.
    guard.Failed(a, now);
    EXPECT_FALSE(guard.Allowed(a, now + 1999));
    EXPECT_TRUE(guard.Allowed(a, now + 2000));
    // Doubling 2000 ms thirty more times would go far beyond 32 bits, so the penalty has to stop
    // at kMaxPenaltyMs and not wrap around to a short one.
    for (int i = 0; i < 30; ++i)
        guard.Failed(a, now);
    EXPECT_TRUE(guard.Allowed(a, now + QuoteLoginGuard::kMaxPenaltyMs));
    guard.Succeeded(a);
    EXPECT_TRUE(guard.Allowed(a, now));
    // Zero also shows that asking about the second address above did not add it to the table.
    EXPECT_EQ(guard.Tracked(), 0u);
    // The table stays bounded whatever the number of addresses.
    for (size_t i = 0; i < QuoteLoginGuard::kMaxAddresses + 100; ++i)
        guard.Failed("10.1." + std::to_string(i), now);
    // The loop adds 100 more distinct names than the table may hold. They serve just as keys, so
    // it does not matter that they are not complete addresses.
    EXPECT_LE(guard.Tracked(), QuoteLoginGuard::kMaxAddresses);
}

}  // namespace
