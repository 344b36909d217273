/*
 * Builds the attribute records that describe a view: start values for a new pane, taken from the
 * setting files and the known blocks, and the form that is stored in a file. The setting readers
 * find their files through UserFile and CfgFile, so SetPageEnvironment must come first if its
 * folders are to be used. An instrument is written as text by StockText and turned back into a key
 * by ParseStockText.
 */
#include "views/view_attr.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/string_helpers.h"
#include "core/util_data.h"
#include "market/block_group.h"
#include "platform/gbk.h"
#include "platform/profile.h"

namespace views {
namespace {
PageEnvironment g_env;
IndicatorKindLookup g_indicatorLookup;

// Used where "DetailItem" gives fewer than 26 numbers; the first 24 are the default text's.
constexpr uint8_t kDetailDefaults[32] = {31, 30, 29, 28, 27, 17, 18, 19, 20, 21, 1,  2,  3,  4,  5,  6,
                                         7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 22, 23, 24, 25, 26, 32};
constexpr const char* kDetailDefaultText = "31,30,29,28,27,17,18,19,20,21,1,2,3,4,5,6,7,8,9,10,11,12,13,14";
// Contains a zero byte, so it must be copied by its length of 16 and not as a string.
constexpr const char* kColumnDefaults = "\x00\x01\x06\x18\x19\x1a\x1c\x1d\x07\x0a\x08\x1e\x03\x04\x05\x0b";

std::vector<std::string> SysBlockWords()
{
    // The default is converted to GBK so that its names are in the encoding of the block names,
    // and the lengths below count GBK bytes.
    const std::string def = Utf8ToGbk("上海期货 大连商品 郑州商品 美汇 上海黄金 LME");
    const std::string text = ReadProfileString("PARAMETER", "SysBlocks", def.c_str(), CfgFile("SETTING.INI"), 512);
    std::vector<std::string> words;
    size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && text[pos] == ' ')
            ++pos;
        size_t end = text.find(' ', pos);
        if (end == std::string::npos)
            end = text.size();
        // Words of 3 to 15 bytes are taken, so "LME" just passes; others are dropped silently.
        // Runs of blanks give no empty words.
        if (end - pos >= 3 && end - pos <= 15)
            words.push_back(text.substr(pos, end - pos));
        pos = end;
    }
    return words;
}

// Up to max comma-separated names of at most 15 bytes, trimmed.
std::vector<std::string> SplitNames(const std::string& text)
{
    std::vector<std::string> out;
    size_t pos = 0;
    // The <= lets the part after the last comma count even when empty: "K," gives "K" and "", and
    // an empty text gives one empty name. The number of names is not limited here, so callers must
    // stop by themselves.
    while (pos <= text.size()) {
        size_t end = text.find(',', pos);
        if (end == std::string::npos)
            end = text.size();
        // The cut to 15 bytes comes before the trimming, so leading blanks use up part of the
        // length.
        std::string name = TrimmedText(text.substr(pos, std::min<size_t>(end - pos, 15)));
        out.push_back(name);
        pos = end + 1;
    }
    return out;
}
}  // namespace

void SetPageEnvironment(const PageEnvironment& env) { g_env = env; }

std::string UserFile(std::string_view name)
{
    // The folder set by the environment wins over the user path. The name is appended directly, so
    // the folder has to end with its separator.
    std::string folder = g_env.userFolder;
    if (folder.empty() && UtilData())
        folder = UtilData()->UserPath();
    return folder + std::string(name);
}

std::string CfgFile(std::string_view name)
{
    const std::string folder = g_env.cfgFolder.empty() ? std::string("..\\CFG\\") : g_env.cfgFolder;
    return folder + std::string(name);
}

std::string DefuiFile() { return UserFile("defui.ini"); }

void SetIndicatorKindLookup(IndicatorKindLookup lookup) { g_indicatorLookup = std::move(lookup); }

bool IndicatorHasKind(const char* name, int kindBits)
{
    if (!name || !*name)
        return false;
    // Until a lookup is set, any name that is not empty is accepted.
    if (!g_indicatorLookup)
        return true;
    // The kind must be equal as a whole; this is no test for single bits.
    return g_indicatorLookup(name) == kindBits;
}

