#pragma once

#include <cstdint>

class EBufferPool;

// Running results of the built-ins that keep state between calls. A record
// belongs to one call site (its key: the call's first argument) and to one
// pass over bars. Records come from three buffer pools; each function keeps
// its own list.
//
// Every record starts with the common header (its first member `h`):
//   pass number u32 | next record | key
namespace formula {

struct RunningRecord {
    uint32_t pass;
    RunningRecord* next;
    const void* key;
};

inline constexpr uint32_t kWindowRing = 1024;
inline constexpr uint32_t kStatRing = 8192;

// LLV, HHV, SUM, COUNT, MA.
struct WindowRecord {
    RunningRecord h;
    uint32_t last;
    uint32_t head;
    double ring[kWindowRing];
    double total;  // running sum, count or extreme
};

// AVEDEV, DEVSQ, VAR, VARP (STD and STDP use the lists of VAR and VARP).
// VAR and VARP also keep the sums of the window's values less `shift` (a
// value of the window, so that the sums stay small) and of their squares,
// formed anew from the ring once the window has been replaced.
struct StatRecord {
    RunningRecord h;
    uint32_t last;
    uint32_t head;
    double ring[kStatRing];
    double shift;
    double sum;
    double sumSq;
    uint32_t steps;  // cached steps since the sums were formed from the ring
};

// SMA, DMA, EMA.
struct SmoothRecord {
    RunningRecord h;
    uint32_t last;
    double value;
};

// SAR, SAR_VEMO. state: 2 rising, -2 falling, 1 turned rising at this bar,
// -1 turned falling at this bar.
struct SarRecord {
    RunningRecord h;
    uint32_t last;
    int32_t state;
    double extreme;
    double factor;
    double stop;
};

// ZIG: the turning points in increasing bar order (MemAlloc array).
struct ZigPoint {
    uint32_t bar;
    uint32_t price;  // raw integer price
};
struct ZigRecord {
    RunningRecord h;
    uint32_t count;
    ZigPoint* points;
};

// BACKSET, FILTER: one bit per bar (MemAlloc array), bit k of byte k / 8.
struct SignalRecord {
    RunningRecord h;
    uint32_t barCount;
    uint8_t* bits;
};

enum class RecordPool : uint8_t { Window, Stat, State };

// One function's list of records.
class RunningList {
public:
    RunningList(RecordPool pool, bool ownsArray) : m_pool(pool), m_ownsArray(ownsArray) {}

    // Flush: returns every record when the list belongs to another pass.
    void BeginCall(uint32_t pass)
    {
        if (m_first && m_first->pass != pass)
            ReleaseAll();
    }
    RunningRecord* Find(const void* key) const
    {
        RunningRecord* r = m_first;
        while (r && r->key != key)
            r = r->next;
        return r;
    }
    // A new record from the pool (pass and key filled, not linked); null when
    // the pool yields none.
    RunningRecord* Take(uint32_t pass, const void* key);
    void Append(RunningRecord* record);
    // Unlinks the record (when linked) and returns it to its pool.
    void Release(RunningRecord* record);
    void ReleaseAll();
    int32_t Size() const;

private:
    void Return(RunningRecord* record);

    RecordPool m_pool;
    bool m_ownsArray;
    RunningRecord* m_first = nullptr;
    RunningRecord* m_last = nullptr;
};

// The pools (made on first use) and all lists.
EBufferPool* GetRecordPool(RecordPool pool);

// One list per function.
enum class RunningListId : uint8_t {
    Llv, Hhv, Sum, Count, Ma,
    AveDev, DevSq, Var, VarP,
    Sma, Dma, Ema,
    Sar, SarVemo,
    Zig,
    BackSet, Filter,
    Count_
};
inline constexpr int kRunningListCount = int(RunningListId::Count_);
static_assert(kRunningListCount == 17, "seventeen lists of running results");

namespace detail {
extern RunningList g_runningLists[kRunningListCount];
}  // namespace detail

inline RunningList& GetRunningList(RunningListId id)
{
    return detail::g_runningLists[int(id)];
}

}  // namespace formula
