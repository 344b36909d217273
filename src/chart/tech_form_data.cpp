// The chart's data: its agent, its own copy of the bars (ex-rights adjusted), the time axis and
// the recomputation of the indicators after new data.
#include <algorithm>
#include <cstring>

#include "chart/chart_style.h"
#include "chart/tech_form.h"
#include "formula/vm_index.h"
#include "market/data_agent.h"
#include "market/market_data.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/tick.h"
#include "views/report_fields.h"
#include "views/report_host.h"

// Copies the facts of the current key into m_instrument, which the indicator calculations and
// LineContextOf read later. A divisor or volume unit below 1 is stored as 1, so a divisor of 0
// cannot get into the record.
void TTechForm::RefreshInstrumentRecord()
{
    m_titleSignature = ~uint64_t(0);
    const STKPTR key = m_attr.Key();
    const report::InstrumentFacts facts = report::FactsOf(key);
    m_instrument.market = key.market;
    m_instrument.cls = key.cls;
    m_instrument.index = key.index;
    m_instrument.priceDivisor = facts.divisor >= 1 ? uint32_t(facts.divisor) : 1;
    m_instrument.volumeUnit = facts.volumeUnit >= 1 ? uint32_t(facts.volumeUnit) : 1;
    m_instrument.decimals = uint8_t(ClampPriceDecimals(facts.decimals));
}

void TTechForm::ReadExRights()
{
    m_exRights = exrights::ReadFile(exrights::FileOf(m_attr.Key()));
}

// Mode 1 keeps the subscription and has the agent rebuild its data. Any other mode drops the agent
// and subscribes again for the present key and period. When the key's market is 255, m_agentId
// stays -1 and LoadBars then yields zero bars.
void TTechForm::SubscribeAgents(int mode)
{
    const uintptr_t me = uintptr_t(Handle());
    if (mode == 1) {
        if (m_agentId >= 0)
            CDataAgent::Rebuild(m_agentId);
        RequestBrokerQueue();
        return;
    }
    if (m_agentId >= 0)
        CDataAgent::Unsubscribe(m_agentId, me, 0);
    m_agentId = -1;
    const STKPTR key = m_attr.Key();
    if (key.market == 255)
        return;
    const CDataAgent::Params p = CDataAgent::PeriodParams(m_attr.periodCode, uint32_t(std::max(m_attr.word336, 1)));
    m_agentId = CDataAgent::Subscribe(key, p.type, p.n, me, 0);
}

// Returns false only when there is no memory for the bars; a missing agent or a wrong record size
// still gives true, with no bars. The steps depend on each other: copy, adjust, rebuild the times,
// then check the positions against the new count.
bool TTechForm::LoadBars(bool reloadLines, bool resetPositions, int historyMode, bool appendOnly)
{
    if (reloadLines) {
        LoadLines();
        LoadRefLines();
    }
    // The buffer gets its full size once, so later loads copy into it without reallocating.
    if (m_bars.empty()) {
        try {
            m_bars.resize(kMaxBars);
        } catch (const std::bad_alloc&) {
            m_barCount = 0;
            m_firstBar = m_cursorBar = -1;
            MessageBox(0, "内存不足，无法显示指标。  ", "错误", MB_OK | MB_ICONERROR);
            return false;
        }
    }
    int len = 0;
    const uint8_t* data = m_agentId >= 0 ? CDataAgent::GetData(m_agentId, len) : nullptr;
    const CDataAgent* agent = m_agentId >= 0 ? CDataAgent::At(m_agentId) : nullptr;
    if (!data || !agent || agent->RecordSize() != int(sizeof(BarRecord)) || len < 0)
        len = 0;
    // Keep the newest bars when the series is longer than the chart holds.
    const uint32_t total = uint32_t(len);
    const uint32_t count = std::min(total, kMaxBars);
    // If the series is 3 records longer than kMaxBars, source starts at record 3.
    const auto* source = reinterpret_cast<const BarRecord*>(data) + (total - count);
    // A quote changes the last bar or appends one: only the tail is copied and adjusted again.
    uint32_t from = 0;
    // The tail copy needs the bars already held to be the same ones: nothing trimmed at the front
    // and an equal first time. With 100 bars held and 101 arriving, from is 99: the old last bar
    // is copied again and one is added. Otherwise from stays 0 and the whole series is copied.
    if (appendOnly && m_barCount > 0 && count >= m_barCount && total == count && source[0].time == m_bars[0].time)
        from = m_barCount - 1;
    if (count > from)
        std::memcpy(m_bars.data() + from, source + from, size_t(count - from) * sizeof(BarRecord));
    m_barCount = count;
    if (historyMode == 1 && m_agentId >= 0)
        CDataAgent::RequestOlder(m_agentId);
    const auto events = static_cast<uint32_t>(m_exRights.size());
    // Adjustment starts at from because the bars before it were adjusted by an earlier load; a
    // second pass would adjust them twice.
    if (m_exRightsMode == kForwardExRights)
        exrights::ApplyForward(m_bars.data() + from, count - from, m_exRights.data(), events);
    else if (m_exRightsMode == kBackwardExRights)
        exrights::ApplyBackward(m_bars.data() + from, count - from, m_exRights.data(), events);
    RebuildBarTimes(from);
    if (resetPositions) {
        m_firstBar = m_cursorBar = -1;
    } else {
        if (m_firstBar != -1 && uint32_t(m_firstBar) >= m_barTimeCount)
            m_firstBar = -1;
        if (m_cursorBar != -1 && uint32_t(m_cursorBar) >= m_barTimeCount)
            m_cursorBar = -1;
    }
    return true;
}

