// Calculation of a compiled indicator over bars: every variable's per-bar
// storage and every drawing statement's condition bits and value arrays.
#include "formula/vm_index.h"

#include <cstring>

#include "formula/column_eval.h"
#include "formula/eval_context.h"
#include "formula/vm_index_expression.h"
#include "platform/message_box.h"

namespace {

// Each context takes its own pass number, which the window functions use for their running lists.
// The current bar is not set here: per-bar loops must set it before every Evaluate. A price
// divisor of 0 is replaced by 1.
EvalContext MakeContext(CVmIndex* indicator, const BarRecord* bars, uint32_t end, uint32_t priceDivisor,
                        bool* outOfMemory, uint32_t generation, uint32_t first)
{
    EvalContext context;
    context.bars = bars;
    context.end = end;
    context.priceDivisor = priceDivisor ? priceDivisor : 1;
    context.indicator = indicator;
    context.passNumber = formula::TakePassNumber();
    context.outOfMemory = outOfMemory;
    context.generation = generation;
    context.reuseBefore = first;
    return context;
}

}  // namespace

// Calculates this indicator and, with followChain, the rest of its chain. An
// allocation that fails is reported once, after the calculation, with the
// message box of kCalculateOutOfMemoryText; storage that could not be made
// also stops the chain. False when something ran out of memory.
bool CVmIndex::Calculate(HWND window, uint8_t periodCode, int32_t periodLength,
                         const FormulaInstrument* instrumentRecord, const BarRecord* bars, uint32_t barCount,
                         uint8_t followChain, uint8_t incremental)
{
    bool outOfMemory = false;
    for (CVmIndex* index = this; index; index = followChain ? index->next : nullptr) {
        const CalculateResult r =
            index->CalculateOne(window, periodCode, periodLength, instrumentRecord, bars, barCount, incremental);
        if (r != CalculateResult::Done)
            outOfMemory = true;
        // BuiltinOutOfMemory only sets the flag, so later indicators still run. Without an
        // instrument the loop ends after the first indicator.
        if (r == CalculateResult::NoStorage || !instrumentRecord)
            break;
    }
    if (outOfMemory)
        MessageBox(0, kCalculateOutOfMemoryText, "错误", MB_OK | MB_ICONERROR | MB_TOPMOST);
    return !outOfMemory;
}

// One indicator of the chain.
CVmIndex::CalculateResult CVmIndex::CalculateOne(HWND window, uint8_t periodCode, int32_t periodLength,
                                                 const FormulaInstrument* instrumentRecord, const BarRecord* bars,
                                                 uint32_t barCount, uint8_t incremental)
{
    // Returns before anything is touched: the stored instrument, computedCount and earlier results
    // all stay as they were.
    if (incremental && (flags & WholeSeries))
        return CalculateResult::Done;
    // An incremental update goes on with the cross references bound earlier.
    if (!incremental) {
        if (variables)
            variables->BindCrossReferences(window, periodCode, periodLength);
        if (draws)
            draws->BindCrossReferences(window, periodCode, periodLength);
    }
    instrument = instrumentRecord;
    // With 100 bars computed and 101 now present, first becomes 98 and bars 98 to 100 are
    // recomputed. A previous count of 2 or less leaves it at 0.
    uint32_t first = 0;
    // An incremental update recomputes from two bars before the last count; a
    // series that shrank is recomputed whole.
    if (incremental && computedCount > 2 && computedCount <= barCount)
        first = computedCount - 2;
    // Cleared only after first has been derived from it. It stays 0 if storage cannot be made, so
    // the next incremental call starts again from bar 0.
    computedCount = 0;
    if (!instrumentRecord)
        return CalculateResult::Done;
    if (!bars)
        barCount = 0;
    // A calculation from bar 0 starts a new generation of kept running
    // results; an incremental one continues those of the last.
    if (first == 0 || m_generation == 0)
        m_generation = formula::TakePassNumber();

    // All storage, for variables and draws alike, is obtained before the first value is computed.
    for (CVmIndexVariable* v = variables; v; v = v->next) {
        if (!v->EnsureStorage(barCount))
            return CalculateResult::NoStorage;
    }
    for (CVmIndexDraw* d = draws; d; d = d->next) {
        if (!d->EnsureStorage(barCount))
            return CalculateResult::NoStorage;
    }

    computedCount = barCount;
    if (barCount == 0 || first >= barCount)
        return CalculateResult::Done;
    formula::ForgetBarColumns();
    bool outOfMemory = false;
    const uint32_t divisor = instrumentRecord->priceDivisor;
    // The range carries a pointer to the local outOfMemory flag, through which a failure during
    // evaluation reaches the result below, so it must not outlive this call.
    const CalculateRange range{first, barCount, divisor, m_generation, &outOfMemory};
    // Position of v in the variable list. It tells EvaluateWholeTogether where to start, so both
    // must advance by the same amount.
    uint32_t number = 0;
    for (CVmIndexVariable* v = variables; v;) {
        // Lines that follow one another without reading each other's values
        // are computed together over the whole series.
        if (first == 0) {
            EvalContext context = MakeContext(this, bars, barCount, divisor, &outOfMemory, m_generation, 0);
            // A result of 0 means nothing was computed here, and v is calculated on its own below.
            // A result of 3 at number 2 moves number to 5 and v three nodes on.
            if (const uint32_t together = formula::EvaluateWholeTogether(*this, number, context)) {
                number += together;
                for (uint32_t k = 0; k < together && v; ++k)
                    v = v->next;
                continue;
            }
        }
        // Set only while this variable calculates; it is null again before the next one and during
        // the draws.
        currentVariable = v;
        v->Calculate(this, bars, range);
        currentVariable = nullptr;
        v = v->next;
        ++number;
    }
    // Draws run after all variables, so a condition or argument that reads a variable finds the
    // values of this run.
    for (CVmIndexDraw* d = draws; d; d = d->next)
        d->Calculate(this, bars, range);
    return outOfMemory ? CalculateResult::BuiltinOutOfMemory : CalculateResult::Done;
}

