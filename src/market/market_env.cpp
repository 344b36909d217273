/*
 * Keeps process-wide overrides for two folders, the bar record limit and the server clock, and
 * answers with a default while an override is empty or zero. The folder strings share one mutex
 * and are returned as copies; the two numbers are atomics and need no lock. The clock functions
 * convert between UTC milliseconds and packed minutes at UTC + 8 hours, and ServerClockLead
 * supplies the correction between a server clock that was set and this computer's clock.
 */
#include "market/market_env.h"

#include <atomic>
#include <mutex>

#include "core/packed_time.h"
#include "core/util_data.h"
#include "market/market_time.h"
#include "platform/system_time.h"

namespace market {
namespace {

std::mutex g_mutex;
std::string g_configFolder;
std::string g_userFolder;
std::atomic<int> g_maxRecords{0};
std::atomic<uint32_t> g_serverClock{0};

}  // namespace

std::string ConfigFolder()
{
    std::lock_guard lock(g_mutex);
    return g_configFolder.empty() ? std::string("../cfg/") : g_configFolder;
}

void SetConfigFolder(const std::string& folder)
{
    std::lock_guard lock(g_mutex);
    g_configFolder = folder;
    // A separator is added so that callers can append a file name directly. An empty folder has to
    // stay empty, since that is what selects the default.
    if (!g_configFolder.empty() && g_configFolder.back() != '/' && g_configFolder.back() != '\\')
        g_configFolder += '/';
}

std::string UserFolder()
{
    {
        // The inner block releases the mutex before UtilData is consulted, so none of its code
        // runs under this lock.
        std::lock_guard lock(g_mutex);
        if (!g_userFolder.empty())
            return g_userFolder;
    }
    if (const TUtilData* util = UtilData())
        return util->UserPath();
    return std::string();
}

void SetUserFolder(const std::string& folder)
{
    std::lock_guard lock(g_mutex);
    g_userFolder = folder;
    if (!g_userFolder.empty() && g_userFolder.back() != '/' && g_userFolder.back() != '\\')
        g_userFolder += '/';
}

int MaxDataRecords()
{
    if (const int n = g_maxRecords.load(); n > 0)
        return n;
    if (const TUtilData* util = UtilData())
        return util->MaxDataRecords() > 0 ? util->MaxDataRecords() : TUtilData::kDefaultMaxDataRecords;
    return TUtilData::kDefaultMaxDataRecords;
}

void SetMaxDataRecords(int records) { g_maxRecords.store(records > 0 ? records : 0); }

uint32_t ServerClock()
{
    if (const uint32_t t = g_serverClock.load(); t != 0)
        return t;
    SYSTEMTIME st{};
    GetSystemTime(&st);
    uint32_t packed = PackDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute);
    // The shift carries the date as well: 20:30 UTC becomes 04:30 of the next day.
    ShiftPackedHours(packed, kServerClockUtcOffsetMinutes / 60);
    return packed;
}

uint32_t ServerClockAt(int64_t msSinceEpochUtc)
{
    SYSTEMTIME st{};
    if (!SystemTimeFromEpochMs(msSinceEpochUtc, false, &st))
        return 0;
    uint32_t packed = PackDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute);
    ShiftPackedHours(packed, kServerClockUtcOffsetMinutes / 60);
    return packed;
}

namespace {
// Flattens a packed time to a running minute count so that differences work across midnight: 09:30
// adds 570 to the day's multiple of 1440.
int64_t MinutesOf(uint32_t packed) { return DayNumber(packed) * 1440 + PackedHour(packed) * 60 + PackedMinute(packed); }

// Minutes the server clock in use runs ahead of this computer's clock: 0 while none is set, and
// within the five minutes a clock set by the minute lags.
int64_t ServerClockLead()
{
    const uint32_t server = g_serverClock.load();
    if (server == 0)
        return 0;
    SYSTEMTIME st {};
    GetSystemTime(&st);
    uint32_t local = PackDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute);
    ShiftPackedHours(local, kServerClockUtcOffsetMinutes / 60);
    const int64_t lead = MinutesOf(server) - MinutesOf(local);
    // Small differences count as none: server 10:00 against local 09:57 gives 0, while server
    // 10:00 against local 09:00 gives 60. A server clock that runs behind gives a negative lead.
    return lead >= -5 && lead <= 5 ? 0 : lead;
}
}  // namespace

uint32_t ServerClockOfLocalInstant(int64_t msSinceEpochUtc)
{
    return ServerClockAt(msSinceEpochUtc + ServerClockLead() * 60000);
}

int64_t LocalInstantOfServerClock(uint32_t packed)
{
    // The reverse of ServerClockOfLocalInstant at minute precision: the lead added there and the
    // 480 zone minutes are both taken off before scaling to milliseconds.
    return (MinutesOf(packed) - kServerClockUtcOffsetMinutes - ServerClockLead()) * 60000;
}

void SetServerClock(uint32_t packed) { g_serverClock.store(packed); }

}  // namespace market
