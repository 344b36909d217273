// Whole-series evaluation. A statement is computed in two steps: first its
// operands, every call over the whole series into an array (its argument
// arrays, then its array form), except the recursive averages and the
// elementwise calls; then its operators, walked over the postfix sequence one
// block of bars at a time, the recursive averages of the statements computed
// together advancing side by side under them, so that the intermediate arrays
// stay small and the last operator writes straight into the storage. Arrays
// come from per-thread pools that grow with the longest series and are reused
// by later calculations; a variable's storage is read in place.
#include "formula/column_eval.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "formula/builtin_columns.h"
#include "formula/column_eval_p.h"
#include "formula/postfix.h"
#include "formula/vm_index.h"
#include "formula/vm_index_expression.h"

namespace formula {

namespace {

using namespace columns;

// An operand: an array over the series, or one value for every bar.
struct Column {
    const double* values;  // null: `value` at every bar
    double value;
};

// A constant argument: nothing but constants, parameters and operators.
bool IsUniform(const CVmIndexExpression& e)
{
    if (e.count == 0 || !e.items)
        return false;
    for (uint32_t i = 0; i < e.count; ++i) {
        const uint8_t kind = e.items[i].kind;
        if (kind != kItemConstant && kind != kItemParameter && kind != kItemOperator)
            return false;
    }
    return true;
}

// The postfix sequence is whole and its stack stays within kMaxDepth.
bool WellFormed(const CVmIndexExpression& e)
{
    if (e.count == 0 || !e.items)
        return false;
    uint32_t depth = 0;
    for (uint32_t i = 0; i < e.count; ++i) {
        if (e.items[i].kind != kItemOperator) {
            if (++depth > kMaxDepth)
                return false;
        } else if (depth < 2) {
            return false;
        } else {
            --depth;
        }
    }
    return depth == 1;
}

template <class Op>
void Binary(const Column& l, const Column& r, uint32_t n, double* out, Op op)
{
    if (l.values && r.values) {
        for (uint32_t t = 0; t < n; ++t)
            out[t] = op(l.values[t], r.values[t]);
    } else if (l.values) {
        const double b = r.value;
        for (uint32_t t = 0; t < n; ++t)
            out[t] = op(l.values[t], b);
    } else {
        const double a = l.value;
        for (uint32_t t = 0; t < n; ++t)
            out[t] = op(a, r.values[t]);
    }
}

inline double Apply(uint8_t opcode, double l, double r)
{
    return ApplyOperator(opcode, l, r);
}

void ApplyColumns(uint8_t opcode, const Column& l, const Column& r, uint32_t n, double* out)
{
    switch (opcode) {
    case kOpMul: Binary(l, r, n, out, [](double a, double b) { return a * b; }); break;
    case kOpDiv:
        // The quotients of every bar first, then the divisor where it is 0 or
        // a NaN: two loops that run on vectors.
        Binary(l, r, n, out, [](double a, double b) { return a / b; });
        if (r.values) {
            for (uint32_t t = 0; t < n; ++t)
                out[t] = (r.values[t] == 0.0 || r.values[t] != r.values[t]) ? r.values[t] : out[t];
        } else if (r.value == 0.0 || r.value != r.value) {
            std::fill(out, out + n, r.value);
        }
        break;
    case kOpAdd: Binary(l, r, n, out, [](double a, double b) { return a + b; }); break;
    case kOpSub: Binary(l, r, n, out, [](double a, double b) { return a - b; }); break;
    default: Binary(l, r, n, out, [opcode](double a, double b) { return Apply(opcode, a, b); }); break;
    }
}

// A division by an array followed by "* k", "+ k" or "- k" with one value k
// (the scaled ratios of the oscillators): the quotients, then the divisor's
// rule and the second operator in one loop.
void DivideThen(const Column& l, const Column& r, uint8_t then, double k, uint32_t n, double* out)
{
    Binary(l, r, n, out, [](double a, double b) { return a / b; });
    const double* d = r.values;
    auto run = [&](auto op) {
        for (uint32_t t = 0; t < n; ++t)
            out[t] = op((d[t] == 0.0 || d[t] != d[t]) ? d[t] : out[t], k);
    };
    switch (then) {
    case kOpMul: run([](double a, double b) { return a * b; }); break;
    case kOpAdd: run([](double a, double b) { return a + b; }); break;
    default: run([](double a, double b) { return a - b; }); break;
    }
}

bool Evaluate(const CVmIndexExpression& e, const EvalContext& context, double* out);
const double* CallOperand(const CVmIndexFunction& call, const EvalContext& context);

// A window of length 0 keeps running results under its own call site, so
// such a call is computed itself.
bool SharesColumn(const CVmIndexFunction& call, const EvalContext& context)
{
    const ColumnBuiltin* row = ColumnFormOf(&call);
    if (!row || !row->window)
        return row != nullptr;
    const CVmIndexFunctionParam* length = call.firstArgument ? call.firstArgument->next : nullptr;
    if (!length)
        return false;
    EvalContext at = context;
    at.current = 0;
    const double n = length->Evaluate(at);
    return !(n >= 0 && n < 1);
}

// An argument array: a variable's storage in place, else computed into
// scratch.
const double* ArgumentArray(const CVmIndexFunctionParam& arg, const EvalContext& context, bool& ok)
{
    const uint32_t n = context.end;
    if (arg.count == 1 && arg.items[0].kind == kItemVariable && context.indicator) {
        const CVmIndexVariable* v = context.indicator->VariableAt(arg.items[0].index);
        if (v && v->IsNumericStyle() && v->storageCount >= n)
            return static_cast<const double*>(v->values);
    }
    if (arg.count == 1 && arg.items[0].kind == kItemFunction) {
        const CVmIndexFunction* call = CallOf(arg.items[0]);
        const ColumnBuiltin* row = ColumnFormOf(call);
        if (row && (row->field >= 0 || call->twin || call->shared)) {
            const double* values = CallOperand(*call, context);
            ok = values != nullptr;
            return values;
        }
    }
    double* values = t_scratch.Take(n);
    ok = values && Evaluate(arg, context, values);
    return values;
}

// The arguments of a call, computed: the series arrays (in the scratch of
// the caller's scope) and the constant values.
struct CallArguments {
    const double* series[kMaxSeriesArgs];
    double uniform[kMaxUniformArgs];
    uint32_t seriesCount;

