#pragma once

#include <cstdint>

#include "formula/eval_context.h"

class CVmIndexFunctionParam;

// A call of a built-in: its implementation, its name and its arguments (owned,
// in the order written).
class CVmIndexFunction {
public:
    CVmIndexFunction() = default;
    ~CVmIndexFunction();
    CVmIndexFunction(const CVmIndexFunction&) = delete;
    CVmIndexFunction& operator=(const CVmIndexFunction&) = delete;

    // Stores the name (zero-filled, at most 15 bytes) and the implementation of
    // the built-in of that name (null when unknown).
    void SetName(const char* text, int32_t length);
    void AddArgument(CVmIndexFunctionParam* argument);
    // Implementation null, empty name, arguments freed.
    void Clear();

    double Call(const EvalContext& context) const
    {
        return implementation ? implementation(&context, firstArgument) : 0.0;
    }

    int32_t ArgumentCount() const;

    BuiltinFunctionImpl implementation = nullptr;
    char name[32] = {};
    CVmIndexFunctionParam* firstArgument = nullptr;
    // Whole-series evaluation (column_eval): an earlier call of the indicator
    // with the same built-in and the same arguments, whose array this call
    // reads; and whether a later call reads this one's array.
    const CVmIndexFunction* twin = nullptr;
    bool shared = false;
};

// A call node in an expression's list of calls.
class CVmIndexExpressionFunction : public CVmIndexFunction {
public:
    CVmIndexExpressionFunction() = default;
    ~CVmIndexExpressionFunction() = default;

    CVmIndexExpressionFunction* next = nullptr;
};
