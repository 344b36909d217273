/*
 * Holds the program's three timer periods in one shared object, loads them from the settings file
 * and tests ticks against them.
 */
#include "shell/refresh_times.h"

#include "platform/profile.h"

TRefreshTimes& RefreshTimes()
{
    static TRefreshTimes times;
    return times;
}

void ReadRefreshTimes(const std::string& settingIni)
{
    TRefreshTimes& t = RefreshTimes();
    t.sortTime = int(GetPrivateProfileInt("Parameter", "SortTime", 30, settingIni));
    t.pageTime = int(GetPrivateProfileInt("Parameter", "PageTime", 15, settingIni));
    t.refreshTime = int(GetPrivateProfileInt("Parameter", "RefreshTime", 30, settingIni));
}

bool PeriodDue(uint32_t tick, int seconds)
{
    // With 30 seconds, ticks 30 and 60 are due but 0 is not.
    return seconds > 0 && tick > 0 && tick % uint32_t(seconds) == 0;
}
