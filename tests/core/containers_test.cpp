#include "core/earray.h"
#include "core/emap.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace {

struct Rec {
    int32_t id;
    char tag[3];
};

struct FailAllocations {
    explicit FailAllocations(int64_t after) { core::SetMemAllocFailAfter(after); }
    ~FailAllocations() { core::SetMemAllocFailAfter(-1); }
};

TEST(EArray, GrowthDoublesFromTheInitialSize)
{
    EArray<Rec> a(16);
    EXPECT_EQ(a.GetCapacity(), 16);
    for (int i = 0; i < 17; ++i)
        ASSERT_EQ(a.Add(Rec{i, {}}), i);
    EXPECT_EQ(a.GetCapacity(), 32);
    EXPECT_EQ(a.GetGrowStep(), 32);
    for (int i = 17; i < 33; ++i)
        a.Add(Rec{i, {}});
    EXPECT_EQ(a.GetCapacity(), 64);
    for (int i = 0; i < 33; ++i)
        ASSERT_EQ(a.GetAt(i).id, i);

    EArray<Rec> d(0);
    EXPECT_EQ(d.GetCapacity(), 128);
    EXPECT_EQ(d.GetGrowStep(), 128);
    EXPECT_TRUE(d.IsEmpty());
}

TEST(EArray, FailedGrowthLeavesTheArrayUnchanged)
{
    EArray<Rec> a(2);
    a.Add(Rec{1, {}});
    a.Add(Rec{2, {}});
    {
        FailAllocations fail(0);
        EXPECT_EQ(a.Add(Rec{3, {}}), -1);
        a.SetSize(10);  // cut to the capacity
    }
    EXPECT_EQ(a.GetCount(), 2);
    EXPECT_EQ(a.GetCapacity(), 2);
    EXPECT_EQ(a[1].id, 2);
}

TEST(EArray, AddOfOwnElementWhileGrowing)
{
    EArray<Rec> a(1);
    a.Add(Rec{7, {'a', 'b', 'c'}});
    ASSERT_EQ(a.Add(a[0]), 1);  // the source lives in the block being replaced
    EXPECT_EQ(a[1].id, 7);
    EXPECT_EQ(a[1].tag[2], 'c');
}

