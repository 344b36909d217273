#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/earray.h"
#include "market/stkptr.h"
#include "views/view_attr.h"

// The push subscription: which instruments the push client streams (list A) and which quote
// snapshots the request client fetches (list B). Built from everything that shows or watches a
// live price, in this order: positions, conditional orders, armed alarms, the panes of the page
// (last to first), the chart data agents, the two status-bar indexes, the quote strip.
// Both lists hold at most 256 keys. Pure: the main window gathers the sources and hands the
// result to the clients.
namespace push_list {

constexpr int kMaxKeys = 256;
constexpr int kListCapacity = 384;
constexpr int16_t kPaneReport = kViewReport;
constexpr int16_t kPaneTrend = kViewTrend;
constexpr int16_t kPaneKLine = kViewKLine;

struct AlarmSource {
    STKMS key;
    uint32_t triggerFlags = 0;  // nonzero: already triggered, not watched
};

struct PaneSource {
    int16_t kind = 0;
    STKMS key;                   // the chart's instrument
    bool snapshotMissing = false;  // charts: the instrument's quote snapshot is missing
    // The view's CollectVisibleStocks (into list A).
    std::function<void(EArray<STKMS>*)> collectVisible;
    // Quote tables: CollectVisibleRows (into list B).
    std::function<void(EArray<STKMS>*)> collectRows;
};

struct PushSources {
    std::vector<STKMS> positions;  // market 255: a position without instrument
    std::vector<STKMS> conditionalOrders;
    bool alarmEngine = false;
    std::vector<AlarmSource> alarms;
    std::vector<PaneSource> panes;  // already in visiting order: last pane first
    std::vector<STKMS> agents;
    int marketIndex0 = -1;  // instrument index of "000001" in market 0, -1 when absent
    int marketIndex1 = -1;  // of "399001" in market 1
    bool stripVisible = false;
    int stripCells = 0;     // columns x rows of the strip grid
    std::vector<STKMS> stripItems;
};

// The login's right to the instrument's market and class.
using RightsTest = std::function<bool(const STKMS&)>;

struct PushLists {
    EArray<STKMS> push{kListCapacity};
    EArray<STKMS> snapshot{kListCapacity};
};

// Steps 3 to 10 and the cut to 256 keys of both lists.
void BuildPushLists(const PushSources& sources, const RightsTest& rights, PushLists& out);

// What to hand to the push client: with onlyNew and a current subscription, nothing when no
// key is new, else the new keys first, then the known ones; without, the whole list. A
// subscription replaces the server's list, so whatever is sent is the whole list (sendCount).
// The list is rewritten in place.
struct SubscribeOrder {
    bool send = false;
    int sendCount = 0;
};
SubscribeOrder DiffSubscription(EArray<STKMS>& list, const STKMS* current, int currentCount, bool haveCurrent,
                                bool onlyNew);

}  // namespace push_list
