#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// The shape both line stores share: a 4-byte magic, a uint32 record count, then fixed-size records
// (little-endian). Reads believe the count only as far as whole records follow it; writes replace
// the whole file through a temporary file renamed over it.
namespace linefiles {

enum class ReadResult { Read, Missing, Foreign, Unreadable };

// The record bytes of the file (count × recordSize of them after the header).
ReadResult ReadRecordBytes(const std::string& path, const char* magic, size_t recordSize, size_t maxBytes,
                           std::string& bytes, size_t& count);
bool WriteRecordBytes(const std::string& path, const char* magic, const void* records, size_t count, size_t recordSize);

template <class Record>
ReadResult ReadRecords(const std::string& path, const char* magic, size_t maxBytes, std::vector<Record>& out)
{
    out.clear();
    std::string bytes;
    size_t count = 0;
    const ReadResult result = ReadRecordBytes(path, magic, sizeof(Record), maxBytes, bytes, count);
    if (result == ReadResult::Read && count) {
        out.resize(count);
        std::memcpy(out.data(), bytes.data() + 8, count * sizeof(Record));
    }
    return result;
}

template <class Record>
bool WriteRecords(const std::string& path, const char* magic, const std::vector<Record>& records)
{
    return WriteRecordBytes(path, magic, records.data(), records.size(), sizeof(Record));
}

// A NUL-terminated code field equals text, without regard to ASCII case.
bool SameCode(const char* field, size_t size, const std::string& text);

}  // namespace linefiles
