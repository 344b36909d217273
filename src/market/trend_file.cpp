/*
 * Reads one day out of a multi-day minute file and merges a one-day file into it. The reader tests
 * the first and last dates and bisects the fixed-size blocks between them, so it loads a few dates
 * and one block instead of the whole file. The merge fills gaps in the day's records, loads the
 * whole history and builds the new file in memory before a single atomic write. Both depend on
 * blocks in ascending date order, which the merge keeps by where it inserts.
 */
#include "market/trend_file.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/packed_time.h"
#include "market/market_time.h"
#include "platform/files.h"

namespace market {
namespace {

bool ReadU32At(int fd, int64_t offset, uint32_t& out)
{
    uint8_t b[4];
    if (!PreadExact(fd, b, 4, offset))
        return false;
    out = LoadLE32(b);
    return true;
}

bool ValidDate(uint32_t d) { return IsValidPackedDateTime(d); }

}  // namespace

int ReadTrendDayFile(const std::string& trnPath, uint32_t slotCount, uint32_t date, TRENDREC* out, int capacity)
{
    if (!out || capacity <= 0 || slotCount == 0 || slotCount > kMaxTrendSlots)
        return 0;
    FileHandle file(FileOpen(trnPath, kFileRead, FileDisposition::OpenExisting));
    if (file.fd() < 0)
        return 0;
    const int64_t size = FileSize(file.fd());
    uint32_t header = 0;
    if (size < 4 || !ReadU32At(file.fd(), 0, header) || header != slotCount)
        return 0;
    // With 241 slots a block takes 4 + 12 * 241 = 2896 bytes. The integer division below leaves
    // out an incomplete block at the end of the file.
    const int64_t blockSize = 4 + 12 * int64_t(slotCount);
    const int64_t blocks = (size - 4) / blockSize;
    if (blocks <= 0)
        return 0;
    auto dateAt = [&](int64_t block, uint32_t& d) {
        return ReadU32At(file.fd(), 4 + block * blockSize, d) && ValidDate(d);
    };
    const uint32_t want = PackedDate(date);
    uint32_t d = 0;
    if (!dateAt(0, d) || want < PackedDate(d))
        return 0;
    int64_t found = -1;
    if (PackedDate(d) == want) {
        found = 0;
    } else {
        // The first date is already known to be before the wanted one. Checking the last date too
        // gives the search two ends that lie strictly around it.
        if (!dateAt(blocks - 1, d) || PackedDate(d) < want)
            return 0;
        if (PackedDate(d) == want) {
            found = blocks - 1;
        } else {
            int64_t lo = 0;
            int64_t hi = blocks - 1;  // date(lo) < want < date(hi)
            // Neither end can be the wanted day, so once they are neighbours the day is absent and
            // found stays -1.
            while (hi - lo > 1) {
                const int64_t mid = lo + (hi - lo) / 2;
                if (!dateAt(mid, d))
                    return 0;
                if (PackedDate(d) == want) {
                    found = mid;
                    break;
                }
                if (PackedDate(d) < want)
                    lo = mid;
                else
                    hi = mid;
            }
        }
    }
    if (found < 0)
        return 0;
    const int n = std::min<int>(int(slotCount), capacity);
    // The first 4 skips the file header, the last one the block's own date. The bytes land in
    // TRENDREC unconverted, so that struct must keep the 12-byte file layout.
    if (!PreadExact(file.fd(), out, size_t(n) * sizeof(TRENDREC), 4 + found * blockSize + 4))
        return 0;
    return n;
}

bool MergeTrendDayFile(const std::string& trnPath, const std::string& dayPath, uint32_t slotCount, uint32_t date,
                       bool turnoverKind)
{
    if (slotCount == 0 || slotCount > kMaxTrendSlots)
        return false;
    const size_t recordBytes = 12 * size_t(slotCount);
    const size_t blockSize = 4 + recordBytes;

    // The day's records: at most N of them.
    std::vector<TRENDREC> day(slotCount);
    size_t copied = 0;
    {
        FileHandle dayFile(FileOpen(dayPath, kFileRead, FileDisposition::OpenExisting));
        if (dayFile.fd() < 0)
            return false;
        const int64_t daySize = FileSize(dayFile.fd());
        if (daySize <= 11)
            return false;
        copied = std::min<size_t>(size_t(daySize) / 12, slotCount);
        if (!PreadExact(dayFile.fd(), day.data(), copied * 12, 0))
            return false;
    }
    if (copied == 0)
        return false;
    // Turnover belongs to its own minute and becomes 0; open interest is a standing level and
    // carries on from the last record.
    for (size_t i = copied; i < slotCount; ++i) {
        day[i].price = day[copied - 1].price;
        day[i].volume = 0;
        day[i].amountOrInterest = turnoverKind ? 0.0f : day[copied - 1].amountOrInterest;
    }
    // Going forward lets a filled price feed the next gap: 10, 0, 0, 12 becomes 10, 10, 10, 12.
    // Slot 0 has nothing before it and keeps its value.
    for (size_t i = 1; i < slotCount; ++i) {
        if (day[i].price == 0) {
            day[i].price = day[i - 1].price;
            day[i].volume = 0;
            day[i].amountOrInterest = turnoverKind ? 0.0f : day[i - 1].amountOrInterest;
        }
    }

    std::string old;
    if (FileExists(trnPath) && !ReadWholeFile(trnPath, size_t(kMaxTrendFileBytes), old))
        return false;  // unreadable or oversized: keep it
    const uint32_t want = PackedDate(date);
    size_t blocks = old.size() >= 4 ? (old.size() - 4) / blockSize : 0;
    const bool sameLayout = blocks > 0 && LoadLE32(reinterpret_cast<const uint8_t*>(old.data())) == slotCount;

    std::string out;
    uint8_t dateBytes[4];
    StoreLE32(dateBytes, want);
    const std::string_view block0(reinterpret_cast<const char*>(dateBytes), 4);
    const std::string_view records(reinterpret_cast<const char*>(day.data()), recordBytes);
    if (sameLayout) {
        const char* base = old.data() + 4;
        // For stored days 1 and 3, merging day 2 gives at = 1 and keeps the old block 1 after the
        // new one; merging day 3 also gives at = 1 but leaves the old block out. When at equals
        // blocks, the new day goes last.
        const int at = LowerBoundByTime(base, int(blocks), blockSize, want);
        uint32_t atDate = 0;
        if (size_t(at) < blocks)
            atDate = LoadLE32(reinterpret_cast<const uint8_t*>(base + size_t(at) * blockSize));
        const bool replace = size_t(at) < blocks && PackedDate(atDate) == want;
        out.reserve(4 + (blocks + 1) * blockSize);
        out.append(old.data(), 4);
        out.append(base, size_t(at) * blockSize);
        out.append(block0);
        out.append(records);
        const size_t rest = size_t(at) + (replace ? 1 : 0);
        out.append(base + rest * blockSize, (blocks - rest) * blockSize);
    } else {
        uint8_t header[4];
        StoreLE32(header, slotCount);
        out.append(reinterpret_cast<const char*>(header), 4);
        out.append(block0);
        out.append(records);
    }
    return WriteFileAtomic(trnPath, out);
}

void BackfillOpenInterest(TRENDREC* records, int count)
{
    if (!records)
        return;
    for (int i = 0; i < count; ++i) {
        // When no record traded, the loop runs out and the records stay as they were.
        if (records[i].volume > 0.00001f) {
            for (int j = 0; j < i; ++j)
                records[j].amountOrInterest = records[i].amountOrInterest;
            return;
        }
    }
}

}  // namespace market
