#include "chart/lines/line_store.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "platform/files.h"

namespace {

constexpr char kMagic[4] = {'V', 'S', 'L', '6'};
constexpr size_t kHeader = 8;

bool SameText(const char* field, size_t size, const std::string& text)
{
    const size_t n = ::strnlen(field, size);
    return n == text.size() && ::strncasecmp(field, text.c_str(), n) == 0;
}

}  // namespace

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
    return r.period == period && SameText(r.marketCode, sizeof r.marketCode, marketCode) &&
           SameText(r.code, sizeof r.code, code);
}

TLineStore::ReadResult TLineStore::ReadAll(std::vector<LKEEPER>& out) const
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
    const size_t present = (bytes.size() - kHeader) / sizeof(LKEEPER);
    const size_t n = std::min<size_t>(count, present);
    out.resize(n);
    if (n)
        std::memcpy(out.data(), bytes.data() + kHeader, n * sizeof(LKEEPER));
    return ReadResult::Read;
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
    kept.insert(kept.end(), records.begin(), records.begin() + ptrdiff_t(added));
    std::string bytes(kHeader + kept.size() * sizeof(LKEEPER), '\0');
    std::memcpy(bytes.data(), kMagic, 4);
    const uint32_t count = uint32_t(kept.size());
    std::memcpy(bytes.data() + 4, &count, 4);
    if (!kept.empty())
        std::memcpy(bytes.data() + kHeader, kept.data(), kept.size() * sizeof(LKEEPER));
    if (!WriteFileAtomic(m_path, bytes)) {
        if (error)
            *error = "linerec.dat cannot be written";
        return false;
    }
    return true;
}
