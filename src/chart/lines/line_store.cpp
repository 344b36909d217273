/*
 * Keeps the lines of all charts in one file and picks out one owner's by LineOwner::Owns. Load
 * filters the records read; Save reads them all, drops the owner's, appends the new ones and
 * writes the whole set back.
 */
#include "chart/lines/line_store.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "chart/lines/record_file.h"

namespace {

constexpr char kMagic[4] = {'V', 'S', 'L', '6'};

}  // namespace

// Text must not point into field, which is zeroed before the copy. Null text leaves the field all
// zeros.
void CopyField(char* field, size_t size, const char* text)
{
    if (size == 0)
        return;
    const size_t n = text ? ::strnlen(text, size - 1) : 0;
    std::memset(field, 0, size);
    if (n)
        std::memcpy(field, text, n);
}

bool LineOwner::Owns(const LKEEPER& r) const
{
    return r.period == period && linefiles::SameCode(r.marketCode, sizeof r.marketCode, marketCode) &&
           linefiles::SameCode(r.code, sizeof r.code, code);
}

TLineStore::ReadResult TLineStore::ReadAll(std::vector<LKEEPER>& out) const
{
    return linefiles::ReadRecords(m_path, kMagic, kMaxFileBytes, out);
}

std::vector<LKEEPER> TLineStore::Load(const LineOwner& owner) const
{
    std::vector<LKEEPER> all;
    std::vector<LKEEPER> mine;
    ReadAll(all);
    for (const LKEEPER& r : all) {
        if (!owner.Owns(r))
            continue;
        if (mine.size() >= kMaxLinesPerChart)
            break;
        LKEEPER copy = r;
        // Bytes from the file may lack a terminator, so the copy gets one in both text fields.
        copy.text[sizeof copy.text - 1] = 0;
        copy.fontName[sizeof copy.fontName - 1] = 0;
        mine.push_back(copy);
    }
    return mine;
}

bool TLineStore::Save(const LineOwner& owner, const std::vector<LKEEPER>& records, std::string* error) const
{
    std::vector<LKEEPER> all;
    if (ReadAll(all) == ReadResult::Unreadable) {
        if (error)
            *error = "linerec.dat cannot be read or is too large";
        return false;  // left as it is rather than lose other charts' lines
    }
    // A file of another kind is started afresh (ReadAll gave no records).
    std::vector<LKEEPER> kept;
    kept.reserve(all.size() + records.size());
    for (const LKEEPER& r : all)
        if (!owner.Owns(r))
            kept.push_back(r);
    const size_t added = std::min<size_t>(records.size(), kMaxLinesPerChart);
    // The owner's records move to the end: saving X over A1 B1 A2 for owner A leaves B1 X. Records
    // beyond the first 128 are not written.
    kept.insert(kept.end(), records.begin(), records.begin() + ptrdiff_t(added));
    if (!linefiles::WriteRecords(m_path, kMagic, kept)) {
        if (error)
            *error = "linerec.dat cannot be written";
        return false;
    }
    return true;
}
