/*
 * Collects instrument keys from several sources into a push list and a snapshot list, then decides
 * what to send to the push server. BuildPushLists empties both lists and fills them in a fixed
 * order that acts as a priority: once 256 keys are reached, later sources lose out.
 * DiffSubscription then compares the push list with the running subscription and reorders it in
 * place.
 */
#include "shell/push_list.h"

#include <algorithm>

namespace push_list {

namespace {

bool Listed(const EArray<STKMS>& list, const STKMS& key)
{
    for (int i = list.Count() - 1; i >= 0; --i)
        if (list[i] == key)
            return true;
    return false;
}

// The common admission test: the user's right, and not yet in the list.
void Admit(EArray<STKMS>& list, const STKMS& key, const RightsTest& rights)
{
    if (rights && !rights(key))
        return;
    if (!Listed(list, key))
        list.Add(key);
}

bool Full(const EArray<STKMS>& list) { return list.Count() >= kMaxKeys; }

void Cut(EArray<STKMS>& list)
{
    if (list.Count() > kMaxKeys)
        list.SetSize(kMaxKeys);
}

}  // namespace

void BuildPushLists(const PushSources& src, const RightsTest& rights, PushLists& out)
{
    EArray<STKMS>& a = out.push;
    EArray<STKMS>& b = out.snapshot;
    a.Clear();
    b.Clear();
    for (size_t i = 0; i < src.positions.size() && !Full(a); ++i)
        if (src.positions[i].market != 255)
            Admit(a, src.positions[i], rights);
    for (size_t i = 0; i < src.conditionalOrders.size() && !Full(a); ++i)
        Admit(a, src.conditionalOrders[i], rights);
    if (src.alarmEngine)
        for (size_t i = 0; i < src.alarms.size() && !Full(a); ++i)
            if (src.alarms[i].triggerFlags == 0)
                Admit(a, src.alarms[i].key, rights);
    for (const PaneSource& pane : src.panes) {
        // The callback appends straight to the list, past Admit and Full, so the list can exceed
        // 256 keys here; the Cut calls at the end restore the limit.
        if (pane.collectVisible)
            pane.collectVisible(&a);
        if (Full(b))
            continue;
        if (pane.kind == kPaneReport) {
            if (pane.collectRows)
                pane.collectRows(&b);
        } else if ((pane.kind == kPaneTrend || pane.kind == kPaneKLine) && pane.snapshotMissing &&
                   (!rights || rights(pane.key)) && !Listed(b, pane.key)) {
            b.Add(pane.key);
        }
    }
    for (size_t i = 0; i < src.agents.size() && !Full(a); ++i)
        Admit(a, src.agents[i], rights);
    // The status-bar indexes pass without the rights and duplicate tests.
    if (src.marketIndex0 >= 0 && !Full(a))
        a.Add(STKMS{0, uint16_t(src.marketIndex0)});
    if (src.marketIndex1 >= 0 && !Full(a))
        a.Add(STKMS{1, uint16_t(src.marketIndex1)});
    if (src.stripVisible)
        for (int i = 0; i < src.stripCells && i < int(src.stripItems.size()) && !Full(a); ++i)
            Admit(a, src.stripItems[size_t(i)], rights);
    Cut(a);
    Cut(b);
}

// With current keys A, B and a list A, C, B, D the list becomes C, D, A, B and sendCount is 4. A
// list B, A has no new key, so nothing is sent and its order stays.
SubscribeOrder DiffSubscription(EArray<STKMS>& list, const STKMS* current, int currentCount, bool haveCurrent,
                                bool onlyNew)
{
    Cut(list);
    const int n = list.Count();
    if (!onlyNew || !haveCurrent)
        return SubscribeOrder{true, n};
    // The Cut above keeps n within kMaxKeys, which is what lets these fixed arrays hold the keys.
    STKMS fresh[kMaxKeys];
    STKMS known[kMaxKeys];
    int nf = 0;
    int nk = 0;
    for (int i = 0; i < n; ++i) {
        bool found = false;
        for (int j = 0; j < currentCount && current && !found; ++j)
            found = current[j] == list[i];
        if (found)
            known[nk++] = list[i];
        else
            fresh[nf++] = list[i];
    }
    if (nf == 0)
        return SubscribeOrder{false, 0};
    for (int i = 0; i < nf; ++i)
        list[i] = fresh[i];
    for (int i = 0; i < nk; ++i)
        list[nf + i] = known[i];
    // A code-100 subscription replaces the server's list: the known keys go with the new ones.
    return SubscribeOrder{true, n};
}

}  // namespace push_list
