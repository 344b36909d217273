#pragma once

#include <cmath>
#include <cstdint>

// The postfix (reverse Polish) form of a compiled expression.
//
// PostfixItem: kind (u8), then its operand:
//   0 operator         opcode
//   1 constant         value
//   2 parameter        parameter number in the indicator
//   3 function         number of the call node in the expression's list
//   4 variable         variable number in the indicator; -1 the variable being computed
//   5 cross reference  number of the reference in the expression's list

enum PostfixKind : uint8_t {
    kItemOperator = 0,
    kItemConstant = 1,
    kItemParameter = 2,
    kItemFunction = 3,
    kItemVariable = 4,
    kItemCrossReference = 5,
};

enum Opcode : uint8_t {
    kOpParen = 0,  // open parenthesis; only on the compiler's operator stack
    kOpUnused1 = 1,
    kOpUnused2 = 2,
    kOpUnused3 = 3,
    kOpMul = 4,    // L * R, L first
    kOpDiv = 5,    // R first; R 0 or NaN gives R and L is not evaluated
    kOpAdd = 6,    // L + R
    kOpSub = 7,    // L - R
    kOpLess = 8,   // 1 when L < R (0 with a NaN)
    kOpGreater = 9,     // 0 when L <= R, else 1 (1 with a NaN)
    kOpLessEqual = 10,  // 1 when L <= R (0 with a NaN)
    kOpGreaterEqual = 11,  // 0 when L < R, else 1 (1 with a NaN)
    kOpEqual = 12,      // 1 when L == R or either is NaN
    kOpNotEqual = 13,   // 1 when L != R and both are numbers
    kOpAnd = 14,   // L first; L 0 or NaN gives 0 without evaluating R
    kOpOr = 15,    // L first; L a non-zero number gives 1 without evaluating R
    kOpcodeCount = 16,
};

namespace formula {

// Parallel tables indexed by opcode.
inline constexpr const char* kOpcodeNames[] = {
    "(", "?1", "?2", "?3", "*", "/", "+", "-", "<", ">", "<=", ">=", "=", "<>", "AND", "OR",
};
static_assert(sizeof(kOpcodeNames) / sizeof(kOpcodeNames[0]) == kOpcodeCount);

// Binding row of each operator (1 tightest); 0 for the marks.
inline constexpr uint8_t kOpcodeRow[] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 3, 3, 4, 4, 5, 6};
static_assert(sizeof(kOpcodeRow) == kOpcodeCount);

// The value of an operator over its two values, both read (the short cuts
// of '/', AND and OR only skip reads that cannot change the value).
inline double ApplyOperator(uint8_t opcode, double l, double r)
{
    auto isTrue = [](double v) { return v != 0.0 && !std::isnan(v); };
    switch (opcode) {
    case kOpMul: return l * r;
    case kOpDiv: return (r == 0.0 || std::isnan(r)) ? r : l / r;
    case kOpAdd: return l + r;
    case kOpSub: return l - r;
    case kOpLess: return l < r ? 1.0 : 0.0;
    case kOpGreater: return l <= r ? 0.0 : 1.0;
    case kOpLessEqual: return l <= r ? 1.0 : 0.0;
    case kOpGreaterEqual: return l < r ? 0.0 : 1.0;
    case kOpEqual: return (l == r || std::isnan(l) || std::isnan(r)) ? 1.0 : 0.0;
    case kOpNotEqual: return (l != r && !std::isnan(l) && !std::isnan(r)) ? 1.0 : 0.0;
    case kOpAnd: return isTrue(l) && isTrue(r) ? 1.0 : 0.0;
    case kOpOr: return isTrue(l) || isTrue(r) ? 1.0 : 0.0;
    default: return 0.0;
    }
}

}  // namespace formula

// One item: the kind, then the operand. Function and cross-reference items
// also carry the node they name (set by the compiler; null falls back to the
// number).
struct PostfixItem {
    uint8_t kind;
    uint8_t opcode;   // operator items
    uint16_t reserved;
    int32_t index;    // parameter, function, variable or reference number
    union {
        double value;        // constant items
        const void* target;  // function and cross-reference items
    };
};
static_assert(sizeof(PostfixItem) == 16, "kind and number, then an 8-byte operand");
