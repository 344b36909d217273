/*
 * Writes the trading panel's layout, the settings and the last page to disk from plain values
 * handed in by the caller. SaveTradePanelLayout gets its folder from AccountFolder and creates it
 * before writing any key, while the other two savers need no folder. No state is kept between
 * calls. The results of the single profile writes are not looked at, so true from
 * SaveTradePanelLayout means that the folder was there and the writes were attempted.
 */
#include "shell/frame_shutdown.h"

#include <algorithm>
#include <cstdio>

#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "views/page_index.h"

namespace frame_shutdown {

namespace {

std::string Number(int value)
{
    // Room for the longest 32-bit value: -2147483648 takes 11 characters and a NUL.
    char text[16];
    std::snprintf(text, sizeof text, "%i", value);
    return text;
}

std::string Join(const std::string& folder, const std::string& name)
{
    // Without a folder the bare name is returned, which is a relative path.
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

std::string AccountFolder(const std::string& programFolder, std::string_view accountGbk)
{
    if (!IsSafePathPart(accountGbk))
        return std::string();
    const std::string utf8 = GbkToUtf8(accountGbk);
    // The converted name must stay one plain path part as well (and convert back unchanged).
    if (!IsSafePathPart(utf8) || Utf8ToGbk(utf8) != accountGbk)
        return std::string();
    return Join(programFolder, utf8);
}

bool SaveTradePanelLayout(const std::string& programFolder, std::string_view accountGbk, const TradePanelLayout& layout)
{
    // Tested before any directory is created, so a hidden panel leaves no new folder behind.
    if (accountGbk.empty() || !layout.shown)
        return false;
    const std::string folder = AccountFolder(programFolder, accountGbk);
    if (folder.empty())
        return false;
    if (!CreateDirectoryPath(folder))
        return false;
    const std::string file = Join(folder, "Consign.ini");
    if (layout.docked) {
        // The height written is at least the splitter's minimum: height 80 with minimum 120 is
        // stored as 120.
        const std::string height = Number(std::max(layout.height, layout.splitterMinimum));
        WritePrivateProfileString("UI", "WndHeight", height.c_str(), file);
        WritePrivateProfileString("UI", "WndHeight", height.c_str(), Join(programFolder, "Consign.ini"));
    } else {
        char text[64];
        const QRect& r = layout.floatFrame;
        // A frame at (10, 20) of size 300 by 200 becomes "10,20,300,200".
        std::snprintf(text, sizeof text, "%i,%i,%i,%i", r.left(), r.top(), r.width(), r.height());
        WritePrivateProfileString("UI", "FloatPos", text, file);
    }
    WritePrivateProfileString("UI", "HideTradePanel", layout.hideButtonDown ? "1" : "0", file);
    WritePrivateProfileString("UI", "PPercent", Number(layout.positionSplit).c_str(), file);
    WritePrivateProfileString("UI", "OrderTag", Number(layout.orderTag).c_str(), file);
    return true;
}

void SaveParameters(const std::string& file, const Parameters& p)
{
    WritePrivateProfileString("Parameter", "TickFirst", p.tickFirst ? "1" : "0", file);
    WritePrivateProfileString("Parameter", "TrendFirst", p.trendFirst ? "1" : "0", file);
    WritePrivateProfileString("Parameter", "Directbysell", p.directBySell ? "1" : "0", file);
    WritePrivateProfileString("Parameter", "LastTheme", Number(p.lastTheme).c_str(), file);
    WritePrivateProfileString("Parameter", "QuoteBoard", p.quoteBoard ? "1" : "0", file);
    WritePrivateProfileString("Parameter", "QuoteCol", Number(p.quoteColumns).c_str(), file);
    WritePrivateProfileString("Parameter", "QuoteBlock", p.quoteBlockGbk.c_str(), file);
    WritePrivateProfileString("Parameter", "WndPos", p.windowPosition.c_str(), file);
}

bool SaveLastPage(const std::string& pageName)
{
    // The name "Default" counts in any letter case; a page stored earlier is left as it was.
    if (pageName.empty() || GbkCompareNoCase(pageName, "Default") == 0)
        return false;
    return WriteLastPage(pageName);
}

}  // namespace frame_shutdown
