#pragma once

#include <cstdint>

#include "formula/eval_context.h"
#include "formula/vm_index_expression.h"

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
    bool elementwise;       // each bar's value from the arguments at that bar alone
};

inline constexpr int kBarFields = 7;

// Recursive averages advanced together over consecutive blocks of bars from
// bar 0, one loop over a block for all of them (their chains of steps side
// by side), each with the values its column form gives; Finish keeps their
// running results of the last bars.
class SmoothRun {
public:
    static constexpr uint32_t kMax = 8;

    // A run that takes at most capacity averages (0: none).
    explicit SmoothRun(uint32_t capacity = kMax) : m_capacity(capacity < kMax ? capacity : kMax) {}

    uint32_t Count() const { return m_count; }
    bool Full() const { return m_count >= m_capacity; }
    // An average of the call (context, key) with the form's weights; false
    // when the run is full.
    bool Add(const EvalContext* context, const CVmIndexFunctionParam* key, const SmoothForm& form);
    // The values of bars from .. from + count - 1 into out[j][0 ..], for the
    // j-th average added, from its input x[j][0 ..] over the same bars; from
    // is 0 or the end of the last block.
    void Advance(uint32_t from, uint32_t count, const double* const* x, double* const* out);
    void Finish();

private:
    template <uint32_t K>
    void AdvanceSideBySide(uint32_t from, uint32_t count, const double* const* x, double* const* out);

    struct Average {
        const EvalContext* context;
        const CVmIndexFunctionParam* key;
        SmoothForm form;
        double y;
        double last[CVmIndexFunctionParam::kCheckpoints];
    };
    Average m_averages[kMax];
    uint32_t m_count = 0;
    uint32_t m_capacity;
};

// The array form of a built-in implementation; null when it has none.
const ColumnBuiltin* FindColumnBuiltin(BuiltinFunctionImpl scalar);

}  // namespace formula