TEST(EArray, RemoveAtCases)
{
    struct Case {
        int index, n, expectCount;
        std::initializer_list<int> expect;
    };
    const Case cases[] = {
        {2, 10, 2, {0, 1}},        // run past the end cuts the tail
        {5, 1, 5, {0, 1, 2, 3, 4}},  // index at count: nothing
        {1, 2, 3, {0, 3, 4}},      // middle run moves down
        {0, 0, 5, {0, 1, 2, 3, 4}},  // zero elements
        {-1, 1, 5, {0, 1, 2, 3, 4}},
        {4, 1, 4, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        EArray<int> a(4);
        for (int i = 0; i < 5; ++i)
            a.Add(i);
        a.RemoveAt(c.index, c.n);
        ASSERT_EQ(a.GetCount(), c.expectCount) << c.index << "," << c.n;
        int i = 0;
        for (int v : c.expect)
            EXPECT_EQ(a[i++], v) << c.index << "," << c.n;
    }
}

TEST(EArray, SetSizeAndClear)
{
    EArray<int> a(4);
    for (int i = 0; i < 4; ++i)
        a.Add(i);
    a.SetSize(2);
    EXPECT_EQ(a.GetCount(), 2);
    EXPECT_EQ(a.GetCapacity(), 4);
    a.SetSize(10);  // grows to n + grow step, the grow step unchanged
    EXPECT_EQ(a.GetCount(), 10);
    EXPECT_EQ(a.GetCapacity(), 14);
    EXPECT_EQ(a.GetGrowStep(), 4);
    EXPECT_EQ(a[1], 1);
    a.SetSize(-3);
    EXPECT_EQ(a.GetCount(), 0);
    a.Add(9);
    a.Clear();
    EXPECT_EQ(a.GetCount(), 0);
    EXPECT_EQ(a.GetCapacity(), 14);

    EArray<int> b(2);
    ASSERT_TRUE(b.CopyFrom(a));
    a.Add(5);
    a.Add(6);
    ASSERT_TRUE(b.CopyFrom(a));
    EXPECT_EQ(b.GetCount(), 2);
    EXPECT_EQ(b[1], 6);
    EArray<int> moved(std::move(b));
    EXPECT_EQ(moved.GetCount(), 2);
    EXPECT_EQ(b.GetCount(), 0);
}

TEST(EMap, InsertLookupRemove)
{
    EMap<uint32_t, void*> m(10);
    int objects[3];
    ASSERT_TRUE(m.SetAt(0x1000, &objects[0]));
    ASSERT_TRUE(m.SetAt(0x2000, &objects[1]));
    void* v = nullptr;
    ASSERT_EQ(m.Lookup(0x2000, v), 1);
    EXPECT_EQ(v, &objects[1]);
    EXPECT_EQ(m.Lookup(0x3000, v), 0);
    EXPECT_EQ(v, &objects[1]);  // untouched
    void** slot = m.FindOrAdd(0x3000);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(*slot, nullptr);  // new entries start at 0
    *slot = &objects[2];
    EXPECT_EQ(m.GetCount(), 3);
    EXPECT_EQ(m.RemoveKey(0x1000), 1);
    EXPECT_EQ(m.RemoveKey(0x1000), 0);
    EXPECT_EQ(m.GetCount(), 2);
}

TEST(EMap, KeysDifferingInLowBitsShareABucket)
{
    EMap<> m(4);
    for (uint32_t k = 0x10; k < 0x20; ++k)  // one bucket: (k >> 4) % 17 == 1
        ASSERT_TRUE(m.SetAt(k, k * 3));
    EXPECT_EQ(m.GetCount(), 16);
    EXPECT_EQ(m.RemoveKey(0x17), 1);
    for (uint32_t k = 0x10; k < 0x20; ++k) {
        uintptr_t v = 0;
        EXPECT_EQ(m.Lookup(k, v), k == 0x17 ? 0 : 1) << k;
        if (k != 0x17) {
            EXPECT_EQ(v, k * 3);
        }
    }
    int visited = 0;
    m.ForEach([&](uint32_t, uintptr_t) { ++visited; });
    EXPECT_EQ(visited, 15);
}

TEST(EMap, RemovingTheLastEntryFreesEverything)
{
    EMap<> m(10);
    ASSERT_TRUE(m.SetAt(5, 50));
    ASSERT_EQ(m.RemoveKey(5), 1);
    {
        // Table and node block were freed: the next insertion must allocate again.
        FailAllocations fail(0);
        EXPECT_EQ(m.FindOrAdd(6), nullptr);
        EXPECT_EQ(m.GetCount(), 0);
    }
    ASSERT_TRUE(m.SetAt(6, 60));
    uintptr_t v = 0;
    EXPECT_EQ(m.Lookup(6, v), 1);
    EXPECT_EQ(v, 60u);
}

TEST(EMap, NodeBlocksAreReusedAndTableSizeHonoured)
{
    EMap<> m(2);
    ASSERT_TRUE(m.InitHashTable(131));
    EXPECT_EQ(m.GetHashTableSize(), 131);
    for (uint32_t k = 0; k < 50; ++k)
        ASSERT_TRUE(m.SetAt(k << 4, k));
    EXPECT_FALSE(m.InitHashTable(17));  // refused while entries are filed
    for (uint32_t k = 0; k < 49; ++k)
        m.RemoveKey(k << 4);
    {
        FailAllocations fail(0);  // freed nodes come back without allocating
        for (uint32_t k = 0; k < 10; ++k)
            ASSERT_TRUE(m.SetAt(1000 + k, k));
    }
    EXPECT_EQ(m.GetCount(), 11);
    m.RemoveAll();
    EXPECT_EQ(m.GetCount(), 0);
}

}  // namespace
