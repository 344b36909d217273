#include "core/mem_alloc.h"

#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

namespace {

TEST(MemAlloc, BlocksAreZeroedAlignedAndGuarded)
{
    for (int32_t n : {0, 1, 15, 16, 17, 1000, 65536}) {
        auto* p = static_cast<unsigned char*>(MemAlloc(n));
        ASSERT_NE(p, nullptr) << n;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << n;
        EXPECT_EQ(MemSize(p), uint32_t(n));
        for (int32_t i = 0; i < n; ++i)
            ASSERT_EQ(p[i], 0) << "byte " << i << " of " << n;
        EXPECT_EQ(std::memcmp(p - 4, "$$$$", 4), 0);
        EXPECT_EQ(std::memcmp(p + n, "$$$$", 4), 0);
        std::memset(p, 0xAB, size_t(n));  // the whole user range is writable
        EXPECT_EQ(MemFree(p), 1);
    }
}

TEST(MemAlloc, RefusesNegativeAndOverflowingSizes)
{
    EXPECT_EQ(MemAlloc(-1), nullptr);
    EXPECT_EQ(MemAlloc(INT32_MIN), nullptr);
    EXPECT_EQ(core::MemAllocArray(-1, 8), nullptr);
    EXPECT_EQ(core::MemAllocArray(1 << 20, 1 << 12), nullptr);  // 4 GiB does not fit an int32 size
    EXPECT_EQ(core::MemAllocArray(INT64_MAX, 2), nullptr);
    void* p = core::MemAllocArray(10, 12);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(MemSize(p), 120u);
    MemFree(p);
}

TEST(MemAlloc, NullIsIgnoredAndFailureHookWorks)
{
    EXPECT_EQ(MemFree(nullptr), 0);
    EXPECT_EQ(MemSize(nullptr), 0u);
    core::SetMemAllocFailAfter(1);
    void* first = MemAlloc(8);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(MemAlloc(8), nullptr);
    core::SetMemAllocFailAfter(-1);
    void* again = MemAlloc(8);
    EXPECT_NE(again, nullptr);
    MemFree(first);
    MemFree(again);
}

}  // namespace
