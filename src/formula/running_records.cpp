/*
 * Manages the memory behind the running results: three pools hand out records and seventeen lists
 * link them. A record is taken, filled and appended by its user, then goes back to its pool
 * singly, with its whole list, or at shutdown. Pools are made on the first request and can be made
 * again after a stop.
 */
#include "formula/running_records.h"

#include <algorithm>
#include <cstddef>

#include "core/buffer_pool.h"
#include "core/mem_alloc.h"
#include "formula/builtin_table.h"

namespace formula {

namespace {

// One pool serves four record types, so its buffers have the size of the largest.
constexpr uint32_t kStateRecordSize =
    std::max({sizeof(SmoothRecord), sizeof(SarRecord), sizeof(ZigRecord), sizeof(SignalRecord)});

EBufferPool* g_pools[3] = {nullptr, nullptr, nullptr};

}  // namespace

// The order must follow RunningListId, which indexes this table. The flag is true for lists whose
// records own a MemAlloc array.
RunningList detail::g_runningLists[kRunningListCount] = {
    {RecordPool::Window, false}, {RecordPool::Window, false}, {RecordPool::Window, false},
    {RecordPool::Window, false}, {RecordPool::Window, false},
    {RecordPool::Stat, false},   {RecordPool::Stat, false},   {RecordPool::Stat, false},
    {RecordPool::Stat, false},
    {RecordPool::State, false},  {RecordPool::State, false},  {RecordPool::State, false},
    {RecordPool::State, false},  {RecordPool::State, false},
    {RecordPool::State, true},
    {RecordPool::State, true},   {RecordPool::State, true},
};

namespace {

RunningList (&g_lists)[kRunningListCount] = detail::g_runningLists;

}  // namespace

EBufferPool* GetRecordPool(RecordPool pool)
{
    StartBuiltins();
    return g_pools[int(pool)];
}

// Fills only the header. In a list that owns arrays the caller must also set the array pointer,
// because Return hands it to MemFree.
RunningRecord* RunningList::Take(uint32_t pass, const void* key)
{
    EBufferPool* pool = GetRecordPool(m_pool);
    auto* record = pool ? static_cast<RunningRecord*>(pool->Alloc()) : nullptr;
    if (!record)
        return nullptr;
    record->pass = pass;
    record->next = nullptr;
    record->key = key;
    return record;
}

// BeginCall looks at the first record's pass only, so all records of a list must belong to one
// pass.
void RunningList::Append(RunningRecord* record)
{
    record->next = nullptr;
    if (m_last)
        m_last->next = record;
    else
        m_first = record;
    m_last = record;
}

void RunningList::Return(RunningRecord* record)
{
    if (m_ownsArray) {
        // ZIG and the signal functions keep their MemAlloc array in the same slot.
        static_assert(offsetof(ZigRecord, points) == offsetof(SignalRecord, bits));
        auto* zig = reinterpret_cast<ZigRecord*>(record);
        MemFree(zig->points);
        zig->points = nullptr;
    }
    // Reads the pool directly, so that returning a record never creates the pools.
    if (g_pools[int(m_pool)])
        g_pools[int(m_pool)]->Free(record);
}

// A record that was taken but never appended is not found by the loop and is still returned to its
// pool.
void RunningList::Release(RunningRecord* record)
{
    RunningRecord* prev = nullptr;
    for (RunningRecord* r = m_first; r; prev = r, r = r->next) {
        if (r != record)
            continue;
        if (prev)
            prev->next = r->next;
        else
            m_first = r->next;
        // Removing the tail moves it back one; removing the only record leaves both ends null.
        if (m_last == r)
            m_last = prev;
        break;
    }
    Return(record);
}

void RunningList::ReleaseAll()
{
    RunningRecord* r = m_first;
    m_first = m_last = nullptr;
    while (r) {
        // Read before Return, after which the record belongs to the pool.
        RunningRecord* next = r->next;
        Return(r);
        r = next;
    }
}

int32_t RunningList::Size() const
{
    int32_t n = 0;
    for (RunningRecord* r = m_first; r; r = r->next)
        ++n;
    return n;
}

void StartBuiltins()
{
    // The three pools are made and deleted together, so the first stands for all.
    if (g_pools[0])
        return;
    g_pools[int(RecordPool::Window)] = new EBufferPool(sizeof(WindowRecord), 32, 1, false);
    g_pools[int(RecordPool::Stat)] = new EBufferPool(sizeof(StatRecord), 2, 1, false);
    g_pools[int(RecordPool::State)] = new EBufferPool(kStateRecordSize, 128, 1, false);
}

void StopBuiltins()
{
    // Lists go first: returning their records needs the pools and frees the arrays they own.
    for (RunningList& list : g_lists)
        list.ReleaseAll();
    for (EBufferPool*& pool : g_pools) {
        delete pool;
        pool = nullptr;
    }
}

int32_t BuiltinRecordsInUse()
{
    // Counts linked records only, not those taken and not yet appended.
    int32_t n = 0;
    for (const RunningList& list : g_lists)
        n += list.Size();
    return n;
}

}  // namespace formula
