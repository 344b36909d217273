// The evaluator of compiled expressions.
//
// The postfix sequence is walked once with an operand stack in the work half
// of the item block. A call or cross reference is pushed as a reference to
// its item (not yet evaluated, nothing copied); an operator pops its two
// entries and evaluates them at that moment, left before right except for
// division, with the short cuts of '/', AND and OR skipping one; the result
// goes back as a value. So every call is made at most once, at the moment its
// operator is reduced, which is the order that built-ins with running results
// observe. Constants, parameters and variables are plain reads and are read
// when pushed. Expressions of reads and at most one call are also computed
// for runs of bars at once by the calculation (EvaluateColumn).
#include "formula/vm_index_expression.h"

#include <algorithm>
#include <cmath>

#include "formula/vm_index.h"
#include "formula/vm_index_function.h"
#include "formula/vm_index_refother.h"

namespace formula {

namespace {

uint32_t g_passCounter = 1;

inline bool IsTrue(double v)
{
    return v != 0.0 && !std::isnan(v);
}

}  // namespace

uint32_t TakePassNumber()
{
    const uint32_t n = g_passCounter++;
    if (g_passCounter == 0)
        g_passCounter = 1;
    return n;
}

}  // namespace formula

// Operands of the rarer kinds.
double CVmIndexExpression::EvaluateOperand(const PostfixItem& item, const EvalContext& context) const
{
    switch (item.kind) {
    case kItemConstant:
        return item.value;
    case kItemParameter: {
        const CVmIndex* indicator = context.indicator;
        if (!indicator || item.index < 0 || static_cast<uint32_t>(item.index) >= indicator->paramCount)
            return 0.0;
        return indicator->params[item.index].value;
    }
    case kItemFunction: {
        const auto* node = static_cast<const CVmIndexExpressionFunction*>(item.target);
        if (!node)
            node = FunctionAt(item.index);
        return node ? node->Call(context) : 0.0;
    }
    case kItemVariable: {
        if (!context.indicator)
            return 0.0;
        const CVmIndexVariable* variable = context.indicator->VariableAt(item.index);
        return variable ? variable->ValueAt(context.current) : 0.0;
    }
    case kItemCrossReference: {
        const auto* reference = static_cast<const CVmIndexRefother*>(item.target);
        if (!reference)
            reference = CrossReferenceAt(item.index);
        return reference ? reference->Evaluate(context) : 0.0;
    }
    default:
        return 0.0;
    }
}

namespace {

// The common operands inline: constants (and results), calls and variables.
inline double Operand(const CVmIndexExpression& e, const PostfixItem& item, const EvalContext& context)
{
    switch (item.kind) {
    case kItemConstant:
        return item.value;
    case kItemFunction:
        if (item.target)
            return static_cast<const CVmIndexExpressionFunction*>(item.target)->Call(context);
        break;
    case kItemVariable:
        if (context.indicator) {
            const CVmIndexVariable* variable = context.indicator->VariableAt(item.index);
            return variable ? variable->ValueAt(context.current) : 0.0;
        }
        return 0.0;
    default:
        break;
    }
    return e.EvaluateOperand(item, context);
}

// An operator on two values (both read: the short cuts only skip reads).
inline double Apply(uint8_t opcode, double l, double r)
{
    return formula::ApplyOperator(opcode, l, r);
}

}  // namespace

// One entry of the operand stack in the work half of the item block: an
// operand not yet evaluated (the item itself stays in the postfix sequence),
// or a result.
struct CVmIndexExpression::StackSlot {
    const PostfixItem* operand;  // null for a result
    double value;
};
static_assert(sizeof(CVmIndexExpression::StackSlot) <= sizeof(PostfixItem), "a slot fits an item's room");

double CVmIndexExpression::EvaluateItems(const EvalContext& context) const
{
    const uint32_t n = count;
    if (n == 0 || !items)
        return 0.0;
    const PostfixItem* code = items;
    if (n == 1)
        return EvaluateOperand(code[0], context);
    if (code[n - 1].kind != kItemOperator)
        return 0.0;

    auto* stack = reinterpret_cast<StackSlot*>(items + workStart);
    auto value = [&](const StackSlot& slot) {
        return slot.operand ? Operand(*this, *slot.operand, context) : slot.value;
    };
    uint32_t sp = 0;
    double result = 0.0;
    for (uint32_t i = 0; i < n; ++i) {
        const PostfixItem& item = code[i];
        if (item.kind != kItemOperator) {
            // Constants, parameters and variables are plain reads whose value
            // cannot change while the expression is evaluated, so they are
            // read now; calls and cross references wait for their operator.
            StackSlot& slot = stack[sp++];
            switch (item.kind) {
            case kItemConstant:
                slot.operand = nullptr;
                slot.value = item.value;
                break;
            case kItemVariable:
            case kItemParameter:
                slot.operand = nullptr;
                slot.value = Operand(*this, item, context);
                break;
            default:
                slot.operand = &item;
                break;
            }
            continue;
        }
        if (sp < 2)
            return 0.0;
        const StackSlot& right = stack[sp - 1];
        const StackSlot& left = stack[sp - 2];
        double l;
        double r;
        switch (item.opcode) {
        case kOpDiv:
            r = value(right);
            result = (r == 0.0 || std::isnan(r)) ? r : value(left) / r;
            break;
        case kOpMul:
        case kOpAdd:
        case kOpSub:
        case kOpLess:
        case kOpGreater:
        case kOpLessEqual:
        case kOpGreaterEqual:
        case kOpEqual:
        case kOpNotEqual:
            l = value(left);
            r = value(right);
            result = Apply(item.opcode, l, r);
            break;
        case kOpAnd:
            l = value(left);
            result = formula::IsTrue(l) && formula::IsTrue(value(right)) ? 1.0 : 0.0;
            break;
        case kOpOr:
            l = value(left);
            result = (!std::isnan(l) && l != 0.0) || formula::IsTrue(value(right)) ? 1.0 : 0.0;
            break;
        default:
            result = 0.0;
            break;
        }
        sp -= 2;
        stack[sp].operand = nullptr;
        stack[sp].value = result;
        ++sp;
    }
    return result;
}

