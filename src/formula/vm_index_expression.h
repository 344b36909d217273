#pragma once

#include <cstdint>

#include "formula/eval_context.h"
#include "formula/formula_market.h"
#include "formula/postfix.h"
#include "platform/win_types.h"

class CVmIndexExpressionFunction;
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
                return CallNode(items[0].target, context);
        }
        return EvaluateItems(context);
    }
    double EvaluateOperand(const PostfixItem& item, const EvalContext& context) const;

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

private:
    double EvaluateItems(const EvalContext& context) const;
    static double CallNode(const void* node, const EvalContext& context);
};

// One argument of a call: an expression in the argument chain of a call node.
class CVmIndexFunctionParam : public CVmIndexExpression {
public:
    CVmIndexFunctionParam() = default;
    ~CVmIndexFunctionParam();

    CVmIndexFunctionParam* next = nullptr;
};
