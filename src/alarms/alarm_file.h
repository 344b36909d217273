#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// ALARM.SET, little-endian:
//
//   0 char[6] magic "VMAS04" (or the older "VMAS03", read only)   6 u32 flags: bit 0 sound, bit 1 pop-up
//  10 one record per alarm, in list order
//
// Record of "VMAS04" (296 bytes); "VMAS03" records are its first 36 bytes:
//   0 char[9] market name   9 char[7] instrument code   16 5 x f32 thresholds (unset 0xFFFFFFFF)
//  36 char[260] sound file path
// Trigger flags and times are not stored. No count is stored: it is (size - 10) / record size.
namespace alarms {

constexpr size_t kFileHeadSize = 10;
constexpr size_t kRecordSize03 = 36;
constexpr size_t kRecordSize04 = 296;
constexpr uint32_t kFlagSound = 1;
constexpr uint32_t kFlagPopup = 2;

#pragma pack(push, 1)
struct AlarmFileRecord {
    char market[9];
    char code[7];
    float thresholds[5];
    char sound[260];
};
#pragma pack(pop)
static_assert(sizeof(AlarmFileRecord) == kRecordSize04);

enum class AlarmFileState {
    Loaded,   // a known magic and whole records (or the head alone)
    Damaged,  // an unknown magic, a cut head or record, or more records than the list holds
};

struct AlarmFileImage {
    AlarmFileState state = AlarmFileState::Loaded;
    bool hasFlags = false;  // false when the file holds no record: the flags are then not read
    uint32_t flags = 0;
    std::vector<AlarmFileRecord> records;  // "VMAS03" records with empty sound paths
};

// Decodes a whole file image; at most maxRecords records are taken (more: Damaged).
AlarmFileImage DecodeAlarmFile(std::string_view bytes, size_t maxRecords);
// The "VMAS04" image of flags and records.
std::string EncodeAlarmFile(uint32_t flags, const std::vector<AlarmFileRecord>& records);

}  // namespace alarms
