/*
 * Keeps the reference lines of many instruments in one file, a record for each. Load reads the
 * whole file and takes the first match. Save reads it too, drops the instrument's records, appends
 * the new one and writes everything back, so a saved instrument moves to the end.
 */
#include "chart/lines/ref_line_store.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "chart/lines/line_store.h"
#include "chart/lines/record_file.h"

namespace {

constexpr char kMagic[4] = {'V', 'S', 'R', '1'};

bool Owns(const REFKEEPER& r, const std::string& marketCode, const std::string& code)
{
    return linefiles::SameCode(r.marketCode, sizeof r.marketCode, marketCode) &&
           linefiles::SameCode(r.code, sizeof r.code, code);
}

}  // namespace

TRefLineStore::ReadResult TRefLineStore::ReadAll(std::vector<REFKEEPER>& out) const
{
    return linefiles::ReadRecords(m_path, kMagic, kMaxFileBytes, out);
}

RefLines TRefLineStore::Load(const std::string& marketCode, const std::string& code) const
{
    RefLines lines;
    std::vector<REFKEEPER> all;
    // The result is not needed: after a missing, foreign or unreadable file the vector is empty,
    // and so are the lines.
    ReadAll(all);
    for (const REFKEEPER& r : all) {
        if (!Owns(r, marketCode, code))
            continue;
        // A skipped infinity takes its decimals with it, so the two vectors stay in step.
        for (uint32_t i = 0; i < kMaxValues && !std::isnan(r.values[i]); ++i) {
            if (!std::isfinite(r.values[i]))
                continue;  // an infinite value is no price: passed over
            lines.values.push_back(r.values[i]);
            lines.decimals.push_back(r.decimals[i]);
        }
        break;
    }
    return lines;
}

bool TRefLineStore::Save(const std::string& marketCode, const std::string& code, const RefLines& lines,
                         std::string* error) const
{
    std::vector<REFKEEPER> all;
    if (ReadAll(all) == ReadResult::Unreadable) {
        if (error)
            *error = "RefLine.dat cannot be read or is too large";
        return false;  // left as it is rather than lose other instruments' lines
    }
    // Every record of the instrument goes (a store with doubles keeps none of them).
    all.erase(std::remove_if(all.begin(), all.end(), [&](const REFKEEPER& r) { return Owns(r, marketCode, code); }),
              all.end());
    REFKEEPER r {};
    size_t n = 0;
    // The shorter vector sets the count, so each stored value has its decimals.
    for (; n < kMaxValues && n < lines.values.size() && n < lines.decimals.size(); ++n) {
        r.values[n] = lines.values[n];
        r.decimals[n] = uint8_t(lines.decimals[n]);
    }
    if (n > 0) {
        CopyField(r.marketCode, sizeof r.marketCode, marketCode.c_str());
        CopyField(r.code, sizeof r.code, code.c_str());
        // Marks the end for Load: three lines put the NaN in values[3]. Sixteen leave no room for
        // it, and Load's own limit ends the list.
        if (n < kMaxValues)
            std::memset(&r.values[n], 0xFF, sizeof(double));
        all.push_back(r);
    }
    if (!linefiles::WriteRecords(m_path, kMagic, all)) {
        if (error)
            *error = "RefLine.dat cannot be written";
        return false;
    }
    return true;
}
