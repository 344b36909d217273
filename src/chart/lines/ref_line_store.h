#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chart/lines/record_file.h"

// RefLine.dat: the reference lines of the main pane's indicator per instrument.
// "VSR1", uint32 count, then 160-byte records (little-endian).
#pragma pack(push, 1)
struct REFKEEPER {
    char marketCode[9];   // NUL-terminated
    char code[7];         // NUL-terminated
    uint8_t decimals[16]; // of each value
    double values[16];    // in order; after the last of fewer than 16 a NaN of all bits set, then 0
};
#pragma pack(pop)
static_assert(sizeof(REFKEEPER) == 160);

// One instrument's reference lines, at most 16.
struct RefLines {
    std::vector<double> values;
    std::vector<int32_t> decimals;
};

// The store: reads bound the record count by the file's size; saves rewrite the whole file into
// a temporary file renamed over the old one (a failed save leaves the old file as it was).
class TRefLineStore final {
public:
    static constexpr uint32_t kMaxValues = 16;
    static constexpr size_t kMaxFileBytes = 8 + size_t(sizeof(REFKEEPER)) * 200000;

    explicit TRefLineStore(std::string path) : m_path(std::move(path)) {}

    using ReadResult = linefiles::ReadResult;
    ReadResult ReadAll(std::vector<REFKEEPER>& out) const;
    // The first record of the instrument (codes compared without regard to case): its values up to
    // the first NaN; none when there is no record.
    RefLines Load(const std::string& marketCode, const std::string& code) const;
    // Replaces the instrument's record by one holding these lines (the first 16); none removes it.
    // A file of another kind is started afresh. False when the file could not be read or written.
    bool Save(const std::string& marketCode, const std::string& code, const RefLines& lines,
              std::string* error = nullptr) const;

private:
    std::string m_path;
};
