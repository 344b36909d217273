#pragma once

#include <cstdint>
#include <string>

class CVmIndex;
class CVmIndexManager;

// The user's parameter values per indicator and chart period, "iparam.dat"
// in the user folder (little-endian):
//    0     4  version 1
//    4  2064  records: 16 name (NUL-padded), then 16 parameters x 16 slots
//             of doubles; parameter i, slot j at 16 + (16 * i + j) * 8
// Slot 0 on saving stands for every slot. The file is rewritten atomically.
namespace formula {

inline constexpr uint32_t kParamSlots = 16;
inline constexpr uint32_t kParamRecordSize = 16 + 16 * kParamSlots * 8;
static_assert(kParamRecordSize == 2064);

// The file; by default the user folder's iparam.dat. An empty path restores
// the default.
void SetParamValuesFile(std::string path);
std::string ParamValuesFile();

// Sets the parameters of index from the file's slot (the library's values
// when there is no file); values that are not finite become the default,
// others are clamped to [min, max]. Only index itself, not its chain.
void LoadParamValues(CVmIndex& index, uint8_t slot, const CVmIndexManager* library);
// Writes index's current values into its record: every slot for slot 0, else
// only that slot (a new record takes the library's values for the others).
void SaveParamValues(const CVmIndex& index, uint8_t slot, const CVmIndexManager* library);

}  // namespace formula