    // Without seriesToo only the constant values (the series arrays null).
    bool Compute(const CVmIndexFunction& call, const ColumnBuiltin& row, const EvalContext& context,
                 bool seriesToo = true)
    {
        seriesCount = 0;
        uint32_t uniformCount = 0;
        bool ok = true;
        const uint32_t wanted = row.series < 0 ? kMaxSeriesArgs : uint32_t(row.series);
        for (const CVmIndexFunctionParam* arg = call.firstArgument; arg && ok; arg = arg->next) {
            if (seriesCount < wanted) {
                series[seriesCount++] = seriesToo ? ArgumentArray(*arg, context, ok) : nullptr;
            } else {
                EvalContext at = context;
                at.current = 0;
                uniform[uniformCount++] = arg->Evaluate(at);
            }
        }
        return ok;
    }

    ColumnCall For(const CVmIndexFunction& call, const EvalContext& context, double* out) const
    {
        return ColumnCall{&context, call.firstArgument, series, seriesCount, uniform, context.end, out};
    }
};

bool ElementwiseByBlocks(const CVmIndexFunction& call, const ColumnBuiltin& row, const EvalContext& context,
                         double* out);

// A call's array into out.
bool CallColumn(const CVmIndexFunction& call, const EvalContext& context, double* out)
{
    const ColumnBuiltin* row = ColumnFormOf(&call);
    if (!row)
        return false;
    if (row->elementwise && ElementwiseByBlocks(call, *row, context, out))
        return true;
    ScratchScope scope;
    CallArguments args;
    return args.Compute(call, *row, context) && row->column(args.For(call, context, out));
}

// The array of a call operand of the expression (not a recursive average
// advanced by blocks): the bar field's, the twin's, else computed into
// scratch. Null when the call cannot be computed whole.
const double* CallOperand(const CVmIndexFunction& call, const EvalContext& context)
{
    const uint32_t n = context.end;
    if ((call.twin || call.shared) && SharesColumn(call, context)) {
        if (call.twin) {
            if (const double* values = t_sharedColumns.Find(call.twin, n))
                return values;
        }
        if (call.shared) {
            if (double* room = t_sharedColumns.Room(&call, n)) {
                if (!CallColumn(call, context, room))
                    return nullptr;
                t_sharedColumns.Ready(&call);
                return room;
            }
        }
    }
    const ColumnBuiltin* row = ColumnFormOf(&call);
    if (row && row->field >= 0)
        return t_barColumns.Get(*row, context);
    double* into = t_scratch.Take(n);
    return into && CallColumn(call, context, into) ? into : nullptr;
}

// An expression of one operand into out.
bool EvaluateOperandOnly(const CVmIndexExpression& e, const EvalContext& context, double* out)
{
    const PostfixItem& item = e.items[0];
    const uint32_t n = context.end;
    switch (item.kind) {
    case kItemConstant:
    case kItemParameter: {
        const double v = item.kind == kItemConstant ? item.value : e.EvaluateOperand(item, context);
        std::fill(out, out + n, v);
        return true;
    }
    case kItemVariable: {
        const CVmIndexVariable* v = context.indicator ? context.indicator->VariableAt(item.index) : nullptr;
        if (item.index < 0)
            return false;
        if (v && v->IsNumericStyle() && v->storageCount >= n)
            std::copy(static_cast<const double*>(v->values), static_cast<const double*>(v->values) + n, out);
        else
            std::fill(out, out + n, 0.0);
        return true;
    }
    case kItemFunction: {
        const CVmIndexFunction* call = CallOf(item);
        if (!call)
            return false;
        if (call->twin || call->shared) {
            const double* values = CallOperand(*call, context);
            if (values)
                std::copy(values, values + n, out);
            return values != nullptr;
        }
        return CallColumn(*call, context, out);
    }
    default:
        return false;
    }
}

constexpr uint32_t kBlockBars = 128;
constexpr uint32_t kMaxItems = 256;

// An operand of the walk by blocks: an array over the series, one value, or
// the block of a recursive average of the run.
struct BlockOperand {
    const double* values;
    double value;
    int32_t average;  // in the run, else -1
    int32_t inlined;  // an elementwise call computed block by block, else -1
};

class BlockStatement;

// The statements of the arguments of elementwise calls, taken and given back
// in stack order like the scratch arrays.
class BlockStatementPool {
public:
    uint32_t Mark() const { return m_top; }
    void Release(uint32_t mark) { m_top = mark; }
    BlockStatement* Take();

private:
    std::vector<std::unique_ptr<BlockStatement>> m_statements;
    uint32_t m_top = 0;
};

thread_local BlockStatementPool t_statements;

constexpr uint32_t kMaxInlineArgs = 4;

// The inputs of the averages of a run: an array over the series, or the
// statement of the average's argument, walked block by block.
struct RunInputs {
    const double* full[SmoothRun::kMax];
    BlockStatement* statement[SmoothRun::kMax];
};

// An elementwise call (ABS, MAX, MIN, IF) computed for each block from its
// arguments' blocks: an operand each, or the statement of an argument.
struct InlineCall {
    const CVmIndexFunction* call;
    const ColumnBuiltin* row;
    BlockOperand args[kMaxInlineArgs];
    BlockStatement* statements[kMaxInlineArgs];
    uint32_t argCount;
    double* result;  // the block of the call's values
};

// One statement computed by blocks: its operands (every call computed first,
// its argument arrays and then its array form, except the recursive averages,
// which join the run), then its operators walked over one block of bars at a
// time, so that their intermediate arrays stay small, the last one writing
// into out.
class BlockStatement {
public:
    // False when the statement cannot be computed whole.
    bool Prepare(const CVmIndexExpression& e, const EvalContext& context, SmoothRun& run, RunInputs* inputs,
                 double* out, bool blockOut = false)
    {
        if (!Begin(&e, inputs, out, blockOut))
            return false;
        uint32_t depth = 0;
        uint32_t deepest = 0;
        for (uint32_t i = 0; i < e.count; ++i) {
            const PostfixItem& item = e.items[i];
            if (item.kind == kItemOperator) {
                --depth;
                continue;
            }
            deepest = std::max(deepest, ++depth);
            if (!PrepareOperand(e, item, context, run, m_operands[i]))
                return false;
        }
        for (uint32_t k = 0; k < deepest; ++k) {
            if (!(m_results[k] = t_scratch.Take(kBlockBars)))
                return false;
        }
        return true;
    }

