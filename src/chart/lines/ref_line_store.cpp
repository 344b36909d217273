#include "chart/lines/ref_line_store.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "chart/lines/line_store.h"
#include "platform/files.h"

namespace {

constexpr char kMagic[4] = {'V', 'S', 'R', '1'};
constexpr size_t kHeader = 8;

bool SameText(const char* field, size_t size, const std::string& text)
{
    const size_t n = ::strnlen(field, size);
    return n == text.size() && ::strncasecmp(field, text.c_str(), n) == 0;
}

bool Owns(const REFKEEPER& r, const std::string& marketCode, const std::string& code)
{
    return SameText(r.marketCode, sizeof r.marketCode, marketCode) && SameText(r.code, sizeof r.code, code);
}

}  // namespace

TRefLineStore::ReadResult TRefLineStore::ReadAll(std::vector<REFKEEPER>& out) const
{
    out.clear();
    if (!FileExists(m_path))
        return ReadResult::Missing;
    std::string bytes;
    if (!ReadWholeFile(m_path, kMaxFileBytes, bytes))
        return ReadResult::Unreadable;
    if (bytes.size() < kHeader || std::memcmp(bytes.data(), kMagic, 4) != 0)
        return ReadResult::Foreign;
    uint32_t count = 0;
    std::memcpy(&count, bytes.data() + 4, 4);
    // The count is believed only as far as whole records follow it.
    const size_t n = std::min<size_t>(count, (bytes.size() - kHeader) / sizeof(REFKEEPER));
    out.resize(n);
    if (n)
        std::memcpy(out.data(), bytes.data() + kHeader, n * sizeof(REFKEEPER));
    return ReadResult::Read;
}

RefLines TRefLineStore::Load(const std::string& marketCode, const std::string& code) const
{
    RefLines lines;
    std::vector<REFKEEPER> all;
    ReadAll(all);
    for (const REFKEEPER& r : all) {
        if (!Owns(r, marketCode, code))
            continue;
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
    for (; n < kMaxValues && n < lines.values.size() && n < lines.decimals.size(); ++n) {
        r.values[n] = lines.values[n];
        r.decimals[n] = uint8_t(lines.decimals[n]);
    }
    if (n > 0) {
        CopyField(r.marketCode, sizeof r.marketCode, marketCode.c_str());
        CopyField(r.code, sizeof r.code, code.c_str());
        if (n < kMaxValues)
            std::memset(&r.values[n], 0xFF, sizeof(double));
        all.push_back(r);
    }
    std::string bytes(kHeader + all.size() * sizeof(REFKEEPER), '\0');
    std::memcpy(bytes.data(), kMagic, 4);
    const uint32_t count = uint32_t(all.size());
    std::memcpy(bytes.data() + 4, &count, 4);
    if (!all.empty())
        std::memcpy(bytes.data() + kHeader, all.data(), all.size() * sizeof(REFKEEPER));
    if (!WriteFileAtomic(m_path, bytes)) {
        if (error)
            *error = "RefLine.dat cannot be written";
        return false;
    }
    return true;
}
