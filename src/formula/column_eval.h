#pragma once

#include <cstdint>

#include "formula/eval_context.h"

class CVmIndex;
class CVmIndexExpression;

// Whole-series evaluation of a statement: its calls computed over all bars of
// the series by their array forms (the bar fields, the moving windows, REF,
// and ABS, MAX, MIN, IF), then its operators and recursive averages block by
// block of bars, the averages of the lines computed together side by side. A
// statement qualifies when nothing in it reads its own values, refers to
// another series, or calls a built-in without an array form; the lengths of
// the windows and averages are then constants or parameters. The values are
// those of the walk bar by bar: the array forms do the arithmetic of the
// built-ins' running steps, and a read that a short cut would skip has no
// effect on the result.
namespace formula {

// Whether the compiler may mark the expression wholeColumns.
bool ComputesWhole(const CVmIndexExpression& e);

// Computes bars 0 .. context.end - 1 of the expression into out. False when a
// call has no array form (a replaced implementation) or a window is longer
// than the running records hold: then the caller computes the bars itself.
bool EvaluateWhole(const CVmIndexExpression& e, const EvalContext& context, double* out);

// Computes the lines first, first + 1, ... of the indicator together, as many
// (two or more) as follow one another without reading each other's values,
// over bars 0 .. context.end - 1 into their storage. The count computed; 0
// when fewer than two such lines follow or one cannot be computed whole (the
// caller then computes each line itself).
uint32_t EvaluateWholeTogether(const CVmIndex& index, uint32_t first, const EvalContext& context);

// Links each call of the indicator's lines to an earlier call with the same
// built-in and the same arguments (CVmIndexFunction::twin), so that a whole
// calculation computes that array once. Calls whose arguments keep running
// results are left alone.
void LinkTwinCalls(CVmIndex& index);

// Starts a calculation: the bar fields' arrays of the last one are not read
// again (its bars may have changed since).
void ForgetBarColumns();

}  // namespace formula
