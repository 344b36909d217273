#pragma once

#include <string>
#include <string_view>

#include <QRect>

// The steps of the main window's shut-down that need no window: the trading panel's layout in the
// account's Consign.ini, the [Parameter] values of SETTING.INI and LASTPAGE.DAT.
namespace frame_shutdown {

// The trading panel as the shut-down finds it.
struct TradePanelLayout {
    bool shown = false;
    bool docked = true;         // docked at the bottom, else floating
    int height = 0;             // docked: the panel height
    int splitterMinimum = 0;    // the bottom splitter's minimum size
    QRect floatFrame;           // floating: left, top, width, height
    bool hideButtonDown = false;
    int positionSplit = 0;      // "PPercent"
    int orderTag = 0;           // "OrderTag"
};

// The folder of an account under the program folder: the account's name (GBK) after the safe-name
// check, as UTF-8; empty when the name may not become a folder name (empty, a separator, "..",
// control bytes, or not GBK).
std::string AccountFolder(const std::string& programFolder, std::string_view accountGbk);

// Writes [UI] of "Consign.ini" in the account's folder (and, docked, "WndHeight" of the program
// folder's Consign.ini). Nothing without an account, with an unsafe account name or while the
// panel is not shown; false then.
bool SaveTradePanelLayout(const std::string& programFolder, std::string_view accountGbk,
                          const TradePanelLayout& layout);

// The [Parameter] values of SETTING.INI at shut-down.
struct Parameters {
    bool tickFirst = true;
    bool trendFirst = true;
    bool directBySell = false;
    int lastTheme = 0;
    bool quoteBoard = false;
    int quoteColumns = 2;
    std::string quoteBlockGbk;  // empty when the strip has no block
    std::string windowPosition; // "WndPos"
};
void SaveParameters(const std::string& settingFile, const Parameters& p);

// LASTPAGE.DAT: the current page's file when the page has one (the default page has none). The
// file holds at most 259 bytes of it and a NUL. False when nothing was written.
bool SaveLastPage(const std::string& pageName);

}  // namespace frame_shutdown