    // An operand of the walk (in e); false when it cannot be computed whole.
    bool PrepareOperand(const CVmIndexExpression& e, const PostfixItem& item, const EvalContext& context,
                        SmoothRun& run, BlockOperand& op)
    {
        const uint32_t n = context.end;
        op = BlockOperand{nullptr, 0, -1, -1};
        {
            switch (item.kind) {
            case kItemConstant:
                op.value = item.value;
                break;
            case kItemParameter:
                op.value = e.EvaluateOperand(item, context);
                break;
            case kItemVariable: {
                const CVmIndexVariable* v = context.indicator ? context.indicator->VariableAt(item.index) : nullptr;
                if (item.index < 0)
                    return false;
                if (v && v->IsNumericStyle() && v->storageCount >= n)
                    op.values = static_cast<const double*>(v->values);
                break;
            }
            case kItemFunction: {
                const CVmIndexFunction* call = CallOf(item);
                const ColumnBuiltin* row = ColumnFormOf(call);
                if (!row)
                    return false;
                if (row->smooth && !run.Full() && m_inputs) {
                    // The input of the average: block by block when it is
                    // an expression without averages of its own.
                    BlockStatement* input = nullptr;
                    const CVmIndexFunctionParam* x = call->firstArgument;
                    if (x && x->count >= 2 && x->count <= kMaxItems && WellFormed(*x)) {
                        double* block = t_scratch.Take(kBlockBars);
                        input = block ? t_statements.Take() : nullptr;
                        SmoothRun none(0);
                        if (input && !input->Prepare(*x, context, none, nullptr, block, true))
                            input = nullptr;
                    }
                    CallArguments args;
                    SmoothForm form{};
                    if (!args.Compute(*call, *row, context, input == nullptr))
                        return false;
                    if (row->smooth(args.uniform, form)) {
                        const uint32_t j = run.Count();
                        m_inputs->full[j] = args.series[0];
                        m_inputs->statement[j] = input;
                        op.average = int32_t(j);
                        run.Add(&context, call->firstArgument, form);
                    }  // else 0 at every bar
                    break;
                }
                if (row->elementwise && m_inlineCount < kMaxInlineCalls) {
                    const int32_t k = PrepareInline(*call, *row, context, run);
                    if (k == -2)
                        return false;
                    if (k >= 0) {
                        op.inlined = k;
                        break;
                    }
                }
                if (!(op.values = CallOperand(*call, context)))
                    return false;
                break;
            }
            default:
                return false;
            }
        }
        return true;
    }