// Fills values for bars first to end - 1. The style decides what the buffer holds: copied bars,
// tower records or doubles. Nothing is written if end exceeds the allocated count.
void CVmIndexVariable::Calculate(CVmIndex* indicator, const BarRecord* bars, const CalculateRange& range)
{
    const uint32_t first = range.first;
    const uint32_t end = range.end;
    if (end <= first || !bars || end > storageCount)
        return;
    const uint32_t number = end - first;
    switch (style) {
    case kStyleKStick:
    case kStyleBarStick:
        std::memcpy(static_cast<BarRecord*>(values) + first, bars + first, size_t(number) * sizeof(BarRecord));
        return;
    case kStyleTowerStick:
        CalculateTower(bars, first, end);
        return;
    case kStylePointFigure:
        return;
    default:
        break;
    }
    if (!IsNumericStyle() || !expression)
        return;
    EvalContext context =
        MakeContext(indicator, bars, end, range.priceDivisor, range.outOfMemory, range.generation, first);
    auto* out = static_cast<double*>(values);
    const CVmIndexExpression& e = *expression;
    // Three ways to fill the same range, tried in turn. The whole-series one applies only from bar
    // 0; when a way reports false the next one covers the full range again.
    if (first == 0 && e.wholeColumns && formula::EvaluateWhole(e, context, out))
        return;
    if (e.EvaluateColumn(context, first, end, out))
        return;
    // Bars go in ascending order under one context because a running record is continued only when
    // its last bar is the one just before the current bar.
    for (uint32_t i = first; i < end; ++i) {
        context.current = i;
        out[i] = e.Evaluate(context);
    }
}

