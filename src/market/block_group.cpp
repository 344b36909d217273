#include "market/block_group.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <utility>

#include "core/string_helpers.h"
#include "core/util_data.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/message_box.h"

namespace blocks {
namespace {
IMarketDirectory* g_directory = nullptr;

constexpr size_t kMaxBlocksFileBytes = 64u << 20;

struct IniSection {
    std::string name;
    std::vector<std::string> lines;  // raw lines, trimmed, without comments
};

std::string TrimCopy(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    return std::string(s.substr(b, e - b));
}

// The sections of a blocks file; damaged: a line outside every section or a header without its ']'
// (the file's lines do not all parse).
std::vector<IniSection> ParseIni(const std::string& text, bool& damaged)
{
    std::vector<IniSection> sections;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = TrimCopy(std::string_view(text).substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            const size_t close = line.find(']');
            if (close == std::string::npos) {
                damaged = true;
                continue;
            }
            sections.push_back({TrimCopy(std::string_view(line).substr(1, close - 1)), {}});
            continue;
        }
        if (sections.empty())
            damaged = true;
        else
            sections.back().lines.push_back(std::move(line));
    }
    return sections;
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    return GbkCompareNoCase(a, b) == 0;
}

// "key=value" split; false for a line without '='.
bool SplitKeyValue(const std::string& line, std::string& key, std::string& value)
{
    const size_t eq = line.find('=');
    if (eq == std::string::npos)
        return false;
    key = TrimCopy(std::string_view(line).substr(0, eq));
    value = TrimCopy(std::string_view(line).substr(eq + 1));
    return true;
}

// The number of a new-form entry line "N=market-folder code" (N from 1); 0 for any other line.
int EntryNumber(const std::string& line, std::string& value)
{
    std::string key;
    if (!SplitKeyValue(line, key, value) || key.empty() || key.size() > 9 || value.empty())
        return 0;
    int n = 0;
    for (const char c : key) {
        if (c < '0' || c > '9')
            return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

// The entries of one block of the new form: "1", "2", ... up to the first missing number. A line that
// is no numbered entry, a number given twice or a gap before further numbers is damage; then every
// numbered entry is taken in the order of its number (the first of a repeated number).
std::vector<std::string> NewFormEntries(const IniSection& section, int maxItems, bool& damaged)
{
    std::vector<std::pair<int, std::string>> numbered;
    std::string value;
    for (const std::string& line : section.lines) {
        if (const int n = EntryNumber(line, value))
            numbered.emplace_back(n, value);
        else
            damaged = true;
    }
    std::stable_sort(numbered.begin(), numbered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> entries;
    int expected = 1;
    bool broken = false;
    for (auto& [n, text] : numbered) {
        if (n != expected)
            broken = true;
        if (n < expected)
            continue;  // a repeated number
        expected = n + 1;
        entries.push_back(std::move(text));
    }
    if (broken)
        damaged = true;
    if (int(entries.size()) > maxItems)
        entries.resize(size_t(maxItems));
    return entries;
}

// A line of the new form ("N=..."), which a file in the old form never holds.
bool IsNumberedLine(const std::string& line)
{
    std::string value;
    return EntryNumber(line, value) != 0;
}

}  // namespace

IMarketDirectory* MarketDirectory() { return g_directory; }
void SetMarketDirectory(IMarketDirectory* directory) { g_directory = directory; }

bool ResolveKey(const IMarketDirectory* dir, int market, int index, StockKey& key)
{
    if (!dir || market < 0 || market >= 255 || index < 0 || index >= 0xFFFF)
        return false;
    uint8_t cls = 255;
    std::string code;
    if (!dir->Instrument(market, index, cls, code))
        return false;
    key.market = uint8_t(market);
    key.cls = cls;
    key.index = uint16_t(index);
    return true;
}

// "market-folder code": the key of the instrument, or false. oldForm allows ParseInstrument.
static bool ParseEntry(const IMarketDirectory* dir, const std::string& text, bool oldForm, StockKey& key)
{
    if (!dir)
        return false;
    const size_t blank = text.find_first_of(" \t");
    if (blank != std::string::npos) {
        const std::string folder = text.substr(0, blank);
        const std::string code = TrimCopy(std::string_view(text).substr(blank + 1));
        const int market = dir->FindMarketByName(folder);
        if (market >= 0) {
            const int index = dir->FindInstrumentInMarketByCode(market, code);
            return index >= 0 && ResolveKey(dir, market, index, key);
        }
    }
    return oldForm && dir->ParseInstrument(text, key);
}

}  // namespace blocks

using blocks::StockKey;

namespace {
TBlockGroup* g_blockGroup = nullptr;
}

TBlockGroup* BlockGroup() { return g_blockGroup; }
void SetBlockGroup(TBlockGroup* group) { g_blockGroup = group; }

bool TBlock::Contains(uint8_t market, uint16_t index) const
{
    for (const TBlockItem& it : items)
        if (it.market == market && it.index == index)
            return true;
    return false;
}

TBlockGroup::TBlockGroup()
    : m_presetFile("..\\cfg\\blocks.ini"),
      m_userFile(UtilData() ? UtilData()->UserFile("blocks.ini") : std::string()),
      m_dir(blocks::MarketDirectory()),
      m_followDirectory(true)
{
    m_slots.assign(kMaxBlocks, nullptr);
    Reload();
}

TBlockGroup::TBlockGroup(std::string presetFile, std::string userFile, const blocks::IMarketDirectory* dir)
    : m_presetFile(std::move(presetFile)), m_userFile(std::move(userFile)), m_dir(dir)
{
    m_slots.assign(kMaxBlocks, nullptr);
    Reload();
}

TBlockGroup::~TBlockGroup() { Clear(); }

void TBlockGroup::Clear()
{
    for (TBlock*& b : m_slots) {
        delete b;
        b = nullptr;
    }
    m_groups.clear();
}

void TBlockGroup::Reload()
{
    Clear();
    if (m_followDirectory)
        m_dir = blocks::MarketDirectory();  // the registry may have been (re)built since
    m_groups.push_back({"预设板块", kGroupPreset, kKindPreset, {}});
    m_groups.push_back({"用户板块", kGroupUser, kKindUser, {}});
    m_groups.push_back({"分类股板块", kGroupClass, kKindClass, {}});
    if (!m_presetFile.empty())
        LoadFile(m_presetFile, kGroupPreset, kKindPreset, false);
    if (!m_userFile.empty())
        LoadFile(m_userFile, kGroupUser, kKindUser, true);
    BuildClassGroup();
}

TBlock* TBlockGroup::TakeSlot(int16_t group, uint8_t kind, std::string_view name)
{
    for (int i = 0; i < kMaxBlocks; ++i) {
        if (m_slots[i])
            continue;
        auto* b = new TBlock{};
        AnsiToBuffer(name, b->name, int(sizeof b->name));
        b->group = group;
        b->id = int16_t(i);
        b->kind = kind;
        m_slots[i] = b;
        for (TBlockGroupRecord& g : m_groups)
            if (g.number == group)
                g.blockIds.push_back(b->id);
        return b;
    }
    return nullptr;
}

// The form a file claims: new when it has a [FileInfo] section or numbered entries; it must then
// carry a non-zero Version and every block line must be a numbered entry. An old-form file holds
// "market-folder code" lines only. A file that does not parse completely in the form it claims is
// read as far as it goes and never rewritten here.
void TBlockGroup::LoadFile(const std::string& file, int16_t group, uint8_t kind, bool migrate)
{
    std::string text;
    if (!ReadWholeFile(file, blocks::kMaxBlocksFileBytes, text))
        return;
    bool damaged = false;
    const std::vector<blocks::IniSection> sections = blocks::ParseIni(text, damaged);
    bool fileInfo = false;
    bool version = false;
    bool numbered = false;
    for (const auto& s : sections) {
        if (blocks::EqualNoCase(s.name, "FileInfo")) {
            fileInfo = true;
            std::string key, value;
            for (const std::string& line : s.lines)
                if (blocks::SplitKeyValue(line, key, value) && blocks::EqualNoCase(key, "Version"))
                    version = std::atoi(value.c_str()) != 0;
            continue;
        }
        for (const std::string& line : s.lines)
            numbered = numbered || blocks::IsNumberedLine(line);
    }
    const bool newForm = version || fileInfo || numbered;
    if (newForm && !version)
        damaged = true;
    bool allLoaded = true;
    for (const auto& s : sections) {
        if (blocks::EqualNoCase(s.name, "FileInfo"))
            continue;
        TBlock* b = TakeSlot(group, kind, s.name);
        if (!b) {
            allLoaded = false;
            break;  // 512 blocks in all
        }
        std::vector<std::string> entries;
        if (newForm) {
            entries = blocks::NewFormEntries(s, kMaxItems, damaged);
        } else {
            for (const std::string& line : s.lines) {
                if (line.find('=') != std::string::npos)
                    damaged = true;
                else
                    entries.push_back(line);
            }
        }
        for (const std::string& e : entries) {
            if (b->items.size() >= size_t(kMaxItems))
                break;
            StockKey k;
            if (!blocks::ParseEntry(m_dir, e, !newForm, k) || b->Contains(k.market, k.index))
                continue;
            b->items.push_back({k.market, k.cls, k.index, uint16_t(b->items.size())});
        }
    }
    if (migrate && damaged) {
        KeepDamagedFile(file, text);
        return;
    }
    // An old-form user file is rewritten in the new form. Without a registry its entries cannot be
    // resolved, and past the block limit not all of it was loaded: then it is left as it is rather
    // than rewritten with less than it holds.
    if (migrate && !newForm && m_dir && allLoaded)
        Save();
}

// A damaged user file stays where it is; a copy goes beside it (".bad") and the user is told, once:
// a copy that holds these bytes already is neither written nor told again.
void TBlockGroup::KeepDamagedFile(const std::string& file, const std::string& text) const
{
    const std::string aside = file + ".bad";
    std::string previous;
    if (ReadWholeFile(aside, blocks::kMaxBlocksFileBytes, previous) && previous == text)
        return;
    const bool copied = WriteFileAtomic(aside, text);
    const size_t slash = file.find_last_of("/\\");
    const std::string name = GbkToUtf8(slash == std::string::npos ? file : file.substr(slash + 1));
    const std::string message = "用户板块文件 " + name + " 已损坏，只读出了其中能读的部分；该文件保持原样。" +
                                (copied ? "原文件已另存为 " + name + ".bad。" : std::string()) + "  ";
    MessageBox(0, message, "提示", MB_OK | MB_ICONWARNING | MB_TOPMOST);
}

void TBlockGroup::BuildClassGroup()
{
    if (!m_dir)
        return;
    const int markets = m_dir->MarketSlotCount();
    std::string code;
    uint8_t cls = 0;
    for (int m = 0; m < markets && m < 255; ++m) {
        if (!m_dir->IsMarketLoaded(m))
            continue;
        TBlock* b = TakeSlot(kGroupClass, kKindMarket, m_dir->MarketFolder(m));
        if (!b)
            return;
        b->number1 = int16_t(m);
        const int n = m_dir->InstrumentCount(m);
        for (int i = 0; i < n && i < 0xFFFF && b->items.size() < size_t(kMaxItems); ++i)
            if (m_dir->Instrument(m, i, cls, code))
                b->items.push_back({uint8_t(m), cls, uint16_t(i), uint16_t(b->items.size())});
    }
    for (int m = 0; m < markets && m < 255; ++m) {
        if (!m_dir->IsMarketLoaded(m))
            continue;
        const int classes = m_dir->ClassCount(m);
        const int n = m_dir->InstrumentCount(m);
        for (int c = 0; c < classes && c < 16; ++c) {
            std::string name = m_dir->ClassName(m, c);
            if (name.size() > 8)
                name.resize(GbkCutLength(name, 8));
            TBlock* b = TakeSlot(kGroupClass, kKindClass, name);
            if (!b)
                return;
            b->number1 = int16_t(m);
            b->number2 = int16_t(c);
            for (int i = 0; i < n && i < 0xFFFF && b->items.size() < size_t(kMaxItems); ++i)
                if (m_dir->Instrument(m, i, cls, code) && cls == c)
                    b->items.push_back({uint8_t(m), cls, uint16_t(i), uint16_t(b->items.size())});
        }
    }
}

TBlock* TBlockGroup::NewBlock()
{
    const std::string prefix = Utf8ToGbk("板块");
    for (int n = 1; n < 10000; ++n) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%02d", n);
        const std::string name = prefix + digits;
        if (FindBlockByName(name))
            continue;
        TBlockGroupRecord* g = LastUserGroup();
        return TakeSlot(g ? g->number : kGroupUser, kKindUser, name);
    }
    return nullptr;
}

bool TBlockGroup::DeleteBlock(int16_t id)
{
    TBlock* b = FindBlockById(id);
    if (!b || b->kind != kKindUser)
        return false;
    for (TBlockGroupRecord& g : m_groups)
        std::erase(g.blockIds, id);
    delete b;
    m_slots[size_t(id)] = nullptr;
    return true;
}

TBlock* TBlockGroup::FindBlockById(int id)
{
    return id >= 0 && id < kMaxBlocks ? m_slots[size_t(id)] : nullptr;
}

const TBlock* TBlockGroup::FindBlockById(int id) const
{
    return id >= 0 && id < kMaxBlocks ? m_slots[size_t(id)] : nullptr;
}

TBlock* TBlockGroup::FindBlock(int group, int id)
{
    TBlock* b = FindBlockById(id);
    return b && b->group == group ? b : nullptr;
}

TBlock* TBlockGroup::FindBlockByName(std::string_view nameGbk)
{
    return const_cast<TBlock*>(static_cast<const TBlockGroup*>(this)->FindBlockByName(nameGbk));
}

const TBlock* TBlockGroup::FindBlockByName(std::string_view nameGbk) const
{
    for (const TBlockGroupRecord& g : m_groups)
        for (int16_t id : g.blockIds) {
            const TBlock* b = FindBlockById(id);
            if (b && nameGbk == b->name)
                return b;
        }
    return nullptr;
}

int TBlockGroup::FindClassBlock(uint8_t kind, int market, int cls) const
{
    // Market and class blocks are built into the class group only.
    for (const TBlockGroupRecord& g : m_groups) {
        if (g.number != kGroupClass)
            continue;
        for (int16_t id : g.blockIds) {
            const TBlock* b = FindBlockById(id);
            if (b && b->kind == kind && b->number1 == market && (kind == kKindMarket || b->number2 == cls))
                return id;
        }
    }
    return -1;
}

TBlockGroupRecord* TBlockGroup::LastUserGroup()
{
    for (auto it = m_groups.rbegin(); it != m_groups.rend(); ++it)
        if (it->kind == kKindUser)
            return &*it;
    return nullptr;
}

int TBlockGroup::BlockCount() const
{
    int n = 0;
    for (const TBlock* b : m_slots)
        n += b != nullptr;
    return n;
}

bool TBlockGroup::Save() const
{
    if (m_userFile.empty())
        return false;
    std::string out = "[FileInfo]\r\nVersion=1\r\n";
    std::string code;
    uint8_t cls = 0;
    for (const TBlockGroupRecord& g : m_groups) {
        if (g.kind != kKindUser)
            continue;
        for (int16_t id : g.blockIds) {
            const TBlock* b = FindBlockById(id);
            if (!b)
                continue;
            out += "\r\n[";
            out += b->name;
            out += "]\r\n";
            int n = 0;
            for (const TBlockItem& it : b->items) {
                if (!m_dir || !m_dir->Instrument(it.market, it.index, cls, code))
                    continue;
                out += std::to_string(++n);
                out += '=';
                out += m_dir->MarketFolder(it.market);
                out += ' ';
                out += code;
                out += "\r\n";
            }
        }
    }
    return WriteFileAtomic(m_userFile, out);
}