    // The elementwise call computed block by block: its number, -1 when it
    // has too many arguments, -2 when it cannot be computed whole.
    int32_t PrepareInline(const CVmIndexFunction& call, const ColumnBuiltin& row, const EvalContext& context,
                          SmoothRun& run)
    {
        const int32_t args = call.ArgumentCount();
        if (args <= 0 || args > int32_t(kMaxInlineArgs))
            return -1;
        // The slot is taken before the arguments are prepared: an elementwise
        // call among them takes a later one (and WalkInline goes from the last).
        const uint32_t number = m_inlineCount++;
        InlineCall& c = m_inline[number];
        c.call = &call;
        c.row = &row;
        c.argCount = 0;
        if (!(c.result = t_scratch.Take(kBlockBars)))
            return -2;
        for (const CVmIndexFunctionParam* arg = call.firstArgument; arg; arg = arg->next) {
            BlockOperand& op = c.args[c.argCount];
            BlockStatement*& statement = c.statements[c.argCount++];
            statement = nullptr;
            if (!WellFormed(*arg) || arg->count > kMaxItems)
                return -2;
            if (arg->count == 1) {
                if (!PrepareOperand(*arg, arg->items[0], context, run, op))
                    return -2;
                continue;
            }
            double* block = t_scratch.Take(kBlockBars);
            statement = t_statements.Take();
            if (!block || !statement || !statement->Prepare(*arg, context, run, m_inputs, block, true))
                return -2;
        }
        return int32_t(number);
    }

