/*
 * Turns the bytes of ALARM.SET into records and back, without touching the disk. The magic selects
 * the record size on reading, while writing uses the newer layout alone. A damaged image can still
 * deliver its complete records, so the caller has to look at the state as well as at the records.
 */
#include "alarms/alarm_file.h"

#include <cstring>

#include "market/cache_records.h"

namespace alarms {

namespace {

constexpr char kMagic03[] = "VMAS03";
constexpr char kMagic04[] = "VMAS04";
constexpr size_t kMagicSize = 6;

// The text fields of a record always end in a NUL, whatever the file held.
void Terminate(AlarmFileRecord& r)
{
    r.market[sizeof r.market - 1] = 0;
    r.code[sizeof r.code - 1] = 0;
    r.sound[sizeof r.sound - 1] = 0;
}

}  // namespace

AlarmFileImage DecodeAlarmFile(std::string_view bytes, size_t maxRecords)
{
    AlarmFileImage image;
    size_t recordSize = 0;
    if (bytes.size() >= kMagicSize && bytes.compare(0, kMagicSize, kMagic03, kMagicSize) == 0)
        recordSize = kRecordSize03;
    else if (bytes.size() >= kMagicSize && bytes.compare(0, kMagicSize, kMagic04, kMagicSize) == 0)
        recordSize = kRecordSize04;
    if (recordSize == 0 || bytes.size() < kFileHeadSize) {
        image.state = AlarmFileState::Damaged;
        return image;
    }
    const size_t body = bytes.size() - kFileHeadSize;
    // With 296-byte records a body of 600 bytes gives 2 records and 8 bytes over, so the image is
    // Damaged yet both records are read.
    size_t count = body / recordSize;
    if (body % recordSize != 0)
        image.state = AlarmFileState::Damaged;
    if (count > maxRecords) {
        count = maxRecords;
        image.state = AlarmFileState::Damaged;
    }
    if (count == 0)
        return image;
    image.hasFlags = true;
    image.flags = market::LoadLE32(reinterpret_cast<const uint8_t*>(bytes.data()) + kMagicSize);
    image.records.resize(count);
    for (size_t i = 0; i < count; ++i) {
        AlarmFileRecord& r = image.records[i];
        // A VMAS03 record fills just 36 bytes, so this clearing is what leaves its sound path
        // empty.
        std::memset(&r, 0, sizeof r);
        std::memcpy(&r, bytes.data() + kFileHeadSize + i * recordSize, recordSize);
        Terminate(r);
    }
    return image;
}

std::string EncodeAlarmFile(uint32_t flags, const std::vector<AlarmFileRecord>& records)
{
    std::string out(kFileHeadSize + records.size() * kRecordSize04, '\0');
    std::memcpy(out.data(), kMagic04, kMagicSize);
    market::StoreLE32(reinterpret_cast<uint8_t*>(out.data()) + kMagicSize, flags);
    for (size_t i = 0; i < records.size(); ++i) {
        AlarmFileRecord r = records[i];
        Terminate(r);
        // Records start at offset 10, so their floats may lie unaligned in the buffer and are
        // moved by memcpy.
        std::memcpy(out.data() + kFileHeadSize + i * kRecordSize04, &r, sizeof r);
    }
    return out;
}

}  // namespace alarms
