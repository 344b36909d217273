// The evaluator of compiled expressions.
//
// The postfix sequence is walked once with an operand stack in the work half
// of the item block. An operand item is pushed as it stands (not yet
// evaluated); an operator pops its two entries and evaluates them at that
// moment, left before right except for division, with the short cuts of '/',
// AND and OR skipping one; the result goes back as a constant. So every
// operand is evaluated at most once, at the moment its operator is reduced,
// which is the order that built-ins with running results observe.
#include "formula/vm_index_expression.h"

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

}  // namespace

double CVmIndexExpression::CallNode(const void* node, const EvalContext& context)
{
    return static_cast<const CVmIndexExpressionFunction*>(node)->Call(context);
}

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

    PostfixItem* stack = items + workStart;
    uint32_t sp = 0;
    double result = 0.0;
    for (uint32_t i = 0; i < n; ++i) {
        const PostfixItem& item = code[i];
        if (item.kind != kItemOperator) {
            stack[sp++] = item;
            continue;
        }
        if (sp < 2)
            return 0.0;
        const PostfixItem& right = stack[sp - 1];
        const PostfixItem& left = stack[sp - 2];
        double l;
        double r;
        switch (item.opcode) {
        case kOpMul:
            l = Operand(*this, left, context);
            result = l * Operand(*this, right, context);
            break;
        case kOpDiv:
            r = Operand(*this, right, context);
            result = (r == 0.0 || std::isnan(r)) ? r : Operand(*this, left, context) / r;
            break;
        case kOpAdd:
            l = Operand(*this, left, context);
            result = l + Operand(*this, right, context);
            break;
        case kOpSub:
            l = Operand(*this, left, context);
            result = l - Operand(*this, right, context);
            break;
        case kOpLess:
            l = Operand(*this, left, context);
            r = Operand(*this, right, context);
            result = l < r ? 1.0 : 0.0;
            break;
        case kOpGreater:
            l = Operand(*this, left, context);
            r = Operand(*this, right, context);
            result = l <= r ? 0.0 : 1.0;
            break;
        case kOpLessEqual:
            l = Operand(*this, left, context);
            r = Operand(*this, right, context);
            result = l <= r ? 1.0 : 0.0;
            break;
        case kOpGreaterEqual:
            l = Operand(*this, left, context);
            r = Operand(*this, right, context);
            result = l < r ? 0.0 : 1.0;
            break;
        case kOpEqual:
            l = Operand(*this, left, context);
            r = Operand(*this, right, context);
            result = (l == r || std::isnan(l) || std::isnan(r)) ? 1.0 : 0.0;
            break;
        case kOpNotEqual:
            l = Operand(*this, left, context);
            r = Operand(*this, right, context);
            result = (l != r && !std::isnan(l) && !std::isnan(r)) ? 1.0 : 0.0;
            break;
        case kOpAnd:
            l = Operand(*this, left, context);
            result = formula::IsTrue(l) && formula::IsTrue(Operand(*this, right, context)) ? 1.0 : 0.0;
            break;
        case kOpOr:
            l = Operand(*this, left, context);
            result = (!std::isnan(l) && l != 0.0) || formula::IsTrue(Operand(*this, right, context)) ? 1.0 : 0.0;
            break;
        default:
            result = 0.0;
            break;
        }
        sp -= 2;
        PostfixItem& slot = stack[sp++];
        slot.kind = kItemConstant;
        slot.value = result;
    }
    return result;
}
