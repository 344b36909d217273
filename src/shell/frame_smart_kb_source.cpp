/*
 * Gives the smart keyboard range-checked access to hot keys, indicators, pages and market
 * instruments. Data is looked up at each call except for the indicators: IndicatorCount flattens
 * the library's groups into m_indicators, and the indicator getters index that list, so they
 * return empty views until it has run.
 */
#include "shell/frame_smart_kb_source.h"

#include <cstring>

#include "core/util_data.h"
#include "formula/vm_index.h"
#include "formula/vm_index_manager.h"
#include "market/market_data.h"
#include "market/market_slots.h"
#include "views/page_index.h"

namespace {

constexpr int kMaxIndicators = 4096;

// Text that fills its array has no terminator, so the length stops at size. The view points into
// the array and copies nothing.
std::string_view Field(const char* text, size_t size) { return std::string_view(text, strnlen(text, size)); }

}  // namespace

const HOTKEY* TFrameSmartKbSource::HotKeys() const { return UtilData() ? UtilData()->GetHotKey(1) : nullptr; }

int TFrameSmartKbSource::IndicatorCount() const
{
    m_indicators.clear();
    if (const CVmIndexManager* library = VmIndexManager())
        for (const CVmIndexGroup* g = library->groups; g; g = g->next)
            for (const CVmIndex* i = g->first; i; i = i->next) {
                // At the cap the walk stops, so later indicators are left out and valid numbers
                // end at 4095.
                if (int(m_indicators.size()) == kMaxIndicators)
                    return kMaxIndicators;
                m_indicators.push_back(i);
            }
    return int(m_indicators.size());
}

const CVmIndex* TFrameSmartKbSource::Indicator(int number) const
{
    return number >= 0 && number < int(m_indicators.size()) ? m_indicators[size_t(number)] : nullptr;
}

std::string_view TFrameSmartKbSource::IndicatorName(int number) const
{
    const CVmIndex* index = Indicator(number);
    return index ? Field(index->name, sizeof index->name) : std::string_view();
}

std::string_view TFrameSmartKbSource::IndicatorDescription(int number) const
{
    const CVmIndex* index = Indicator(number);
    return index ? Field(index->description, sizeof index->description) : std::string_view();
}

int TFrameSmartKbSource::PageCount() const { return ::PageCount(); }

bool TFrameSmartKbSource::PageHasFile(int page) const
{
    // Pages count from 1 but the list from 0: page 1 reads entry 0. The range test must come
    // first, as it guards the index.
    return page >= 1 && page <= ::PageCount() && PageList()[page - 1].path[0] != '\0';
}

std::string TFrameSmartKbSource::PageTitle(int page) const
{
    if (page < 1 || page > ::PageCount())
        return std::string();
    const CPageData& entry = PageList()[page - 1];
    return std::string(Field(entry.name, sizeof entry.name));
}

int TFrameSmartKbSource::MarketCount() const
{
    // The highest occupied slot plus one, not the number of stores: with only slots 0 and 3 filled
    // the count is 4, and MemberCount gives 0 for the gaps.
    int count = 0;
    for (int m = 0; m < market::kMaxMarkets; ++m)
        if (market::StoreAt(m))
            count = m + 1;
    return count;
}

int TFrameSmartKbSource::MemberCount(int market) const
{
    const TMarketData* store = market::StoreAt(market);
    return store ? store->Count() : 0;
}

const market::NAMETBL* TFrameSmartKbSource::Member(int market, int member, const char** secondCode) const
{
    const TMarketData* store = market::StoreAt(market);
    // Cleared before the range check, so the caller keeps no stale code when null is returned or
    // the store has no second codes.
    if (secondCode)
        *secondCode = nullptr;
    if (!store || member < 0 || member >= store->Count())
        return nullptr;
    if (secondCode && store->Codes2())
        *secondCode = store->Codes2()[member].code;
    return store->Name(member);
}

const market::NAMETBL* TFrameSmartKbSource::FindCode(int market, std::string_view code) const
{
    const TMarketData* store = market::StoreAt(market);
    if (!store)
        return nullptr;
    const int index = store->FindCode(code);
    return index >= 0 ? store->Name(index) : nullptr;
}
