#include "platform/system_time.h"

#include <mutex>

#include <time.h>

namespace {

std::mutex g_timeMutex;
std::function<int64_t()> g_timeSource;

int64_t NowMs()
{
    std::function<int64_t()> source;
    {
        std::lock_guard lock(g_timeMutex);
        source = g_timeSource;
    }
    if (source)
        return source();
    timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void FillNow(SYSTEMTIME* st, bool local)
{
    if (!st)
        return;
    if (!SystemTimeFromEpochMs(NowMs(), local, st))
        *st = SYSTEMTIME {1970, 1, 4, 1, 0, 0, 0, 0};
}

}  // namespace

bool SystemTimeFromEpochMs(int64_t ms, bool local, SYSTEMTIME* st)
{
    if (!st)
        return false;
    int64_t secs = ms / 1000;
    int64_t rest = ms % 1000;
    if (rest < 0) {
        rest += 1000;
        --secs;
    }
    const time_t t = time_t(secs);
    tm parts {};
    if (local)
        tzset();  // pick up a changed TZ (localtime_r need not)
    if (!(local ? localtime_r(&t, &parts) : gmtime_r(&t, &parts)))
        return false;
    const int year = parts.tm_year + 1900;
    if (year < 1601 || year > 30827)
        return false;
    st->wYear = WORD(year);
    st->wMonth = WORD(parts.tm_mon + 1);
    st->wDayOfWeek = WORD(parts.tm_wday);
    st->wDay = WORD(parts.tm_mday);
    st->wHour = WORD(parts.tm_hour);
    st->wMinute = WORD(parts.tm_min);
    st->wSecond = WORD(parts.tm_sec > 59 ? 59 : parts.tm_sec);
    st->wMilliseconds = WORD(rest);
    return true;
}

void GetSystemTime(SYSTEMTIME* st) { FillNow(st, false); }

void GetLocalTime(SYSTEMTIME* st) { FillNow(st, true); }

void SetSystemTimeSource(std::function<int64_t()> msSinceEpochUtc)
{
    std::lock_guard lock(g_timeMutex);
    g_timeSource = std::move(msSinceEpochUtc);
}
