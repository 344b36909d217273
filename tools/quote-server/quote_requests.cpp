/*
 * Answers the data requests of a quote connection from the simulated market. Handle looks up the
 * body length the code must have, then passes the body to one handler, which reads fields at fixed
 * offsets, gathers records from the live market or the content builders and gives the reply to the
 * sink. The offsets are read without further bounds checks, so the length table and the handlers
 * must change together. Handlers that name an instrument by its code answer an unmatched one with
 * a text, which still counts as handled; kFailed is left for a sink that refuses the answer.
 */
#include "quote_requests.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "market/period_bars.h"
#include "market/wire_frame.h"
#include "market/wire_request.h"
#include "quote_content.h"
#include "quote_live.h"
#include "quote_push.h"

namespace {

constexpr int kDayBars = 400;
constexpr int kMinuteDays = 5;
constexpr size_t kPrefix = 9;  // market u8 + code char[8]

using Result = QuoteRequests::Result;

bool ExpectLength(size_t length, size_t expected) { return length == expected; }

// Gives the records as they lie in memory, so the layout of BAR32 and TRENDREC is also the layout
// of the reply, and a field added there changes what the client receives. The pointer holds only
// while the vector is alive and not resized.
template <class T>
const uint8_t* Bytes(const std::vector<T>& v)
{
    return reinterpret_cast<const uint8_t*>(v.data());
}

// Copies the bits with memcpy because the target is often unaligned, as at r + 3 in a Sort row.
void PutF32(uint8_t* p, float v) { std::memcpy(p, &v, 4); }

}  // namespace

QuoteRequests::Result QuoteRequests::Handle(uint8_t code, const uint8_t* body, size_t length, QuoteReplySink& out)
{
    // The body lengths accepted for one request code. Codes 15 and 16 have two forms of different
    // length; their handlers check again which form goes with which option.
    struct Shape {
        uint8_t code;
        size_t length;
        size_t other;  // a second valid length, 0 when none
    };
    static constexpr Shape kShapes[] = {
        {12, 22, 0}, {21, 13, 0}, {15, 10, 6}, {10, 14, 0}, {11, 13, 0}, {18, 13, 0}, {20, 14, 0},
        {102, 9, 0}, {203, 4, 0}, {204, 4, 0}, {101, 775, 0}, {16, 10, 20}, {9, 770, 0}, {33, 17, 0},
        {31, 14, 0}, {40, 14, 0}, {41, 98, 0},
    };
    // Stays null for a code that is not in the table, which separates kUnknown from a known code
    // with a bad length.
    const Shape* shape = nullptr;
    for (const Shape& s : kShapes)
        if (s.code == code)
            shape = &s;
    if (!shape)
        return kUnknown;
    // The test of shape->other matters for codes with one length: their 0 would otherwise let an
    // empty body through, and the handlers would read past its end.
    if (!ExpectLength(length, shape->length) && !(shape->other && ExpectLength(length, shape->other)))
        return kBadBody;
    // The table has already filtered the codes, so the default case is reached only by 203 and
    // 204. A code added to the table without a case here would be answered as a message.
    switch (code) {
    case 12: return Bars(body, out);
    case 9: return Snapshot(body, out);
    case 102: return Detail(body, out);
    case 10: case 11: case 18: case 20: case 21: case 33: return InstrumentFile(code, body, length, out);
    case 31: return Trend(body, out);
    case 15: return News(body, length, out);
    case 16: return Notes(body, length, out);
    case 40: case 41: return Base(code, body, out);
    case 101: return Sort(body, out);
    default: return Messages(code, body, out);
    }
}

