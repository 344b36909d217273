#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "market/ds_info.h"
#include "market/frame_receiver.h"
#include "market/wire_compressor.h"
#include "market/wire_frame.h"
#include "platform/files.h"

namespace {

using wire::CutResult;
using wire::FrameHeader;

std::vector<uint8_t> Frame(uint8_t code, std::string_view body, uint16_t count = 1, uint16_t index = 0,
                           uint8_t marker = '@', uint16_t flag = 0, int lengthOverride = -1)
{
    FrameHeader h;
    h.marker = marker;
    h.code = code;
    h.count = count;
    h.index = index;
    h.length = uint16_t(lengthOverride >= 0 ? lengthOverride : int(body.size()));
    h.flag = flag;
    std::vector<uint8_t> f(wire::kHeaderSize);
    wire::WriteHeader(h, f.data());
    f.insert(f.end(), body.begin(), body.end());
    return f;
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST(FrameCutter, ClassifiesHeaders)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool allowSlow;
        CutResult expected;
        size_t frameSize;
    };
    const std::string max(8192, 'm');
    const std::vector<uint8_t> abc = Frame(6, "abc");
    const Case cases[] = {
        {"heartbeat", Frame(1, ""), false, CutResult::Complete, 10},
        {"body", Frame(6, "abc"), false, CutResult::Complete, 13},
        {"header only so far", std::vector<uint8_t>(abc.begin(), abc.begin() + 9), false,
         CutResult::Incomplete, 0},
        {"body not yet complete", std::vector<uint8_t>(abc.begin(), abc.end() - 1), false,
         CutResult::Incomplete, 0},
        {"length 8192", Frame(6, max), false, CutResult::Complete, 8202},
        {"length 8193", Frame(6, "", 1, 0, '@', 0, 8193), false, CutResult::Bad, 0},
        {"index equals count", Frame(6, "x", 2, 2), false, CutResult::Bad, 0},
        {"count 0", Frame(6, "x", 0, 0), false, CutResult::Bad, 0},
        {"last of three", Frame(6, "x", 3, 2), false, CutResult::Complete, 11},
        {"bad marker", Frame(6, "x", 1, 0, '$'), false, CutResult::Bad, 0},
        {"slow marker on the request connection", Frame(6, "", 1, 0, '#'), false, CutResult::Bad, 0},
        {"slow marker on the push connection", Frame(6, "", 1, 0, '#'), true, CutResult::Complete, 10},
        {"bad marker is seen before the body", Frame(6, "", 1, 0, 'X', 0, 100), false, CutResult::Bad, 0},
    };
    for (const Case& c : cases) {
        FrameHeader h;
        size_t size = 99;
        EXPECT_EQ(wire::CutFrame(c.bytes.data(), c.bytes.size(), c.allowSlow, h, size), c.expected) << c.name;
        EXPECT_EQ(size, c.frameSize) << c.name;
    }
}

struct Seen {
    uint8_t code;
    uint16_t index;
    std::string body;
};

// Feeds the stream in two reads split at `split`, collects the frames handed over.
wire::FrameReceiver::Status Feed(wire::FrameReceiver& rx, const std::vector<uint8_t>& stream,
                                 std::vector<size_t> splits, std::vector<Seen>& seen)
{
    splits.push_back(stream.size());
    size_t at = 0;
    wire::FrameReceiver::Status status = wire::FrameReceiver::Status::Ok;
    for (size_t end : splits) {
        EXPECT_TRUE(rx.Append(stream.data() + at, end - at));
        at = end;
        status = rx.Process([&](const FrameHeader& h, const uint8_t* body, size_t n) {
            seen.push_back({h.code, h.index, std::string(reinterpret_cast<const char*>(body), n)});
            return 0;
        });
        if (status != wire::FrameReceiver::Status::Ok)
            return status;
    }
    return status;
}

TEST(FrameReceiver, EverySplitPointOfTwoFramesGivesTheSameFrames)
{
    const auto stream = Join({Frame(6, "first body", 2, 0), Frame(6, "second", 2, 1)});
    for (size_t split = 0; split <= stream.size(); ++split) {
        wire::FrameReceiver rx;
        std::vector<Seen> seen;
        ASSERT_EQ(Feed(rx, stream, {split}, seen), wire::FrameReceiver::Status::Ok) << split;
        ASSERT_EQ(seen.size(), 2u) << split;
        EXPECT_EQ(seen[0].body, "first body");
        EXPECT_EQ(seen[1].body, "second");
        EXPECT_EQ(seen[1].index, 1);
        EXPECT_EQ(rx.Pending(), 0u);
    }
}

TEST(FrameReceiver, ManyFramesInOneReadAndAPartialOneKept)
{
    auto stream = Join({Frame(1, ""), Frame(12, "bars"), Frame(2, "notice text"), Frame(9, "snap")});
    const auto partial = Frame(10, "0123456789");
    stream.insert(stream.end(), partial.begin(), partial.begin() + 13);
    wire::FrameReceiver rx;
    std::vector<Seen> seen;
    ASSERT_EQ(Feed(rx, stream, {}, seen), wire::FrameReceiver::Status::Ok);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[2].code, 2);
    EXPECT_EQ(rx.Pending(), 13u);
    ASSERT_TRUE(rx.Append(partial.data() + 13, partial.size() - 13));
    ASSERT_EQ(rx.Process([&](const FrameHeader& h, const uint8_t*, size_t n) { return h.code == 10 && n == 10 ? 0 : -1; }),
              wire::FrameReceiver::Status::Ok);
    EXPECT_EQ(rx.Pending(), 0u);
}

