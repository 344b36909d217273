// Calls of an indicator that compute the same array: the same built-in over
// the same arguments. A whole calculation computes such an array once.
#include "formula/column_eval.h"

#include <cstring>
#include <vector>

#include "formula/column_eval_p.h"
#include "formula/vm_index.h"
#include "formula/vm_index_expression.h"

namespace formula {

namespace {

using columns::CallOf;
using columns::ColumnFormOf;

// Declared ahead because SameCall and SameExpression recurse into each other through the arguments
// of nested calls.
bool SameExpression(const CVmIndexExpression& a, const CVmIndexExpression& b);

bool SameCall(const CVmIndexFunction& a, const CVmIndexFunction& b)
{
    // Compared by implementation, not by name, so two names bound to one implementation can be
    // twins; a call without an implementation matches nothing, not even itself.
    if (!a.implementation || a.implementation != b.implementation)
        return false;
    const CVmIndexFunctionParam* x = a.firstArgument;
    const CVmIndexFunctionParam* y = b.firstArgument;
    for (; x && y; x = x->next, y = y->next) {
        if (!SameExpression(*x, *y))
            return false;
    }
    // Both lists must end together; a call with one more argument than the other is a different
    // call.
    return !x && !y;
}

bool SameExpression(const CVmIndexExpression& a, const CVmIndexExpression& b)
{
    if (a.count != b.count || !a.items || !b.items)
        return false;
    for (uint32_t i = 0; i < a.count; ++i) {
        const PostfixItem& p = a.items[i];
        const PostfixItem& q = b.items[i];
        if (p.kind != q.kind)
            return false;
        switch (p.kind) {
        case kItemOperator:
            if (p.opcode != q.opcode)
                return false;
            break;
        case kItemConstant:
            // Compared as bits: 0.0 and -0.0 count as different, which costs a missed match but
            // never joins two unlike constants.
            if (std::memcmp(&p.value, &q.value, sizeof p.value) != 0)
                return false;
            break;
        case kItemParameter:
            if (p.index != q.index)
                return false;
            break;
        case kItemVariable:
            // A negative index stands for the statement's own values, which differ from statement
            // to statement, so such an item matches nothing.
            if (p.index < 0 || p.index != q.index)
                return false;
            break;
        case kItemFunction: {
            const CVmIndexFunction* f = CallOf(p);
            const CVmIndexFunction* g = CallOf(q);
            if (!f || !g || !SameCall(*f, *g))
                return false;
            break;
        }
        default:
            return false;
        }
    }
    return true;
}

// Nothing in the expression keeps running results (no recursive average, no
// window that could be cumulative), so computing it or not changes nothing
// but its own array.
bool KeepsNothing(const CVmIndexExpression& e)
{
    for (const CVmIndexExpressionFunction* node = e.functions; node; node = node->next) {
        const ColumnBuiltin* row = ColumnFormOf(node);
        if (!row || row->smooth || row->window)
            return false;
        for (const CVmIndexFunctionParam* arg = node->firstArgument; arg; arg = arg->next) {
            if (!KeepsNothing(*arg))
                return false;
        }
    }
    return true;
}

// The call itself may be a window, but its arguments must pass KeepsNothing, because a call whose
// array is not computed leaves its arguments uncomputed too. Bar fields are left out; BarColumns
// already keeps one array for each.
bool MayShare(const CVmIndexFunction& call)
{
    const ColumnBuiltin* row = ColumnFormOf(&call);
    if (!row || row->smooth || row->field >= 0)
        return false;
    for (const CVmIndexFunctionParam* arg = call.firstArgument; arg; arg = arg->next) {
        if (!KeepsNothing(*arg))
            return false;
    }
    return true;
}

// Every call of the expression, its own and then those of their arguments.
template <class Visit>
void ForEachCall(const CVmIndexExpression& e, Visit& visit)
{
    for (CVmIndexExpressionFunction* node = e.functions; node; node = node->next) {
        visit(*node);
        for (const CVmIndexFunctionParam* arg = node->firstArgument; arg; arg = arg->next)
            ForEachCall(*arg, visit);
    }
}

}  // namespace

// Keeps the first call of each kind in a list and compares every later candidate with it, so twin
// points at a call that has no twin itself: of three equal calls, the second and third both link
// to the first, and only the first is marked shared. The calls of drawing statements are not
// visited.
void LinkTwinCalls(CVmIndex& index)
{
    std::vector<CVmIndexFunction*> first;
    auto link = [&](CVmIndexFunction& call) {
        // Links from an earlier pass are dropped even for calls that may not share.
        call.twin = nullptr;
        call.shared = false;
        if (!MayShare(call))
            return;
        for (CVmIndexFunction* earlier : first) {
            if (SameCall(*earlier, call)) {
                call.twin = earlier;
                earlier->shared = true;
                return;
            }
        }
        first.push_back(&call);
    };
    for (CVmIndexVariable* v = index.variables; v; v = v->next) {
        if (v->expression)
            ForEachCall(*v->expression, link);
    }
}

}  // namespace formula
