#include "core/buffer_pool.h"

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(BufferPool, SizesAndActiveBlocks)
{
    EXPECT_EQ(EBufferPool(100, 4, 5, false).ActiveBlockCount(), 2u);
    EXPECT_EQ(EBufferPool(100, 4, 0, false).ActiveBlockCount(), 2u);
    EXPECT_EQ(EBufferPool(100, 4, 1, false).ActiveBlockCount(), 1u);
    EXPECT_EQ(EBufferPool(0, 4, 1, false).BufferSize(), 4096u - 8u);
    EXPECT_EQ(EBufferPool(0, 4, 1, true).BufferSize(), EBufferPool::kPageSize - EBufferPool::kLinkSize);
    EXPECT_EQ(EBufferPool(5000, 4, 1, true).BufferSize(), 2 * EBufferPool::kPageSize - EBufferPool::kLinkSize);
}

TEST(BufferPool, BuffersAreDistinctAlignedAndWritable)
{
    EBufferPool pool(48, 8, 1, false);
    std::set<void*> seen;
    std::vector<void*> taken;
    for (int i = 0; i < 100; ++i) {
        void* p = pool.Alloc();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
        EXPECT_TRUE(seen.insert(p).second) << "handed out twice";
        std::memset(p, 0xAB, pool.BufferSize());  // ASan catches an overrun of the link of the next
        taken.push_back(p);
    }
    EXPECT_GE(pool.BlockCount(), 100 / 8);
    for (void* p : taken)
        pool.Free(p);
    pool.Free(nullptr);
}

TEST(BufferPool, FreedBufferOfExhaustedBlockIsReusedBeforeNewBlocks)
{
    EBufferPool pool(64, 2, 1, false);
    void* a = pool.Alloc();
    void* b = pool.Alloc();  // block 1 exhausted, a second block becomes active
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    void* c = pool.Alloc();
    void* d = pool.Alloc();  // block 2 exhausted too; a third is active
    pool.Free(a);            // block 1 joins the queue of blocks with free buffers
    void* e = pool.Alloc();  // third block
    void* f = pool.Alloc();  // third block exhausted -> refilled from the queue (block 1)
    void* g = pool.Alloc();
    EXPECT_EQ(g, a);
    for (void* p : {b, c, d, e, f, g})
        pool.Free(p);
}

}  // namespace
