/*
 * Hands out zero-filled heap blocks with a hidden header that records the requested size. MemAlloc
 * returns a pointer 16 bytes into the real block, and MemFree and MemSize step back through
 * HeaderOf, so both accept only pointers that came from MemAlloc. Two atomics shared by all
 * threads hold the count of live blocks and the failure countdown.
 */
#include "core/mem_alloc.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kHeader = 16;
constexpr size_t kTrailer = 4;
constexpr char kGuard[4] = {'$', '$', '$', '$'};

std::atomic<int64_t> g_failAfter{-1};
std::atomic<int64_t> g_live{0};

// Counts down by compare-and-swap so that concurrent calls each use up one step. From 2, two calls
// pass (2 to 1 to 0) and the third fails; 0 is not decremented, so later calls fail too until the
// hook is set again.
bool ShouldFail()
{
    int64_t n = g_failAfter.load(std::memory_order_relaxed);
    while (n >= 0) {
        if (n == 0)
            return true;
        if (g_failAfter.compare_exchange_weak(n, n - 1, std::memory_order_relaxed))
            return false;
    }
    return false;
}

unsigned char* HeaderOf(const void* p)
{
    return const_cast<unsigned char*>(static_cast<const unsigned char*>(p)) - kHeader;
}

}  // namespace

void* MemAlloc(int32_t n)
{
    // A negative n is refused before ShouldFail runs and so does not use up a step of the
    // countdown.
    if (n < 0 || ShouldFail())
        return nullptr;
    // The sum is done in size_t because INT32_MAX + 20 would overflow int32. n = 0 still yields a
    // real 20-byte block that must be freed.
    const size_t bytes = kHeader + static_cast<size_t>(n) + kTrailer;
    auto* block = static_cast<unsigned char*>(std::calloc(1, bytes));
    if (!block)
        return nullptr;
    const uint32_t size = static_cast<uint32_t>(n);
    std::memcpy(block, &size, sizeof size);
    std::memcpy(block + kHeader - sizeof kGuard, kGuard, sizeof kGuard);
    std::memcpy(block + kHeader + size, kGuard, sizeof kGuard);
    g_live.fetch_add(1, std::memory_order_relaxed);
    return block + kHeader;
}

int MemFree(void* p)
{
    if (!p)
        return 0;
    std::free(HeaderOf(p));
    g_live.fetch_sub(1, std::memory_order_relaxed);
    return 1;
}

uint32_t MemSize(const void* p)
{
    if (!p)
        return 0;
    uint32_t size = 0;
    std::memcpy(&size, HeaderOf(p), sizeof size);
    return size;
}

namespace core {

void* MemAllocArray(int64_t count, int64_t size)
{
    if (count < 0 || size < 0)
        return nullptr;
    // Dividing avoids overflowing the product: for size 1000000000 the quotient is 2, so a count
    // of 3 is refused. The size != 0 test guards the division.
    if (size != 0 && count > INT32_MAX / size)
        return nullptr;
    return MemAlloc(static_cast<int32_t>(count * size));
}

void SetMemAllocFailAfter(int64_t calls)
{
    g_failAfter.store(calls < 0 ? -1 : calls, std::memory_order_relaxed);
}

int64_t MemLiveBlocks()
{
    return g_live.load(std::memory_order_relaxed);
}

}  // namespace core
