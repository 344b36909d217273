/*
 * Moves parameter values between CVmIndex objects and fixed-size records in one binary file.
 * Loading and saving both read the whole file into a string, check its version, find the record by
 * indicator name and then work on byte offsets. Saving changes the string in memory and writes it
 * back whole. The CVmIndex methods at the end pass in the library that supplies fallback values.
 */
#include "formula/param_values_file.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/util_data.h"
#include "formula/vm_index.h"
#include "formula/vm_index_manager.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/paths.h"

namespace formula {

namespace {

constexpr uint32_t kVersion = 1;
// 64 MiB, room for the version and 32,513 whole records.
constexpr size_t kMaxFileBytes = size_t(64) << 20;

std::string g_overridePath;

size_t ValueOffset(uint32_t param, uint32_t slot)
{
    // Parameter 2, slot 3 is at 16 + (32 + 3) * 8 = 296. Slot 16 would land on slot 0 of the next
    // parameter, so callers check the slot first.
    return 16 + (size_t(16) * param + slot) * 8;
}

double ValueAt(const char* record, uint32_t param, uint32_t slot)
{
    double v;
    // Records start 4 bytes into the file, so their doubles need not be aligned; memcpy reads them
    // at any address.
    std::memcpy(&v, record + ValueOffset(param, slot), 8);
    return v;
}

void SetValueAt(char* record, uint32_t param, uint32_t slot, double v)
{
    std::memcpy(record + ValueOffset(param, slot), &v, 8);
}

bool HasName(const char* record, const char* name)
{
    // A stored name may fill all 16 bytes without a NUL; the 17th byte ends it.
    char stored[17] = {};
    std::memcpy(stored, record, 16);
    return GbkCompareNoCase(stored, std::string_view(name, strnlen(name, 16))) == 0;
}

// Offset of the record of that name, or npos; records after the 4-byte
// version, a partial record at the end ignored.
size_t FindRecord(const std::string& file, const char* name)
{
    // Needs a file of at least 4 bytes, which HasVersion ensures; on a shorter one the unsigned
    // subtraction would wrap.
    for (size_t at = 4; file.size() - at >= kParamRecordSize; at += kParamRecordSize) {
        if (HasName(file.data() + at, name))
            return at;
    }
    return std::string::npos;
}

bool HasVersion(const std::string& file)
{
    uint32_t version = 0;
    if (file.size() < 4)
        return false;
    std::memcpy(&version, file.data(), 4);
    return version == kVersion;
}

uint32_t UsedParams(const CVmIndex& index)
{
    return index.paramCount < CVmIndex::kMaxParams ? index.paramCount : CVmIndex::kMaxParams;
}

}  // namespace

void SetParamValuesFile(std::string path)
{
    g_overridePath = std::move(path);
}

std::string ParamValuesFile()
{
    if (!g_overridePath.empty())
        return g_overridePath;
    // Loading and saving take an empty path as nothing to do.
    if (!UtilData())
        return std::string();
    return SystemPath(UtilData()->UserFile("iparam.dat"));
}

void LoadParamValues(CVmIndex& index, uint8_t slot, const CVmIndexManager* library)
{
    const uint32_t count = UsedParams(index);
    if (index.name[0] == '\0' || count == 0 || slot >= kParamSlots)
        return;
    const CVmIndex* source = library ? library->FindIndex(index.name) : nullptr;
    const std::string path = ParamValuesFile();
    if (path.empty())
        return;
    std::string file;
    if (!FileExists(path)) {
        if (source) {
            // Parameters beyond the library's count keep the values they have.
            for (uint32_t i = 0; i < count && i < source->paramCount; ++i)
                index.params[i].value = source->params[i].value;
        }
        return;
    }
    if (!ReadWholeFile(path, kMaxFileBytes, file))
        return;
    if (!HasVersion(file)) {
        DeleteFile(path);  // replaced by the next save
        return;
    }
    const size_t at = FindRecord(file, index.name);
    if (at == std::string::npos)
        return;
    for (uint32_t i = 0; i < count; ++i) {
        CVmIndexParam& p = index.params[i];
        const double v = ValueAt(file.data() + at, i, slot);
        // Tested before the range, since infinity would otherwise be clamped instead of becoming
        // the default. With a range of 1 to 100, a stored 250 gives 100 and a stored 0 gives 1.
        if (!std::isfinite(v))
            p.value = p.defaultValue;
        else if (v > p.max)
            p.value = p.max;
        else if (!(v >= p.min))
            p.value = p.min;
        else
            p.value = v;
    }
}

void SaveParamValues(const CVmIndex& index, uint8_t slot, const CVmIndexManager* library)
{
    const uint32_t count = UsedParams(index);
    if (index.name[0] == '\0' || count == 0 || slot >= kParamSlots)
        return;
    const std::string path = ParamValuesFile();
    if (path.empty())
        return;
    const CVmIndex* source = library ? library->FindIndex(index.name) : nullptr;

    // The new record. Parameters the indicator does not have are 0; without a
    // library indicator the other slots take the current values too.
    std::vector<char> record(kParamRecordSize, 0);
    std::memcpy(record.data(), index.name, strnlen(index.name, 15));
    for (uint32_t i = 0; i < count; ++i) {
        const double current = index.params[i].value;
        const double fallback = source && i < source->paramCount ? source->params[i].value : current;
        // With a current value of 12, a library value of 5 and slot 3, slot 3 gets 12 and the
        // other fifteen get 5; with slot 0 all sixteen get 12.
        for (uint32_t j = 0; j < kParamSlots; ++j)
            SetValueAt(record.data(), i, j, (slot == 0 || j == slot) ? current : fallback);
    }

    std::string file;
    if (!ReadWholeFile(path, kMaxFileBytes, file) || !HasVersion(file)) {
        // Starting again from just the version keeps the size at 4 or more, as the search and the
        // subtraction below need.
        file.assign(4, '\0');
        const uint32_t version = kVersion;
        std::memcpy(file.data(), &version, 4);
    }
    const size_t at = FindRecord(file, index.name);
    if (at == std::string::npos) {
        // FindRecord steps in whole records, so a new one must start on a record boundary: 2168
        // bytes are cut to 4 + 2064 = 2068 before appending.
        file.resize(4 + (file.size() - 4) / kParamRecordSize * kParamRecordSize);  // a partial record goes
        file.append(record.data(), record.size());
    } else if (slot != 0) {
        // Only this slot is touched; the record's other slots keep what the user saved there.
        for (uint32_t i = 0; i < count; ++i)
            SetValueAt(file.data() + at, i, slot, index.params[i].value);
    } else {
        std::memcpy(file.data() + at, record.data(), record.size());
    }
    WriteFileAtomic(path, file);
}

}  // namespace formula

// Loads the rest of the chain first, so the last indicator is loaded first.
void CVmIndex::LoadParamValues(uint8_t slot)
{
    // The chain links forward only, so its pointers are collected to walk it backwards.
    std::vector<CVmIndex*> chain;
    for (CVmIndex* i = this; i; i = i->next)
        chain.push_back(i);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        formula::LoadParamValues(**it, slot, VmIndexManager());
}

void CVmIndex::SaveParamValues(uint8_t slot)
{
    // Saves this indicator alone, while loading covers the chain.
    formula::SaveParamValues(*this, slot, VmIndexManager());
}
