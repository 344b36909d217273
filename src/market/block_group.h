#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// User blocks: named lists of instruments in three groups — the preset blocks shipped in
// ..\CFG\blocks.ini, the user's own blocks in "%sblocks.ini", and the class blocks built from the
// market registry (one per market, then one per market and trading class).
//
// blocks.ini, new form ([FileInfo] Version=1): one section per block, keys "1", "2", ... each
// "market-folder code"; reading stops at the first missing number or at 7168 entries.
// Old form (no Version): each line of a section is "market-folder code"; a user file read in the
// old form is saved in the new form at once. A user file that does not parse completely in the form
// it claims is read as far as it goes, kept as it is and copied to "blocks.ini.bad".

namespace blocks {

// An instrument key as the market store lays it out (STKPTR's four bytes).
struct StockKey {
    uint8_t market = 255;
    uint8_t cls = 255;
    uint16_t index = 0xFFFF;
};
static_assert(sizeof(StockKey) == 4);

// What blocks and pages need of the market registry. The registry implements it; tests give
// their own. Market numbers are the registry's slots (0..47).
class IMarketDirectory {
public:
    virtual ~IMarketDirectory() = default;
    virtual int MarketSlotCount() const = 0;
    virtual bool IsMarketLoaded(int market) const = 0;
    virtual std::string MarketFolder(int market) const = 0;  // GBK
    virtual std::string MarketName(int market) const = 0;    // GBK
    virtual int InstrumentCount(int market) const = 0;
    // Trading classes of the market (0..15) and their 8-byte names.
    virtual int ClassCount(int market) const = 0;
    virtual std::string ClassName(int market, int cls) const = 0;
    // The instrument's class byte and code; false when (market, index) does not exist.
    virtual bool Instrument(int market, int index, uint8_t& cls, std::string& code) const = 0;
    // -1 when unknown.
    virtual int FindMarketByName(std::string_view folderOrName) const = 0;
    virtual int FindInstrumentInMarketByCode(int market, std::string_view code) const = 0;
    // The old blocks.ini fallback: the first two characters give the market number, the rest
    // is searched as a code from that market. False when nothing is found.
    virtual bool ParseInstrument(std::string_view text, StockKey& key) const = 0;
};

// The program's directory (null until the registry is up); the page and block code uses it.
IMarketDirectory* MarketDirectory();
void SetMarketDirectory(IMarketDirectory* directory);

// The key of an existing instrument, or false.
bool ResolveKey(const IMarketDirectory* dir, int market, int index, StockKey& key);

}  // namespace blocks

// One instrument entry of a block.
struct TBlockItem {
    uint8_t market;
    uint8_t cls;
    uint16_t index;
    uint16_t position;  // order in the block
};

struct TBlock {
    char name[16];  // GBK, NUL-terminated
    int16_t group;
    int16_t id;     // its slot
    int16_t number1;  // class blocks: the market number
    int16_t number2;
    uint8_t kind;   // 0 market block, 1 class block, else the group's kind
    std::vector<TBlockItem> items;

    uint16_t Count() const { return uint16_t(items.size()); }
    bool Contains(uint8_t market, uint16_t index) const;
};

struct TBlockGroupRecord {
    std::string title;  // UTF-8: "预设板块", "用户板块", "分类股板块"
    int16_t number;
    uint8_t kind;
    std::vector<int16_t> blockIds;
};

class TBlockGroup {
public:
    static constexpr int kMaxBlocks = 512;
    static constexpr int kMaxItems = 7168;
    static constexpr uint8_t kKindMarket = 0;
    static constexpr uint8_t kKindClass = 1;
    static constexpr uint8_t kKindPreset = 2;
    static constexpr uint8_t kKindUser = 3;
    static constexpr int16_t kGroupPreset = 0;
    static constexpr int16_t kGroupUser = 1;
    static constexpr int16_t kGroupClass = 2;

    // Loads ..\CFG\blocks.ini, the user folder's blocks.ini (UtilData) and the class group, with
    // the program's registry (blocks::MarketDirectory() at each Reload).
    TBlockGroup();
    // Explicit files and directory (tests, tools). dir may be null: no class group, no entries.
    TBlockGroup(std::string presetFile, std::string userFile, const blocks::IMarketDirectory* dir);
    ~TBlockGroup();
    TBlockGroup(const TBlockGroup&) = delete;
    TBlockGroup& operator=(const TBlockGroup&) = delete;

    // Clears and loads everything again.
    void Reload();

    // A free slot in the last user group named "板块%02d" (its number); null when 512 exist.
    TBlock* NewBlock();
    // Removes a user block; false when id is not a user block.
    bool DeleteBlock(int16_t id);

    TBlock* FindBlockById(int id);
    const TBlock* FindBlockById(int id) const;
    TBlock* FindBlock(int group, int id);
    TBlock* FindBlockByName(std::string_view nameGbk);
    const TBlock* FindBlockByName(std::string_view nameGbk) const;
    TBlockGroupRecord* LastUserGroup();
    // The class group's block of a market (kind kKindMarket, cls not looked at) or of one of its
    // classes (kKindClass); -1 when none.
    int FindClassBlock(uint8_t kind, int market, int cls) const;

    int BlockCount() const;
    const std::vector<TBlockGroupRecord>& Groups() const { return m_groups; }

    // Writes the user blocks to the user file in the new form (atomic replace).
    bool Save() const;

    const std::string& UserFile() const { return m_userFile; }

private:
    void Clear();
    void LoadFile(const std::string& file, int16_t group, uint8_t kind, bool migrate);
    void KeepDamagedFile(const std::string& file, const std::string& text) const;
    void BuildClassGroup();
    TBlock* TakeSlot(int16_t group, uint8_t kind, std::string_view name);

    std::string m_presetFile;
    std::string m_userFile;
    const blocks::IMarketDirectory* m_dir = nullptr;
    bool m_followDirectory = false;
    std::vector<TBlock*> m_slots;  // kMaxBlocks entries, null = free
    std::vector<TBlockGroupRecord> m_groups;
};

// The program's block tables (null until the shell builds them).
TBlockGroup* BlockGroup();
void SetBlockGroup(TBlockGroup* group);
