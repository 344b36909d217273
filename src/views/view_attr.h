#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "market/stkptr.h"

// View kinds: the first i16 of every view record.
constexpr int16_t kViewEmpty = 0;
constexpr int16_t kViewTrend = 0x1001;    // intraday trend / tick chart
constexpr int16_t kViewKLine = 0x1002;    // K-line chart
constexpr int16_t kViewRanking = 0x2000;
constexpr int16_t kViewReport = 0x2001;   // quote table
constexpr int16_t kViewNews = 0x2003;
constexpr int16_t kViewF10 = 0x2004;
constexpr int16_t kViewNotes = 0x2005;

// Bit 3 of the view flags (offset 328): the trend view shows ticks instead of minutes.
constexpr uint32_t kViewFlagTickMode = 0x8;

// VIEW_ATTR_12: a view's attributes, 376 bytes, stored raw in page files (little-endian).
// VIEW_ATTR_11 is its first 340 bytes.
//
//   0 kind        2 key (market, class, index)   8 columns   12 state word   16 display mode
//  20 column codes[64]   84 block count   88 current block id   92 block ids i16[64]
// 220 kept   224 indicator windows   228 indicator names[6][16]   324 period code
// 328 view flags   332 quote table 1 / others 0   336 direction word (quote table: saved top row)
// 340 detail-item codes[32]   372 property word
//
// The chart and F10 views hand a shared data object to the view that replaces them; it travels
// beside the record (TViewHandOver), never inside these bytes, so 212-219 stay zero here.
struct VIEW_ATTR_12 {
    int16_t kind;
    uint8_t keyMarket;
    uint8_t keyClass;
    uint16_t keyIndex;
    uint8_t pad6[2];
    uint32_t columnCount;
    int32_t stateWord;
    uint32_t displayMode;
    uint8_t columns[64];
    uint32_t blockCount;
    uint32_t blockId;
    int16_t blockIds[64];
    uint32_t reserved220;
    uint32_t indicatorCount;
    char indicatorNames[6][16];
    uint8_t periodCode;
    uint8_t pad325[3];
    uint32_t viewFlags;
    int32_t word332;
    int32_t word336;
    uint8_t detailItems[32];
    uint32_t property;

    // Zero the first 340 bytes, then [UI] Property and DetailItem of the user's defui.ini.
    VIEW_ATTR_12();

    STKPTR Key() const;
    void SetKey(const STKPTR& key);
    void SetKeyBytes(uint8_t market, uint8_t cls, uint16_t index);
};
static_assert(sizeof(VIEW_ATTR_12) == 376);
static_assert(offsetof(VIEW_ATTR_12, columnCount) == 8);
static_assert(offsetof(VIEW_ATTR_12, blockCount) == 84);
static_assert(offsetof(VIEW_ATTR_12, blockIds) == 92);
static_assert(offsetof(VIEW_ATTR_12, indicatorCount) == 224);
static_assert(offsetof(VIEW_ATTR_12, periodCode) == 324);
static_assert(offsetof(VIEW_ATTR_12, viewFlags) == 328);
static_assert(offsetof(VIEW_ATTR_12, detailItems) == 340);
static_assert(offsetof(VIEW_ATTR_12, property) == 372);

// VIEW_ATTR_FILE_VERSION_12: the view record as stored, 1432 bytes: the attributes, the names of
// the quote table's blocks in the order of its block ids, "market-name code" of the instrument.
struct VIEW_ATTR_FILE_VERSION_12 {
    uint8_t attr[376];
    char blockNames[64][16];
    char stockText[32];
};
static_assert(sizeof(VIEW_ATTR_FILE_VERSION_12) == 1432);

// A shared data object that a chart or F10 view hands to the view replacing it in the pane.
struct TViewHandOver {
    int32_t value = 0;
    std::shared_ptr<void> data;
};

// Fills a record with the defaults of a view kind; 1 for a known kind, 0 otherwise.
int InitViewAttr(int kind, VIEW_ATTR_12* attr);

// Builds the stored record: block names from the block tables, the instrument's text.
void BuildStoredViewAttr(VIEW_ATTR_FILE_VERSION_12* out, const VIEW_ATTR_12* in);

namespace views {

// Where the page code finds its files. Empty fields fall back to the program's: the user folder
// of UtilData() and "..\CFG\" (the program folder is the current directory).
struct PageEnvironment {
    std::string userFolder;  // ends in '/'
    std::string cfgFolder;   // ends in '/' or '\'
};
void SetPageEnvironment(const PageEnvironment& env);
std::string UserFile(std::string_view name);  // "%sname" in the user folder
std::string CfgFile(std::string_view name);   // ..\CFG\name
std::string DefuiFile();                      // "%sdefui.ini"

// The formula library's indicator lookup: the kind bits (low 2 bits of the flags) of the named
// indicator, -1 when the library has none. Without a lookup every name counts as found.
using IndicatorKindLookup = std::function<int(const char* name)>;
void SetIndicatorKindLookup(IndicatorKindLookup lookup);
bool IndicatorHasKind(const char* name, int kindBits);

// [UI] "Property" and the 26 "DetailItem" numbers into the two fields.
void ReadDefui(uint8_t detailItems[32], uint32_t& property);

// "%s %s" of the instrument's market name and code; empty when it does not exist.
std::string StockText(uint8_t market, uint16_t index);
// The key named by "market-name code"; false when either part is unknown.
bool ParseStockText(std::string_view text, STKPTR& key);
// The key bytes of an instrument that exists, as a STKPTR.
bool InstrumentExists(uint8_t market, uint16_t index);

}  // namespace views
