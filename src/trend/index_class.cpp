#include "trend/index_class.h"

#include <cstring>

#include "market/cache_records.h"

namespace trend {

bool IsIndexClass(const TMarketInfo& info, int cls)
{
    if (cls < 0 || cls >= info.classCount || cls >= market::kMaxClasses)
        return false;
    constexpr size_t kNameSize = 10;
    static constexpr unsigned char kIndexGbk[] = {0xD6, 0xB8, 0xCA, 0xFD};  // 指数
    const uint8_t* name = info.raw.data() + market::mkinfo::kClasses + size_t(cls) * market::mkinfo::kClassSize;
    size_t length = 0;
    while (length < kNameSize && name[length] != 0)
        ++length;
    // Walked by GBK characters, so that the second byte of one and the first of the next never match.
    for (size_t i = 0; i + sizeof kIndexGbk <= length;) {
        if (std::memcmp(name + i, kIndexGbk, sizeof kIndexGbk) == 0)
            return true;
        i += name[i] >= 0x81 && i + 1 < length ? 2 : 1;
    }
    return false;
}

}  // namespace trend