    // The inlined calls' blocks of bars b0 .. b0 + m - 1.
    void WalkInline(uint32_t b0, uint32_t m, double* const* averages)
    {
        // From the last: the calls in a call's arguments come after it.
        for (uint32_t k = m_inlineCount; k-- > 0;) {
            InlineCall& c = m_inline[k];
            const double* series[kMaxInlineArgs];
            for (uint32_t j = 0; j < c.argCount; ++j) {
                if (c.statements[j]) {
                    c.statements[j]->Walk(b0, m, averages);
                    series[j] = c.statements[j]->m_out;
                } else if (!(series[j] = Block(c.args[j], b0, averages))) {
                    // A single value, spread over the block.
                    std::fill(m_spread[j], m_spread[j] + m, c.args[j].value);
                    series[j] = m_spread[j];
                }
            }
            const ColumnCall call{nullptr, nullptr, series, c.argCount, nullptr, m, c.result};
            c.row->column(call);
        }
    }

    const double* Block(const BlockOperand& op, uint32_t b0, double* const* averages) const
    {
        if (op.inlined >= 0)
            return m_inline[op.inlined].result;
        if (op.average >= 0)
            return averages[op.average];
        return op.values ? op.values + b0 : nullptr;
    }

    const double* Out() const { return m_out; }

    // A constant or parameter operand: one value at every bar.
    static bool IsValue(const PostfixItem& item, const BlockOperand& op)
    {
        return (item.kind == kItemConstant || item.kind == kItemParameter) && !op.values && op.average < 0
               && op.inlined < 0;
    }

    // Bars b0 .. b0 + m - 1; averages holds the run's blocks of them.
    // One elementwise call alone, its array into out (no averages of a run);
    // false when it is not computed this way.
    bool PrepareCall(const CVmIndexFunction& call, const ColumnBuiltin& row, const EvalContext& context,
                     double* out)
    {
        if (!Begin(nullptr, nullptr, out, false))
            return false;
        SmoothRun none(0);
        return PrepareInline(call, row, context, none) == 0;
    }

    void Walk(uint32_t b0, uint32_t m, double* const* averages)
    {
        WalkInline(b0, m, averages);
        double* out = m_blockOut ? m_out : m_out + b0;
        if (!m_e) {
            std::copy(m_inline[0].result, m_inline[0].result + m, out);
            return;
        }
        const CVmIndexExpression& e = *m_e;
        uint32_t sp = 0;
        for (uint32_t i = 0; i < e.count; ++i) {
            const PostfixItem& item = e.items[i];
            if (item.kind != kItemOperator) {
                const BlockOperand& op = m_operands[i];
                Column& col = m_stack[sp++];
                col.value = op.value;
                col.values = Block(op, b0, averages);
                continue;
            }
            const Column& r = m_stack[sp - 1];
            Column& l = m_stack[sp - 2];
            if (!l.values && !r.values) {
                l.value = Apply(item.opcode, l.value, r.value);
            } else if (item.opcode == kOpDiv && r.values && i + 2 < e.count && IsValue(e.items[i + 1], m_operands[i + 1])
                       && e.items[i + 2].kind == kItemOperator
                       && (e.items[i + 2].opcode == kOpMul || e.items[i + 2].opcode == kOpAdd
                           || e.items[i + 2].opcode == kOpSub)) {
                // The value pushed and the operator that takes it are done here.
                double* into = i + 3 == e.count ? out : m_results[sp - 2];
                DivideThen(l, r, e.items[i + 2].opcode, m_operands[i + 1].value, m, into);
                l.values = into;
                i += 2;
            } else {
                double* into = i + 1 == e.count ? out : m_results[sp - 2];
                ApplyColumns(item.opcode, l, r, m, into);
                l.values = into;
            }
            --sp;
        }
        if (!m_stack[0].values)
            std::fill(out, out + m, m_stack[0].value);
        else if (m_stack[0].values != out)
            std::copy(m_stack[0].values, m_stack[0].values + m, out);
    }

private:
    static constexpr uint32_t kMaxInlineCalls = 8;

