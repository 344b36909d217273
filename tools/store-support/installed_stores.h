#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "market/cache_records.h"
#include "market/market_data.h"
#include "market/market_info.h"

namespace store_support {

// Copies text into a fixed NUL-terminated record field, cut to fit.
template <size_t N>
void PutText(char (&field)[N], std::string_view text)
{
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// Stores made in memory and put into their market slots; the slots are emptied when the stores go
// (Clear, or the destructor).
class InstalledStores {
public:
    // Fills instrument `index`: its name record (zeroed) and its real-time record.
    using FillInstrument = std::function<void(int index, NAMETBL& name, REALREC& real)>;

    InstalledStores() = default;
    ~InstalledStores() { Clear(); }
    InstalledStores(const InstalledStores&) = delete;
    InstalledStores& operator=(const InstalledStores&) = delete;

    // A store of market `number` under userFolder holding `count` instruments (info.capacity must
    // hold them), filled by `fill`, then put into slot `number`.
    TMarketData& Install(int number, const TMarketInfo& info, const std::string& userFolder, int count,
                         const FillInstrument& fill);
    // Empties the slots, then drops the stores (each saves its real-time file as it goes).
    void Clear();

    const std::vector<std::unique_ptr<TMarketData>>& Stores() const { return m_stores; }

private:
    std::vector<int> m_numbers;
    std::vector<std::unique_ptr<TMarketData>> m_stores;
};

}  // namespace store_support
