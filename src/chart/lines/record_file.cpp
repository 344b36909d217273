/*
 * Moves records between a file and raw bytes, on which the header's templates build typed vectors.
 * The bytes read keep the 8-byte header in front of the records.
 */
#include "chart/lines/record_file.h"

#include <algorithm>
#include <strings.h>

#include "platform/files.h"

namespace linefiles {

namespace {

constexpr size_t kHeader = 8;

}  // namespace

ReadResult ReadRecordBytes(const std::string& path, const char* magic, size_t recordSize, size_t maxBytes,
                           std::string& bytes, size_t& count)
{
    bytes.clear();
    count = 0;
    if (!FileExists(path))
        return ReadResult::Missing;
    if (!ReadWholeFile(path, maxBytes, bytes))
        return ReadResult::Unreadable;
    if (bytes.size() < kHeader || std::memcmp(bytes.data(), magic, 4) != 0)
        return ReadResult::Foreign;
    uint32_t stated = 0;
    std::memcpy(&stated, bytes.data() + 4, 4);
    // With 160-byte records, a 500-byte file that states 10 gives min(10, 492 / 160) = 3; the 12
    // bytes left over are ignored.
    count = std::min<size_t>(stated, (bytes.size() - kHeader) / recordSize);
    return ReadResult::Read;
}

bool WriteRecordBytes(const std::string& path, const char* magic, const void* records, size_t count, size_t recordSize)
{
    std::string bytes(kHeader + count * recordSize, '\0');
    std::memcpy(bytes.data(), magic, 4);
    const uint32_t n = uint32_t(count);
    std::memcpy(bytes.data() + 4, &n, 4);
    if (count)
        std::memcpy(bytes.data() + kHeader, records, count * recordSize);
    return WriteFileAtomic(path, bytes);
}

bool SameCode(const char* field, size_t size, const std::string& text)
{
    // Stops at the field's size when there is no NUL; the lengths must agree, so a mere prefix
    // does not match.
    const size_t n = ::strnlen(field, size);
    return n == text.size() && ::strncasecmp(field, text.c_str(), n) == 0;
}

}  // namespace linefiles
