#pragma once

#include <cstdint>

#include "formula/bar_record.h"

class CVmIndex;
class CVmIndexFunctionParam;

// What the evaluator and every built-in receive: built by the caller of the
// evaluator for each loop over bars, copied by built-ins that look at other
// bars (they change `current` in the copy).
struct EvalContext {
    const BarRecord* bars = nullptr;  // the bar series being computed
    uint32_t end = 0;                 // one past the last bar of the loop
    uint32_t current = 0;             // the bar being evaluated
    uint32_t priceDivisor = 1;        // divisor of the instrument's integer prices
    CVmIndex* indicator = nullptr;    // parameters and variables are looked up in it
    uint32_t passNumber = 0;          // number of the current loop
    // Set (when not null) by a built-in that could not get memory; the
    // calculation reports it once after it has finished.
    bool* outOfMemory = nullptr;
    // Running results kept by the calculations of one indicator (see
    // RunningCheckpoint): the indicator's generation, 0 outside a calculation;
    // and the first bar of an incremental calculation, whose earlier bars are
    // those the kept results were computed over (0: none may be continued).
    uint32_t generation = 0;
    uint32_t reuseBefore = 0;
};

// The built-in calling convention: the context of the call and the first
// argument (null for a call without arguments, and for the data type of a
// cross reference). Arguments are evaluated by the built-in itself.
using BuiltinFunctionImpl = double (*)(const EvalContext* context, const CVmIndexFunctionParam* args);

namespace formula {

// One counter for the whole engine, starting at 1: every loop over a range of
// bars for one expression, and every evaluation of a cross reference, takes
// the next number.
uint32_t TakePassNumber();

}  // namespace formula
