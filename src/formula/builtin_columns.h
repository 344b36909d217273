#pragma once

#include <cstdint>

#include "formula/eval_context.h"

// The array forms of the built-ins that have one: a call computed for bars
// 0 .. bars - 1 in one loop over the arrays of its arguments.
namespace formula {

struct ColumnCall {
    const EvalContext* context;       // bars, divisor, generation of kept results
    const CVmIndexFunctionParam* key; // the first argument: key of the kept running results
    const double* const* series;      // arrays of the series arguments
    uint32_t seriesCount;
    const double* uniform;            // values of the trailing constant arguments
    uint32_t bars;
    double* out;
};

// False when this call cannot be computed whole (a window longer than the
// running records hold); nothing else has been changed then.
using ColumnBuiltinImpl = bool (*)(const ColumnCall& call);

// The weights of a recursive average, Y = a * X + b * Y, and the N and M its
// kept running results are marked with.
struct SmoothForm {
    double a;
    double b;
    double length;
    double weight;
};
// False when the arguments make every value 0.
using SmoothFormImpl = bool (*)(const double* uniform, SmoothForm& form);

struct ColumnBuiltin {
    BuiltinFunctionImpl scalar;
    ColumnBuiltinImpl column;
    int8_t series;    // leading series arguments; -1: every argument
    uint8_t uniform;  // trailing arguments that must be constants or parameters
    int8_t field;     // a field of the bar (0 .. kBarFields - 1), else -1
    SmoothFormImpl smooth;  // the recursive averages, else null
    bool window;            // a window whose length 0 (cumulative) keeps running results
};

inline constexpr int kBarFields = 7;

// Recursive averages computed together, one loop over the bars for all of
// them (count 1 to kSmoothTogether), each with the values and kept results
// its column form gives.
inline constexpr uint32_t kSmoothTogether = 4;
void SmoothColumns(const ColumnCall* calls, const SmoothForm* forms, uint32_t count);

// The array form of a built-in implementation; null when it has none.
const ColumnBuiltin* FindColumnBuiltin(BuiltinFunctionImpl scalar);

}  // namespace formula
