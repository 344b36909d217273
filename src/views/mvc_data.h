#pragma once

#include <cstddef>
#include <cstdint>

// MVCDATA_12: a pane's layout data, 4128 bytes, stored raw in page files. Each view owns the
// meaning of its fields; the chart-owned records (reference lines, parameters, layout values)
// are stored and copied unchanged. MVCDATA_11 is its first 4088 bytes.
//
//    0 block count    4 current block id    8 block ids i16[64]
//  136 columns  140 state word  144 display mode  148 column codes[64]   (as VIEW_ATTR_12 8..83)
//  212 trend windows  216 chart windows  220 indicator names[6][16]  316 overlay names[8][16]
//  444 overlaid keys[8]  476 overlay option  480 reference lines[6][16][16]
// 2016 parameters[6][16] f64   2784 overlay parameters[8][16] f64
// 3808 overlay flag A  3809 overlay flag B  3810 linked  3811 info panel  3812 layout f32[5]
// 3832 overlay texts[8][32] "market-name code"   4088 detail items[32]   4120 property  4124 zero
struct MVCDATA_12 {
    uint32_t blockCount;
    uint32_t blockId;
    int16_t blockIds[64];
    uint32_t columnCount;
    int32_t stateWord;
    uint32_t displayMode;
    uint8_t columns[64];
    uint32_t trendWindows;
    uint32_t chartWindows;
    char indicatorNames[6][16];
    char overlayNames[8][16];
    uint8_t overlayKeys[8][4];  // STKPTR bytes; (255, 255, 0xFFFF) ends the list
    uint32_t overlayOption;
    uint8_t refLines[6][16][16];
    uint8_t params[6][16][8];
    uint8_t overlayParams[8][16][8];
    uint8_t overlayFlagA;
    uint8_t overlayFlagB;
    uint8_t linked;
    uint8_t infoVisible;
    uint8_t layoutValues[5][4];
    char overlayTexts[8][32];
    uint8_t detailItems[32];
    uint32_t property;
    uint32_t unused;

    // The defaults of a record: zero, the none key first, the end marks of the reference-line
    // and parameter tables, and defui.ini's detail items and property.
    MVCDATA_12();
    // The defaults of a pane created without layout data.
    static void InitNewPane(MVCDATA_12* data);

    // The text i from key i (true) or the keys from the texts (false).
    void FillOverlayTexts(bool fromKeys);
};
static_assert(sizeof(MVCDATA_12) == 4128);
static_assert(offsetof(MVCDATA_12, columnCount) == 136);
static_assert(offsetof(MVCDATA_12, trendWindows) == 212);
static_assert(offsetof(MVCDATA_12, overlayKeys) == 444);
static_assert(offsetof(MVCDATA_12, refLines) == 480);
static_assert(offsetof(MVCDATA_12, params) == 2016);
static_assert(offsetof(MVCDATA_12, overlayParams) == 2784);
static_assert(offsetof(MVCDATA_12, linked) == 3810);
static_assert(offsetof(MVCDATA_12, overlayTexts) == 3832);
static_assert(offsetof(MVCDATA_12, detailItems) == 4088);

namespace views {
// The overlay-text rule on raw bytes: keys at keysOffset, texts at textsOffset (8 each).
void OverlayTextsFromKeys(uint8_t* record, size_t keysOffset, size_t textsOffset);
void OverlayKeysFromTexts(uint8_t* record, size_t keysOffset, size_t textsOffset);
}  // namespace views
