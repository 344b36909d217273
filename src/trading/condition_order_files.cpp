/*
 * Turns the conditional-order files of an account into records in memory and back. Each file is a
 * 6-byte magic followed by records of one size, so the loaders check the magic, then step through
 * the whole records and leave out an incomplete last one. The savers build the complete file as
 * one string for WriteFileAtomic. No state is kept between calls, so adding to the history reads
 * the file again first.
 */
#include "trading/condition_order_files.h"

#include <cstring>

#include "platform/files.h"

namespace trading {

namespace {

constexpr size_t kMagicSize = 6;
constexpr size_t kFiredSize = 88;
constexpr size_t kFiredKept = 100, kFiredMost = 150;

bool Read(const std::string& path, size_t recordSize, std::string& bytes)
{
    return ReadWholeFile(path, kMagicSize + recordSize * kMaxConditionRecords, bytes);
}

}  // namespace

ConditionListLoad LoadConditionOrders(const std::string& path, uint32_t tradeDate,
                                      bool (*isKnown)(void* context, std::string_view code), void* context,
                                      std::vector<ConditionOrderSaved>& out)
{
    out.clear();
    if (!FileExists(path))
        return ConditionListLoad::Missing;
    std::string bytes;
    // The record size is unknown until the magic is read, so the bound uses the largest, 88. A
    // failed read or fewer than 6 bytes leaves the magic empty, which ends as an unknown form.
    const bool read = Read(path, 88, bytes) && bytes.size() >= kMagicSize;
    const std::string_view magic = read ? std::string_view(bytes).substr(0, kMagicSize) : std::string_view();
    int version = 0;
    size_t size = 0;
    if (magic == "VMDL13")
        version = 13, size = 88;
    else if (magic == "VMDL12")
        version = 12, size = 80;
    else if (magic == "VMDL11")
        version = 11, size = 72;
    else if (magic == "VMDL10")
        version = 10, size = 72;
    if (version == 0) {
        // Kept for the user to look at; the pending list starts empty.
        MoveFileReplace(path, path + ".bad");
        return ConditionListLoad::Unknown;
    }
    for (size_t at = kMagicSize; at + size <= bytes.size(); at += size) {
        ConditionOrderSaved o {};
        // Bytes 48 to 71, the stops, are taken from version 13 alone and stay 0 otherwise.
        // Versions 10 and 11 take no date either, so their orders become permanent.
        if (version >= 12) {
            std::memcpy(&o, bytes.data() + at, 48);
            std::memcpy(reinterpret_cast<char*>(&o) + 72, bytes.data() + at + 72, size - 72);
            if (version == 13)
                std::memcpy(reinterpret_cast<char*>(&o) + 48, bytes.data() + at + 48, 24);
            else
                o.reorder = 1;
            if (o.validDate != 0 && uint32_t(o.validDate) < tradeDate)
                continue;
        } else {
            std::memcpy(&o, bytes.data() + at, 48);
            // Version 10 stored the price mode one lower: its 0 becomes 1.
            o.reorder = 1;
            if (version == 10)
                ++o.priceMode;
        }
        o.code[7] = 0;
        if (isKnown && !isKnown(context, std::string_view(o.code, strnlen(o.code, 8))))
            continue;
        out.push_back(o);
    }
    return ConditionListLoad::Loaded;
}

bool SaveConditionOrders(const std::string& path, const std::vector<ConditionOrderSaved>& orders)
{
    std::string bytes("VMDL13");
    for (const ConditionOrderSaved& o : orders)
        bytes.append(reinterpret_cast<const char*>(&o), sizeof o);
    return WriteFileAtomic(path, bytes);
}

bool LoadConditionPresets(const std::string& path, std::vector<std::string>& out)
{
    out.clear();
    std::string bytes;
    if (!Read(path, kPresetSize, bytes) || bytes.compare(0, kMagicSize, "VMPCO1") != 0)
        return false;
    for (size_t at = kMagicSize; at + kPresetSize <= bytes.size(); at += kPresetSize)
        out.push_back(bytes.substr(at, kPresetSize));
    return true;
}

bool SaveConditionPresets(const std::string& path, const std::vector<std::string>& presets)
{
    std::string bytes("VMPCO1");
    for (std::string p : presets) {
        // Cut or zero-filled to 120 bytes, since the reader finds preset i at 6 + 120 * i.
        p.resize(kPresetSize, '\0');
        bytes += p;
    }
    return WriteFileAtomic(path, bytes);
}

std::vector<std::string> ReadFiredOrders(const std::string& path)
{
    std::vector<std::string> out;
    std::string bytes;
    if (!Read(path, kFiredSize, bytes) || bytes.compare(0, kMagicSize, "VMDD11") != 0)
        return out;
    const size_t n = (bytes.size() - kMagicSize) / kFiredSize;
    for (size_t i = n > kFiredKept ? n - kFiredKept : 0; i < n; ++i)
        out.push_back(bytes.substr(kMagicSize + i * kFiredSize, kFiredSize));
    return out;
}

bool AppendFiredOrder(const std::string& path, const ConditionOrderSaved& order, const uint16_t firedAt[8])
{
    std::string bytes;
    if (!Read(path, kFiredSize, bytes) || bytes.compare(0, kMagicSize, "VMDD11") != 0)
        bytes = "VMDD11";
    // An incomplete last record is cut off first, or the new one would start between two record
    // boundaries: 6 + 88 + 30 bytes become 94.
    bytes.resize(kMagicSize + (bytes.size() - kMagicSize) / kFiredSize * kFiredSize);
    bytes.append(reinterpret_cast<const char*>(&order), 72);
    bytes.append(reinterpret_cast<const char*>(firedAt), 16);
    const size_t n = (bytes.size() - kMagicSize) / kFiredSize;
    // The 151st record drops the oldest 51, so the next 50 appends trim nothing.
    if (n > kFiredMost)
        bytes.erase(kMagicSize, (n - kFiredKept) * kFiredSize);
    return WriteFileAtomic(path, bytes);
}

}  // namespace trading
