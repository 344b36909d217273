/*
 * Reads the fixed-size records of an index file and cuts the section texts they point at out of
 * the text file beside it. A caller picks a record from ReadIndexFile and hands it to
 * ReadSectionText, which passes its start and length through BoundRange before sizing a buffer.
 * Nothing is kept between calls, and each file is closed again before the function returns.
 */
#include "info/info_index.h"

#include <algorithm>
#include <cstring>

#include "platform/files.h"

namespace info {
namespace {

// Builds the value byte by byte, lowest first, because the fields sit at odd offsets such as 3 and
// 7 where a direct 32-bit load could be misaligned. Bytes E8 03 00 00 give 1000.
uint32_t U32At(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

std::string FieldText(const uint8_t* p, size_t width)
{
    // A field that fills its whole width has no NUL, so the search stops at the width and the full
    // field is taken.
    const void* nul = std::memchr(p, 0, width);
    const size_t n = nul ? size_t(static_cast<const uint8_t*>(nul) - p) : width;
    return std::string(reinterpret_cast<const char*>(p), n);
}

}  // namespace

// The caller must supply at least 163 readable bytes, since the last field begins at 159.
InfoIndexRecord ParseIndexRecord(const uint8_t* record)
{
    InfoIndexRecord r;
    r.date = U32At(record + 3);
    r.time = U32At(record + 7);
    r.titleGbk = FieldText(record + 11, 64);
    r.keyGbk = FieldText(record + 75, 80);
    r.start = int32_t(U32At(record + 155));
    r.length = int32_t(U32At(record + 159));
    return r;
}

std::vector<InfoIndexRecord> ReadIndexFile(const std::string& path, size_t maxRecords, bool fromEnd)
{
    std::vector<InfoIndexRecord> records;
    const int fd = FileOpen(path, kFileRead, FileDisposition::OpenExisting);
    if (fd < 0)
        return records;
    const int64_t size = FileSize(fd);
    // A 1000-byte file holds 3 whole records; with maxRecords 2 and fromEnd set, reading starts at
    // record 1. A size of 0 or below gives no records.
    const size_t count = size > 0 ? size_t(size) / kIndexRecordSize : 0;
    const size_t take = std::min(count, maxRecords);
    const size_t first = fromEnd ? count - take : 0;
    std::vector<uint8_t> bytes(take * kIndexRecordSize);
    if (take && PreadExact(fd, bytes.data(), bytes.size(), int64_t(first * kIndexRecordSize))) {
        records.reserve(take);
        for (size_t i = 0; i < take; ++i)
            records.push_back(ParseIndexRecord(bytes.data() + i * kIndexRecordSize));
    }
    FileClose(fd);
    return records;
}

TextRange BoundRange(int32_t start, int32_t length, int64_t fileSize)
{
    if (fileSize <= 0)
        return {};
    // Tested before the general check, which would turn -1 into an empty range.
    if (start == -1)
        return {0, fileSize};
    if (start < 0 || start >= fileSize || length <= 0)
        return {int64_t(std::max(start, 0)), 0};
    // Start 100 and length 50 in a 120-byte file give 20 bytes. The subtraction is done in 64 bits
    // and the result fits the file.
    return {start, std::min<int64_t>(length, fileSize - start)};
}

bool ReadSectionText(const std::string& textPath, const InfoIndexRecord& record, std::string& outGbk)
{
    outGbk.clear();
    const int fd = FileOpen(textPath, kFileRead, FileDisposition::OpenExisting);
    if (fd < 0)
        return false;
    const TextRange range = BoundRange(record.start, record.length, FileSize(fd));
    bool ok = range.length > 0;
    if (ok) {
        outGbk.resize(size_t(range.length));
        ok = PreadExact(fd, outGbk.data(), outGbk.size(), range.offset);
    }
    FileClose(fd);
    if (!ok || outGbk.empty() || outGbk[0] == '\0') {
        outGbk.clear();
        return false;
    }
    return true;
}

}  // namespace info