// A sequence of constants, parameters, variables and operators: every operand
// is a plain read, so the values go straight onto a stack of doubles (the work
// half again) and the operators apply to them; the results are those of the
// walk above.
double CVmIndexExpression::EvaluatePlain(const EvalContext& context) const
{
    const uint32_t n = count;
    if (n == 0 || !items)
        return 0.0;
    if (items[n - 1].kind != kItemOperator)
        return n == 1 ? EvaluateOperand(items[0], context) : 0.0;
    auto* stack = reinterpret_cast<double*>(items + workStart);
    uint32_t sp = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const PostfixItem& item = items[i];
        if (item.kind != kItemOperator) {
            stack[sp++] = Operand(*this, item, context);
            continue;
        }
        if (sp < 2)
            return 0.0;
        const double l = stack[sp - 2];
        const double r = stack[sp - 1];
        const double result = Apply(item.opcode, l, r);
        stack[--sp - 1] = result;
    }
    return stack[sp - 1];
}

namespace {

constexpr uint32_t kColumnBars = 64;
constexpr uint32_t kColumnDepth = 24;

// Operand stack of EvaluateColumn: columns of kColumnBars values.
thread_local double t_columns[kColumnDepth][kColumnBars];

template <class Op>
inline void ApplyColumn(double* l, const double* r, uint32_t n, Op op)
{
    for (uint32_t j = 0; j < n; ++j)
        l[j] = op(l[j], r[j]);
}

}  // namespace

// Expressions of reads (constants, parameters, variables and fields of the
// bar) and at most one call, without short cuts around that call: computed for
// runs of bars, one operator over a whole column at a time. The call is made
// for the bars in increasing order, as the walk bar by bar makes it, and the
// values are the walk's (a short cut only skips reads that have no effect).
bool CVmIndexExpression::EvaluateColumn(EvalContext& context, uint32_t first, uint32_t end, double* out) const
{
    const uint32_t n = count;
    if (!columnOperands || n == 0 || !items || (n > 1 && items[n - 1].kind != kItemOperator))
        return false;
    uint32_t depth = 0;
    uint32_t deepest = 0;
    for (uint32_t i = 0; i < n; ++i) {
        if (items[i].kind != kItemOperator)
            deepest = std::max(deepest, ++depth);
        else if (depth < 2)
            return false;
        else
            --depth;
    }
    if (deepest > kColumnDepth || depth != 1)
        return false;
    const CVmIndex* indicator = context.indicator;
    for (uint32_t b0 = first; b0 < end; b0 += kColumnBars) {
        const uint32_t m = std::min(kColumnBars, end - b0);
        uint32_t sp = 0;
        for (uint32_t i = 0; i < n; ++i) {
            const PostfixItem& item = items[i];
            if (item.kind == kItemOperator) {
                double* l = t_columns[sp - 2];
                const double* r = t_columns[sp - 1];
                switch (item.opcode) {
                case kOpMul: ApplyColumn(l, r, m, [](double a, double b) { return a * b; }); break;
                case kOpAdd: ApplyColumn(l, r, m, [](double a, double b) { return a + b; }); break;
                case kOpSub: ApplyColumn(l, r, m, [](double a, double b) { return a - b; }); break;
                default: {
                    const uint8_t op = item.opcode;
                    ApplyColumn(l, r, m, [op](double a, double b) { return Apply(op, a, b); });
                    break;
                }
                }
                --sp;
                continue;
            }
            double* col = t_columns[sp++];
            switch (item.kind) {
            case kItemConstant:
                std::fill(col, col + m, item.value);
                break;
            case kItemParameter: {
                const double v = EvaluateOperand(item, context);
                std::fill(col, col + m, v);
                break;
            }
            case kItemVariable: {
                const CVmIndexVariable* v = indicator ? indicator->VariableAt(item.index) : nullptr;
                for (uint32_t j = 0; j < m; ++j)
                    col[j] = v ? v->ValueAt(b0 + j) : 0.0;
                break;
            }
            default:
                for (uint32_t j = 0; j < m; ++j) {
                    context.current = b0 + j;
                    col[j] = Operand(*this, item, context);
                }
                break;
            }
        }
        std::copy(t_columns[0], t_columns[0] + m, out + b0);
    }
    return true;
}
