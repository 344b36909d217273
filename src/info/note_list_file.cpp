/*
 * Reads fixed-size note records from the end of a file and decodes their text and time fields.
 */
#include "info/note_list_file.h"

#include <algorithm>
#include <cstring>

#include "platform/files.h"

namespace info {
namespace {

std::string Field(const uint8_t* p, size_t width)
{
    // A text that fills its whole field has no zero byte and is taken at full width.
    const void* nul = std::memchr(p, 0, width);
    return std::string(reinterpret_cast<const char*>(p),
                       nul ? size_t(static_cast<const uint8_t*>(nul) - p) : width);
}

}  // namespace

std::string NoteRecord::TitleGbk() const { return Field(raw + 8, 80); }
std::string NoteRecord::FileName() const { return Field(raw + 88, 16); }
uint32_t NoteRecord::Stamp() const
{
    return uint32_t(raw[104]) | uint32_t(raw[105]) << 8 | uint32_t(raw[106]) << 16 | uint32_t(raw[107]) << 24;
}

std::vector<NoteRecord> ReadNewestNotes(const std::string& path, size_t maxRecords)
{
    std::vector<NoteRecord> notes;
    const int fd = FileOpen(path, kFileRead, FileDisposition::OpenExisting);
    if (fd < 0)
        return notes;
    const int64_t size = FileSize(fd);
    // The division leaves an incomplete last record out of the count.
    const size_t count = size > 0 ? size_t(size) / kNoteRecordSize : 0;
    const size_t take = std::min(count, maxRecords);
    std::vector<NoteRecord> fileOrder(take);
    // With 3500 records and a limit of 3000, reading starts at record 500, byte 54000. A failed
    // read returns an empty list.
    if (take && PreadExact(fd, fileOrder.data(), take * kNoteRecordSize, int64_t((count - take) * kNoteRecordSize)))
        notes.assign(fileOrder.rbegin(), fileOrder.rend());
    FileClose(fd);
    return notes;
}

}  // namespace info
