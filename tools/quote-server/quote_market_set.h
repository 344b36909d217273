#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {
struct SimWorld;
}

// What the quote server serves in the log-in phase: the market information file (mkinfo.cfg),
// the time-zone file (systime.dat), and per market its name table (32-byte records) and, for
// market 3, its second codes. Built from the simulated world (written into a data folder with
// the simulator's own writers, then read back) or read from the files of a data folder.
class QuoteMarketSet {
public:
    static constexpr size_t kMarketRecord = 1590;
    static constexpr size_t kNameRecord = 32;
    static constexpr size_t kSystimeSize = 24872;
    static constexpr size_t kMaxFileBytes = 8 << 20;

    struct Market {
        std::string folder;
        std::string extension;
        std::vector<uint8_t> nameTable;    // 32-byte records
        std::vector<uint8_t> secondCodes;  // 7-byte records in name-table order (market 3)
    };

    // Writes folder/cfg/mkinfo.cfg, folder/cfg/systime.dat and folder/data/<market>/nametbl.<ext>
    // (nametble for market 3) for the world, then loads them. False with error set on a failure.
    static bool FromWorld(const sim::SimWorld& world, const std::string& folder, QuoteMarketSet& out,
                          std::string& error);
    // mkinfo.cfg and systime.dat from folder (or folder/cfg), name tables from
    // folder/<market folder>/nametbl.<ext> (or folder/data/...). Folder and extension names pass
    // IsSafePathPart first. False with error set when mkinfo.cfg is missing or malformed.
    static bool LoadFolder(const std::string& folder, QuoteMarketSet& out, std::string& error);

    const std::vector<uint8_t>& MarketInfoFile() const { return m_mkinfo; }
    const std::vector<uint8_t>& SysTimeFile() const { return m_systime; }
    // Null for an unknown market number.
    const Market* FindMarket(int number) const;
    int MarketCount() const { return int(m_markets.size()); }
    uint32_t FileDate() const { return m_fileDate; }

private:
    std::vector<uint8_t> m_mkinfo;
    std::vector<uint8_t> m_systime;
    std::vector<Market> m_markets;
    uint32_t m_fileDate = 0;  // year * 10000 + month * 100 + day of the files
};
