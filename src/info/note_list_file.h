#pragma once

#include <cstdint>
#include <string>
#include <vector>

// notes<n>.ls2: 108-byte note records, oldest first.
//   0 u8 request data; 1 u8 list or market; 2 u16 number; 4 two u16 kept as read
//   8 char[80] title; 88 char[16] text file name; 104 u32 packed time (low 20 bits date ..MMDD,
//   high 12 bits HHMM)
namespace info {

constexpr size_t kNoteRecordSize = 108;
constexpr size_t kMaxNotes = 3000;

struct NoteRecord {
    uint8_t raw[kNoteRecordSize];

    uint8_t Market() const { return raw[1]; }
    uint16_t Number() const { return uint16_t(raw[2] | raw[3] << 8); }
    std::string TitleGbk() const;
    std::string FileName() const;
    uint32_t Stamp() const;
};

// The newest kMaxNotes records of the file (its end), newest first.
std::vector<NoteRecord> ReadNewestNotes(const std::string& path, size_t maxRecords = kMaxNotes);

}  // namespace info
