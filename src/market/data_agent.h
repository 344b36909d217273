#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/win_types.h"
#include "market/cache_records.h"
#include "market/stkptr.h"

class TDataIO;

// Message of an agent to its windows: wParam 0 (a quote was appended), 100 (rebuilt from the
// files) or the value given to DispatchUpdate; lParam the agent number.
constexpr UINT WM_AGENT_DATA = 2559;

// What the agents read: the registry's readers and the few facts of the store that a build needs.
// The registry implements it (market::RegistryAgentSource); tests give their own.
class IAgentSource {
public:
    virtual ~IAgentSource() = default;
    // The records of a tick kind (1 ticks, 2 tick details, 3 trades) into out; request: also ask
    // the server for fresh ones (tag: the agent's id). False when nothing could be read.
    virtual bool ReadRecords(int type, STKPTR key, std::vector<uint8_t>& out, int& count, bool request,
                             uint32_t tag) = 0;
    // History bars of a period (at most wanted) into out; lastComplete as the registry's reader.
    virtual bool ReadBars(STKPTR key, int periodCode, int n, std::vector<BAR32>& out, int wanted, bool request,
                          uint32_t tag, int& lastComplete) = 0;
    // The real-time reference price (the first clean price of a series), 0 when none.
    virtual uint32_t ReferencePrice(STKPTR key) const = 0;
    virtual int MarketKind(int market) const = 0;
    // The packed calendar day of the instrument's class (today's trading day).
    virtual uint32_t TradingDay(STKPTR key) const = 0;
    // The market's date equals the class's date: the class's day is over.
    virtual bool ClassDayOver(STKPTR key) const = 0;
    // The real-time record's high and low widen to a series' price range (low <= high, both > 0).
    virtual void WidenRange(STKPTR, uint32_t /*low*/, uint32_t /*high*/) {}
};

// CDataAgent: one series of one instrument (ticks, tick details, trade records, or bars of a
// period) shared by every chart that shows it. Agents live in one table and are addressed by their
// number (position), which stays valid while the agent lives; dead places are reused. Callers hold
// numbers, never references: a subscriber's handler may subscribe again and grow the table.
// GUI thread only; notifications are synchronous SendMessage calls.
class CDataAgent {
public:
    enum Type : uint8_t {
        kTicks = 1, kTickDetails = 2, kTrades = 3, kBarsFree = 5, kMinuteBars = 6, kDayBars = 7, kWeekBars = 8,
        kMonthBars = 9, kQuarterBars = 10, kBarsFree2 = 11,
    };
    static constexpr int kMaxWindows = 64;
    static constexpr int kMaxDependents = 32;
    static constexpr int kMaxBars = 15000;
    static constexpr int kGrowStep = 64;
    static constexpr int kMinTickCapacity = 12800;
    static constexpr int kTickSlack = 516;
    static constexpr WPARAM kRebuilt = 100;

    struct Params {
        uint8_t type;
        uint32_t n;
    };
    // Chart period code (and N of the "any N" periods) -> agent type and N.
    static Params PeriodParams(int periodCode, uint32_t n);
    // Agent type and N -> the chart period code and N that the history reader takes.
    static Params PeriodCodeOf(uint8_t type, uint32_t n);
    // Agent type and N -> the wire period and length of a history request; false: no request.
    static bool RequestPeriod(uint8_t type, uint32_t n, int& period, int& length);

    // The table's source (not owned); null ends every build with an empty series.
    static void SetSource(IAgentSource* source);
    static IAgentSource* Source();

    // list 0: subscriber is a window handle; list 1: an agent number. The agent number, or -1.
    static int Subscribe(STKPTR key, uint8_t type, uint32_t n, uintptr_t subscriber, int list);
    static void Unsubscribe(int agent, uintptr_t subscriber, int list);
    // The series (len records of RecordSize() bytes); null and 0 for a dead agent.
    static const uint8_t* GetData(int agent, int& len);
    static void Rebuild(int agent);
    static void RequestOlder(int agent);
    // Every live tick-kind agent of the instrument appends the quote (the 124-byte real-time
    // record) with the packed time `time`, when its cumulative volume grew, and notifies (0).
    static void DispatchQuote(STKPTR key, const REALREC& quote, uint32_t time);
    static void DispatchUpdate(STKPTR key, int t, uint32_t n, WPARAM wParam);
    static void RebuildInstrument(STKPTR key);
    static void ResetMarket(uint8_t market, uint8_t cls);
    // Ends every agent (exit, tests).
    static void Clear();

