/*
 * Feeds hand-made sources to BuildPushLists and compares the resulting push and snapshot lists key
 * by key, order included. The lists are checked for source order, the limit of 256, the rights
 * filter and duplicates. DiffSubscription is then given such a list and the current subscription,
 * and must decide whether to send, how many keys, and in what order. Several tests build into the
 * same PushLists twice, so they also rely on a build starting from empty lists.
 */
#include <vector>

#include <gtest/gtest.h>

#include "shell/push_list.h"

namespace {

using push_list::PushLists;
using push_list::PushSources;

STKMS Key(uint8_t market, uint16_t index) { return STKMS{market, index}; }

// Copied to a vector so that one comparison covers both content and order.
std::vector<STKMS> Keys(const EArray<STKMS>& list) { return std::vector<STKMS>(list.begin(), list.end()); }

// A pane that lists the given keys as its visible instruments (stopping at 256).
push_list::PaneSource TablePane(std::vector<STKMS> visible, std::vector<STKMS> missing = {})
{
    push_list::PaneSource p;
    p.kind = push_list::kPaneReport;
    // Captures the keys by value, because the pane source outlives the arguments of this function.
    p.collectVisible = [visible](EArray<STKMS>* a) {
        for (const STKMS& k : visible) {
            // The list already holds what earlier sources added, so the search covers those keys
            // as well as the pane's own.
            bool listed = false;
            for (int i = a->Count() - 1; i >= 0 && !listed; --i)
                listed = (*a)[i] == k;
            if (!listed && a->Count() < 256)
                a->Add(k);
        }
    };
    // Caps the list but does not look for duplicates, unlike the function above.
    p.collectRows = [missing](EArray<STKMS>* b) {
        for (const STKMS& k : missing)
            if (b->Count() < 256)
                b->Add(k);
    };
    return p;
}

TEST(PushList, CapAndSourceOrderWith300Keys)
{
    // The sources offer 100 positions, 100 orders and 99 armed alarms, 299 usable keys for 256
    // places. Up to a[199] the index equals the position; alarm 200 is left out as triggered, so
    // a[200] is 201 and the last place, a[255], holds 256.
    PushSources src;
    for (int i = 0; i < 100; ++i)
        src.positions.push_back(Key(3, uint16_t(i)));
    // Placed second, so that a[1] being key 1 proves the entry was skipped and left no gap.
    src.positions.insert(src.positions.begin() + 1, STKMS{255, 0});  // a position without instrument
    for (int i = 100; i < 200; ++i)
        src.conditionalOrders.push_back(Key(3, uint16_t(i)));
    src.alarmEngine = true;
    for (int i = 200; i < 300; ++i)
        src.alarms.push_back({Key(3, uint16_t(i)), uint32_t(i == 200 ? 1 : 0)});  // 200 already triggered
    src.panes.push_back(TablePane({Key(5, 1)}));
    src.agents.push_back(Key(6, 1));
    src.marketIndex0 = 7;
    src.marketIndex1 = 9;
    PushLists out;
    push_list::BuildPushLists(src, nullptr, out);
    const std::vector<STKMS> a = Keys(out.push);
    ASSERT_EQ(a.size(), 256u);
    EXPECT_EQ(a[0], Key(3, 0));
    EXPECT_EQ(a[1], Key(3, 1));      // the empty position is skipped
    EXPECT_EQ(a[99], Key(3, 99));
    EXPECT_EQ(a[100], Key(3, 100));  // then the conditional orders
    EXPECT_EQ(a[200], Key(3, 201));  // then the armed alarms
    EXPECT_EQ(a[255], Key(3, 256));
    for (const STKMS& k : a)
        EXPECT_NE(k.market, 5);      // views, agents and indexes come too late

    // With room left every source appears, in order, the indexes last but for the strip.
    PushSources small;
    small.positions = {Key(3, 1)};
    small.conditionalOrders = {Key(3, 2)};
    small.alarmEngine = false;
    small.alarms = {{Key(3, 3), 0}};  // no alarm engine: not read
    small.panes = {TablePane({Key(3, 4)}), TablePane({Key(3, 5)})};
    small.agents = {Key(3, 6)};
    small.marketIndex0 = 7;
    // A negative index adds no key. marketIndex0 is listed under market 0, and marketIndex1 would
    // be under market 1.
    small.marketIndex1 = -1;
    small.stripVisible = true;
    // Two cells for three items: 8 and 9 are listed, 10 is not.
    small.stripCells = 2;
    small.stripItems = {Key(3, 8), Key(3, 9), Key(3, 10)};  // only the cells that fit
    push_list::BuildPushLists(small, nullptr, out);
    EXPECT_EQ(Keys(out.push), (std::vector<STKMS>{Key(3, 1), Key(3, 2), Key(3, 4), Key(3, 5), Key(3, 6), Key(0, 7),
                                                  Key(3, 8), Key(3, 9)}));
}

TEST(PushList, RightsFilterSparesOnlyTheIndexes)
{
    // Market 1 appears in each kind of source used here, and the filter refuses it. Its position,
    // order, agent and chart keys vanish, while Key(1, 6), which comes from marketIndex1, stays.
    PushSources src;
    src.positions = {Key(1, 1), Key(2, 1)};
    src.conditionalOrders = {Key(1, 2)};
    src.agents = {Key(1, 3), Key(2, 3)};
    src.marketIndex0 = 5;
    src.marketIndex1 = 6;  // market 1: not granted, still listed
    push_list::PaneSource chart;
    chart.kind = push_list::kPaneKLine;
    chart.key = Key(1, 9);
    chart.snapshotMissing = true;
    src.panes.push_back(chart);
    PushLists out;
    push_list::BuildPushLists(src, [](const STKMS& k) { return k.market != 1; }, out);
    EXPECT_EQ(Keys(out.push), (std::vector<STKMS>{Key(2, 1), Key(2, 3), Key(0, 5), Key(1, 6)}));
    // The chart has no snapshot and would be requested, so an empty list shows that the filter
    // applies here too.
    EXPECT_EQ(out.snapshot.Count(), 0);
}

TEST(PushList, DuplicatesAppearOnce)
{
    // Repeats occur within one source and across sources: eight keys go in and three come out,
    // each at the place where it was first seen.
    PushSources src;
    src.positions = {Key(3, 1), Key(3, 1)};
    src.conditionalOrders = {Key(3, 1), Key(3, 2)};
    src.panes = {TablePane({Key(3, 2), Key(3, 1), Key(3, 3)})};
    src.agents = {Key(3, 3)};
    PushLists out;
    push_list::BuildPushLists(src, nullptr, out);
    EXPECT_EQ(Keys(out.push), (std::vector<STKMS>{Key(3, 1), Key(3, 2), Key(3, 3)}));
}

TEST(PushList, SnapshotList)
{
    PushSources src;
    push_list::PaneSource withSnapshot;
    withSnapshot.kind = push_list::kPaneTrend;
    withSnapshot.key = Key(3, 1);
    withSnapshot.snapshotMissing = false;
    push_list::PaneSource without = withSnapshot;
    without.key = Key(3, 2);
    without.snapshotMissing = true;
    // The same chart in two panes must lead to one request.
    push_list::PaneSource twice = without;
    push_list::PaneSource news;
    // A kind that is neither chart nor table: its key is ignored although its snapshot is marked
    // as missing.
    news.kind = 0x2003;
    news.key = Key(3, 4);
    news.snapshotMissing = true;
    // Charts add their own key when the snapshot is missing, tables add the rows they collect, so
    // 2 is followed by 5 and 6.
    src.panes = {withSnapshot, without, twice, news, TablePane({}, {Key(3, 5), Key(3, 6)})};
    PushLists out;
    push_list::BuildPushLists(src, nullptr, out);
    EXPECT_EQ(Keys(out.snapshot), (std::vector<STKMS>{Key(3, 2), Key(3, 5), Key(3, 6)}));

    // 300 rows fill the list to 256 before the chart's turn comes.
    std::vector<STKMS> many;
    for (int i = 0; i < 300; ++i)
        many.push_back(Key(4, uint16_t(i)));
    src.panes = {TablePane({}, many), without};
    push_list::BuildPushLists(src, nullptr, out);
    EXPECT_EQ(out.snapshot.Count(), 256);  // full: the chart adds nothing

    src.panes = {withSnapshot};
    push_list::BuildPushLists(src, nullptr, out);
    EXPECT_EQ(out.snapshot.Count(), 0);  // an empty list sends no request
}

TEST(PushList, DiffAgainstTheCurrentSubscription)
{
    const std::vector<STKMS> current = {Key(3, 1), Key(3, 2), Key(3, 3)};
    // count is the number of keys to send, order the list after the call, since DiffSubscription
    // rearranges it in place. From 1, 9, 2, 8 with 1 and 2 known it makes 9, 8, 1, 2: new keys
    // move to the front and both groups keep their order. Without a current subscription even an
    // empty list is sent, with count 0.
    struct Case {
        const char* what;
        std::vector<STKMS> list;
        bool onlyNew;
        bool haveCurrent;
        bool send;
        int count;
        std::vector<STKMS> order;
    } cases[] = {
        {"nothing new", {Key(3, 2), Key(3, 1)}, true, true, false, 0, {Key(3, 2), Key(3, 1)}},
        {"new keys first, the known ones sent with them", {Key(3, 1), Key(3, 9), Key(3, 2), Key(3, 8)}, true, true, true, 4,
         {Key(3, 9), Key(3, 8), Key(3, 1), Key(3, 2)}},
        {"whole list after a reconnection", {Key(3, 1), Key(3, 2)}, false, true, true, 2, {Key(3, 1), Key(3, 2)}},
        {"no subscription yet", {Key(3, 1)}, true, false, true, 1, {Key(3, 1)}},
        {"empty list, no subscription", {}, true, false, true, 0, {}},
    };
    for (const Case& c : cases) {
        EArray<STKMS> list(384);
        for (const STKMS& k : c.list)
            list.Add(k);
        const push_list::SubscribeOrder order =
            push_list::DiffSubscription(list, current.data(), int(current.size()), c.haveCurrent, c.onlyNew);
        EXPECT_EQ(order.send, c.send) << c.what;
        EXPECT_EQ(order.sendCount, c.count) << c.what;
        EXPECT_EQ(Keys(list), c.order) << c.what;
    }
    // Twice with onlyNew and no change: the second call sends nothing.
    EArray<STKMS> list(384);
    list.Add(Key(3, 7));
    const push_list::SubscribeOrder first = push_list::DiffSubscription(list, current.data(), 3, true, true);
    EXPECT_TRUE(first.send);
    // Plays the caller's part: after sending, the new key belongs to the current subscription, so
    // the same list holds nothing new.
    std::vector<STKMS> now = current;
    now.push_back(Key(3, 7));
    const push_list::SubscribeOrder second = push_list::DiffSubscription(list, now.data(), 4, true, true);
    EXPECT_FALSE(second.send);
    // A list longer than 256 is cut first.
    EArray<STKMS> big(384);
    for (int i = 0; i < 300; ++i)
        big.Add(Key(2, uint16_t(i)));
    // No current subscription, hence the null pointer with length 0. The cut shows in the caller's
    // list as well as in the count.
    EXPECT_EQ(push_list::DiffSubscription(big, nullptr, 0, false, true).sendCount, 256);
    EXPECT_EQ(big.Count(), 256);
}

}  // namespace
