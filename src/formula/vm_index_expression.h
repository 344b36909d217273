#pragma once

#include <cstdint>

#include "formula/eval_context.h"
#include "formula/formula_market.h"
#include "formula/postfix.h"
#include "formula/vm_index_function.h"
#include "platform/win_types.h"

class CVmIndexRefother;

// One compiled expression: a postfix sequence with two side lists, the call
// nodes and the cross references, in the order they stand in the text.
//
// The item block (MemAlloc) has room for twice the token count: the first half
// holds the postfix sequence, the second half is work space (the compiler's
// operator stack, the evaluator's operand stack). The expression owns the
// block, its call nodes (with their arguments) and its references.
class CVmIndexExpression {
public:
    CVmIndexExpression() = default;
    ~CVmIndexExpression();
    CVmIndexExpression(const CVmIndexExpression&) = delete;
    CVmIndexExpression& operator=(const CVmIndexExpression&) = delete;

    // Value at context.current. Allocates nothing.
    double Evaluate(const EvalContext& context) const
    {
        if (count == 1) {
            if (items[0].kind == kItemConstant)
                return items[0].value;
            if (items[0].kind == kItemFunction && items[0].target)
                return static_cast<const CVmIndexExpressionFunction*>(items[0].target)->Call(context);
        }
        return plainOperands ? EvaluatePlain(context) : EvaluateItems(context);
    }
    double EvaluateOperand(const PostfixItem& item, const EvalContext& context) const;
    // The values at bars first .. end - 1 into out[first ..] (columnOperands
    // expressions; context.current is changed). False, with nothing written,
    // when the expression is not of that kind or nests too deep.
    bool EvaluateColumn(EvalContext& context, uint32_t first, uint32_t end, double* out) const;

    CVmIndexExpressionFunction* FunctionAt(int32_t n) const;
    CVmIndexRefother* CrossReferenceAt(int32_t n) const;
    void AddFunction(CVmIndexExpressionFunction* node);
    void AddCrossReference(CVmIndexRefother* reference);

    // count 0; frees the call nodes and the references (releasing their data
    // subscriptions). The item block is kept.
    void Clear();

    // Makes the item block hold at least `items` items (both halves); false
    // when out of memory.
    bool Reserve(uint32_t items);
    uint32_t Capacity() const;

    // Binds the references of the expression and, recursively, of all its
    // function arguments.
    void BindCrossReferences(HWND window, uint8_t periodCode, int32_t periodLength);
    bool ReferencesSecurity(const FormulaInstrumentKey& key) const;

    PostfixItem* items = nullptr;
    uint32_t count = 0;
    CVmIndexExpressionFunction* functions = nullptr;
    CVmIndexRefother* references = nullptr;
    // First slot of the work half (half the block's item capacity).
    uint32_t workStart = 0;
    // Set by the compiler when the sequence holds only constants, parameters,
    // variables and operators: nothing to call, so no order to keep.
    bool plainOperands = false;
    // Set by the compiler when every operand is a constant, a parameter, a
    // variable or a bare price or volume of the current bar, except at most
    // one call, and then no operator with a short cut: evaluated bar after
    // bar, that one call is made at every bar in increasing order whatever
    // the scheme, so a run of bars can be computed operator by operator.
    bool columnOperands = false;
    // Set by the compiler when the whole statement can be computed over the
    // whole series, operand array by operand array: no cross reference, no
    // read of the statement's own values, and every call one of the built-ins
    // with an array form over arguments of the same kind (see column_eval).
    bool wholeColumns = false;

    struct StackSlot;

private:
    double EvaluateItems(const EvalContext& context) const;
    double EvaluatePlain(const EvalContext& context) const;
};

// The running result of a recursive average or cumulative window at one bar,
// kept by a calculation for the calculation after it: an incremental one then
// continues from the bar before its first bar instead of recomputing from bar
// 0. Valid for the generation (one full calculation of the indicator and the
// incremental ones after it) that made it.
struct RunningCheckpoint {
    uint32_t generation = 0;
    uint32_t bar = 0;
    double value = 0;
    double length = 0;  // SMA: the N and M the value was computed with
    double weight = 0;
};

// One argument of a call: an expression in the argument chain of a call node.
// The first argument of a call is the key of the call's running results.
class CVmIndexFunctionParam : public CVmIndexExpression {
public:
    CVmIndexFunctionParam() = default;
    ~CVmIndexFunctionParam();

    static constexpr uint32_t kCheckpoints = 4;  // the last bars of a calculation

    CVmIndexFunctionParam* next = nullptr;
    mutable RunningCheckpoint checkpoints[kCheckpoints];
};
