// The quote server's live market, push stream, content and fault rules, in process.
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>

#include "core/lcompress_lite.h"
#include "core/packed_time.h"
#include "market/wire_frame.h"
#include "platform/gbk.h"
#include "quote_content.h"
#include "quote_fault.h"
#include "quote_live.h"
#include "quote_push.h"
#include "quote_requests.h"

namespace {

// Market-time milliseconds of a date and time.
int64_t At(int y, int m, int d, int hour, int minute, int second = 0)
{
    // The wall-clock time is labelled UTC, so 10:30 market time gives the same value whatever the
    // time zone of the machine that runs the tests.
    return QDateTime(QDate(y, m, d), QTime(hour, minute, second), QTimeZone::utc()).toMSecsSinceEpoch();
}

// The minute of the day at which a bar ends: 10:30 gives 10 * 60 + 30 = 630.
int EndMinute(const BAR32& b) { return int(PackedHour(b.time) * 60 + PackedMinute(b.time)); }

// 2026-12-30 is a Wednesday; the stock market trades 9:30-11:30 and 13:00-15:00.
constexpr int kY = 2026, kM = 12, kD = 30;

TEST(QuoteLive, RecordsFollowTheMinutePathAndTheBarsStopAtTheClock)
{
    QuoteLive live(7, false);
    live.Reset(At(kY, kM, kD, 10, 30));
    ASSERT_GT(live.Count(), 20);
    ASSERT_EQ(live.World().today, PackDateTime(kY, kM, kD));
    for (int i = 0; i < live.Count(); ++i) {
        const LiveInstrument& ins = live.At(i);
        // TodayDone is a leading part of ins.today: its last bar ends at or before 10:30 and the
        // next one, if the day has one left, ends after it.
        const std::vector<BAR32> done = live.TodayDone(ins);
        ASSERT_FALSE(done.empty());
        EXPECT_LE(EndMinute(done.back()), 10 * 60 + 30);
        if (done.size() < ins.today.size()) {
            EXPECT_GT(EndMinute(ins.today[done.size()]), 10 * 60 + 30);
        }
        // The unary plus hands the macro a temporary copy of the value; the macros take their
        // arguments by reference, and this way none is bound to a field of the record.
        EXPECT_EQ(+ins.real.last, done.back().close) << "at a minute's end the record is its close";
        // Summed in double and narrowed once at the end, since the record holds a float; the
        // comparison allows for the last bits.
        double volume = 0;
        uint32_t high = 0;
        for (const BAR32& b : done) {
            volume += b.volume;
            high = std::max(high, b.high);
        }
        EXPECT_FLOAT_EQ(+ins.real.volume, float(volume));
        EXPECT_EQ(+ins.real.high, high);
        EXPECT_EQ(+ins.real.reference, ins.previousClose);
        const std::vector<BAR32> days = live.DayBars(ins, 20);
        ASSERT_FALSE(days.empty());
        EXPECT_EQ(days.back().time, live.World().today);
        EXPECT_EQ(days.back().close, +ins.real.last) << "today's day bar is built from the minutes so far";
        // The trend holds one point more than there are finished minutes.
        EXPECT_EQ(live.TrendDay(ins, live.World().today).size(), done.size() + 1);
    }

    // Half a minute on: each price lies within its current minute bar.
    live.Advance(At(kY, kM, kD, 10, 30, 30), live.Count());
    for (int i = 0; i < live.Count(); ++i) {
        const LiveInstrument& ins = live.At(i);
        // Indexing today by the number of finished bars picks the minute in progress. It needs a
        // bar that is still unfinished, so the time chosen must lie before the end of each
        // instrument's day.
        const BAR32& current = ins.today[live.TodayDone(ins).size()];
        EXPECT_GE(+ins.real.last, current.low);
        EXPECT_LE(+ins.real.last, current.high);
    }

    // In the stock market's midday break nothing moves.
    live.Advance(At(kY, kM, kD, 12, 0), 0);
    // FindCode's result is held as const, while Move is given the element from At; the pointer
    // difference turns one into the other and relies on the instruments lying in one contiguous
    // array.
    const LiveInstrument& stock = *live.FindCode(0, "600010");
    // This first move brings the stock to its state for the break. Only then is the serial taken,
    // so the second move, 30 seconds later, has nothing left to change: it returns false and the
    // serial stays.
    live.Move(live.At(int(&stock - &live.At(0))), At(kY, kM, kD, 12, 0, 10));
    const uint32_t serial = stock.serial;
    EXPECT_FALSE(live.Move(live.At(int(&stock - &live.At(0))), At(kY, kM, kD, 12, 0, 40)));
    EXPECT_EQ(stock.serial, serial);
}

TEST(QuoteLive, ANewWeekdayRollsTheDayOver)
{
    QuoteLive live(7, false);
    live.Reset(At(kY, 12, 18, 16, 0));  // a Friday after the close
    const uint32_t friday = live.World().today;
    std::vector<uint32_t> lastPrices;
    for (int i = 0; i < live.Count(); ++i)
        lastPrices.push_back(+live.At(i).real.last);
    EXPECT_FALSE(live.Advance(At(kY, 12, 19, 10, 0), 5)) << "Saturday: no new trading day";
    EXPECT_EQ(live.World().today, friday);
    // Monday at 8:00. Advance returns true when it starts a new trading day, which happens here
    // before any market has traded, so the records below must already be reset.
    EXPECT_TRUE(live.Advance(At(kY, 12, 21, 8, 0), 5));
    EXPECT_EQ(live.World().today, PackDateTime(kY, 12, 21));
    for (int i = 0; i < live.Count(); ++i) {
        const LiveInstrument& ins = live.At(i);
        EXPECT_EQ(+ins.real.last, 0u) << "no trade before the open";
        EXPECT_EQ(+ins.real.volume, 0.0f);
        // The reference price is there before the first trade, while last and volume are still
        // zero.
        EXPECT_GT(+ins.real.reference, 0u);
        EXPECT_TRUE(live.TodayDone(ins).empty());
    }
    EXPECT_FALSE(live.DayBars(live.At(0), 5).empty());
    // With no finished minute today, the day bars end at an earlier trading day instead of an
    // empty bar for today.
    EXPECT_LT(live.DayBars(live.At(0), 5).back().time, live.World().today) << "no bar for a day not yet traded";
}

TEST(QuotePush, SubscriptionReplacesAndOnlyMovedRecordsFollow)
{
    QuoteLive live(7, true);
    live.Reset(At(kY, kM, kD, 10, 0));
    QuotePush push;
    uint8_t body[QuotePush::kSubscribeBody] = {};
    // The body has one fixed size whatever the number of keys; one byte less is refused.
    EXPECT_FALSE(push.Subscribe(body, sizeof body - 1));
    // The key count is stored low byte first in bytes 2 and 3: 1 + 1 * 256 = 257.
    body[2] = 1;
    body[3] = 1;  // 257 keys
    EXPECT_FALSE(push.Subscribe(body, sizeof body));

    // Builds a subscription: keys start at byte 4 and take 3 bytes each, the market and then a
    // 16-bit number, so key 2 starts at byte 10. Only the low bytes of the count and the number
    // are written, which limits this helper to values up to 255; the memset clears the high bytes
    // and the keys of the previous call.
    auto subscribe = [&](std::vector<std::pair<uint8_t, uint16_t>> keys) {
        std::memset(body, 0, sizeof body);
        body[2] = uint8_t(keys.size());
        for (size_t i = 0; i < keys.size(); ++i) {
            body[4 + i * 3] = keys[i].first;
            body[5 + i * 3] = uint8_t(keys[i].second);
        }
        return push.Subscribe(body, sizeof body);
    };
    // No instrument answers to (9, 9), so four keys give three instruments, and the snapshot holds
    // 3 * 2 = 6 records.
    ASSERT_TRUE(subscribe({{0, 1}, {0, 2}, {3, 4}, {9, 9}}));
    std::vector<uint8_t> frames;
    EXPECT_EQ(push.Collect(live, 1, PushCompression::Plain, frames), 3) << "the snapshot ignores the budget";
    // Each quote after its instrument's day values.
    ASSERT_EQ(frames.size(), wire::kHeaderSize + 6 * kQuoteRecordSize);
    EXPECT_EQ(frames[1], 8);
    // Byte 1 of a record tells the two kinds apart: 1 for the day values at even places, 0 for the
    // quote that follows.
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(frames[wire::kHeaderSize + size_t(r) * kQuoteRecordSize + 1], r % 2 == 0 ? 1 : 0) << r;
    frames.clear();
    // The market has not advanced since the snapshot, so even a budget of 10 finds nothing to
    // send.
    EXPECT_EQ(push.Collect(live, 10, PushCompression::Plain, frames), 0) << "nothing moved";

    // The new list replaces the old one and brings its own snapshot: one instrument is sent
    // although it has not moved.
    ASSERT_TRUE(subscribe({{3, 4}}));
    EXPECT_EQ(push.Collect(live, 10, PushCompression::Plain, frames), 1);
    frames.clear();
    live.Advance(At(kY, kM, kD, 10, 0, 20), live.Count());
    for (PushCompression mode : {PushCompression::Zlib, PushCompression::Lite}) {
        // Both rounds advance to the same 10:00:30, so the second one relies on Advance moving the
        // instrument again without the clock going on.
        live.Advance(At(kY, kM, kD, 10, 0, 30), live.Count());
        frames.clear();
        ASSERT_EQ(push.Collect(live, 10, mode, frames), 1);
        const wire::FrameHeader h = wire::ReadHeader(frames.data());
        ASSERT_TRUE(h.IsCompressed());
        uint8_t out[wire::kMaxExpanded];
        uint32_t n = 0;
        // A new decompressor for each frame, so a frame must expand without any state from an
        // earlier one.
        LCompressLite lite;
        const int rc = mode == PushCompression::Lite
                           ? lite.Decompress(frames.data() + 10, h.length, out, sizeof out, n)
                           : core::ZlibUncompress(frames.data() + 10, h.length, out, sizeof out, n);
        ASSERT_EQ(rc, 0);
        // After the snapshot a moved instrument sends its quote alone, one record and not two.
        ASSERT_EQ(n, kQuoteRecordSize);
        EXPECT_EQ(out[0], 3);
        EXPECT_EQ(out[2], 4);
        uint32_t last;
        // The last price is at byte 32 of the record; memcpy reads it without asking for alignment
        // in the byte buffer.
        std::memcpy(&last, out + 16 + 16, 4);
        EXPECT_EQ(last, +live.Find(3, 4)->real.last);
    }

    // 40 keys: 80 records after a subscription, in frames of at most 64.
    ASSERT_TRUE(subscribe(std::vector<std::pair<uint8_t, uint16_t>>(40, {3, 1})));
    frames.clear();
    // All 40 keys name the same instrument and each is answered: repeated keys are not merged, and
    // the budget of 10 does not cut the snapshot.
    EXPECT_EQ(push.Collect(live, 10, PushCompression::Plain, frames), 40);
    size_t records = 0;
    // Walks from frame to frame: the header's length counts the body only, so the header size is
    // added. The 80 records need at least two frames, such as 64 and 16.
    for (size_t at = 0; at < frames.size();) {
        const wire::FrameHeader h = wire::ReadHeader(frames.data() + at);
        ASSERT_LE(h.length, wire::kMaxBody);
        records += h.length / kQuoteRecordSize;
        at += wire::kHeaderSize + h.length;
    }
    EXPECT_EQ(records, 80u);
}

TEST(QuoteFault, FiresOnItsCodeForItsCount)
{
    QuoteFault any;
    // Code 0 stands for any request code, and the last argument lets the fault fire twice.
    any.Configure(QuoteFault::kCut, 0, 2);
    // Codes of the log-in phase neither fire the open-ended fault nor use up its count: both
    // firings are still left for 12 and 203 below.
    for (uint8_t loginPhase : {1, 3, 6, 34, 202, 206, 207})
        EXPECT_FALSE(any.Fires(loginPhase)) << int(loginPhase);
    EXPECT_TRUE(any.Fires(12));
    EXPECT_TRUE(any.Fires(203));
    EXPECT_FALSE(any.Fires(12)) << "used up";

    QuoteFault named;
    // Code 6 is one of the log-in codes passed over above; named explicitly, it does fire.
    named.Configure(QuoteFault::kSilent, 6, 0);
    EXPECT_FALSE(named.Fires(12));
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(named.Fires(6)) << "count 0: every time";

    QuoteFault::Mode mode;
    EXPECT_TRUE(QuoteFault::ParseMode("wrong-code", mode));
    EXPECT_EQ(mode, QuoteFault::kWrongCode);
    EXPECT_FALSE(QuoteFault::ParseMode("explode", mode));
}

TEST(QuoteContent, NewsSelectionAndNoteNames)
{
    QuoteLive live(7, false);
    live.Reset(At(kY, kM, kD, 10, 0));
    const sim::SimWorld& world = live.World();
    // Picks the id out of each 92-byte entry, at byte 8. The loop condition keeps the copy inside
    // the list if its size is not a multiple of 92.
    auto ids = [](const std::vector<uint8_t>& entries) {
        std::vector<uint32_t> out;
        for (size_t i = 0; i + 92 <= entries.size(); i += 92) {
            uint32_t id;
            std::memcpy(&id, entries.data() + i + 8, 4);
            out.push_back(id);
        }
        return out;
    };
    // Item ids run without gaps from kFirstNewsItem, so the last one is the first plus the count
    // less one.
    const uint32_t last = content::kFirstNewsItem + content::kNewsItems - 1;
    struct Case {
        bool older;
        uint32_t column;
        uint32_t reference;
        size_t count;
        uint32_t first;
    };
    // The reference itself is excluded in both directions: above last - 5 come last - 4 to last,
    // five items; below the first id + 10 come ten, starting with the first. Column 0 takes all
    // columns. Column 2 holds a quarter of the items and begins at the second id.
    const Case cases[] = {
        {false, 0, 0, 100, last - 99},                     // the newest 100
        {false, 0, last - 5, 5, last - 4},                 // above the reference
        {false, 0, last, 0, 0},                            // nothing new: an empty list ends the repeat
        {true, 0, content::kFirstNewsItem + 10, 10, content::kFirstNewsItem},
        {false, 2, 0, content::kNewsItems / 4, content::kFirstNewsItem + 1},
    };
    for (const Case& c : cases) {
        const std::vector<uint32_t> got = ids(content::NewsEntries(world, c.older, c.column, c.reference, 100));
        ASSERT_EQ(got.size(), c.count) << c.reference;
        if (!got.empty()) {
            EXPECT_EQ(got.front(), c.first);
            // Ids come in ascending order even when the newest items were selected.
            EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
        }
    }
    std::string text;
    EXPECT_TRUE(content::NoteText(world, "n1_2.txt", text));
    // Only the exact name of a listed note is accepted: path parts, an unknown list or note
    // number, the padded 02 and a trailing extra character are each refused.
    for (const char* bad : {"../n1_2.txt", "n1_2.txt/..", "n9_1.txt", "n1_99.txt", "n1_02.txt", "", "n1_2.txtx"})
        EXPECT_FALSE(content::NoteText(world, bad, text)) << bad;
    EXPECT_EQ(content::NoteList(world, 0).size(), size_t(content::kNotesPerList) * 108);
    EXPECT_TRUE(content::NoteList(world, 5).empty());
    // This checks for whole 108-byte records only; an empty result would pass as well.
    EXPECT_EQ(content::ExRights(world, *live.FindCode(0, "600010")).size() % 108, 0u);
    EXPECT_TRUE(content::ExRights(world, *live.FindCode(0, "000001")).empty());
}

// Every instrument's F10 sections (kind 1) and info-mine items (kind 2) lie back to back over the whole
// text, each a text of whole GBK characters; each news column and the note lists bring several topics.
TEST(QuoteContent, SectionsTileTheTextOnWholeCharactersAndTopicsVary)
{
    QuoteLive live(7, false);
    live.Reset(At(kY, kM, kD, 10, 0));
    const sim::SimWorld& world = live.World();
    for (int i = 0; i < live.Count(); ++i) {
        const LiveInstrument& ins = live.At(i);
        // The same index layout serves both kinds: 256-byte entries with the title at byte 11, the
        // start at 155 and the length at 159, both offsets into the text of that kind.
        for (const int kind : {1, 2}) {
            const std::vector<uint8_t> index = content::BaseIndex(world, ins, kind);
            const std::string text = content::BaseText(world, ins, kind);
            ASSERT_GE(index.size() / 256, 7u) << ins.sim->code;
            uint32_t at = 0;
            std::set<std::string> titles;
            for (size_t r = 0; r + 256 <= index.size(); r += 256) {
                uint32_t start, length;
                std::memcpy(&start, index.data() + r + 155, 4);
                std::memcpy(&length, index.data() + r + 159, 4);
                // Each section must start where the one before ended, the first at 0. Together
                // with the check after the loop, that at has reached the text's size, this rules
                // out gaps, overlaps and a missing tail.
                ASSERT_EQ(start, at) << ins.sim->code;
                // The sum is formed in 64 bits, because start + length could wrap in 32 bits and
                // pass the check.
                ASSERT_LE(uint64_t(start) + length, text.size());
                const std::string part = text.substr(start, length);
                // A section cut inside a two-byte character would hold half of it, which does not
                // survive the trip to UTF-8 and back unchanged.
                EXPECT_EQ(Utf8ToGbk(GbkToUtf8(part)), part) << ins.sim->code << " " << kind << " " << r / 256;
                titles.insert(std::string(reinterpret_cast<const char*>(index.data() + r + 11)));
                at += length;
            }
            EXPECT_EQ(at, text.size());
            // A set drops repeats, so equal sizes mean that no two sections of one text share a
            // title.
            EXPECT_EQ(titles.size(), index.size() / 256);
        }
    }
    // Indexed by column number directly: columns run from 1 to 4 and place 0 stays unused.
    std::set<std::string> columnTitles[5];
    for (const content::NewsItem& item : content::NewsItems(world))
        columnTitles[item.column].insert(item.title);
    for (int column = 1; column <= 4; ++column)
        EXPECT_GE(columnTitles[column].size(), 4u) << column;
    std::set<std::string> noteTitles;
    const std::vector<uint8_t> notes = content::NoteList(world, 0);
    for (size_t r = 0; r + 108 <= notes.size(); r += 108)
        noteTitles.insert(std::string(reinterpret_cast<const char*>(notes.data() + r + 8)));
    EXPECT_GE(noteTitles.size(), 4u);
}

}  // namespace

