#include "platform/tick.h"

#include <mutex>

#include <time.h>

namespace {

std::mutex g_tickMutex;
std::function<DWORD()> g_tickSource;

DWORD MonotonicMs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint64_t ms = uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
    return DWORD(ms);  // wraps at 2^32 as the Windows counter does
}

}  // namespace

DWORD GetTickCount()
{
    std::function<DWORD()> source;
    {
        std::lock_guard lock(g_tickMutex);
        source = g_tickSource;
    }
    return source ? source() : MonotonicMs();
}

void SetTickCountSource(std::function<DWORD()> source)
{
    std::lock_guard lock(g_tickMutex);
    g_tickSource = std::move(source);
}