    // What every preparation starts with: the statement (null for a call alone), where it writes,
    // no inline calls yet and a scratch array for each inline argument; false when scratch ran out.
    bool Begin(const CVmIndexExpression* e, RunInputs* inputs, double* out, bool blockOut)
    {
        m_e = e;
        m_inputs = inputs;
        m_out = out;
        m_blockOut = blockOut;
        m_inlineCount = 0;
        for (uint32_t j = 0; j < kMaxInlineArgs; ++j) {
            if (!(m_spread[j] = t_scratch.Take(kBlockBars)))
                return false;
        }
        return true;
    }

    const CVmIndexExpression* m_e = nullptr;
    RunInputs* m_inputs = nullptr;
    double* m_out = nullptr;
    bool m_blockOut = false;
    InlineCall m_inline[kMaxInlineCalls];
    uint32_t m_inlineCount = 0;
    double* m_spread[kMaxInlineArgs] = {};
    BlockOperand m_operands[kMaxItems];
    double* m_results[kMaxDepth] = {};
    Column m_stack[kMaxDepth] = {};
};

BlockStatement* BlockStatementPool::Take()
{
    if (m_top == m_statements.size())
        m_statements.emplace_back(new (std::nothrow) BlockStatement);
    BlockStatement* statement = m_statements[m_top].get();
    if (!statement) {
        m_statements.pop_back();
        return nullptr;
    }
    ++m_top;
    return statement;
}

// Gives the argument statements taken in a scope back at its end.
class StatementScope {
public:
    StatementScope() : m_mark(t_statements.Mark()) {}
    ~StatementScope() { t_statements.Release(m_mark); }
    StatementScope(const StatementScope&) = delete;
    StatementScope& operator=(const StatementScope&) = delete;

private:
    uint32_t m_mark;
};

// An elementwise call's array computed block by block from its arguments'
// blocks (no whole intermediate arrays); false when it has too many
// arguments or cannot be computed so.
bool ElementwiseByBlocks(const CVmIndexFunction& call, const ColumnBuiltin& row, const EvalContext& context,
                         double* out)
{
    ScratchScope scope;
    StatementScope statements;
    BlockStatement* statement = t_statements.Take();
    if (!statement || !statement->PrepareCall(call, row, context, out))
        return false;
    const uint32_t n = context.end;
    for (uint32_t b0 = 0; b0 < n; b0 += kBlockBars)
        statement->Walk(b0, std::min(kBlockBars, n - b0), nullptr);
    return true;
}

// Statements of operators computed together by blocks, their recursive
// averages advancing side by side in one run.
bool EvaluateByBlocks(BlockStatement* const* lines, const CVmIndexExpression* const* e, double* const* out,
                      uint32_t count, const EvalContext& context)
{
    StatementScope statements;
    SmoothRun run;
    RunInputs inputs{};
    for (uint32_t k = 0; k < count; ++k) {
        if (!lines[k]->Prepare(*e[k], context, run, &inputs, out[k]))
            return false;
    }
    double* averages[SmoothRun::kMax];
    for (uint32_t j = 0; j < run.Count(); ++j) {
        if (!(averages[j] = t_scratch.Take(kBlockBars)))
            return false;
    }
    const uint32_t n = context.end;
    for (uint32_t b0 = 0; b0 < n; b0 += kBlockBars) {
        const uint32_t m = std::min(kBlockBars, n - b0);
        const double* x[SmoothRun::kMax];
        for (uint32_t j = 0; j < run.Count(); ++j) {
            if (BlockStatement* input = inputs.statement[j]) {
                input->Walk(b0, m, nullptr);
                x[j] = input->Out();
            } else {
                x[j] = inputs.full[j] + b0;
            }
        }
        run.Advance(b0, m, x, averages);
        for (uint32_t k = 0; k < count; ++k)
            lines[k]->Walk(b0, m, averages);
    }
    run.Finish();
    return true;
}

// The expression's array into out.
bool Evaluate(const CVmIndexExpression& e, const EvalContext& context, double* out)
{
    if (!WellFormed(e) || e.count > kMaxItems)
        return false;
    if (e.count == 1)
        return EvaluateOperandOnly(e, context, out);
    ScratchScope scope;
    StatementScope statements;
    BlockStatement* statement = t_statements.Take();
    const CVmIndexExpression* expressions[] = {&e};
    return statement && EvaluateByBlocks(&statement, expressions, &out, 1, context);
}

// Does the expression read a variable numbered first or above?
bool ReadsVariablesFrom(const CVmIndexExpression& e, int32_t first)
{
    for (uint32_t i = 0; i < e.count; ++i) {
        if (e.items[i].kind == kItemVariable && (e.items[i].index < 0 || e.items[i].index >= first))
            return true;
    }
    for (const CVmIndexExpressionFunction* node = e.functions; node; node = node->next) {
        for (const CVmIndexFunctionParam* arg = node->firstArgument; arg; arg = arg->next) {
            if (ReadsVariablesFrom(*arg, first))
                return true;
        }
    }
    return false;
}

}  // namespace

bool ComputesWhole(const CVmIndexExpression& e)
{
    if (!WellFormed(e))
        return false;
    for (uint32_t i = 0; i < e.count; ++i) {
        const PostfixItem& item = e.items[i];
        switch (item.kind) {
        case kItemOperator:
        case kItemConstant:
        case kItemParameter:
            break;
        case kItemVariable:
            if (item.index < 0)
                return false;
            break;
        case kItemFunction: {
            const CVmIndexFunction* call = CallOf(item);
            const ColumnBuiltin* row = ColumnFormOf(call);
            if (!row)
                return false;
            int32_t k = 0;
            const int32_t series = row->series < 0 ? call->ArgumentCount() : row->series;
            for (const CVmIndexFunctionParam* arg = call->firstArgument; arg; arg = arg->next, ++k) {
                if (k < series ? !ComputesWhole(*arg) : !IsUniform(*arg))
                    return false;
            }
            break;
        }
        default:
            return false;
        }
    }
    return true;
}

bool EvaluateWhole(const CVmIndexExpression& e, const EvalContext& context, double* out)
{
    return Evaluate(e, context, out);
}

uint32_t EvaluateWholeTogether(const CVmIndex& index, uint32_t first, const EvalContext& context)
{
    constexpr uint32_t kMaxTogether = 8;
    const CVmIndexExpression* expressions[kMaxTogether];
    double* outs[kMaxTogether];
    uint32_t count = 0;
    const uint32_t n = context.end;
    for (uint32_t v = first; v < index.VariableCount() && count < kMaxTogether; ++v) {
        const CVmIndexVariable* variable = index.VariableAt(int32_t(v));
        const CVmIndexExpression* e = variable->expression;
        if (!e || !e->wholeColumns || !variable->IsNumericStyle() || variable->storageCount < n || e->count < 2
            || e->count > kMaxItems || !WellFormed(*e) || ReadsVariablesFrom(*e, int32_t(first)))
            break;
        expressions[count] = e;
        outs[count++] = static_cast<double*>(variable->values);
    }
    if (count < 2)
        return 0;
    ScratchScope scope;
    StatementScope taken;
    BlockStatement* lines[kMaxTogether];
    for (uint32_t k = 0; k < count; ++k) {
        if (!(lines[k] = t_statements.Take()))
            return 0;
    }
    return EvaluateByBlocks(lines, expressions, outs, count, context) ? count : 0;
}

void ForgetBarColumns()
{
    t_barColumns.Forget();
    t_sharedColumns.Forget();
}

}  // namespace formula
