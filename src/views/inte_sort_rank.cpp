/*
 * Turns the byte replies of the ranking requests into one value per key and tells which request
 * comes next. ComputeValues walks a reply in steps of RecordSize and writes each value at its
 * key's position in two lists, so both stay parallel to the key array. Results 1 and 3 also put
 * prices into the IRankSource, and result 1 reads them back for its ascending list.
 */
#include "views/inte_sort_rank.h"

#include <cmath>
#include <cstring>
#include <unordered_map>

namespace inte_sort {

// Results 1, 6 and 2 fill two cells, one per direction; 3, 4 and 5 fill one descending cell.
const CellSpec kCells[9] = {
    {"今日涨幅排名▲", 1, true},  {"5分钟涨幅排名▲", 6, true}, {"今日委比排名▲", 2, true},
    {"今日跌幅排名▼", 1, false}, {"5分钟跌幅排名▼", 6, false}, {"今日委比排名▼", 2, false},
    {"今日振幅排名▲", 3, true},  {"今日量比排名▲", 4, true},  {"今日总金额排名▲", 5, true},
};

// The chain runs 1, 6, 2, 3, 4, 5; on false both outputs keep their old values.
bool NextRequest(int sequence, int& nextSequence, int& code)
{
    switch (sequence) {
    case 1: nextSequence = 6, code = 21; return true;
    case 6: nextSequence = 2, code = 20; return true;
    case 2: nextSequence = 3, code = 12; return true;
    case 3: nextSequence = 4, code = 13; return true;
    case 4: nextSequence = 5, code = 8; return true;
    default: return false;
    }
}

// Three key bytes come first, then 4-byte floats: 3 + 2 * 4 = 11 and 3 + 3 * 4 = 15.
size_t RecordSize(int sequence)
{
    switch (sequence) {
    case 1:
    case 2:
    case 4:
    case 6: return 11;
    case 3: return 15;
    case 5: return 8;
    default: return 0;
    }
}

bool IsRankingBlock(int blockId, int base, int n)
{
    // With base 100 and n 10 the ids are 101, 102, 105, 111, 112 and 115.
    for (int offset : {1, 2, 5, n + 1, n + 2, n + 5}) {
        if (blockId == base + offset)
            return true;
    }
    return false;
}

namespace {

float FloatAt(const uint8_t* p)
{
    float f;
    std::memcpy(&f, p, 4);
    return f;
}

// A float from the wire as a raw price: negative, NaN or huge values become 0.
uint32_t AsPrice(float f)
{
    // Written as !(f > 0) so that NaN is caught too; casting a float beyond the uint32_t range
    // would be undefined.
    if (!(f > 0) || f >= 4294967040.0f)
        return 0;
    return uint32_t(f);
}

double ChangePercent(double last, double previous)
{
    return last != 0 && previous != 0 ? (last - previous) / previous * 100 : NAN;
}

}  // namespace

void ComputeValues(int sequence, const uint8_t* data, size_t length, const STKPTR* keys, int count,
                   IRankSource& source, std::vector<double>& descending, std::vector<double>& ascending)
{
    const size_t size = RecordSize(sequence);
    // The 1e15 marks lie beyond any real percentage, so an instrument without prices ranks last in
    // either direction.
    descending.assign(size_t(std::max(count, 0)), sequence == 1 ? -1e15 : 0.0);
    ascending.assign(size_t(std::max(count, 0)), sequence == 1 ? 1e15 : 0.0);
    if (size == 0 || !data)
        return;
    // Records are matched to the block's keys by their own key: the server answers in key order
    // for a list and with every instrument of the markets for a block; records of instruments
    // outside the block are skipped, a torn last record is ignored.
    std::unordered_map<uint32_t, int> position;
    position.reserve(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        position.emplace(uint32_t(keys[i].market) << 16 | keys[i].index, i);
    for (size_t at = 0; at + size <= length; at += size) {
        const uint8_t* rec = data + at;
        // Must pack the key exactly as the map does: bytes 01 34 12 give 0x11234, market 1 and
        // index 0x1234.
        const auto found = position.find(uint32_t(rec[0]) << 16 | uint32_t(rec[1] | rec[2] << 8));
        if (found == position.end())
            continue;
        const int i = found->second;
        const float a = FloatAt(rec + 3), b = size >= 11 ? FloatAt(rec + 7) : 0.0f;  // 8-byte records carry a only
        double value = 0;
        switch (sequence) {
        case 1: {
            // Stored before anything else, because the ascending pass below reads the prices back
            // from the source.
            source.StoreLastAndPrevious(keys[i], AsPrice(a), AsPrice(b));
            const double v = ChangePercent(double(AsPrice(a)), double(AsPrice(b)));
            descending[size_t(i)] = std::isnan(v) ? -1e15 : v;
            continue;
        }
        case 6: value = int64_t(b) != 0 && std::isfinite(b) ? (double(a) - b) * 100 / b : 0; break;
        // Stays within -100 to 100 for non-negative inputs: a = 300 and b = 100 give 200 * 100 /
        // 400 = 50.
        case 2: value = double(a) + b > 0 ? (double(a) - b) * 100 / (double(a) + b) : 0; break;
        case 3: {
            const float c = FloatAt(rec + 11);
            source.StoreHighLowPrevious(keys[i], AsPrice(a), AsPrice(b), AsPrice(c));
            value = c != 0 && std::isfinite(c) ? (double(a) - b) * 100 / c : 0;
            break;
        }
        case 4: {
            double k = 0, m = 0;
            source.ClassMinutes(keys[i], k, m);
            // The + 1 keeps the divisor above zero at k = 0. With m = 240, k = 119, a = 500 and b
            // = 1000 the value is 1.
            value = b > 0.01f && b < 1e8f ? m * a / b / (k + 1) : 1.0;
            break;
        }
        case 5: value = double(a) * 0.0001; break;
        default: break;
        }
        if (!std::isfinite(value))
            value = 0;
        descending[size_t(i)] = ascending[size_t(i)] = value;
    }
    // Covers every key, so one without a record in this reply can still get an ascending value
    // from prices stored earlier.
    if (sequence == 1) {
        // The ascending pass works from the quote records as they now stand.
        for (int i = 0; i < count; ++i) {
            double last = 0, previous = 0;
            const double v = source.LastAndPrevious(keys[i], last, previous) ? ChangePercent(last, previous) : NAN;
            ascending[size_t(i)] = std::isnan(v) ? 1e15 : v;
        }
    }
}

uint8_t SecondFlags(int sequence, double value)
{
    switch (sequence) {
    case 6:
    case 2: {
        const double scaled = value * 1000;
        // Cut to whole thousandths: 0.0004 counts as flat, 0.002 as up. The bound keeps the cast
        // inside int64_t.
        const int64_t n = std::isfinite(scaled) && std::fabs(scaled) < 9e18 ? int64_t(scaled) : 0;
        return n > 0 ? kSecondUp : n == 0 ? kSecondFlat : 0;
    }
    case 3: return kSecondUp;
    case 4:
    case 5: return kSecondNeutral;
    case 1: return value > 0 ? kSecondUp : value == 0 ? kSecondFlat : 0;
    default: return kSecondNeutral;
    }
}

}  // namespace inte_sort
