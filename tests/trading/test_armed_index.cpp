#include <gtest/gtest.h>

#include <vector>

#include "trading/armed_index.h"

namespace {

using Index = trading::TArmedIndex<int>;

// Orders ended during a walk (the visited one and one not yet visited) are not visited again, leave
// the index after the walk, and their slots serve new orders; a sent order waits for its answer or
// the time-out.
TEST(ArmedIndex, EndsDuringAWalkAndAnswers)
{
    Index index;
    index.SetAnswerTimeout(100);
    const STKPTR a(3, 1), b(3, 2);
    const int first = index.Add(a, 10), second = index.Add(a, 20), third = index.Add(a, 30);
    index.Add(b, 40);
    std::vector<int> visited;
    index.Walk(a, 0, [&](Index::Slot& s) {
        visited.push_back(s.item);
        if (s.id == first) {
            index.Remove(first);
            index.Remove(second);
        }
    });
    EXPECT_EQ(visited, (std::vector<int>{10, 30}));
    EXPECT_EQ(index.Count(), 2u);
    EXPECT_EQ(index.Find(second), nullptr);
    const int reused = index.Add(a, 50);
    visited.clear();
    index.Walk(a, 0, [&](Index::Slot& s) { visited.push_back(s.item); });
    EXPECT_EQ(visited, (std::vector<int>{30, 50}));

    index.Walk(a, 0, [&](Index::Slot& s) {
        if (s.id == third)
            Index::MarkSent(s, 0);
    });
    visited.clear();
    index.Walk(a, 99, [&](Index::Slot& s) { visited.push_back(s.item); });
    EXPECT_EQ(visited, std::vector<int>{50});  // still waiting for the answer
    index.OnAnswer(third, false);
    EXPECT_FALSE(index.IsSent(third));
    index.Walk(a, 0, [&](Index::Slot& s) { Index::MarkSent(s, 0); });
    index.OnAnswer(third, true);
    EXPECT_EQ(index.Find(third), nullptr);
    visited.clear();
    index.Walk(a, 100, [&](Index::Slot& s) { visited.push_back(s.item); });
    EXPECT_EQ(visited, std::vector<int>{50});  // no answer in time: armed again
    EXPECT_TRUE(index.Find(reused));
    index.Remove(reused);
    EXPECT_FALSE(index.Has(a));
    EXPECT_TRUE(index.Has(b));
}

}  // namespace
