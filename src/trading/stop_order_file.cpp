/*
 * Names, reads and writes the stop-order files and packs a time into 32 bits. LoadStopFile accepts
 * both body layouts, brings old entries to the current form and passes on those that
 * StopEntryValid accepts; SaveStopFile writes the current layout, so an old file changes layout on
 * its first save. Both build the whole body in memory, and a refused file yields no entries.
 */
#include "trading/stop_order_file.h"

#include <cstring>

#include "platform/files.h"

namespace trading {

namespace {
constexpr char kMagic2[8] = {'v', 'm', 's', 't', 'o', 'p', '2', 0};
constexpr char kMagic1[8] = {'v', 'm', 's', 't', 'o', 'p', '1', 0};
constexpr size_t kOldEntrySize = 48;
}  // namespace

uint32_t PackStopTime(int year, int month, int day, int hour, int minute, int second)
{
    // The year takes the top bits and the second the lowest, so for years 2000 to 2063 a later
    // time packs to a larger number. 09:30:05 gives 5 | 30 << 6 | 9 << 12 = 38789 before the date
    // bits.
    return uint32_t(second & 63) | uint32_t(minute & 63) << 6 | uint32_t(hour & 31) << 12 |
           uint32_t(day & 31) << 17 | uint32_t(month & 15) << 22 | uint32_t((year - 2000) & 63) << 26;
}

std::string StopOrderFileName(const std::string& accountFolder, const std::string& code, char direction, char hedge)
{
    const char d = direction == '2' || direction == '3' ? direction : '1';
    const char h = hedge == '1' || hedge == '3' ? hedge : '0';
    std::string folder = accountFolder;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + "stoporder/" + code + d + h + ".sto";
}

StopFileLoad LoadStopFile(const std::string& path, uint32_t tradeDate, std::vector<StopEntry>& out)
{
    out.clear();
    if (!FileExists(path))
        return StopFileLoad::Missing;
    std::string bytes;
    if (!ReadWholeFile(path, 8 + kMaxStopEntries * sizeof(StopEntry), bytes) || bytes.size() < 8)
        return StopFileLoad::Unknown;
    size_t entrySize = 0;
    if (std::memcmp(bytes.data(), kMagic2, 8) == 0)
        entrySize = sizeof(StopEntry);
    else if (std::memcmp(bytes.data(), kMagic1, 8) == 0)
        entrySize = kOldEntrySize;
    else
        return StopFileLoad::Unknown;
    const size_t body = bytes.size() - 8;
    // The byte limit alone would let 4778 old entries through, as they are shorter, so the count
    // is checked as well.
    if (body % entrySize != 0 || body / entrySize > kMaxStopEntries)
        return StopFileLoad::Unknown;
    for (size_t at = 8; at + entrySize <= bytes.size(); at += entrySize) {
        StopEntry e;
        std::memcpy(&e, bytes.data() + at, entrySize);
        // Just 48 bytes were copied, so the fields behind them are set here; day 0 means no expiry
        // in the test below.
        if (entrySize == kOldEntrySize)
            e.validDay = 0, e.reserved1 = 0;
        e.next = 0;
        if (!PriceSet(e.stopPrice))
            e.trailing = 0;
        // An entry whose day equals the trade date is kept.
        if (e.validDay != 0 && e.validDay < tradeDate)
            continue;
        if (StopEntryValid(e))
            out.push_back(e);
    }
    return StopFileLoad::Loaded;
}

bool SaveStopFile(const std::string& path, const std::vector<StopEntry>& entries)
{
    std::string bytes(kMagic2, 8);
    bytes.reserve(8 + entries.size() * sizeof(StopEntry));
    for (const StopEntry& e : entries) {
        if (!StopEntryValid(e))
            continue;
        StopEntry w = e;
        w.next = 0;
        bytes.append(reinterpret_cast<const char*>(&w), sizeof w);
    }
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && !CreateDirectoryPath(path.substr(0, slash)))
        return false;
    return WriteFileAtomic(path, bytes);
}

}  // namespace trading
