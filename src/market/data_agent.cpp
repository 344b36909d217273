#include "market/data_agent.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/messages.h"
#include "platform/profile.h"
#include "core/mem_alloc.h"
#include "core/packed_time.h"
#include "market/data_io.h"
#include "market/market_data.h"
#include "market/market_env.h"
#include "market/market_requests.h"

namespace {

std::vector<CDataAgent>& Table()
{
    static std::vector<CDataAgent> agents;
    return agents;
}

IAgentSource* g_source = nullptr;
int g_nextId = 1;

using market::LoadLE32;
using market::StoreLE32;

float F32(const uint8_t* p)
{
    float v;
    std::memcpy(&v, p, 4);
    return v;
}
void PutF32(uint8_t* p, float v) { std::memcpy(p, &v, 4); }

// Offsets of price, volume and turnover in the records of each tick kind (see docs/protocol.md);
// turnover -1 when the record has none.
struct Layout {
    int size;
    int price;
    int volume;
    int turnover;
};
Layout LayoutOf(uint8_t type)
{
    switch (type) {
    case CDataAgent::kTickDetails:
        return {20, 4, 8, 12};
    case CDataAgent::kTrades:
        return {28, 8, 12, 16};
    default:
        return {20, 4, 8, -1};
    }
}

// Today's trade records (28 bytes) [from, count) folded as 1-minute bars onto out, which holds
// the bars of the records before from: open, high, low and close of the minute, volume and
// turnover summed.
void MinuteBarsOfTrades(const uint8_t* trades, int from, int count, uint32_t day, std::vector<BAR32>& out)
{
    for (int i = from; i < count; ++i) {
        const uint8_t* t = trades + size_t(i) * 28;
        const uint32_t time = LoadLE32(t);
        if (PackedDate(time) != day)
            continue;
        const uint32_t price = LoadLE32(t + 8);
        if (out.empty() || out.back().time != time) {
            if (!out.empty() && time < out.back().time)
                continue;  // out of order: the file's own order is kept, never reordered
            BAR32 b{};
            b.time = time;
            b.open = b.high = b.low = b.close = price;
            out.push_back(b);
        }
        BAR32& b = out.back();
        b.high = std::max(b.high, price);
        b.low = std::min(b.low, price);
        b.close = price;
        b.volume += F32(t + 12);
        b.amountOrInterest += F32(t + 16);
    }
}

// Today's 1-minute bars joined into bars of k minutes behind dest[count], by the clock: a bar ends
// on a multiple of k minutes of the day and carries that time (the minutes without trades have no
// bar here, so the joining goes by time, not by count). Turnover markets (kinds 1 and 6) sum the
// field at 24, the others keep its last value (open interest).
void JoinMinutes(const std::vector<BAR32>& minutes, int k, int marketKind, BAR32* dest, int& count, int capacity)
{
    const bool sum = marketKind == 1 || marketKind == 6;
    const int first = count;
    for (const BAR32& m : minutes) {
        uint32_t time = m.time;
        if (k > 1) {
            const uint32_t minuteOfDay = (m.time >> 6 & 31) * 60 + (m.time & 63);
            const uint32_t end =
                std::min<uint32_t>((minuteOfDay + uint32_t(k) - 1) / uint32_t(k) * uint32_t(k), 1439);
            time = PackedDate(m.time) | (end / 60) << 6 | (end % 60);
        }
        if (count == first || dest[count - 1].time != time) {
            if (count >= capacity)
                return;
            dest[count] = m;
            dest[count].time = time;
            ++count;
            continue;
        }
        BAR32& b = dest[count - 1];
        b.high = std::max(b.high, m.high);
        b.low = std::min(b.low, m.low);
        b.close = m.close;
        b.volume += m.volume;
        b.amountOrInterest = sum ? b.amountOrInterest + m.amountOrInterest : m.amountOrInterest;
        b.extra = m.extra;
    }
}

// Resizes a series buffer; false (buffer unchanged) when the memory is not there.
bool Grow(std::vector<uint8_t>& buffer, size_t bytes)
{
    try {
        buffer.resize(bytes);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool SamePeriod(uint8_t type, uint32_t a, uint32_t b)
{
    switch (type) {
    case CDataAgent::kWeekBars:
        return IsSameWeek(a, b);
    case CDataAgent::kMonthBars:
        return IsSameMonth(a, b);
    case CDataAgent::kQuarterBars:
        return IsSameQuarter(a, b);
    default:
        return IsSameDay(a, b);
    }
}

bool IsTurnoverKind(int marketKind) { return marketKind == 1 || marketKind == 6; }

// A volume or turnover that would make its running sum fall (below 0, or not a number) becomes 0.
float NonNegative(float v) { return v > 0 ? v : 0.0f; }

// What a cleaned series adds up to: the sum of its volumes, the range of its prices (0: none).
struct SeriesTotals {
    double volume = 0;
    uint32_t low = 0;
    uint32_t high = 0;
};

// Cleans count records in place: a price of 0 takes the price before it (the first the reference
// price); a record's volume (and, where the field is a turnover, its turnover) never takes the
// day's running sum down: the records carry each trade's own amounts (docs/protocol.md), so the
// cumulative values are their running sums. The sum of the volumes and the range of the traded
// prices come back.
SeriesTotals CleanSeries(uint8_t* records, int count, const Layout& layout, bool turnover, uint32_t reference)
{
    SeriesTotals totals;
    uint32_t previous = reference;
    for (int i = 0; i < count; ++i) {
        uint8_t* r = records + size_t(i) * size_t(layout.size);
        const uint32_t price = LoadLE32(r + layout.price);
        if (price == 0) {
            StoreLE32(r + layout.price, previous);  // a price taken over is no trade of its own
        } else {
            previous = price;
            totals.high = std::max(totals.high, price);
            totals.low = totals.low == 0 ? price : std::min(totals.low, price);
        }
        const float volume = NonNegative(F32(r + layout.volume));
        PutF32(r + layout.volume, volume);
        totals.volume += double(volume);
        if (turnover)
            PutF32(r + layout.turnover, NonNegative(F32(r + layout.turnover)));
    }
    return totals;
}

}  // namespace

CDataAgent::Params CDataAgent::PeriodParams(int periodCode, uint32_t n)
{
    switch (periodCode) {
    case 1: return {kMinuteBars, 1};
    case 2: return {kMinuteBars, 3};
    case 3: return {kMinuteBars, n};
    case 4: return {kMinuteBars, 5};
    case 5: return {kMinuteBars, 15};
    case 6: return {kMinuteBars, 30};
    case 7: return {kMinuteBars, 60};
    case 13: return {kMinuteBars, 120};
    case 14: return {kMinuteBars, 240};
    case 9: return {kWeekBars, 1};
    case 10: return {kMonthBars, 1};
    case 11: return {kQuarterBars, 1};
    case 12: return {kDayBars, n};
    default: return {kDayBars, 1};
    }
}

CDataAgent::Params CDataAgent::PeriodCodeOf(uint8_t type, uint32_t n)
{
    switch (type) {
    case kMinuteBars:
        switch (n) {
        case 240: return {14, n};
        case 120: return {13, n};
        case 60: return {7, n};
        case 30: return {6, n};
        case 15: return {5, n};
        case 5: return {4, n};
        case 3: return {2, n};
        case 1: return {1, n};
        default: return {3, n};
        }
    case kDayBars:
        return n == 1 ? Params{8, 1} : Params{12, n};
    case kWeekBars: return {9, 1};
    case kMonthBars: return {10, 1};
    case kQuarterBars: return {11, 1};
    default: return {8, 1};
    }
}

bool CDataAgent::RequestPeriod(uint8_t type, uint32_t n, int& period, int& length)
{
    switch (type) {
    case kMinuteBars:
        if (n != 0 && n % 60 == 0) {
            period = 7;
            length = int(n / 60);
        } else if (n != 0 && n % 5 == 0) {
            period = 4;
            length = int(n / 5);
        } else {
            period = 1;
            length = int(n);
        }
        return true;
    case kDayBars: period = 8; length = int(n); return true;
    case kWeekBars: period = 9; length = 1; return true;
    case kMonthBars: period = 10; length = 1; return true;
    case kQuarterBars: period = 11; length = 1; return true;
    default: return false;
    }
}

void CDataAgent::SetSource(IAgentSource* source) { g_source = source; }
IAgentSource* CDataAgent::Source() { return g_source; }
int CDataAgent::Count() { return int(Table().size()); }

bool CDataAgent::IsLive(int agent)
{
    return agent >= 0 && agent < Count() && Table()[size_t(agent)].Live();
}

const CDataAgent* CDataAgent::At(int agent)
{
    return agent >= 0 && agent < Count() ? &Table()[size_t(agent)] : nullptr;
}

void CDataAgent::Reset()
{
    *this = CDataAgent();
}

void CDataAgent::Clear()
{
    Table().clear();
    g_nextId = 1;
}

int CDataAgent::Subscribe(STKPTR key, uint8_t type, uint32_t n, uintptr_t subscriber, int list)
{
    auto& agents = Table();
    for (size_t i = 0; i < agents.size(); ++i) {
        CDataAgent& a = agents[i];
        if (!a.Live() || a.m_key.market != key.market || a.m_key.index != key.index || !a.IsSeries(type, n))
            continue;
        if (list == 0 && a.m_windowCount < kMaxWindows) {
            a.m_windows[a.m_windowCount++] = HWND(subscriber);
            return int(i);
        }
        if (list == 1 && a.m_dependentCount < kMaxDependents) {
            a.m_dependents[a.m_dependentCount++] = int(subscriber);
            return int(i);
        }
    }
    int number = -1;
    for (size_t i = 0; i < agents.size(); ++i)
        if (!agents[i].Live()) {
            number = int(i);
            break;
        }
    if (number < 0) {
        if (agents.size() == agents.capacity())
            agents.reserve(agents.size() + kGrowStep);
        agents.emplace_back();
        number = int(agents.size() - 1);
    }
    {
        CDataAgent& a = agents[size_t(number)];
        a.Reset();
        a.m_key = STKPTR(key.market, int(int16_t(key.index)));
        a.m_type = type;
        a.m_n = n;
        a.m_id = g_nextId++;
        if (list == 0)
            a.m_windows[a.m_windowCount++] = HWND(subscriber);
        else
            a.m_dependents[a.m_dependentCount++] = int(subscriber);
        a.m_recordSize = type <= kTrades ? LayoutOf(type).size : int(sizeof(BAR32));
    }
    if (IsBarType(type)) {
        // The nested Subscribe may grow the table: only the number is kept across it.
        const int base = Subscribe(key, kTrades, 0, uintptr_t(number), 1);
        agents[size_t(number)].m_base = base;
    }
    BuildSeries(number, true, true);
    return number;
}

void CDataAgent::Unsubscribe(int agent, uintptr_t subscriber, int list)
{
    if (!IsLive(agent))
        return;
    CDataAgent& a = Table()[size_t(agent)];
    if (list == 0) {
        for (int i = 0; i < a.m_windowCount; ++i)
            if (a.m_windows[i] == HWND(subscriber)) {
                std::move(a.m_windows + i + 1, a.m_windows + a.m_windowCount, a.m_windows + i);
                a.m_windows[--a.m_windowCount] = 0;
                break;
            }
    } else {
        for (int i = 0; i < a.m_dependentCount; ++i)
            if (a.m_dependents[i] == int(subscriber)) {
                std::move(a.m_dependents + i + 1, a.m_dependents + a.m_dependentCount, a.m_dependents + i);
                a.m_dependents[--a.m_dependentCount] = 0;
                break;
            }
    }
    if (a.Live())
        return;
    const int base = a.m_base;
    a.Reset();
    if (base >= 0)
        Unsubscribe(base, uintptr_t(agent), 1);
}

const uint8_t* CDataAgent::GetData(int agent, int& len)
{
    len = 0;
    if (!IsLive(agent))
        return nullptr;
    const CDataAgent& a = Table()[size_t(agent)];
    len = a.m_len;
    return a.m_len ? a.m_series.data() : nullptr;
}

bool CDataAgent::BuildSeries(int agent, bool request, bool fromFiles)
{
    CDataAgent& a = Table()[size_t(agent)];
    return a.IsTickKind() ? a.BuildTicks(request) : a.BuildBars(request, fromFiles);
}

// Ticks, tick details and trades: the file's records, cleaned, then the records appended from
// quotes since the last build that lie beyond what the file holds.
bool CDataAgent::BuildTicks(bool request)
{
    const Layout layout = LayoutOf(m_type);
    const size_t size = size_t(layout.size);
    const int kept = std::min<int>(int(m_n), m_len);
    std::vector<uint8_t> appended;
    std::vector<float> appendedTotals;
    if (kept > 0) {
        appended.assign(m_series.begin() + std::ptrdiff_t(size_t(m_len - kept) * size),
                        m_series.begin() + std::ptrdiff_t(size_t(m_len) * size));
        const size_t totals = std::min(m_appendedTotals.size(), size_t(kept));
        appendedTotals.assign(m_appendedTotals.end() - std::ptrdiff_t(totals), m_appendedTotals.end());
        appendedTotals.insert(appendedTotals.begin(), size_t(kept) - totals, 0.0f);
    }
    m_n = 0;
    m_len = 0;
    m_appendedTotals.clear();
    ++m_builds;
    std::vector<uint8_t> records;
    int count = 0;
    const bool ok = g_source && g_source->ReadRecords(m_type, m_key, records, count, request, uint32_t(m_id));
    if (!ok || count < 0 || size_t(count) * size > records.size())
        count = 0;
    const size_t capacity = std::max<size_t>(size_t(count) + kTickSlack, kMinTickCapacity) * size;
    if (m_series.size() < capacity && !Grow(m_series, capacity))
        return false;  // no memory: an empty series, the subscribers are still told
    if (count)
        std::memcpy(m_series.data(), records.data(), size_t(count) * size);
    const bool turnover = g_source && layout.turnover >= 0 && IsTurnoverKind(g_source->MarketKind(m_key.market));
    const SeriesTotals file = CleanSeries(m_series.data(), count, layout, turnover,
                                          g_source ? g_source->ReferencePrice(m_key) : 0);
    if (g_source && file.high != 0)
        g_source->WidenRange(m_key, file.low, file.high);
    m_len = count;
    ReappendBeyondFile(appended, appendedTotals, file.volume, count);
    return ok;
}

// The kept records go back behind the file's records when they lie beyond them. A .tik or .trd file
// holds the whole day, so the running sum of its volumes is the day's cumulative volume at its end,
// and each kept record carries the quote's cumulative volume after it: those at or below the file's
// total are in the file (a record that the file holds in part keeps only the part beyond). A .nnt file
// holds only the last records of the day: there the kept records after the file's last minute go back.
void CDataAgent::ReappendBeyondFile(const std::vector<uint8_t>& appended, const std::vector<float>& totals,
                                    double fileVolume, int fileCount)
{
    const Layout layout = LayoutOf(m_type);
    const size_t size = size_t(layout.size);
    const bool byVolume = m_type != kTickDetails;
    const uint32_t lastTime = fileCount ? LoadLE32(m_series.data() + size_t(fileCount - 1) * size) : 0;
    for (size_t i = 0, off = 0; off + size <= appended.size(); ++i, off += size) {
        const uint8_t* r = appended.data() + off;
        const double total = i < totals.size() ? double(totals[i]) : 0.0;
        float volume = F32(r + layout.volume);
        if (byVolume) {
            // A cumulative f32 volume is exact to its last bit or two: what lies within them is the same.
            const double beyond = total - fileVolume;
            if (fileCount && beyond <= std::abs(total) * 2.5e-7)
                continue;
            if (fileCount && beyond < double(volume))
                volume = float(beyond);
        } else if (fileCount && LoadLE32(r) <= lastTime) {
            continue;
        }
        if (size_t(m_len + 1) * size > m_series.size() && !Grow(m_series, m_series.size() + size_t(kTickSlack) * size))
            break;
        uint8_t* out = m_series.data() + size_t(m_len) * size;
        std::memcpy(out, r, size);
        const float whole = F32(r + layout.volume);
        if (volume != whole) {
            PutF32(out + layout.volume, volume);
            if (layout.turnover >= 0 && whole > 0)
                PutF32(out + layout.turnover, F32(r + layout.turnover) * (volume / whole));
        }
        m_appendedTotals.push_back(float(total));
        ++m_len;
        ++m_n;
    }
}

// Bars of a period: history from the files (none when only today's minutes are shown), then
// today's bars from the base agent's trade records. Without fromFiles (a quote came) the history
// of the last file build is kept and only today's bars are made again: no file work per quote.
bool CDataAgent::BuildBars(bool request, bool fromFiles)
{
    m_len = 0;
    if (m_series.size() < size_t(kMaxBars) * sizeof(BAR32) && !Grow(m_series, size_t(kMaxBars) * sizeof(BAR32)))
        return false;
    if (!g_source)
        return false;
    BAR32* bars = reinterpret_cast<BAR32*>(m_series.data());
    const uint32_t today = PackedDate(g_source->TradingDay(m_key));
    const bool minutes = m_type == kMinuteBars;
    bool ok = true;
    int count = 0;
    if (fromFiles || !m_historyValid) {
        m_todayOnly = 0;
        m_historyLen = 0;
        const Params code = PeriodCodeOf(m_type, m_n);
        const int weekday = today ? DayOfWeek(today) : 0;
        const bool todayOnly = minutes && m_n < 60 && weekday >= 1 && weekday <= 5 &&
                               g_source->ClassDayOver(m_key) &&
                               GetPrivateProfileInt("UI", "TodayMinOnly", 0, market::UserFolder() + "defui.ini") != 0;
        if (todayOnly) {
            m_todayOnly = 1;
        } else {
            std::vector<BAR32> history;
            int lastComplete = 1;
            ok = g_source->ReadBars(m_key, code.type, int(code.n), history, kMaxBars, request, uint32_t(m_id),
                                    lastComplete);
            m_todayOnly = lastComplete;
            for (const BAR32& b : history) {
                if (count >= kMaxBars)
                    break;
                if (today && PackedDate(b.time) >= today && minutes)
                    break;
                bars[count++] = b;
            }
        }
        m_historyLen = count;
        if (count)
            m_lastHistory = bars[count - 1];
        m_historyValid = true;
    } else {
        count = m_historyLen;
        if (count)
            bars[count - 1] = m_lastHistory;  // undo the joining of today into it
    }

    int tradeCount = 0;
    const uint8_t* trades = IsLive(m_base) ? GetData(m_base, tradeCount) : nullptr;
    if (trades && today) {
        // Between file builds the base's records only grow at the end: fold the new ones onto the
        // minutes of the last build, unless anything the fold depends on changed.
        const CDataAgent& base = Table()[size_t(m_base)];
        if (fromFiles || today != m_foldedDay || tradeCount < m_folded || base.m_id != m_foldedBaseId ||
            base.m_builds != m_foldedBaseBuilds) {
            m_work.clear();
            m_folded = 0;
            m_foldedDay = today;
            m_foldedBaseId = base.m_id;
            m_foldedBaseBuilds = base.m_builds;
        }
        MinuteBarsOfTrades(trades, m_folded, tradeCount, today, m_work);
        m_folded = tradeCount;
    } else {
        m_work.clear();
        m_folded = 0;
    }
    if (!m_work.empty()) {
        const int kind = g_source->MarketKind(m_key.market);
        if (minutes) {
            JoinMinutes(m_work, int(m_n), kind, bars, count, kMaxBars);
        } else {
            BAR32 day = m_work.front();
            day.time = today;
            day.volume = 0;
            day.amountOrInterest = 0;
            for (const BAR32& m : m_work) {
                day.high = std::max(day.high, m.high);
                day.low = std::min(day.low, m.low);
                day.close = m.close;
                day.volume += m.volume;
                day.amountOrInterest += m.amountOrInterest;
            }
            BAR32* last = count ? &bars[count - 1] : nullptr;
            if (last && PackedDate(last->time) == today) {
                *last = day;  // the file already has a bar for today: the trades are newer
            } else if (last && m_type != kDayBars && SamePeriod(m_type, last->time, today)) {
                last->high = std::max(last->high, day.high);
                last->low = std::min(last->low, day.low);
                last->close = day.close;
                last->volume += day.volume;
                last->amountOrInterest += day.amountOrInterest;
            } else if (count < kMaxBars) {
                bars[count++] = day;
            }
        }
    }
    m_len = count;
    return ok;
}

void CDataAgent::Notify(int agent, WPARAM wParam)
{
    if (!IsLive(agent))
        return;
    const int id = Table()[size_t(agent)].m_id;
    // Snapshots (fixed arrays: nothing is allocated per quote): a handler may unsubscribe, or
    // subscribe and grow the table, while the lists are walked.
    HWND windows[kMaxWindows];
    int dependents[kMaxDependents];
    const CDataAgent& a = Table()[size_t(agent)];
    const int windowCount = a.m_windowCount;
    const int dependentCount = a.m_dependentCount;
    std::copy(a.m_windows, a.m_windows + windowCount, windows);
    std::copy(a.m_dependents, a.m_dependents + dependentCount, dependents);
    for (int i = 0; i < windowCount; ++i) {
        if (!IsLive(agent) || Table()[size_t(agent)].m_id != id)
            return;
        const CDataAgent& now = Table()[size_t(agent)];
        if (std::find(now.m_windows, now.m_windows + now.m_windowCount, windows[i]) ==
            now.m_windows + now.m_windowCount)
            continue;  // left during an earlier notification
        SendMessage(windows[i], WM_AGENT_DATA, wParam, LPARAM(agent));
    }
    for (int k = 0; k < dependentCount; ++k) {
        const int d = dependents[k];
        if (!IsLive(d) || Table()[size_t(d)].m_base != agent)
            continue;
        if (wParam == 0 || wParam == kRebuilt)
            BuildSeries(d, false, wParam == kRebuilt);
        const CDataAgent& dep = Table()[size_t(d)];
        const int depId = dep.m_id;
        HWND depWindows[kMaxWindows];
        const int depCount = dep.m_windowCount;
        std::copy(dep.m_windows, dep.m_windows + depCount, depWindows);
        for (int i = 0; i < depCount; ++i) {
            if (!IsLive(d) || Table()[size_t(d)].m_id != depId)
                break;
            SendMessage(depWindows[i], WM_AGENT_DATA, wParam, LPARAM(d));
        }
    }
}

void CDataAgent::Rebuild(int agent)
{
    if (!IsLive(agent))
        return;
    const int base = Table()[size_t(agent)].m_base;
    if (IsLive(base))
        BuildSeries(base, false, true);
    BuildSeries(agent, false, true);
    Notify(agent, kRebuilt);
}

void CDataAgent::RequestOlder(int agent)
{
    if (!IsLive(agent))
        return;
    const CDataAgent& a = Table()[size_t(agent)];
    int period = 0;
    int length = 0;
    IMarketRequests* client = market::MarketRequests();
    if (a.m_len >= kMaxBars || !client || !RequestPeriod(a.m_type, a.m_n, period, length))
        return;
    client->RequestHistory(a.m_key.market, a.m_key.index, 0, period, length, 1, a.m_id);
}

void CDataAgent::AppendQuote(const REALREC& quote, uint32_t time)
{
    // The first quote seen sets the running totals; later ones append when the cumulative volume
    // grew, with the growth as the record's volume (the records carry per-trade volumes).
    const bool first = !m_seenQuote;
    const bool grew = quote.volume > m_lastVolume;
    const float volume = quote.volume - m_lastVolume;
    const float turnover = quote.amountOrInterest - m_lastTurnover;  // open interest change for futures
    const float contractTurnover = quote.value28 - m_lastValue28;     // a futures contract's turnover
    m_seenQuote = true;
    if (first || grew) {
        m_lastVolume = quote.volume;
        m_lastTurnover = quote.amountOrInterest;
        m_lastValue28 = quote.value28;
    }
    if (first || !grew || quote.last == 0)
        return;
    const Layout layout = LayoutOf(m_type);
    const size_t size = size_t(layout.size);
    if (size_t(m_len + 1) * size > m_series.size() &&
        !Grow(m_series, std::max(m_series.size() + size_t(kTickSlack) * size, size_t(kMinTickCapacity) * size)))
        return;
    if (m_appendedTotals.size() == m_appendedTotals.capacity())
        m_appendedTotals.reserve(m_series.size() / size);  // grows with the series, not per quote
    const bool turnoverKind = g_source && IsTurnoverKind(g_source->MarketKind(m_key.market));
    uint8_t* r = m_series.data() + size_t(m_len) * size;
    std::memset(r, 0, size);
    StoreLE32(r, time);
    StoreLE32(r + layout.price, quote.last);
    PutF32(r + layout.volume, volume);
    const uint8_t* q = reinterpret_cast<const uint8_t*>(&quote);
    switch (m_type) {
    case kTicks:
        StoreLE32(r + 12, LoadLE32(q + 36));  // first bid
        StoreLE32(r + 16, LoadLE32(q + 60));  // first ask
        break;
    case kTickDetails:
        // As in the .nnt file: the record's turnover where the field is one, else the open interest.
        PutF32(r + 12, turnoverKind ? NonNegative(turnover) : quote.amountOrInterest);
        StoreLE32(r + 16, 1);
        break;
    default:
        // As in the .trd file: 16 the trade's turnover, 24 (futures) its open interest change.
        PutF32(r + 16, NonNegative(turnoverKind ? turnover : contractTurnover));
        StoreLE32(r + 20, 1);
        if (!turnoverKind)
            PutF32(r + 24, turnover);
        break;
    }
    m_appendedTotals.push_back(quote.volume);
    ++m_len;
    ++m_n;
}

void CDataAgent::DispatchQuote(STKPTR key, const REALREC& quote, uint32_t time)
{
    for (int i = 0; i < Count(); ++i) {
        CDataAgent& a = Table()[size_t(i)];
        if (!a.Live() || !a.IsTickKind() || a.m_key.market != key.market || a.m_key.index != key.index)
            continue;
        const int before = a.m_len;
        a.AppendQuote(quote, time);
        if (Table()[size_t(i)].m_len != before)
            Notify(i, 0);
    }
}

void CDataAgent::DispatchUpdate(STKPTR key, int t, uint32_t n, WPARAM wParam)
{
    // Numbers first: a rebuild notifies, and a handler may change the table.
    std::vector<int> chosen;
    for (int i = 0; i < Count(); ++i) {
        const CDataAgent& a = Table()[size_t(i)];
        if (!a.Live() || a.m_key.market != key.market || a.m_key.index != key.index)
            continue;
        bool take = false;
        if (t == 7)
            take = a.m_type > kMinuteBars;
        else if (t == kMinuteBars) {
            if (a.m_type == kMinuteBars) {
                if (n == 60)
                    take = a.m_n % 60 == 0;
                else if (n == 5)
                    take = a.m_n % 5 == 0 && a.m_n % 60 != 0;
                else if (n == 1)
                    take = a.m_n % 5 != 0;
            }
        } else
            take = a.IsSeries(uint8_t(t), n);
        if (take)
            chosen.push_back(i);
    }
    for (int i : chosen) {
        if (!IsLive(i))
            continue;
        if (wParam == kRebuilt) {
            const int base = Table()[size_t(i)].m_base;
            if (IsLive(base))
                BuildSeries(base, false, true);
            BuildSeries(i, false, true);
        }
        Notify(i, wParam);
    }
}

void CDataAgent::RebuildInstrument(STKPTR key)
{
    std::vector<int> chosen;
    for (int i = 0; i < Count(); ++i) {
        const CDataAgent& a = Table()[size_t(i)];
        if (a.Live() && a.m_key.market == key.market && a.m_key.index == key.index)
            chosen.push_back(i);
    }
    for (int i : chosen)
        Rebuild(i);
}

void CDataAgent::ResetMarket(uint8_t market, uint8_t cls)
{
    std::vector<int> chosen;
    for (int i = 0; i < Count(); ++i) {
        CDataAgent& a = Table()[size_t(i)];
        if (!a.Live())
            continue;
        a.m_key.Refresh();
        if ((market == 255 || a.m_key.market == market) && (cls == 255 || a.m_key.cls == cls))
            chosen.push_back(i);
    }
    for (int i : chosen) {
        if (IsLive(i)) {
            CDataAgent& a = Table()[size_t(i)];
            a.m_lastVolume = 0;
            a.m_lastTurnover = 0;
            a.m_lastValue28 = 0;
            a.m_seenQuote = false;
            a.m_n = a.IsTickKind() ? 0 : a.m_n;
        }
        Rebuild(i);
    }
}

// ---- the registry as the agents' source ----

namespace market {

namespace {
// The readers' request flag is the agent's id (ids start at 1; a request never goes out as 0).
uint32_t RequestFlag(bool request, uint32_t tag) { return request ? std::max(tag, 1u) : 0; }
}  // namespace

bool RegistryAgentSource::ReadRecords(int type, STKPTR key, std::vector<uint8_t>& out, int& count, bool request,
                                      uint32_t tag)
{
    count = 0;
    out.clear();
    if (!m_registry)
        return false;
    void* holder = nullptr;
    int n = 0;
    int r = 0;
    uint32_t header[4] = {};
    const uint32_t flag = RequestFlag(request, tag);
    if (type == CDataAgent::kTicks)
        r = m_registry->ReadTicks(holder, key, n, flag);
    else if (type == CDataAgent::kTickDetails)
        r = m_registry->ReadTickDetail(holder, key, n, flag);
    else
        r = m_registry->ReadTrades(holder, key, n, header, flag);
    const size_t size = type == CDataAgent::kTrades ? sizeof(TRADE28) : sizeof(TICK20);
    if (holder && n > 0 && size_t(n) * size <= size_t(MemSize(holder))) {
        const auto* p = static_cast<const uint8_t*>(holder);
        out.assign(p, p + size_t(n) * size);
        count = n;
    }
    MemFree(holder);
    return r > 0 || count > 0;
}

bool RegistryAgentSource::ReadBars(STKPTR key, int periodCode, int n, std::vector<BAR32>& out, int wanted,
                                   bool request, uint32_t tag, int& lastComplete)
{
    out.clear();
    lastComplete = 1;
    const NAMETBL* name = m_registry ? m_registry->GetInstrument(key) : nullptr;
    if (!name)
        return false;
    void* holder = nullptr;
    int count = 0;
    const std::string_view code = FieldText(name->code, sizeof name->code);
    const int r = m_registry->ReadHistory(holder, key.market, code, count, periodCode, n, wanted, 1,
                                          RequestFlag(request, tag), lastComplete);
    if (holder && count > 0 && size_t(count) * sizeof(BAR32) <= size_t(MemSize(holder))) {
        const auto* bars = static_cast<const BAR32*>(holder);
        out.assign(bars, bars + count);
    }
    MemFree(holder);
    return r == 1;
}

uint32_t RegistryAgentSource::ReferencePrice(STKPTR key) const
{
    const TMarketData* store = m_registry ? m_registry->Store(key.market) : nullptr;
    if (!store || !store->Real() || key.index >= uint16_t(store->Count()))
        return 0;
    return store->Real()[key.index].reference;
}

int RegistryAgentSource::MarketKind(int market) const
{
    const TMarketData* store = m_registry ? m_registry->Store(market) : nullptr;
    return store ? store->Kind() : 0;
}

uint32_t RegistryAgentSource::TradingDay(STKPTR key) const
{
    const TMarketData* store = m_registry ? m_registry->Store(key.market) : nullptr;
    if (!store || key.index >= uint16_t(store->Count()))
        return 0;
    // The day of the trades being made: the market clock's date. (The class date is the last
    // finished session's, the day before while a session runs: no trade of it would be folded.)
    return PackedDate(store->MarketTime());
}

bool RegistryAgentSource::ClassDayOver(STKPTR key) const
{
    const TMarketData* store = m_registry ? m_registry->Store(key.market) : nullptr;
    if (!store || key.index >= uint16_t(store->Count()))
        return false;
    const uint32_t classDay = PackedDate(store->ClassDate(store->ClassOf(key.index)));
    return classDay != 0 && PackedDate(store->MarketTime()) == classDay;
}

void RegistryAgentSource::WidenRange(STKPTR key, uint32_t low, uint32_t high)
{
    TMarketData* store = m_registry ? m_registry->Store(key.market) : nullptr;
    if (!store || !store->Real() || key.index >= uint16_t(store->Count()) || low == 0 || low > high)
        return;
    REALREC& real = store->Real()[key.index];
    real.high = std::max(real.high, high);
    real.low = real.low == 0 ? low : std::min(real.low, low);
}

}  // namespace market