// Tower line: each bar's record depends on its close and open and on the
// previous bar's record. A calculation from bar f restarts the run up to 32
// bars earlier and writes the saved records of those bars back afterwards.
void CVmIndexVariable::CalculateTower(const BarRecord* bars, uint32_t first, uint32_t end)
{
    auto* records = static_cast<TowerRecord*>(values);
    // With first = 98, k is 32 and the run restarts at bar 66; with first = 10 it restarts at bar
    // 0, like a full calculation.
    const uint32_t k = first < 32 ? first : 32;
    TowerRecord saved[32];
    if (k)
        std::memcpy(saved, records + first - k, k * sizeof(TowerRecord));
    const uint32_t start = first - k;
    for (uint32_t i = start; i < end; ++i) {
        TowerRecord& r = records[i];
        const uint32_t c = bars[i].close;
        const uint32_t o = bars[i].open;
        // The first bar of the run has no predecessor, so its own open and close seed the record.
        // An unchanged bar fills both pairs with the same price.
        if (i == start) {
            if (c > o) {
                r.state = 1, r.a = c, r.b = o;
            } else if (c < o) {
                r.state = 4, r.c = c, r.d = o;
            } else {
                r.state = 0, r.a = c, r.b = o, r.c = c, r.d = o;
            }
            continue;
        }
        const TowerRecord p = records[i - 1];
        uint32_t row = p.state;
        // The second bar has only the seed to go by: an unchanged or rising seed is handled as row
        // 1, a falling one as row 4.
        if (i == start + 1)
            row = (p.state == 0 || p.state == 1) ? 1 : 4;
        else if (row == 0 || row > 6)
            continue;
        // In states 1 and 2, a is the upper and b the lower bound of a rise; in states 4 and 5, c
        // is the lower and d the upper bound of a fall. States 3 and 6 set all four. Fields a
        // state does not assign keep what storage held, so read a record by its state.
        auto rising = [&] { r.state = 1, r.a = c, r.b = p.a; };
        auto breakDown = [&] { r.state = 3, r.a = p.a, r.b = p.b, r.c = c, r.d = p.b; };
        auto insideRise = [&] { r.state = 2, r.a = p.a, r.b = c; };
        auto falling = [&] { r.state = 4, r.c = c, r.d = p.c; };
        auto breakUp = [&] { r.state = 6, r.a = c, r.b = p.d, r.c = p.d, r.d = p.c; };
        auto insideFall = [&] { r.state = 5, r.c = p.c, r.d = c; };
        // Closes 12, 11, 9 after a seed with close 10 and open 8: 12 is above a, giving state 1
        // with a = 12, b = 10; 11 lies between, giving state 2 with a = 12, b = 11; 9 is below b,
        // giving state 3 with c = 9, d = 11. A close equal to a bound counts as inside.
        switch (row) {
        case 1:
        case 2:
            if (c > p.a)
                rising();
            else if (c < p.b)
                breakDown();
            else
                insideRise();
            break;
        case 3:
            // State 3 stores the same price in b and d, so this is also a test against the top of
            // the fall.
            if (c > p.b)
                breakUp();
            else if (c < p.c)
                falling();
            else
                insideFall();
            break;
        case 4:
            if (c < p.c)
                falling();
            else if (c > p.d)
                breakUp();
            else
                insideFall();
            break;
        case 5:
            if (c > p.d)
                breakUp();
            else if (c < p.c)
                falling();
            else
                insideFall();
            break;
        case 6:
            if (c < p.b)
                breakDown();
            else if (c > p.a)
                rising();
            else
                insideRise();
            break;
        default:
            break;
        }
    }
    // Must follow the loop, which reads the rerun records as predecessors. The rerun was seeded at
    // start, so its records before first can differ from those built on a longer history.
    if (k)
        std::memcpy(records + first - k, saved, k * sizeof(TowerRecord));
}

// A kDrawKLine statement has no condition and gets a value for every bar. Other kinds first settle
// their condition bits, then evaluate the arguments only where the bit is set.
void CVmIndexDraw::Calculate(CVmIndex* indicator, const BarRecord* bars, const CalculateRange& range)
{
    const uint32_t first = range.first;
    const uint32_t end = range.end;
    if (!HasStorage() || end <= first || !bars)
        return;
    // Called once for the condition and once per value array, so each expression runs under its
    // own pass number.
    auto makeContext = [&] {
        return MakeContext(indicator, bars, end, range.priceDivisor, range.outOfMemory, range.generation, first);
    };
    const int k = ValueArrayCount();
    if (kind == kDrawKLine) {
        for (int j = 0; j < k; ++j) {
            // The first array that is missing or too short ends the calculation; arrays before it
            // stay filled.
            if (!values[j] || !arguments[j] || end > valueCount)
                return;
            EvalContext context = makeContext();
            for (uint32_t i = first; i < end; ++i) {
                context.current = i;
                values[j][i] = arguments[j]->Evaluate(context);
            }
        }
        return;
    }
    if (!conditionBits || !condition || end > bitCount)
        return;
    {
        EvalContext context = makeContext();
        for (uint32_t i = first; i < end; ++i) {
            context.current = i;
            const double v = condition->Evaluate(context);
            // One bit per bar, lowest bit first: bar 13 is bit 5 of byte 1, mask 32.
            const auto mask = static_cast<uint8_t>(1u << (i & 7));
            // The comparison of v with itself is false for NaN, which therefore counts as not met.
            // The other branch clears the bit explicitly, since a recomputed bar may still have it
            // set from an earlier run.
            if (v != 0.0 && v == v)
                conditionBits[i >> 3] |= mask;
            else
                conditionBits[i >> 3] &= static_cast<uint8_t>(~mask);
        }
    }
    for (int j = 0; j < k; ++j) {
        if (!values[j] || !arguments[j] || end > valueCount)
            return;
        EvalContext context = makeContext();
        for (uint32_t i = first; i < end; ++i) {
            // Skipped bars keep whatever their value slot held, so a slot has meaning only
            // together with its bit. After a gap, a window function in the argument cannot
            // continue its running record and computes afresh.
            if (!((conditionBits[i >> 3] >> (i & 7)) & 1))
                continue;
            context.current = i;
            values[j][i] = arguments[j]->Evaluate(context);
        }
    }
}
