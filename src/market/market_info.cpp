/*
 * Translates market records between their fixed little-endian byte layout and TMarketInfo.
 * Decoding bounds the counts and minutes, so code that loops over classes and sessions stays
 * inside the arrays. Encoding starts from the raw bytes kept by the decoder and overwrites the
 * known fields, so bytes that are not decoded survive a round trip.
 */
#include "market/market_info.h"

#include <algorithm>
#include <cstring>

namespace market {

TMarketInfo DecodeMarketRecord(const uint8_t* record)
{
    using namespace mkinfo;
    TMarketInfo info;
    std::memcpy(info.raw.data(), record, kRecordSize);
    info.kind = record[kKind];
    info.folder = std::string(FieldText(reinterpret_cast<const char*>(record + kFolder), kFolderSize));
    info.extension = std::string(FieldText(reinterpret_cast<const char*>(record + kExtension), kExtensionSize));
    // The cast to int16_t restores the sign before clamping: 0xFFFF reads as -1, where the
    // unsigned value would end up as 23.
    info.hourOffset = std::clamp<int>(int16_t(LoadLE16(record + kHourOffset)), -23, 23);
    info.capacity = LoadLE16(record + kCapacity);
    info.classCount = std::min<int>(LoadLE16(record + kClassCount), kMaxClasses);
    // Decodes the full class array, including entries at and beyond classCount.
    for (int c = 0; c < kMaxClasses; ++c) {
        const uint8_t* rec = record + kClasses + size_t(c) * kClassSize;
        TClassInfo& cls = info.classes[c];
        cls.sessionCount = std::min<int>(rec[kSessionCount], kMaxSessions);
        int total = 0;
        for (int s = 0; s < cls.sessionCount; ++s) {
            const int start = std::min<int>(LoadLE16(rec + kSessionStart + 2 * s), kMinutesPerDay);
            // The lower bound is the session's own start, so a reversed session becomes empty:
            // start 900 with end 800 turns into 900 to 900 and adds nothing to the total.
            const int end = std::clamp<int>(LoadLE16(rec + kSessionEnd + 2 * s), start, kMinutesPerDay);
            cls.start[s] = uint16_t(start);
            cls.end[s] = uint16_t(end);
            total += end - start;
        }
        // Sessions are not checked for overlap, so their sum can exceed one day; the cap keeps
        // tradingMinutes within it.
        cls.tradingMinutes = uint16_t(std::min(total, kMinutesPerDay));
        cls.dayEnd = uint16_t(std::min<int>(LoadLE16(rec + kDayEnd), kMinutesPerDay));
    }
    return info;
}

std::vector<TMarketInfo> DecodeMarketInfoFile(std::string_view bytes)
{
    std::vector<TMarketInfo> out;
    // Integer division drops a partial last record: 4000 bytes give 2 records and leave 820 bytes
    // unread.
    const size_t count = std::min<size_t>(bytes.size() / mkinfo::kRecordSize, kMaxMarkets);
    out.reserve(count);
    for (size_t i = 0; i < count; ++i)
        out.push_back(DecodeMarketRecord(reinterpret_cast<const uint8_t*>(bytes.data()) + i * mkinfo::kRecordSize));
    return out;
}

void EncodeMarketRecord(const TMarketInfo& info, uint8_t* record)
{
    using namespace mkinfo;
    std::memcpy(record, info.raw.data(), kRecordSize);
    record[kKind] = info.kind;
    std::memset(record + kFolder, 0, kFolderSize);
    // Copying at most size - 1 bytes into the zeroed field keeps a terminating NUL, and a longer
    // name is cut.
    std::memcpy(record + kFolder, info.folder.data(), std::min(info.folder.size(), kFolderSize - 1));
    std::memset(record + kExtension, 0, kExtensionSize);
    std::memcpy(record + kExtension, info.extension.data(), std::min(info.extension.size(), kExtensionSize - 1));
    StoreLE16(record + kHourOffset, uint16_t(int16_t(info.hourOffset)));
    StoreLE16(record + kCapacity, uint16_t(info.capacity));
    StoreLE16(record + kClassCount, uint16_t(info.classCount));
    for (int c = 0; c < kMaxClasses; ++c) {
        uint8_t* rec = record + kClasses + size_t(c) * kClassSize;
        const TClassInfo& cls = info.classes[c];
        rec[kSessionCount] = uint8_t(cls.sessionCount);
        // Writes all session slots, not just those in use. For a decoded record the slots past
        // sessionCount hold 0, which replaces whatever the raw bytes had there.
        for (int s = 0; s < kMaxSessions; ++s) {
            StoreLE16(rec + kSessionStart + 2 * s, cls.start[s]);
            StoreLE16(rec + kSessionEnd + 2 * s, cls.end[s]);
        }
        StoreLE16(rec + kDayEnd, cls.dayEnd);
    }
}

}  // namespace market
