#pragma once

// Shared by the whole-series evaluation sources: the per-thread array pools
// and the lookups of the calls' array forms.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "formula/bar_record.h"
#include "formula/builtin_columns.h"
#include "formula/eval_context.h"
#include "formula/postfix.h"
#include "formula/vm_index_function.h"

namespace formula::columns {

constexpr uint32_t kMaxDepth = 64;  // operand stack of one expression
constexpr uint32_t kMaxSeriesArgs = 16;
constexpr uint32_t kMaxUniformArgs = 2;

// Arrays of the scratch pool, taken and given back in stack order; Take gives
// null when no memory could be had.
class ColumnScratch {
public:
    uint32_t Mark() const { return m_top; }
    void Release(uint32_t mark) { m_top = mark; }

    double* Take(uint32_t n)
    {
        if (m_top == m_blocks.size())
            m_blocks.emplace_back();
        Block& b = m_blocks[m_top++];
        if (b.size < n) {
            b.data.reset(new (std::nothrow) double[n]);
            b.size = b.data ? n : 0;
        }
        return b.data.get();
    }

private:
    struct Block {
        std::unique_ptr<double[]> data;
        uint32_t size = 0;
    };
    std::vector<Block> m_blocks;
    uint32_t m_top = 0;
};

inline thread_local ColumnScratch t_scratch;

// Gives the scratch taken in a scope back at its end.
class ScratchScope {
public:
    ScratchScope() : m_mark(t_scratch.Mark()) {}
    ~ScratchScope() { t_scratch.Release(m_mark); }
    ScratchScope(const ScratchScope&) = delete;
    ScratchScope& operator=(const ScratchScope&) = delete;

private:
    uint32_t m_mark;
};

// The arrays of the bar fields over the bars of the calculation, made once
// and read by every statement of it.
class BarColumns {
public:
    void Forget() { ++m_epoch; }

    // Null when no memory could be had.
    const double* Get(const ColumnBuiltin& row, const EvalContext& context)
    {
        Slot& slot = m_slots[row.field];
        const uint32_t n = context.end;
        if (slot.epoch == m_epoch && slot.bars == context.bars && slot.end == n
            && slot.divisor == context.priceDivisor)
            return slot.data.get();
        if (slot.size < n || !slot.data) {
            slot.data.reset(new (std::nothrow) double[std::max(n, 1u)]);
            slot.size = slot.data ? n : 0;
            if (!slot.data)
                return nullptr;
        }
        const ColumnCall call{&context, nullptr, nullptr, 0, nullptr, n, slot.data.get()};
        row.column(call);
        slot.epoch = m_epoch;
        slot.bars = context.bars;
        slot.end = n;
        slot.divisor = context.priceDivisor;
        return slot.data.get();
    }

private:
    struct Slot {
        std::unique_ptr<double[]> data;
        uint32_t size = 0;
        uint32_t epoch = 0;
        const BarRecord* bars = nullptr;
        uint32_t end = 0;
        uint32_t divisor = 0;
    };
    Slot m_slots[kBarFields];
    uint32_t m_epoch = 1;
};

inline thread_local BarColumns t_barColumns;

// The arrays of the calls that a later call of the same indicator reads
// (CVmIndexFunction::shared), made in the current calculation.
class SharedColumns {
public:
    void Forget() { ++m_epoch; }

    const double* Find(const CVmIndexFunction* call, uint32_t n) const
    {
        for (const Slot& slot : m_slots) {
            if (slot.call == call && slot.epoch == m_epoch && slot.ready && slot.end == n)
                return slot.data.get();
        }
        return nullptr;
    }

    // Room for the call's array (not yet readable); null when no slot or no
    // memory is free.
    double* Room(const CVmIndexFunction* call, uint32_t n)
    {
        Slot* free = nullptr;
        for (Slot& slot : m_slots) {
            if (slot.call == call || slot.epoch != m_epoch) {
                free = &slot;
                if (slot.call == call)
                    break;
            }
        }
        if (!free)
            return nullptr;
        if (free->size < n || !free->data) {
            free->data.reset(new (std::nothrow) double[std::max(n, 1u)]);
            free->size = free->data ? n : 0;
            if (!free->data)
                return nullptr;
        }
        free->call = call;
        free->epoch = m_epoch;
        free->end = n;
        free->ready = false;
        return free->data.get();
    }

    void Ready(const CVmIndexFunction* call)
    {
        for (Slot& slot : m_slots) {
            if (slot.call == call && slot.epoch == m_epoch)
                slot.ready = true;
        }
    }

private:
    struct Slot {
        std::unique_ptr<double[]> data;
        uint32_t size = 0;
        const CVmIndexFunction* call = nullptr;
        uint32_t epoch = 0;
        uint32_t end = 0;
        bool ready = false;
    };
    Slot m_slots[16];
    uint32_t m_epoch = 1;
};

inline thread_local SharedColumns t_sharedColumns;

inline const CVmIndexFunction* CallOf(const PostfixItem& item)
{
    return static_cast<const CVmIndexExpressionFunction*>(item.target);
}

// The row of the call's built-in when the call has the array form's shape.
inline const ColumnBuiltin* ColumnFormOf(const CVmIndexFunction* call)
{
    if (!call)
        return nullptr;
    const ColumnBuiltin* row = FindColumnBuiltin(call->implementation);
    if (!row)
        return nullptr;
    const int32_t args = call->ArgumentCount();
    const int32_t series = row->series < 0 ? args : row->series;
    if (args != series + row->uniform || series > int32_t(kMaxSeriesArgs) || (row->series < 0 && args == 0))
        return nullptr;
    return row;
}

}  // namespace formula::columns