void ReadDefui(uint8_t detailItems[32], uint32_t& property)
{
    const std::string file = DefuiFile();
    property = GetPrivateProfileInt("UI", "Property", 0, file);
    // Copied first, so that places the scan does not reach keep a value. The default text has 24
    // numbers, so items 24 and 25 keep 15 and 16; items 26 to 31 are never read from the file.
    std::memcpy(detailItems, kDetailDefaults, 32);
    const std::string text = ReadProfileString("UI", "DetailItem", kDetailDefaultText, file, 511);
    // 26 "%i" fields separated by commas; the scan stops at the first that does not parse.
    const char* p = text.c_str();
    for (int i = 0; i < 26; ++i) {
        char* end = nullptr;
        // Base 0 also takes other notations: "0x1F" is 31 and "010" is 8.
        const long v = std::strtol(p, &end, 0);
        if (end == p)
            break;
        // Only the low 8 bits are kept: 257 becomes 1.
        detailItems[i] = uint8_t(v);
        p = end;
        while (*p == ' ' || *p == '\t')
            ++p;
        if (*p != ',')
            break;
        ++p;
    }
}

std::string StockText(uint8_t market, uint16_t index)
{
    const blocks::IMarketDirectory* dir = blocks::MarketDirectory();
    uint8_t cls = 0;
    std::string code;
    // Market 255 or index 0xFFFF means no instrument and gives an empty text, as does a key the
    // directory refuses.
    if (!dir || market == 255 || index == 0xFFFF || !dir->Instrument(market, index, cls, code))
        return {};
    return dir->MarketName(market) + " " + code;
}

bool ParseStockText(std::string_view text, STKPTR& key)
{
    const blocks::IMarketDirectory* dir = blocks::MarketDirectory();
    // Split at the first blank, so a market name containing a blank would not be read back.
    const size_t blank = text.find(' ');
    if (!dir || blank == std::string_view::npos)
        return false;
    const int market = dir->FindMarketByName(text.substr(0, blank));
    // 255 is left out because it stands for no market.
    if (market < 0 || market > 254)
        return false;
    const int index = dir->FindInstrumentInMarketByCode(market, text.substr(blank + 1));
    if (index < 0 || index >= 0xFFFF)
        return false;
    blocks::StockKey k;
    if (!blocks::ResolveKey(dir, market, index, k))
        return false;
    // key is written only after every step has succeeded; on false it is as the caller left it.
    key.market = k.market;
    key.cls = k.cls;
    key.index = k.index;
    return true;
}

bool InstrumentExists(uint8_t market, uint16_t index)
{
    const blocks::IMarketDirectory* dir = blocks::MarketDirectory();
    blocks::StockKey k;
    return index != 0xFFFF && blocks::ResolveKey(dir, market, index, k);
}

}  // namespace views

VIEW_ATTR_12::VIEW_ATTR_12()
{
    // Zeroing has to come first, since ReadDefui then fills two of the fields.
    std::memset(static_cast<void*>(this), 0, 340);
    views::ReadDefui(detailItems, property);
}

STKPTR VIEW_ATTR_12::Key() const
{
    STKPTR k;
    k.market = keyMarket;
    k.cls = keyClass;
    k.index = keyIndex;
    return k;
}

void VIEW_ATTR_12::SetKey(const STKPTR& key) { SetKeyBytes(key.market, key.cls, key.index); }

void VIEW_ATTR_12::SetKeyBytes(uint8_t market, uint8_t cls, uint16_t index)
{
    keyMarket = market;
    keyClass = cls;
    keyIndex = index;
}