void TTechForm::RebuildBarTimes(uint32_t from)
{
    // Doubling avoids a resize for each new bar: with room for 100 and 101 needed, the array grows
    // to 200, if kMaxBars allows. Growth can move the array, so a barTimes pointer taken earlier
    // by LineContextOf must be taken again.
    if (m_barTimes.size() < m_barCount)
        m_barTimes.resize(std::max<size_t>(m_barCount, std::min<size_t>(kMaxBars, m_barTimes.size() * 2)));
    for (uint32_t i = from; i < m_barCount; ++i)
        m_barTimes[i] = m_bars[i].time;
    m_barTimeCount = m_barCount;
}

// A null instrument means recalculate in any case. An incremental call updates just the first
// indicator of pane 0; DeferredPass does the others once m_deferredCalc is set.
void TTechForm::RecalcIndicators(const STKPTR* instrument, bool incremental)
{
    if (instrument && !(*instrument == m_attr.Key()))
        return;  // no overlays: only the chart's own instrument moves its indicators
    const HWND me = Handle();
    const uint8_t code = m_attr.periodCode;
    const int32_t length = m_attr.word336;
    const BarRecord* bars = m_bars.data();
    auto calc = [&](CVmIndex* index, bool chain, bool inc) {
        if (index && index->name[0])
            index->Calculate(me, code, length, &m_instrument, bars, m_barCount, chain, inc);
    };
    CVmIndex* head = m_panes[0].get();
    calc(head, false, incremental);
    if (incremental)
        return;  // the rest waits for the deferred pass
    for (CVmIndex* n = head ? head->next : nullptr; n; n = n->next)
        calc(n, false, false);
    for (uint32_t i = 1; i < m_paneCount; ++i)
        calc(m_panes[i].get(), true, false);
}

// Each flag is cleared before its work runs. The first part leaves out the head of pane 0, which
// RecalcIndicators has already updated; the second part goes through all panes, head included, but
// takes only indicators flagged WholeSeries. The chart is redrawn only if something was
// calculated.
void TTechForm::DeferredPass()
{
    bool any = false;
    const HWND me = Handle();
    const uint8_t code = m_attr.periodCode;
    const int32_t length = m_attr.word336;
    auto calc = [&](CVmIndex* index, bool chain, bool inc) {
        if (index && index->name[0]) {
            index->Calculate(me, code, length, &m_instrument, m_bars.data(), m_barCount, chain, inc);
            any = true;
        }
    };
    CVmIndex* head = m_panes[0].get();
    if (m_deferredCalc) {
        m_deferredCalc = false;
        for (CVmIndex* n = head ? head->next : nullptr; n; n = n->next)
            calc(n, false, true);
        for (uint32_t i = 1; i < m_paneCount; ++i)
            calc(m_panes[i].get(), true, true);
    }
    if (m_deferredFlagCalc) {
        m_deferredFlagCalc = false;
        for (uint32_t i = 0; i < m_paneCount; ++i)
            for (CVmIndex* n = m_panes[i].get(); n; n = n->next)
                if (n->flags & CVmIndex::WholeSeries)
                    calc(n, false, false);
    }
    if (any) {
        PaintChart();
        PresentChart(false);
    }
}

void TTechForm::RebuildData()
{
    SubscribeAgents(1);
    LoadBars(true, true, 0);
    RecalcIndicators(nullptr, false);
    PaintChart();
    PresentChart(false);
}

// Unlike RebuildData, this leaves the drawn lines and reference lines in memory as they are.
void TTechForm::RecalcAndRedraw()
{
    SubscribeAgents(1);
    LoadBars(false, true, 2);
    RecalcIndicators(nullptr, false);
    PaintChart();
    PresentChart(false);
}

void TTechForm::RepaintChartArea()
{
    TDrawView::RepaintChartArea();
    PaintChart();
    PresentChart(false);
}

int TTechForm::ReloadData()
{
    // One reload of an instrument within two seconds (for all charts).
    static STKPTR lastKey = STKPTR::None();
    static uint32_t lastTick = 0;
    const STKPTR key = m_attr.Key();
    const uint32_t now = GetTickCount();
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFF00 to 500 it
    // is 756. Only the last key is remembered, so another instrument passes at once.
    if (key == lastKey && now - lastTick < 2000)
        return 0;
    lastKey = key;
    lastTick = now;
    if (!report::ReportHost()->HasRequestClient())
        return 0;
    const TMarketData* store = report::StoreOf(key.market);
    if (!store || int(key.index) >= store->Count())
        return 0;
    const std::string code(report::CodeOf(key));
    const int p = m_attr.periodCode;
    const int32_t n = m_attr.word336;
    const char* sub = "min";
    const char* ext = ".min";
    // Minute periods of code 3 are sorted by length: 7 goes to min1, 15 stays with min, 60 goes to
    // hour.
    if (p == 1 || p == 2 || (p == 3 && n % 5 != 0)) {
        sub = "min1";
        ext = ".m1";
    } else if (p >= 8 && p <= 12) {
        sub = "day";
        ext = ".day";
    } else if (p == 7 || p == 13 || p == 14 || (p == 3 && n % 60 == 0)) {
        sub = "hour";
        ext = ".hr";
    }
    for (const auto& [folder, suffix] : {std::pair<const char*, const char*>{sub, ext}, {"tick", ".trd"}, {"tick", ".nnt"}}) {
        const std::string path = store->InstrumentFile(folder, code, suffix);
        if (!path.empty())
            DeleteFile(path);
    }
    // The files are deleted before this new subscription, so it cannot start from them.
    SubscribeAgents(0);
    LoadBars(false, true, 2);
    RecalcIndicators(nullptr, false);
    PaintChart();
    PresentChart(false);
    return 0;
}
