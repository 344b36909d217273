/*
 * Fills pane layout records with defaults and keeps their two forms of the overlay list, binary
 * keys and texts, in step. The two conversion functions work on raw bytes with given offsets, so
 * the same rule serves the current record through FillOverlayTexts and older stored layouts with
 * other offsets. The constructor sets up a neutral record, and InitNewPane then adds what a pane
 * without stored data needs, taken from the view defaults and the settings file.
 */
#include "views/mvc_data.h"

#include <cstring>
#include <string>

#include "core/string_helpers.h"
#include "platform/profile.h"
#include "views/view_attr.h"

namespace views {

void OverlayTextsFromKeys(uint8_t* record, size_t keysOffset, size_t textsOffset)
{
    // All eight 32-byte texts are cleared first, so the slots behind the end of the list are
    // empty.
    std::memset(record + textsOffset, 0, 256);
    for (int i = 0; i < 8; ++i) {
        const uint8_t* k = record + keysOffset + 4 * i;
        uint16_t index;
        std::memcpy(&index, k + 2, 2);
        // A 255 in either byte or an index of 0xFFFF ends the list. A key that yields no text
        // leaves its slot empty but does not stop the loop.
        if (k[0] == 255 || k[1] == 255 || index == 0xFFFF)
            break;
        const std::string text = StockText(k[0], index);
        if (!text.empty())
            AnsiToBuffer(text, reinterpret_cast<char*>(record + textsOffset + 32 * i), 32);
    }
}

void OverlayKeysFromTexts(uint8_t* record, size_t keysOffset, size_t textsOffset)
{
    for (int i = 0; i < 8; ++i) {
        const char* t = reinterpret_cast<const char*>(record + textsOffset + 32 * i);
        const std::string text(t, strnlen(t, 32));
        uint8_t* k = record + keysOffset + 4 * i;
        STKPTR key;
        // The first empty or unknown text ends the list: the none key is written there and later
        // keys stay as they were, so readers must stop at it. A list of eight valid texts has no
        // end mark.
        if (text.empty() || !ParseStockText(text, key)) {
            const uint16_t none = 0xFFFF;
            k[0] = 255;
            k[1] = 255;
            std::memcpy(k + 2, &none, 2);
            return;
        }
        k[0] = key.market;
        k[1] = key.cls;
        std::memcpy(k + 2, &key.index, 2);
    }
}

}  // namespace views

MVCDATA_12::MVCDATA_12()
{
    auto* bytes = reinterpret_cast<uint8_t*>(this);
    // Clears the whole record, so it has to come before the marks and defaults below.
    std::memset(bytes, 0, sizeof *this);
    overlayKeys[0][0] = 255;
    overlayKeys[0][1] = 255;
    overlayKeys[0][2] = 0xFF;
    overlayKeys[0][3] = 0xFF;
    // Marks the first entry of each window's table, here in its second 8 bytes; the parameter
    // tables below are marked in their first 8.
    for (int w = 0; w < 6; ++w)
        std::memset(refLines[w][0] + 8, 0xFF, 8);
    for (int w = 0; w < 6; ++w)
        std::memset(params[w][0], 0xFF, 8);
    for (int w = 0; w < 8; ++w)
        std::memset(overlayParams[w][0], 0xFF, 8);
    views::ReadDefui(detailItems, property);
}

// Overwrites selected fields only and expects a constructed record. The table fields come from the
// report view's defaults, the chart fields from the K-line view's.
void MVCDATA_12::InitNewPane(MVCDATA_12* data)
{
    VIEW_ATTR_12 report;
    InitViewAttr(kViewReport, &report);
    data->blockCount = report.blockCount;
    std::memcpy(data->blockIds, report.blockIds, sizeof data->blockIds);
    data->columnCount = report.columnCount;
    std::memcpy(data->columns, report.columns, sizeof data->columns);
    data->stateWord = report.stateWord;
    data->displayMode = report.displayMode;
    data->trendWindows = 2;
    VIEW_ATTR_12 kline;
    InitViewAttr(kViewKLine, &kline);
    data->chartWindows = kline.indicatorCount;
    std::memcpy(data->indicatorNames, kline.indicatorNames, sizeof data->indicatorNames);
    std::memcpy(data->detailItems, kline.detailItems, sizeof data->detailItems);
    data->property = kline.property;
    data->linked = 0;
    const std::string defui = views::DefuiFile();
    data->infoVisible = GetPrivateProfileInt("UI", "InfoVisible", 1, defui) != 0 ? 1 : 0;
    // Overlay indicators: the names after the first comma of MainGraph.
    const std::string mainText = ReadProfileString("UI", "MainGraph", "K,MA", defui, 511);
    std::memset(data->overlayNames, 0, sizeof data->overlayNames);
    const size_t comma = mainText.find(',');
    int n = 0;
    // Without a comma, pos starts at the end and no overlay is taken. For "K,MA" it starts at 2,
    // so K is skipped and MA is looked at.
    size_t pos = comma == std::string::npos ? mainText.size() : comma + 1;
    while (pos < mainText.size() && n < 8) {
        size_t end = mainText.find(',', pos);
        if (end == std::string::npos)
            end = mainText.size();
        // A name is cut to 15 bytes to leave room for the zero in its 16-byte field.
        const std::string name = TrimmedText(mainText.substr(pos, std::min<size_t>(end - pos, 15)));
        // n advances only for an accepted name, so rejected ones leave no hole in the list.
        if (views::IndicatorHasKind(name.c_str(), 1))
            AnsiToBuffer(name, data->overlayNames[n++], 16);
        pos = end + 1;
    }
}

void MVCDATA_12::FillOverlayTexts(bool fromKeys)
{
    auto* bytes = reinterpret_cast<uint8_t*>(this);
    if (fromKeys)
        views::OverlayTextsFromKeys(bytes, offsetof(MVCDATA_12, overlayKeys), offsetof(MVCDATA_12, overlayTexts));
    else
        views::OverlayKeysFromTexts(bytes, offsetof(MVCDATA_12, overlayKeys), offsetof(MVCDATA_12, overlayTexts));
}