namespace {

// Accepts each answer and only counts it, so the test can tell one answer from none or several
// whatever the contents.
class CountingSink final : public QuoteReplySink {
public:
    bool SendReply(uint8_t, const uint8_t*, size_t prefixLength, const uint8_t*, size_t length, size_t) override
    {
        bytes += prefixLength + length;
        ++replies;
        return true;
    }
    bool SendText(uint8_t, const char*) override { return ++texts, true; }
    size_t bytes = 0;
    int replies = 0;
    int texts = 0;
};

TEST(QuoteRequests, AnyBodyIsAnsweredOrRefusedNeverMisread)
{
    QuoteLive live(7, false);
    live.Reset(At(kY, kM, kD, 10, 0));
    QuoteRequests requests(live);
    sim::SimRandom rnd(3);
    struct Shape {
        uint8_t code;
        size_t length;
    };
    // Each request code with a body length it accepts; 15 and 16 accept two lengths and so appear
    // twice.
    const Shape shapes[] = {{12, 22}, {21, 13}, {15, 10}, {15, 6}, {10, 14}, {11, 13}, {18, 13}, {20, 14},
                            {102, 9}, {203, 4}, {204, 4}, {101, 775}, {16, 10}, {16, 20}, {9, 770},
                            {33, 17}, {31, 14}, {40, 14}, {41, 98}};
    for (const Shape& s : shapes) {
        // The right length, its two neighbours and an empty body. The shortest shape has 4 bytes,
        // so length - 1 cannot wrap below zero.
        for (size_t length : {s.length, s.length - 1, s.length + 1, size_t(0)}) {
            for (int round = 0; round < 30; ++round) {
                // Exactly sized on the heap, so a read past the body is caught.
                std::vector<uint8_t> body(length);
                for (uint8_t& b : body)
                    b = uint8_t(rnd.Next());
                // Purely random bytes would seldom name a real market. Every third round sets the
                // first two bytes alike: round 0 to 3, round 3 to 0, round 6 to 3 again; the
                // remaining bytes stay random.
                if (length > 1 && round % 3 == 0) {
                    body[0] = uint8_t(round % 2 ? 0 : 3);  // a real market now and then
                    body[1] = uint8_t(round % 2 ? 0 : 3);
                }
                CountingSink sink;
                const auto result = requests.Handle(s.code, body.data(), body.size(), sink);
                if (length == s.length || (s.code == 15 && (length == 6 || length == 10)) ||
                    (s.code == 16 && (length == 10 || length == 20))) {
                    // With random contents a body of the right length may still be refused, so
                    // only kUnknown is ruled out; a handled one must answer exactly once.
                    EXPECT_NE(result, QuoteRequests::kUnknown);
                    if (result == QuoteRequests::kHandled) {
                        EXPECT_EQ(sink.replies + sink.texts, 1) << int(s.code) << " answers once";
                    }
                } else {
                    // A wrong length is refused before anything reaches the sink, so no partial
                    // answer goes out.
                    EXPECT_EQ(result, QuoteRequests::kBadBody) << int(s.code) << " length " << length;
                    EXPECT_EQ(sink.replies + sink.texts, 0);
                }
            }
        }
    }
    CountingSink sink;
    EXPECT_EQ(requests.Handle(7, nullptr, 0, sink), QuoteRequests::kUnknown);
    EXPECT_EQ(requests.Handle(100, nullptr, 0, sink), QuoteRequests::kUnknown);
}

// The 量比 ranking (kind 16): a = the day's volume, b = the average daily volume of the five days
// before, so after the close (every minute counted) a / b is the ratio itself, about 1.
TEST(QuoteRequests, VolumeRatioComparesTheDayWithTheFiveDaysBefore)
{
    QuoteLive live(7, false);
    live.Reset(At(kY, kM, kD, 15, 30));
    QuoteRequests requests(live);
    // Keeps the entries and drops the prefix, so that data can be walked from its first byte in
    // steps of one entry.
    struct KeepSink final : QuoteReplySink {
        bool SendReply(uint8_t, const uint8_t*, size_t, const uint8_t* d, size_t length, size_t) override
        {
            data.insert(data.end(), d, d + length);
            return true;
        }
        bool SendText(uint8_t, const char*) override { return false; }
        std::vector<uint8_t> data;
    } sink;
    uint8_t body[775] = {16};
    wire::PutU32(body + 1, 1);  // every instrument
    ASSERT_EQ(requests.Handle(101, body, sizeof body, sink), QuoteRequests::kHandled);
    // One 11-byte entry for each instrument: market at byte 0, its 16-bit number at 1, the floats
    // a at 3 and b at 7.
    ASSERT_EQ(sink.data.size(), size_t(live.Count()) * 11);
    std::vector<double> ratios;
    for (size_t at = 0; at < sink.data.size(); at += 11) {
        float a = 0, b = 0;
        std::memcpy(&a, sink.data.data() + at + 3, 4);
        std::memcpy(&b, sink.data.data() + at + 7, 4);
        const LiveInstrument* ins = live.Find(sink.data[at], wire::GetU16(sink.data.data() + at + 1));
        ASSERT_NE(ins, nullptr);
        EXPECT_FLOAT_EQ(a, +ins->real.volume);
        // Six bars are today and the five days before; the loop below stops one short to leave
        // today, the last bar, out of the average.
        const std::vector<BAR32> days = live.DayBars(*ins, 6);
        ASSERT_EQ(days.size(), 6u);
        double before = 0;
        for (size_t i = 0; i + 1 < days.size(); ++i)
            before += days[i].volume;
        // The tolerance is relative to the average, since b was rounded to a float and volumes
        // differ widely in size.
        EXPECT_NEAR(b, before / 5, before / 5 * 1e-5);
        ratios.push_back(double(a) / b);
    }
    std::sort(ratios.begin(), ratios.end());
    // The median is tested and not each ratio, so single instruments with an unusual day do not
    // fail the test. With an even count this is the upper of the two middle values.
    const double median = ratios[ratios.size() / 2];
    EXPECT_GT(median, 0.5);
    EXPECT_LT(median, 2.0);
}

}  // namespace