// Returns 0 for a null record or a kind without a case below. In the second case the record is
// already cleared and holds the kind, the start instrument and the detail items.
int InitViewAttr(int kind, VIEW_ATTR_12* attr)
{
    if (!attr)
        return 0;
    std::memset(static_cast<void*>(attr), 0, sizeof *attr);
    attr->kind = int16_t(kind);
    TBlockGroup* blocks = BlockGroup();
    const std::vector<std::string> words = views::SysBlockWords();
    if (blocks) {
        // The first listed block that exists and has members supplies the start instrument; empty
        // ones are passed over.
        for (const std::string& w : words) {
            const TBlock* b = blocks->FindBlockByName(w);
            if (b && !b->items.empty()) {
                attr->SetKeyBytes(b->items[0].market, b->items[0].cls, b->items[0].index);
                attr->blockId = uint32_t(b->id);
                break;
            }
        }
    }
    views::ReadDefui(attr->detailItems, attr->property);
    const std::string defui = views::DefuiFile();
    switch (kind) {
    case kViewKLine: {
        const std::string mainText = ReadProfileString("UI", "MainGraph", "K,MA", defui, 511);
        const std::vector<std::string> mainNames = views::SplitNames(mainText);
        // Only the first name counts: "K,MA" tries K. If its kind is not 2, name 0 stays empty.
        if (!mainNames.empty() && views::IndicatorHasKind(mainNames[0].c_str(), 2))
            AnsiToBuffer(mainNames[0], attr->indicatorNames[0], 16);
        const std::string subText = ReadProfileString("UI", "SubGraph", "VOL,MACD", defui, 511);
        int subs = 0;
        for (const std::string& n : views::SplitNames(subText)) {
            if (subs >= 5)
                break;
            // subs moves on only for accepted names, so there are no gaps. With "VOL,MACD" both
            // accepted, they take places 1 and 2 and indicatorCount becomes 3; the main graph's
            // place is counted even when empty.
            if (views::IndicatorHasKind(n.c_str(), 0))
                AnsiToBuffer(n, attr->indicatorNames[1 + subs++], 16);
        }
        attr->indicatorCount = uint32_t(1 + subs);
        attr->periodCode = uint8_t(GetPrivateProfileInt("UI", "DefCycle", 8, defui));
        attr->word336 = 1;
        return 1;
    }
    case kViewTrend:
    case kViewNews:
    case kViewF10:
    case kViewNotes:
        return 1;
    case kViewRanking:
        attr->blockCount = 1;
        attr->blockIds[0] = 11;
        return 1;
    case kViewReport: {
        attr->word332 = 1;
        attr->word336 = -1;
        attr->blockIds[0] = 0;
        int n = 0;
        if (blocks)
            for (const std::string& w : words) {
                if (n >= 64)
                    break;
                // An empty block is taken here too, unlike in the search for the start instrument.
                if (const TBlock* b = blocks->FindBlockByName(w))
                    attr->blockIds[n++] = b->id;
            }
        // If no listed block was found, the count is still 1 and the single id is the 0 set above.
        attr->blockCount = uint32_t(n < 1 ? 1 : n);
        attr->displayMode = 0;
        attr->stateWord = 0;
        attr->columnCount = 16;
        std::memcpy(attr->columns, views::kColumnDefaults, 16);
        return 1;
    }
    default:
        return 0;
    }
}

void BuildStoredViewAttr(VIEW_ATTR_FILE_VERSION_12* out, const VIEW_ATTR_12* in)
{
    // Clears the whole record, so names that are not filled in are stored empty and no stray
    // memory reaches the file.
    std::memset(static_cast<void*>(out), 0, sizeof *out);
    std::memcpy(out->attr, in, sizeof *in);
    if (in->kind == kViewTrend || in->kind == kViewKLine || in->kind == kViewF10)
        std::memset(out->attr + 212, 0, 8);  // the hand-over area never reaches a file
    if (in->kind == kViewReport) {
        if (const TBlockGroup* blocks = BlockGroup()) {
            const uint32_t n = in->blockCount < 64 ? in->blockCount : 64;
            // A name stays at the position of its id. An id whose block is no longer found leaves
            // an empty name there, and the later ones do not move up.
            for (uint32_t i = 0; i < n; ++i)
                if (const TBlock* b = blocks->FindBlockById(in->blockIds[i]))
                    AnsiToBuffer(b->name, out->blockNames[i], 16);
        }
    }
    // Empty when the key names no instrument.
    const std::string text = views::StockText(in->keyMarket, in->keyIndex);
    AnsiToBuffer(text, out->stockText, 32);
}
