// Calculation of a compiled indicator over bars: every variable's per-bar
// storage and every drawing statement's condition bits and value arrays.
#include "formula/vm_index.h"

#include <cstring>

#include "formula/eval_context.h"
#include "formula/vm_index_expression.h"

namespace {

EvalContext MakeContext(CVmIndex* indicator, const BarRecord* bars, uint32_t end, uint32_t priceDivisor,
                        bool* outOfMemory)
{
    EvalContext context;
    context.bars = bars;
    context.end = end;
    context.priceDivisor = priceDivisor ? priceDivisor : 1;
    context.indicator = indicator;
    context.passNumber = formula::TakePassNumber();
    context.outOfMemory = outOfMemory;
    return context;
}

}  // namespace

bool CVmIndex::Calculate(HWND window, uint8_t periodCode, int32_t periodLength,
                         const FormulaInstrument* instrumentRecord, const BarRecord* bars, uint32_t barCount,
                         uint8_t followChain, uint8_t incremental)
{
    bool ok = true;
    for (CVmIndex* index = this; index; index = followChain ? index->next : nullptr) {
        if (!index->CalculateOne(window, periodCode, periodLength, instrumentRecord, bars, barCount, incremental)) {
            ok = false;
            break;
        }
        if (!instrumentRecord)
            break;
    }
    return ok;
}

// One indicator of the chain; false when out of memory.
bool CVmIndex::CalculateOne(HWND window, uint8_t periodCode, int32_t periodLength,
                            const FormulaInstrument* instrumentRecord, const BarRecord* bars, uint32_t barCount,
                            uint8_t incremental)
{
    if (incremental && (flags & WholeSeries))
        return true;
    if (!incremental) {
        if (variables)
            variables->BindCrossReferences(window, periodCode, periodLength);
        if (draws)
            draws->BindCrossReferences(window, periodCode, periodLength);
    }
    instrument = instrumentRecord;
    uint32_t first = 0;
    // An incremental update recomputes from two bars before the last count; a
    // series that shrank is recomputed whole.
    if (incremental && computedCount > 2 && computedCount <= barCount)
        first = computedCount - 2;
    computedCount = 0;
    if (!instrumentRecord)
        return true;
    if (!bars)
        barCount = 0;

    for (CVmIndexVariable* v = variables; v; v = v->next) {
        if (!v->EnsureStorage(barCount))
            return false;
    }
    for (CVmIndexDraw* d = draws; d; d = d->next) {
        if (!d->EnsureStorage(barCount))
            return false;
    }

    computedCount = barCount;
    if (barCount == 0 || first >= barCount)
        return true;
    bool outOfMemory = false;
    const uint32_t divisor = instrumentRecord->priceDivisor;
    for (CVmIndexVariable* v = variables; v; v = v->next) {
        currentVariable = v;
        v->Calculate(this, bars, first, barCount - first, divisor, &outOfMemory);
        currentVariable = nullptr;
    }
    for (CVmIndexDraw* d = draws; d; d = d->next)
        d->Calculate(this, bars, first, barCount - first, divisor, &outOfMemory);
    return !outOfMemory;
}

void CVmIndexVariable::Calculate(CVmIndex* indicator, const BarRecord* bars, uint32_t first, uint32_t number,
                                 uint32_t priceDivisor, bool* outOfMemory)
{
    if (number == 0 || !bars)
        return;
    const uint32_t end = first + number;
    if (end > storageCount || end < first)
        return;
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
    EvalContext context = MakeContext(indicator, bars, end, priceDivisor, outOfMemory);
    auto* out = static_cast<double*>(values);
    const CVmIndexExpression& e = *expression;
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
    const uint32_t k = first < 32 ? first : 32;
    TowerRecord saved[32];
    if (k)
        std::memcpy(saved, records + first - k, k * sizeof(TowerRecord));
    const uint32_t start = first - k;
    for (uint32_t i = start; i < end; ++i) {
        TowerRecord& r = records[i];
        const uint32_t c = bars[i].close;
        const uint32_t o = bars[i].open;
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
        if (i == start + 1)
            row = (p.state == 0 || p.state == 1) ? 1 : 4;
        else if (row == 0 || row > 6)
            continue;
        auto rising = [&] { r.state = 1, r.a = c, r.b = p.a; };
        auto breakDown = [&] { r.state = 3, r.a = p.a, r.b = p.b, r.c = c, r.d = p.b; };
        auto insideRise = [&] { r.state = 2, r.a = p.a, r.b = c; };
        auto falling = [&] { r.state = 4, r.c = c, r.d = p.c; };
        auto breakUp = [&] { r.state = 6, r.a = c, r.b = p.d, r.c = p.d, r.d = p.c; };
        auto insideFall = [&] { r.state = 5, r.c = p.c, r.d = c; };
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
    if (k)
        std::memcpy(records + first - k, saved, k * sizeof(TowerRecord));
}

void CVmIndexDraw::Calculate(CVmIndex* indicator, const BarRecord* bars, uint32_t first, uint32_t number,
                             uint32_t priceDivisor, bool* outOfMemory)
{
    if (!HasStorage() || number == 0 || !bars)
        return;
    const uint32_t end = first + number;
    if (end < first)
        return;
    const int k = ValueArrayCount();
    if (kind == kDrawKLine) {
        for (int j = 0; j < k; ++j) {
            if (!values[j] || !arguments[j] || end > valueCount)
                return;
            EvalContext context = MakeContext(indicator, bars, end, priceDivisor, outOfMemory);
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
        EvalContext context = MakeContext(indicator, bars, end, priceDivisor, outOfMemory);
        for (uint32_t i = first; i < end; ++i) {
            context.current = i;
            const double v = condition->Evaluate(context);
            const auto mask = static_cast<uint8_t>(1u << (i & 7));
            if (v != 0.0 && v == v)
                conditionBits[i >> 3] |= mask;
            else
                conditionBits[i >> 3] &= static_cast<uint8_t>(~mask);
        }
    }
    for (int j = 0; j < k; ++j) {
        if (!values[j] || !arguments[j] || end > valueCount)
            return;
        EvalContext context = MakeContext(indicator, bars, end, priceDivisor, outOfMemory);
        for (uint32_t i = first; i < end; ++i) {
            if (!((conditionBits[i >> 3] >> (i & 7)) & 1))
                continue;
            context.current = i;
            values[j][i] = arguments[j]->Evaluate(context);
        }
    }
}
