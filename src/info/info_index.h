#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The F10 store of one instrument: "<code><kind>.idx" holds 256-byte section records back to back,
// "<code><kind>.txt" all section texts (GBK) back to back.
//
//   0   3 bytes  not read
//   3   u32      date YYYYMMDD
//   7   u32      time HHMMSS
//   11  char[64] title, NUL-terminated (first byte 0: an empty record)
//   75  char[80] key text, passed back unchanged in the text request
//   155 i32      start in the text file; -1 the whole file
//   159 i32      length in bytes (ignored with start -1)
namespace info {

constexpr size_t kIndexRecordSize = 256;

struct InfoIndexRecord {
    uint32_t date = 0;
    uint32_t time = 0;
    std::string titleGbk;
    std::string keyGbk;
    int32_t start = 0;
    int32_t length = 0;

    bool IsEmpty() const { return titleGbk.empty(); }
};

// The byte range of a section inside a text file of fileSize bytes.
struct TextRange {
    int64_t offset = 0;
    int64_t length = 0;
};

InfoIndexRecord ParseIndexRecord(const uint8_t* record);
// Records of the index file: the first `maxRecords` (fromEnd false) or the last ones (fromEnd true). A
// missing file gives none; a trailing part record is ignored.
std::vector<InfoIndexRecord> ReadIndexFile(const std::string& path, size_t maxRecords, bool fromEnd);

// Start -1 means the whole file. Any other start or length is cut to the file: a start outside it
// or a negative length gives an empty range.
TextRange BoundRange(int32_t start, int32_t length, int64_t fileSize);
// The record's text from the text file, bounded by the file. False when the file cannot be read or
// the section is missing (empty or beginning with a 0 byte): it should be requested.
bool ReadSectionText(const std::string& textPath, const InfoIndexRecord& record, std::string& outGbk);

}  // namespace info