namespace {

// The instrument named by a market byte and an 8-byte code field.
const LiveInstrument* Named(const QuoteLive& live, uint8_t market, const uint8_t* code)
{
    // Null when no instrument matches; the handlers test for it before they use the result.
    return live.FindCode(market, wire::GetText(code, 8));
}

// Writes exactly kPrefix (9) bytes at p: the market and the code as the server holds it, not as
// the client spelled it. A code of eight characters fills its field with no terminator, so it is
// copied whole after PutText; a shorter one keeps what PutText wrote.
void Prefix(const LiveInstrument& ins, uint8_t* p)
{
    p[0] = ins.market;
    wire::PutText(p + 1, 8, ins.sim->code);
    if (ins.sim->code.size() == 8)
        std::memcpy(p + 1, ins.sim->code.data(), 8);
}

// Handlers report only whether the sink took the answer; a refusal text that was sent is kHandled
// too.
Result Done(bool sent) { return sent ? QuoteRequests::kHandled : QuoteRequests::kFailed; }

// Tells the client that the instrument does not exist. This is not the kUnknown result, which
// concerns the request code.
Result Unknown(uint8_t code, QuoteReplySink& out) { return Done(out.SendText(code, "无此品种。")); }

}  // namespace

// Request 12: 0 file kind, 1 market, 2-9 code, 14-17 time of the newest local bar.
QuoteRequests::Result QuoteRequests::Bars(const uint8_t* body, QuoteReplySink& out)
{
    const uint8_t kind = body[0];
    const LiveInstrument* ins = Named(m_live, body[1], body + 2);
    if (!ins)
        return Unknown(12, out);
    // Compared with bar times after any joining, so for kinds 4 and 7 it is matched against the
    // times of the joined bars.
    const uint32_t since = wire::GetU32(body + 14);
    std::vector<BAR32> bars;
    if (kind == 8) {
        bars = m_live.DayBars(*ins, kDayBars);
    } else if (kind == 1 || kind == 4 || kind == 7) {
        bars = m_live.RecentMinuteBars(*ins, kMinuteDays);
        if (kind != 1) {
            // BuildMinuteBars gets one output slot for each minute bar and reports in n how many
            // it filled; the rest is trimmed below.
            std::vector<BAR32> joined(bars.size());
            int n = 0;
            const sim::SimMarket* m = m_live.Market(ins->market);
            market::BuildMinuteBars(kind == 4 ? market::kPeriodMin5 : market::kPeriodMin60, 0, bars.data(),
                                    int(bars.size()), joined.data(), int(joined.size()), n, m ? m->info.kind : 0);
            // A negative n would become a huge size_t, so it is taken as no bars.
            joined.resize(size_t(std::max(n, 0)));
            bars = std::move(joined);
        }
    } else {
        return Done(out.SendText(12, "不支持的周期。"));
    }
    // Keeps only bars newer than the client's newest. upper_bound needs the bars in rising time
    // order and also drops the one equal to since: times 10, 20, 30 with since 20 leave 30, and
    // since 0 keeps the three. An empty rest is still answered, with the prefix alone.
    bars.erase(bars.begin(), std::upper_bound(bars.begin(), bars.end(), since,
                                              [](uint32_t t, const BAR32& b) { return t < b.time; }));
    uint8_t prefix[1 + kPrefix];
    prefix[0] = kind;
    Prefix(*ins, prefix + 1);
    return Done(out.SendReply(12, prefix, sizeof prefix, Bytes(bars), bars.size() * sizeof(BAR32), sizeof(BAR32)));
}

// Request 9: 256 keys of 3 bytes, then the count.
QuoteRequests::Result QuoteRequests::Snapshot(const uint8_t* body, QuoteReplySink& out)
{
    // The keys fill bytes 0-767 (256 x 3), so the limit of 256 keeps a larger count from reading
    // keys out of the count field and beyond.
    const uint16_t count = std::min<uint16_t>(wire::GetU16(body + 768), 256);
    std::vector<uint8_t> records;
    records.reserve(size_t(count) * 2 * kQuoteRecordSize);
    for (uint16_t i = 0; i < count; ++i) {
        // Unknown keys are skipped without a placeholder, so the n-th pair of records need not
        // belong to the n-th key.
        const LiveInstrument* ins = m_live.Find(body[i * 3], wire::GetU16(body + i * 3 + 1));
        if (!ins)
            continue;
        records.resize(records.size() + 2 * kQuoteRecordSize);
        // Taken after the resize, which could move the storage. Each instrument adds two records,
        // its day values first and its quote second.
        uint8_t* at = records.data() + records.size() - 2 * kQuoteRecordSize;
        BuildDayValuesRecord(*ins, m_live.Now(), at);
        BuildQuoteRecord(*ins, m_live.Now(), QuoteClock::SecondOfMinute(m_live.NowMs()), at + kQuoteRecordSize);
    }
    // Cut at single records, so the two records of an instrument may fall into different frames.
    return Done(out.SendReply(9, nullptr, 0, records.data(), records.size(), kQuoteRecordSize));
}

