#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The conditional-order files of an account folder: the pending list DEALLIST.SET, the presets
// pcorder.dat and the history of fired orders Dealed.dat. Every save replaces its file by temporary
// file and rename; readers bound the file size.
namespace trading {

#pragma pack(push, 1)
// The saved part of a conditional order (88 bytes).
struct ConditionOrderSaved {
    char code[8];
    char direction;        //  8 '0' buy, '1' sell
    char openClose;        //  9 '0' open, '1' close, '3' close today
    char hedge;            // 10
    uint8_t priceSource;   // 11 0 last, 1 bid 1, 2 ask 1
    uint8_t consecutive;   // 12 1 to 6
    uint8_t comparison;    // 13 0 >=, 1 <=
    uint8_t priceMode;     // 14 1 opposite best price plus adjustment, 2 given price
    uint8_t reserved15;
    int32_t volume;        // 16
    int32_t adjustTicks;   // 20
    int32_t cancelAfter;   // 24 seconds, -1 none
    int32_t reserved28;
    double triggerPrice;   // 32
    double orderPrice;     // 40
    double stopLoss;       // 48
    double takeProfit;     // 56
    double trailing;       // 64
    int32_t validDate;     // 72 0 permanent, else yyyymmdd
    int32_t reserved76;
    uint8_t reorder;       // 80
    uint8_t reserved81[7];
};
#pragma pack(pop)
static_assert(sizeof(ConditionOrderSaved) == 88);
static_assert(offsetof(ConditionOrderSaved, triggerPrice) == 32 && offsetof(ConditionOrderSaved, validDate) == 72);

constexpr size_t kPresetSize = 120;
constexpr size_t kMaxConditionRecords = 100000;

enum class ConditionListLoad { Loaded, Missing, Unknown };

// DEALLIST.SET ("VMDL13", older "VMDL12", "VMDL11", "VMDL10" converted). Records valid for an
// earlier trade date and those whose contract isKnown refuses are dropped. A file of an unknown
// form is renamed aside ("DEALLIST.SET.bad") and the list starts empty: Unknown is answered once,
// for the caller to tell the user.
ConditionListLoad LoadConditionOrders(const std::string& path, uint32_t tradeDate,
                                      bool (*isKnown)(void* context, std::string_view code), void* context,
                                      std::vector<ConditionOrderSaved>& out);
bool SaveConditionOrders(const std::string& path, const std::vector<ConditionOrderSaved>& orders);

// pcorder.dat ("VMPCO1", 120-byte presets); an unknown magic is ignored and the file kept.
bool LoadConditionPresets(const std::string& path, std::vector<std::string>& out);
bool SaveConditionPresets(const std::string& path, const std::vector<std::string>& presets);

// Dealed.dat ("VMDD11", 88-byte records: the first 72 bytes of the order and the local time of
// firing, eight u16 fields). Appending rewrites the file with the newest 100 records once it holds
// more than 150.
bool AppendFiredOrder(const std::string& path, const ConditionOrderSaved& order, const uint16_t firedAt[8]);
// The newest records, at most 100 (72-byte order part and time, as stored).
std::vector<std::string> ReadFiredOrders(const std::string& path);

}  // namespace trading
