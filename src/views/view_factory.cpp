/*
 * Chooses which pane object stands for a view record, and later copies a pane's attributes back
 * into its layout data. Both ways of making a pane consult one shared map of factories at the
 * moment of the call, so a registration affects panes made after it and leaves existing ones as
 * they are. The layout and history pointers are moved into whichever pane is built.
 */
#include <cstring>
#include <map>

#include "views/kind_pane.h"
#include "views/multi_view_main.h"

// The view kinds and what builds them: registered factories first, then a pane that names a
// known kind, else the bare empty pane.
namespace views {
namespace {
std::map<int, ViewFactory>& Factories()
{
    // Built on first use, so a registration made during static initialisation in another source
    // file still finds a constructed map.
    static std::map<int, ViewFactory> factories;
    return factories;
}

bool IsKnownKind(int kind)
{
    switch (kind) {
    case kViewTrend:
    case kViewKLine:
    case kViewRanking:
    case kViewReport:
    case kViewNews:
    case kViewF10:
    case kViewNotes:
        return true;
    default:
        return false;
    }
}
}  // namespace

// A second registration for a kind replaces the first; an empty function is stored but counts as
// none when a pane is made.
void RegisterViewFactory(int kind, ViewFactory factory) { Factories()[kind] = std::move(factory); }

bool IsViewKind(int kind) { return IsKnownKind(kind); }

TMultiViewChild* MakeView(TMultiViewMain* host, const VIEW_ATTR_12* record, std::shared_ptr<MVCDATA_12> layout,
                          std::shared_ptr<TViewHistory> history, SplitNode* node)
{
    // A null record becomes the empty kind, which leaves at the next test, so the dereference at
    // the end is reached with a record.
    const int kind = record ? record->kind : kViewEmpty;
    if (!IsKnownKind(kind))
        return new TMultiViewChild(host, std::move(layout), std::move(history), node);
    auto it = Factories().find(kind);
    if (it != Factories().end() && it->second)
        return it->second(host, record, std::move(layout), std::move(history), node);
    return new TKindPane(host, *record, std::move(layout), std::move(history), node);
}

TMultiViewChild* MakeReportWithoutRecord(TMultiViewMain* host, std::shared_ptr<MVCDATA_12> layout,
                                         std::shared_ptr<TViewHistory> history, SplitNode* node)
{
    // A registered factory receives a null record here and has to cope with it; the fallback pane
    // gets a default report record instead.
    auto it = Factories().find(kViewReport);
    if (it != Factories().end() && it->second)
        return it->second(host, nullptr, std::move(layout), std::move(history), node);
    VIEW_ATTR_12 record;
    InitViewAttr(kViewReport, &record);
    return new TKindPane(host, record, std::move(layout), std::move(history), node);
}

void CollectViewData(TMultiViewChild* pane)
{
    if (!pane || !pane->Layout())
        return;
    MVCDATA_12& d = *pane->Layout();
    // Runs before the copies below, so where both write the same layout field the pane's
    // attributes win.
    pane->CollectOwnData(&d);
    VIEW_ATTR_12& a = pane->Attr();
    auto* raw = reinterpret_cast<uint8_t*>(&d);
    const auto* attr = reinterpret_cast<const uint8_t*>(&a);
    switch (a.kind) {
    case kViewTrend:
    case kViewKLine:
        if (a.kind == kViewKLine) {
            d.blockId = a.blockId;
            d.chartWindows = a.indicatorCount;
            // A count of 9 copies six names, the size of the array, while chartWindows still
            // receives 9.
            for (uint32_t i = 0; i < 6 && i < a.indicatorCount; ++i)
                std::memcpy(d.indicatorNames[i], a.indicatorNames[i], 16);
        } else {
            d.trendWindows = a.indicatorCount;
        }
        std::memcpy(d.detailItems, a.detailItems, 32);
        d.property = a.property;
        break;
    case kViewReport:
        // Block count and ids; the current block; columns, state word, mode and codes (the
        // 76 bytes from attr 8: the layout's fields from 212 on belong to the charts).
        d.blockCount = a.blockCount;
        std::memcpy(d.blockIds, a.blockIds, sizeof d.blockIds);
        d.blockId = a.blockId;
        // The run is 4 + 4 + 4 + 64 bytes: it ends at attr 84, where blockCount starts, and at
        // layout offset 212.
        std::memcpy(raw + 136, attr + 8, 76);
        break;
    default:
        break;
    }
    d.linked = pane->IsLinked() ? 1 : 0;
}

}  // namespace views