    static int Count();  // places in the table, live or dead
    static bool IsLive(int agent);
    static const CDataAgent* At(int agent);

    STKPTR Key() const { return m_key; }
    uint8_t AgentType() const { return m_type; }
    uint32_t N() const { return m_n; }
    int RecordSize() const { return m_recordSize; }
    int Len() const { return m_len; }
    int Id() const { return m_id; }
    int Base() const { return m_base; }
    int WindowCount() const { return m_windowCount; }
    int DependentCount() const { return m_dependentCount; }
    bool TodayOnly() const { return m_todayOnly != 0; }
    uint32_t Appended() const { return m_type <= kTrades ? m_n : 0; }

private:
    bool Live() const { return m_windowCount > 0 || m_dependentCount > 0; }
    bool IsTickKind() const { return m_type >= kTicks && m_type <= kTrades; }
    // The series of a type and N; a tick kind has no N (its m_n counts the appended records).
    bool IsSeries(uint8_t type, uint32_t n) const { return m_type == type && (IsTickKind() || m_n == n); }
    static bool IsBarType(uint8_t type) { return type >= kBarsFree && type <= kBarsFree2; }
    static void Notify(int agent, WPARAM wParam);
    // fromFiles: bars re-read their history (else only today's bars are made again).
    static bool BuildSeries(int agent, bool request, bool fromFiles);
    bool BuildTicks(bool request);
    void ReappendBeyondFile(const std::vector<uint8_t>& appended, const std::vector<float>& totals,
                            double fileVolume, int fileCount);
    bool BuildBars(bool request, bool fromFiles);
    void AppendQuote(const REALREC& quote, uint32_t time);
    void Reset();

    STKPTR m_key;
    uint8_t m_type = 0;
    uint32_t m_n = 0;
    std::vector<uint8_t> m_series;   // m_len records of m_recordSize bytes
    int m_recordSize = 0;
    float m_lastVolume = 0;          // cumulative volume and turnover of the last quote seen
    float m_lastTurnover = 0;
    float m_lastValue28 = 0;         // and a futures contract's turnover (the real-time record's 28)
    bool m_seenQuote = false;
    int m_todayOnly = 0;
    std::vector<BAR32> m_work;       // today's 1-minute bars of the base's first m_folded records
    int m_folded = 0;
    uint32_t m_foldedDay = 0;        // the day, the base's id and build they were folded from
    int m_foldedBaseId = 0;
    uint32_t m_foldedBaseBuilds = 0;
    uint32_t m_builds = 0;           // tick kinds: series builds so far (the records were replaced)
    std::vector<float> m_appendedTotals;  // tick kinds: the quote's cumulative volume after each of
                                          // the last m_n records (those appended since the build)
    int m_historyLen = 0;            // bars from the files at the front of the series
    BAR32 m_lastHistory{};           // the last of them as read (today may be joined into it)
    bool m_historyValid = false;
    int m_id = 0;
    int m_base = -1;
    HWND m_windows[kMaxWindows] = {};
    int m_windowCount = 0;
    int m_dependents[kMaxDependents] = {};
    int m_dependentCount = 0;
    int m_len = 0;
};

namespace market {
// An agent source over the registry (not owned); the caller keeps it alive while it is installed.
class RegistryAgentSource final : public IAgentSource {
public:
    explicit RegistryAgentSource(const TDataIO* registry) : m_registry(registry) {}
    bool ReadRecords(int type, STKPTR key, std::vector<uint8_t>& out, int& count, bool request,
                     uint32_t tag) override;
    bool ReadBars(STKPTR key, int periodCode, int n, std::vector<BAR32>& out, int wanted, bool request,
                  uint32_t tag, int& lastComplete) override;
    uint32_t ReferencePrice(STKPTR key) const override;
    int MarketKind(int market) const override;
    uint32_t TradingDay(STKPTR key) const override;
    bool ClassDayOver(STKPTR key) const override;
    void WidenRange(STKPTR key, uint32_t low, uint32_t high) override;

private:
    const TDataIO* m_registry;
};
}  // namespace market