// Request 102: 0 market, 1-8 code. The answer is one quote record, without prefix or day-values
// record.
QuoteRequests::Result QuoteRequests::Detail(const uint8_t* body, QuoteReplySink& out)
{
    const LiveInstrument* ins = Named(m_live, body[0], body + 1);
    if (!ins)
        return Unknown(102, out);
    uint8_t record[kQuoteRecordSize];
    BuildQuoteRecord(*ins, m_live.Now(), QuoteClock::SecondOfMinute(m_live.NowMs()), record);
    return Done(out.SendReply(102, nullptr, 0, record, sizeof record, kQuoteRecordSize));
}

// The per-instrument files: .trd (10), .nnt (11), .wgt (18), .tik (20), .Txt (21), .adv (33).
QuoteRequests::Result QuoteRequests::InstrumentFile(uint8_t code, const uint8_t* body, size_t, QuoteReplySink& out)
{
    const uint8_t* codeField = nullptr;
    uint8_t market = 0;
    // The code field sits at a different offset per request and ends within the length the table
    // requires: for 18 and 21 it takes bytes 5-12 of a 13-byte body.
    switch (code) {
    case 10: case 20: market = body[1]; codeField = body + 2; break;
    case 11: case 33: market = body[0]; codeField = body + 1; break;
    default: market = body[0]; codeField = body + 5; break;  // 18, 21
    }
    const LiveInstrument* ins = Named(m_live, market, codeField);
    if (!ins)
        return Unknown(code, out);
    const sim::SimWorld& world = m_live.World();
    std::vector<uint8_t> data;
    // 0 lets the sink cut anywhere. It stays 0 for the text of 21 and for 10, where the 16-byte
    // header keeps the 28-byte records from starting at multiples of 28.
    size_t recordSize = 0;
    const std::vector<BAR32> done = m_live.TodayDone(*ins);
    auto put = [&data](const void* p, size_t n) {
        data.insert(data.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
    };
    switch (code) {
    case 20:  // ticks: four a minute (open, high or low, the other, close)
        recordSize = 20;
        for (const BAR32& b : done) {
            // A minute that closes at or above its open visits the low first, a falling one the
            // high. Open 100, high 105, low 98, close 103 gives 100, 98, 105, 103; with a close of
            // 99 it gives 100, 105, 98, 99.
            const uint32_t prices[4] = {b.open, b.close >= b.open ? b.low : b.high, b.close >= b.open ? b.high : b.low,
                                        b.close};
            for (uint32_t p : prices) {
                uint8_t t[20] = {};
                wire::PutU32(t, b.time);
                wire::PutU32(t + 4, p);
                // A quarter for each of the four ticks, so together they add up to the minute's
                // volume.
                PutF32(t + 8, b.volume / 4);
                // One price step below the tick's price. Prices are unsigned, so a price not above
                // one step is sent unchanged instead of wrapping round or becoming 0.
                wire::PutU32(t + 12, p > ins->sim->tick ? p - ins->sim->tick : p);
                wire::PutU32(t + 16, p + ins->sim->tick);
                put(t, sizeof t);
            }
        }
        break;
    case 11: {  // tick details: one a minute, the last `count`
        recordSize = 20;
        const uint32_t wanted = wire::GetU32(body + 9);
        // A count of 0, or one not below the number of finished minutes, sends them all; the test
        // also keeps the subtraction from wrapping. With 240 minutes and a count of 50, first is
        // 190 and bars 190-239 are sent.
        const size_t first = wanted && wanted < done.size() ? done.size() - wanted : 0;
        for (size_t i = first; i < done.size(); ++i) {
            const BAR32& b = done[i];
            uint8_t t[20] = {};
            wire::PutU32(t, b.time);
            wire::PutU32(t + 4, b.close);
            PutF32(t + 8, b.volume);
            PutF32(t + 12, b.amountOrInterest);
            wire::PutU32(t + 16, b.close >= b.open ? 1 : 2);
            put(t, sizeof t);
        }
        break;
    }
    case 10: {  // trades: a header, then two a minute
        uint8_t header[16] = {};
        wire::PutU32(header, world.today);
        // Must match the loop below, which writes two records per finished minute.
        wire::PutU32(header + 4, uint32_t(done.size() * 2));
        put(header, sizeof header);
        // Starts from the first minute's own value, so that minute shows no change. For an
        // instrument with turnover the field is an amount, not open interest, and the changes stay
        // 0.
        float interest = done.empty() || ins->turnover ? 0.0f : done.front().amountOrInterest;
        for (const BAR32& b : done) {
            for (int half = 0; half < 2; ++half) {
                uint8_t t[28] = {};
                // The first half of the minute trades at the open, the second at the close, with
                // half of the volume each.
                const uint32_t price = half ? b.close : b.open;
                wire::PutU32(t, b.time);
                wire::PutU32(t + 4, uint32_t(half * 30));
                wire::PutU32(t + 8, price);
                PutF32(t + 12, b.volume / 2);
                // Worked out in double and narrowed only at the end. Volume 200, price 12345 and
                // divisor 1000 give 100 x 12345 / 1000 = 1234.5.
                PutF32(t + 16, float(double(b.volume) / 2 * price / ins->sim->divisor));
                wire::PutU32(t + 20, b.close >= b.open ? 1 : 2);
                // The whole change of the minute goes on its second record, and interest moves on
                // only there. Minutes ending at 1000 and 1010 give 0, 0, 0, 10.
                const float change = ins->turnover || !half ? 0.0f : b.amountOrInterest - interest;
                if (half)
                    interest = b.amountOrInterest;
                PutF32(t + 24, change);
                put(t, sizeof t);
            }
        }
        break;
    }
    case 18:
        data = content::ExRights(world, *ins);
        recordSize = 108;
        break;
    case 21: {
        const std::string text = content::Profile(*ins);
        put(text.data(), text.size());
        break;
    }
    default:  // 33
        data = content::Advice(world, *ins);
        recordSize = 108;
        break;
    }
    uint8_t prefix[kPrefix];
    Prefix(*ins, prefix);
    return Done(out.SendReply(code, prefix, sizeof prefix, data.data(), data.size(), recordSize));
}

// Request 31: 0 1, 1 market, 2-9 code, 10-13 packed date.
QuoteRequests::Result QuoteRequests::Trend(const uint8_t* body, QuoteReplySink& out)
{
    const LiveInstrument* ins = Named(m_live, body[1], body + 2);
    if (!ins)
        return Unknown(31, out);
    // Clears the low 11 bits, below the date, so any packed time within a day asks for that day.
    // The cleared value is also what the prefix returns.
    const uint32_t date = wire::GetU32(body + 10) & ~0x7FFu;
    const std::vector<TRENDREC> day = m_live.TrendDay(*ins, date);
    if (day.empty())
        return Done(out.SendText(31, "无数据。"));
    uint8_t prefix[kPrefix + 4];
    Prefix(*ins, prefix);
    wire::PutU32(prefix + kPrefix, date);
    return Done(out.SendReply(31, prefix, sizeof prefix, Bytes(day), day.size() * sizeof(TRENDREC), sizeof(TRENDREC)));
}

// Request 15: option 0 (list: 1 older flag, 2-5 column, 6-9 reference) or 2 (text: 1 market, 2-5 item).
QuoteRequests::Result QuoteRequests::News(const uint8_t* body, size_t length, QuoteReplySink& out)
{
    const uint8_t option = body[0];
    // The 6-byte form is valid only with option 2. Option 2 in a 10-byte body gets the "not
    // supported" text, while another option in 6 bytes is a bad body.
    if (option == 2 && length == 6) {
        const uint32_t item = wire::GetU32(body + 2);
        std::string text;
        if (!content::NewsText(m_live.World(), item, text))
            return Done(out.SendText(15, "无此信息。"));
        uint8_t prefix[6] = {2, body[1]};
        wire::PutU32(prefix + 2, item);
        return Done(out.SendReply(15, prefix, sizeof prefix, reinterpret_cast<const uint8_t*>(text.data()), text.size(), 0));
    }
    if (length != 10)
        return kBadBody;
    if (option != 0)
        return Done(out.SendText(15, "不支持的请求。"));
    const bool older = body[1] != 0;
    const std::vector<uint8_t> entries =
        content::NewsEntries(m_live.World(), older, wire::GetU32(body + 2), wire::GetU32(body + 6), 100);
    // The flag byte goes back as it came, not reduced to 0 or 1.
    const uint8_t prefix[2] = {0, body[1]};
    return Done(out.SendReply(15, prefix, sizeof prefix, entries.data(), entries.size(), 92));
}

// Request 16: kind 0 (a notes list: 2-5 number) or kind 1 (a note: 2-17 file name).
QuoteRequests::Result QuoteRequests::Notes(const uint8_t* body, size_t length, QuoteReplySink& out)
{
    // Kind 0 in a 20-byte body falls through to the "not supported" text; kind 1 in a 10-byte body
    // is a bad body.
    if (body[0] == 0 && length == 10) {
        // Read as signed, so a list number can be negative; the prefix returns the same 32 bits.
        const int32_t list = int32_t(wire::GetU32(body + 2));
        const std::vector<uint8_t> records = content::NoteList(m_live.World(), list);
        if (records.empty())
            return Done(out.SendText(16, "无此信息。"));
        uint8_t prefix[6] = {0, body[1]};
        wire::PutU32(prefix + 2, uint32_t(list));
        return Done(out.SendReply(16, prefix, sizeof prefix, records.data(), records.size(), 108));
    }
    if (body[0] != 1)
        return Done(out.SendText(16, "不支持的请求。"));
    if (length != 20)
        return kBadBody;
    const std::string name(wire::GetText(body + 2, 16));
    std::string text;
    if (!content::NoteText(m_live.World(), name, text))
        return Done(out.SendText(16, "无此信息。"));
    uint8_t prefix[18] = {1, body[1]};
    // Returns the 16 name bytes exactly as received, including whatever follows a terminator,
    // rather than the parsed name.
    std::memcpy(prefix + 2, body + 2, 16);
    return Done(out.SendReply(16, prefix, sizeof prefix, reinterpret_cast<const uint8_t*>(text.data()), text.size(), 0));
}

// Requests 40 (index) and 41 (text): 0 market, 1-8 code, 9 kind.
QuoteRequests::Result QuoteRequests::Base(uint8_t code, const uint8_t* body, QuoteReplySink& out)
{
    const LiveInstrument* ins = Named(m_live, body[0], body + 1);
    if (!ins)
        return Unknown(code, out);
    // Not checked here: the content functions get whatever the byte holds, and the prefix returns
    // it. For both codes only the first ten body bytes are read.
    const int kind = body[9];
    uint8_t prefix[kPrefix + 1];
    Prefix(*ins, prefix);
    prefix[kPrefix] = uint8_t(kind);
    if (code == 40) {
        const std::vector<uint8_t> index = content::BaseIndex(m_live.World(), *ins, kind);
        return Done(out.SendReply(40, prefix, sizeof prefix, index.data(), index.size(), 256));
    }
    const std::string text = content::BaseText(m_live.World(), *ins, kind);
    return Done(out.SendReply(41, prefix, sizeof prefix, reinterpret_cast<const uint8_t*>(text.data()), text.size(), 0));
}

// Request 101: 0 ranking byte, 1-4 no-list flag, 5-6 count, 7.. keys. The reply is sortdata.tmp.
QuoteRequests::Result QuoteRequests::Sort(const uint8_t* body, QuoteReplySink& out)
{
    const uint8_t kind = body[0];
    std::vector<std::pair<uint8_t, uint16_t>> keys;
    // With the flag at 1 the key list is ignored and a row is made for every live instrument, so
    // the reply can exceed 256 rows.
    if (wire::GetU32(body + 1) == 1) {
        for (int i = 0; i < m_live.Count(); ++i)
            keys.emplace_back(m_live.At(i).market, m_live.At(i).index);
    } else {
        // 256 keys end exactly at the body's 775 bytes (7 + 256 x 3), so a larger count must not
        // be followed.
        const uint16_t count = std::min<uint16_t>(wire::GetU16(body + 5), 256);
        for (uint16_t i = 0; i < count; ++i)
            keys.emplace_back(body[7 + i * 3], wire::GetU16(body + 8 + i * 3));
    }
    // A row is a 3-byte key followed by three floats (15), two (11) or one; the 8-byte row of kind
    // 6 ends with a byte that stays 0.
    const size_t size = kind == 13 ? 15 : kind == 6 ? 8 : 11;
    // Zeroed first because an unknown key keeps its row, with the key and zero values. Unlike in
    // Snapshot, rows match the requested keys in number and order.
    std::vector<uint8_t> data(keys.size() * size, 0);
    for (size_t k = 0; k < keys.size(); ++k) {
        uint8_t* r = data.data() + k * size;
        r[0] = keys[k].first;
        wire::PutU16(r + 1, keys[k].second);
        const LiveInstrument* ins = m_live.Find(keys[k].first, keys[k].second);
        if (!ins)
            continue;
        const REALREC& q = ins->real;
        // Kinds without a case of their own send these defaults, the last and the reference price.
        float a = float(q.last), b = float(q.reference), c = 0;
        switch (kind) {
        case 24: {
            // The price five minutes ago: the close of the sixth complete minute back.
            const size_t done = m_live.DoneCount(*ins);
            b = done > 5 ? float(ins->today[done - 6].close) : float(q.reference);
            break;
        }
        case 18:
            // Cleared first because both still hold prices; the loop then sums the volumes of the
            // book's bid and ask levels.
            a = b = 0;
            for (int level = 0; level < market::kBookLevels; ++level) {
                a += q.bidVolume[level];
                b += q.askVolume[level];
            }
            break;
        case 13:
            a = float(q.high);
            b = float(q.low);
            c = float(q.reference);
            break;
        case 16:
            // 量比: the day's volume and the average daily volume of the five trading days before
            // today; the client scales by the class's minutes (trading minutes x a / b / (minutes
            // so far + 1)), so an ordinary day gives about 1.
            a = q.volume;
            b = ins->day.averageVolume;
            break;
        case 19: case 20: case 21: case 22: case 23: {
            // Columns 15-19: the day's pivot prices.
            double pivots[5];
            a = reply::DayPivots(ins->day.previousHigh, ins->day.previousLow, q.reference, pivots)
                    ? float(pivots[kind - 19]) : 0.0f;
            break;
        }
        case 6:
            a = q.amountOrInterest;
            break;
        default: break;
        }
        PutF32(r + 3, a);
        // Writing b into an 8-byte row would run into the next key, or past the buffer in the last
        // row.
        if (size >= 11)
            PutF32(r + 7, b);
        if (size == 15)
            PutF32(r + 11, c);
    }
    return Done(out.SendReply(101, nullptr, 0, data.data(), data.size(), size));
}

// Requests 203 (system messages) and 204 (real-time message, u32 kind).
QuoteRequests::Result QuoteRequests::Messages(uint8_t code, const uint8_t* body, QuoteReplySink& out)
{
    // The four body bytes of 203 are required by the table but not read.
    const std::string text = code == 203 ? content::SystemMessages(m_live.World())
                                         : content::RealTimeMessage(m_live.World(), wire::GetU32(body));
    return Done(out.SendReply(code, nullptr, 0, reinterpret_cast<const uint8_t*>(text.data()), text.size(), 0));
}
