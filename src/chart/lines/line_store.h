#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chart/lines/record_file.h"

// linerec.dat: the drawn lines of every chart, by market code, instrument code and period.
// "VSL6", uint32 count, then 356-byte records (little-endian).
#pragma pack(push, 1)
struct LKEEPER {
    char paneName[16];    // the indicator of the line's pane, 16 raw bytes
    int32_t period;       // the chart's period code
    char marketCode[9];   // NUL-terminated
    char code[7];         // NUL-terminated
    int16_t kind;
    uint32_t time0;
    uint32_t time1;       // 0 for one-anchor kinds
    uint16_t zero;
    float price0;
    float price1;
    char text[256];       // the caption (kind 15), NUL-terminated
    int32_t fontHeight;
    uint32_t colour;      // 0x00BBGGRR
    uint32_t fontStyle;   // 1 bold, 2 italic, 4 underline, 8 strike-out
    char fontName[32];    // NUL-terminated
};
#pragma pack(pop)
static_assert(sizeof(LKEEPER) == 356);

// Whose lines: compared without regard to letter case, the period exactly.
struct LineOwner {
    std::string marketCode;
    std::string code;
    int32_t period = 0;

    bool Owns(const LKEEPER& r) const;
};

// The store: every read bounds the record count by the file's size (a lying count or a truncated
// record costs only what is not there); every save rewrites the whole file into a temporary file
// renamed over the old one, so a failed or interrupted save leaves the old file as it was.
class TLineStore final {
public:
    static constexpr uint32_t kMaxLinesPerChart = 128;
    static constexpr size_t kMaxFileBytes = 8 + size_t(sizeof(LKEEPER)) * 200000;

    explicit TLineStore(std::string path) : m_path(std::move(path)) {}
    const std::string& Path() const { return m_path; }

    using ReadResult = linefiles::ReadResult;
    // Every record the file holds (none unless Read).
    ReadResult ReadAll(std::vector<LKEEPER>& out) const;
    // The owner's records in file order, at most kMaxLinesPerChart.
    std::vector<LKEEPER> Load(const LineOwner& owner) const;
    // Replaces the owner's records by these (at most kMaxLinesPerChart), the others kept in their
    // order; no records remove the owner's. A file of another kind is started afresh. False when
    // the file could not be read or written (it is then unchanged).
    bool Save(const LineOwner& owner, const std::vector<LKEEPER>& records, std::string* error = nullptr) const;

private:
    std::string m_path;
};

// Copies text into a fixed field, NUL-terminated (cut to fit).
void CopyField(char* field, size_t size, const char* text);
