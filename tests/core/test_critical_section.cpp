/*
 * Checks that the holding thread can enter a section again, that another thread is kept out until
 * both guards are gone, and that contended increments are not lost.
 */
#include "core/critical_section.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace {

TEST(CriticalSection, RecursiveAndExcludesOtherThreads)
{
    ECriticalSection section;
    {
        EAutoLock outer(&section);
        EXPECT_EQ(outer.locked, 1);
        EAutoLock inner(&section);  // the same thread enters again
        EXPECT_EQ(inner.locked, 1);
        bool otherGotIt = true;
        // Needs a second thread, since the holder's own try would succeed; join() comes before the
        // flag is read.
        std::thread([&] { otherGotIt = section.TryEnter(); }).join();
        EXPECT_FALSE(otherGotIt);
    }
    bool otherGotIt = false;
    std::thread([&] {
        otherGotIt = section.TryEnter();
        if (otherGotIt)
            section.Leave();
    }).join();
    EXPECT_TRUE(otherGotIt) << "both guards left the section";
}

TEST(CriticalSection, GuardThatDidNotEnterLeavesNothing)
{
    EAutoLock none(nullptr);
    EXPECT_EQ(none.locked, 0);
}

TEST(CriticalSection, SerialisesTwoThreads)
{
    ECriticalSection section;
    int counter = 0;
    auto work = [&] {
        for (int i = 0; i < 20000; ++i) {
            EAutoLock lock(&section);
            ++counter;
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    // 2 x 20000 increments of a plain int; a lost update would leave less.
    EXPECT_EQ(counter, 40000);
}

}  // namespace
