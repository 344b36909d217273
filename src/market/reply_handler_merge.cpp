/*
 * Merges time-ordered batches of fixed-size records into files and converts between file times and
 * packed dates. Both merges check the batch first, read the end of the old file with ReadTail,
 * merge in memory and pass the result to WriteRecords. The 108-byte variant first tries a cheaper
 * append in place. A rewrite keeps only the newest records, so it also trims the file.
 */
#include "market/reply_handler_merge.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"
#include "core/packed_time.h"

using market::BAR32;

namespace {

// The last maxRecords whole records of a file of recordSize-byte records; empty when missing.
bool ReadTail(const std::string& path, size_t recordSize, size_t maxRecords, std::vector<uint8_t>& out)
{
    out.clear();
    const int fd = FileOpen(path, kFileRead, FileDisposition::OpenExisting);
    // Only a file that does not exist counts as empty. One that exists but cannot be opened is a
    // failure, so the callers do not replace it with the batch alone.
    if (fd < 0)
        return !FileExists(path);
    const int64_t size = FileSize(fd);
    bool ok = size >= 0;
    if (ok) {
        // The division ignores a partial record at the end: 250 bytes of 108-byte records hold 2,
        // and with maxRecords 1 the read starts at offset 108.
        const size_t records = size_t(size) / recordSize;
        const size_t take = std::min(records, maxRecords);
        out.resize(take * recordSize);
        ok = take == 0 || PreadExact(fd, out.data(), out.size(), int64_t((records - take) * recordSize));
    }
    FileClose(fd);
    return ok;
}

bool WriteRecords(const std::string& path, const std::vector<uint8_t>& bytes)
{
    return WriteFileAtomic(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace

namespace reply {

bool SetFileTimePacked(const std::string& path, uint32_t packed)
{
    using namespace std::chrono;
    const int y = int(PackedYear(packed));
    const unsigned m = PackedMonth(packed), d = PackedDay(packed);
    const year_month_day ymd{year{y}, month{m}, day{d}};
    if (!ymd.ok())
        return false;
    const sys_seconds t = sys_days{ymd} + hours{PackedHour(packed)} + minutes{PackedMinute(packed)};
    std::error_code ec;
    std::filesystem::last_write_time(SystemPath(path), file_clock::from_sys(t), ec);
    return !ec;
}

uint32_t FileDateNumber(const std::string& path)
{
    using namespace std::chrono;
    std::error_code ec;
    const auto t = std::filesystem::last_write_time(SystemPath(path), ec);
    if (ec)
        return 0;
    const year_month_day ymd{floor<days>(file_clock::to_sys(t))};
    // 7 March 2024 gives 20240000 + 300 + 7 = 20240307, so these numbers sort in date order.
    return uint32_t(int(ymd.year()) * 10000 + int(unsigned(ymd.month())) * 100 + int(unsigned(ymd.day())));
}

}  // namespace reply

// Bar file merge: see the header. The three cases (all new before, all new after, interleaved)
// give the same result as one ordered merge, which is what is written.
bool MergeBars(const std::string& path, const BAR32* records, int count, int periodKind, uint32_t fileTime)
{
    if (!records || count <= 0)
        return false;
    std::vector<BAR32> batch(records, records + count);
    const bool dayKind = periodKind >= 8 && periodKind <= 12;
    for (int i = 0; i < count; ++i) {
        // This must precede the checks below: two bars of one day then have equal times and the
        // batch is refused as a duplicate.
        if (dayKind)
            batch[size_t(i)].time &= ~uint32_t(0x7FF);
        if ((batch[size_t(i)].time >> 16) < 16)
            return false;
        // The merge walks the batch once with a single index, so it relies on this order.
        if (i > 0 && batch[size_t(i)].time <= batch[size_t(i) - 1].time)
            return false;
    }

    std::vector<uint8_t> tail;
    if (!ReadTail(path, sizeof(BAR32), kMaxMergedBars, tail))
        return false;
    const size_t oldCount = tail.size() / sizeof(BAR32);
    const auto* old = reinterpret_cast<const BAR32*>(tail.data());

    std::vector<BAR32> merged;
    merged.reserve(oldCount + batch.size());
    size_t i = 0, j = 0;
    while (i < oldCount || j < batch.size()) {
        // An old bar is taken only while strictly older; equal times go to the other branch. Old
        // 10, 20, 30 and new 20, 25 give 10, 20 (new), 25, 30.
        if (j == batch.size() || (i < oldCount && old[i].time < batch[j].time)) {
            merged.push_back(old[i++]);
        } else {
            if (i < oldCount && old[i].time == batch[j].time)
                ++i;  // the new bar replaces the old one
            merged.push_back(batch[j++]);
        }
    }
    // The oldest bars go first: 15000 old bars and 3 later ones lose the first 3.
    if (merged.size() > size_t(kMaxMergedBars))
        merged.erase(merged.begin(), merged.end() - kMaxMergedBars);

    std::vector<uint8_t> bytes(merged.size() * sizeof(BAR32));
    std::memcpy(bytes.data(), merged.data(), bytes.size());
    if (!WriteRecords(path, bytes))
        return false;
    // Set after the write, which would otherwise change it. The result is ignored, so the merge
    // succeeds even when the time cannot be set.
    if (fileTime)
        reply::SetFileTimePacked(path, fileTime);
    return true;
}

bool MergeRecords108(const std::string& path, const uint8_t* records, int count)
{
    if (!records || count <= 0)
        return false;
    const auto key = [](const uint8_t* r) {
        uint32_t v;
        std::memcpy(&v, r, 4);
        return v;
    };
    // Equal neighbours pass here, unlike in MergeBars; only a falling key refuses the batch.
    for (int i = 1; i < count; ++i)
        if (key(records + size_t(i) * kRecord108) < key(records + size_t(i - 1) * kRecord108))
            return false;

    // Append in place when the batch follows the file; a failed append cuts the file back.
    const int fd = FileOpen(path, kFileRead | kFileWrite, FileDisposition::OpenAlways);
    if (fd < 0)
        return false;
    const int64_t size = FileSize(fd);
    // Rounds down to whole records, so 250 bytes give 216. A failed size query gives -1, which
    // rules out the append and returns false further down.
    const int64_t whole = size >= 0 ? size / int64_t(kRecord108) * int64_t(kRecord108) : -1;
    uint8_t last[kRecord108];
    const bool append = whole == 0 ||
                        (whole > 0 && PreadExact(fd, last, kRecord108, whole - int64_t(kRecord108)) &&
                         key(last) <= key(records));
    if (append) {
        const size_t n = size_t(count) * kRecord108;
        // Writing starts after the last whole record, over any partial one. With size 250 and one
        // new record, it writes at 216 and the file ends at 324.
        const bool ok = FileSeek(fd, whole, 0) == whole && FileWrite(fd, records, n) == int64_t(n);
        if (!ok)
            FileTruncate(fd, size);
        else if (whole != size)
            FileTruncate(fd, whole + int64_t(n));
        FileClose(fd);
        return ok;
    }
    // Closed before ReadTail and WriteRecords use the same path.
    FileClose(fd);
    if (whole < 0)
        return false;

    std::vector<uint8_t> tail;
    if (!ReadTail(path, kRecord108, 1024, tail))
        return false;
    const int oldCount = int(tail.size() / kRecord108);
    // Backwards from the newest, at most 1023 records.
    std::vector<const uint8_t*> out;
    // The list holds pointers into tail and records, so neither may change before the copy below.
    out.reserve(1023);
    int i = oldCount - 1, j = count - 1;
    while (int(out.size()) < 1023 && (i >= 0 || j >= 0)) {
        const uint8_t* o = i >= 0 ? tail.data() + size_t(i) * kRecord108 : nullptr;
        const uint8_t* n = j >= 0 ? records + size_t(j) * kRecord108 : nullptr;
        // The larger key is taken first. Old 5, 7 and new 6, 7 give 7 (new), 6, 5.
        if (!o || (n && key(n) >= key(o))) {
            if (o && key(n) == key(o))
                --i;  // the new record wins the tie
            out.push_back(n);
            --j;
        } else {
            out.push_back(o);
            --i;
        }
    }
    std::vector<uint8_t> bytes(out.size() * kRecord108);
    // The list runs from newest to oldest, so it is read from its end to restore ascending order.
    for (size_t k = 0; k < out.size(); ++k)
        std::memcpy(bytes.data() + k * kRecord108, out[out.size() - 1 - k], kRecord108);
    return WriteRecords(path, bytes);
}