TEST(FrameReceiver, DropsThePeerOnBadInput)
{
    std::vector<uint8_t> lite;
    const std::string text = "expanded body expanded body expanded body";
    wire::LiteCompressor().Compress(reinterpret_cast<const uint8_t*>(text.data()), text.size(), lite);
    std::string liteBody(lite.begin(), lite.end());
    std::string broken = liteBody;
    broken[1] = 'X';  // tag destroyed: neither method expands it

    struct Case {
        const char* name;
        std::vector<uint8_t> stream;
        wire::FrameReceiver::Status expected;
        size_t framesBefore;
    };
    const Case cases[] = {
        {"invalid header first", Join({Frame(6, "x", 1, 0, '!'), Frame(6, "y")}),
         wire::FrameReceiver::Status::BadHeader, 0},
        {"invalid header in the middle", Join({Frame(6, "x"), Frame(6, "y", 1, 1), Frame(6, "z")}),
         wire::FrameReceiver::Status::BadHeader, 1},
        {"length 8193", Join({Frame(6, "x"), Frame(6, "", 1, 0, '@', 0, 8193)}),
         wire::FrameReceiver::Status::BadHeader, 1},
        {"failed expansion", Join({Frame(6, "x"), Frame(8, broken, 1, 0, '@', 1)}),
         wire::FrameReceiver::Status::ExpandFailed, 1},
        {"compressed body expands", Join({Frame(8, liteBody, 1, 0, '@', 1)}), wire::FrameReceiver::Status::Ok, 1},
    };
    for (const Case& c : cases) {
        wire::FrameReceiver rx;
        std::vector<Seen> seen;
        EXPECT_EQ(Feed(rx, c.stream, {}, seen), c.expected) << c.name;
        EXPECT_EQ(seen.size(), c.framesBefore) << c.name;
        if (c.expected != wire::FrameReceiver::Status::Ok) {
            EXPECT_EQ(rx.Pending(), 0u) << c.name;
        }
    }
    wire::FrameReceiver rx;
    std::vector<Seen> seen;
    ASSERT_EQ(Feed(rx, Frame(8, liteBody, 1, 0, '@', 1), {}, seen), wire::FrameReceiver::Status::Ok);
    EXPECT_EQ(seen.at(0).body, text);
}

TEST(FrameReceiver, NegativeHandlerResultDropsAndClearStopsThePass)
{
    const auto stream = Join({Frame(6, "a"), Frame(7, "b"), Frame(8, "c")});
    wire::FrameReceiver rx;
    ASSERT_TRUE(rx.Append(stream.data(), stream.size()));
    int calls = 0;
    EXPECT_EQ(rx.Process([&](const FrameHeader& h, const uint8_t*, size_t) { return ++calls, h.code == 7 ? -1 : 0; }),
              wire::FrameReceiver::Status::HandlerFailed);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(rx.Pending(), 0u);

    ASSERT_TRUE(rx.Append(stream.data(), stream.size()));
    calls = 0;
    EXPECT_EQ(rx.Process([&](const FrameHeader&, const uint8_t*, size_t) { return ++calls, rx.Clear(), 0; }),
              wire::FrameReceiver::Status::Ok);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(rx.Pending(), 0u);
}

TEST(FrameReceiver, ZlibBodiesAndTheRememberedMethod)
{
    const std::string text(3000, 'z');
    std::vector<uint8_t> packed;
    ASSERT_TRUE(wire::CompressZlib(reinterpret_cast<const uint8_t*>(text.data()), text.size(), packed));
    wire::FrameReceiver rx(true);
    std::vector<Seen> seen;
    const auto f = Frame(8, std::string(packed.begin(), packed.end()), 1, 0, '@', 1);
    ASSERT_EQ(Feed(rx, Join({f, f}), {}, seen), wire::FrameReceiver::Status::Ok);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].body, text);
    EXPECT_EQ(rx.Expander().Method(), wire::FrameExpander::kZlib);
}

TEST(TDsInfo, RecordFieldsAndFile)
{
    TDsInfo info;
    info.SetDate(2026, 12, 31);
    EXPECT_EQ(info.DateNumber(), 20261231u);
    EXPECT_EQ(info.PackedDate(), uint16_t(((2026 - 1980) << 9) | (12 << 5) | 31));
    EXPECT_TRUE(info.SetDataServerAddress("127.0.0.1"));
    EXPECT_EQ(info.DataServerAddress(), "127.0.0.1");
    for (const char* bad : {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "1.2.3.x", "1..2.3"})
        EXPECT_FALSE(info.SetDataServerAddress(bad)) << bad;
    info.SetServiceText(std::string(40, 's'));
    EXPECT_EQ(info.ServiceText().size(), 15u);
    EXPECT_EQ(info.bytes[114], 127);

    const std::string dir = ::testing::TempDir() + "dsinfo_test";
    const std::string path = dir + ".dat";
    ASSERT_TRUE(WriteDsInfo(path, info));
    TDsInfo back;
    ASSERT_TRUE(ReadDsInfo(path, back));
    EXPECT_EQ(std::memcmp(back.bytes, info.bytes, TDsInfo::kSize), 0);
    ASSERT_TRUE(WriteFileAtomic(path, std::string(127, 'x')));
    EXPECT_FALSE(ReadDsInfo(path, back));
    ASSERT_TRUE(WriteFileAtomic(path, std::string(129, 'x')));
    EXPECT_FALSE(ReadDsInfo(path, back));
}

}  // namespace
