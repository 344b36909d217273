#pragma once

#include <cstdint>
#include <string>

// The refresh periods of the ranking, page-cycle and refresh timers, in seconds ([Parameter] of
// ..\CFG\SETTING.INI: "SortTime" 30, "PageTime" 15, "RefreshTime" 30).
struct TRefreshTimes {
    int sortTime = 30;
    int pageTime = 15;
    int refreshTime = 30;
};

// The program-wide values.
TRefreshTimes& RefreshTimes();
// Reads them from the file (default "..\CFG\SETTING.INI").
void ReadRefreshTimes(const std::string& settingIni = "..\\CFG\\SETTING.INI");

// Whether tick n of the main window's one-second timer ends a period of `seconds` (the timer's
// notices to the views: ranking and re-sort every SortTime, quick-change every RefreshTime).
// A period below one second never comes due.
bool PeriodDue(uint32_t tick, int seconds);
