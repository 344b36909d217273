/*
 * Turns small call trees written in a test into the postfix form that the evaluator runs, then
 * evaluates them over made-up bars. A tree goes through Emit, which walks it depth first, and
 * Build, which copies the items into an expression; Build runs again for each argument of a call.
 * Context takes a new pass number each time, so RunPass shares one number over consecutive bars
 * while At has a number for a single bar. Comparing the two shows whether running results match a
 * fresh computation.
 */
#pragma once

// Builds call expressions by hand (no compiler needed) and runs them over bar
// series the way a calculation loop does: one pass number per loop.

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "formula/bar_record.h"
#include "formula/builtin_table.h"
#include "formula/eval_context.h"
#include "formula/postfix.h"
#include "formula/vm_index_expression.h"
#include "formula/vm_index_function.h"

namespace builtin_test {

struct Node {
    enum Kind { Constant, Call, Operator } kind = Constant;
    double value = 0;
    std::string name;
    BuiltinFunctionImpl override = nullptr;  // a probe in place of the named built-in
    uint8_t opcode = 0;
    // An Operator needs two entries here, left then right, because Emit reads args[0] and args[1]
    // without checking the size.
    std::vector<Node> args;
};

inline Node K(double v)
{
    Node n;
    n.value = v;
    return n;
}

inline Node F(std::string name, std::vector<Node> args = {})
{
    Node n;
    n.kind = Node::Call;
    n.name = std::move(name);
    n.args = std::move(args);
    return n;
}

inline Node Probe(BuiltinFunctionImpl impl, std::vector<Node> args = {})
{
    Node n = F("", std::move(args));
    n.override = impl;
    return n;
}

inline Node Op(uint8_t opcode, Node l, Node r)
{
    Node n;
    n.kind = Node::Operator;
    n.opcode = opcode;
    n.args = {std::move(l), std::move(r)};
    return n;
}

// Declared ahead because Emit and Build call each other: an argument is a complete expression with
// its own items and its own call numbering from 0.
std::unique_ptr<CVmIndexFunctionParam> Build(const Node& node);

// Appends the node in postfix order, so C * 2 - L becomes C, 2, *, L, -. The calls counter must
// advance once per AddFunction, since item.index refers to a function by the order in which it was
// added to e.
inline void Emit(const Node& node, CVmIndexExpression& e, std::vector<PostfixItem>& out, int& calls)
{
    PostfixItem item{};
    switch (node.kind) {
    case Node::Constant:
        item.kind = kItemConstant;
        item.value = node.value;
        out.push_back(item);
        return;
    case Node::Call: {
        auto* fn = new CVmIndexExpressionFunction;
        fn->SetName(node.name.c_str(), int32_t(node.name.size()));
        // Assigned after SetName, so nothing done for the name can replace the probe.
        if (node.override)
            fn->implementation = node.override;
        for (const Node& a : node.args)
            fn->AddArgument(Build(a).release());
        e.AddFunction(fn);
        item.kind = kItemFunction;
        item.index = calls++;
        out.push_back(item);
        return;
    }
    case Node::Operator:
        Emit(node.args[0], e, out, calls);
        Emit(node.args[1], e, out, calls);
        item.kind = kItemOperator;
        item.opcode = node.opcode;
        out.push_back(item);
        return;
    }
}

inline std::unique_ptr<CVmIndexFunctionParam> Build(const Node& node)
{
    auto e = std::make_unique<CVmIndexFunctionParam>();
    std::vector<PostfixItem> items;
    int calls = 0;
    Emit(node, *e, items, calls);
    // The items are written straight into the expression's buffer, so room must be reserved before
    // the copy and count set by hand afterwards.
    e->Reserve(uint32_t(items.size()));
    std::memcpy(static_cast<void*>(e->items), items.data(), items.size() * sizeof(PostfixItem));
    e->count = uint32_t(items.size());
    return e;
}

struct Series {
    std::vector<BarRecord> bars;
    uint32_t divisor = 1;
};

// A zero open, high or low means "derive it": MakeBar(10, 8) gives high 10 and low 8. A real zero
// low under a positive close must therefore be stored after the call.
inline BarRecord MakeBar(uint32_t close, uint32_t open = 0, uint32_t high = 0, uint32_t low = 0,
                         float volume = 0, uint32_t time = 0)
{
    BarRecord b{};
    b.time = time;
    b.close = close;
    b.open = open ? open : close;
    b.high = high ? high : std::max(b.open, close);
    b.low = low ? low : std::min(b.open, close);
    b.volume = volume;
    b.amount = volume * 10;
    b.settle = close;
    return b;
}

inline Series Closes(const std::vector<uint32_t>& closes)
{
    Series s;
    for (uint32_t c : closes)
        s.bars.push_back(MakeBar(c));
    return s;
}

// The context points into s.bars, so the series must outlive it and must not grow while it is in
// use.
inline EvalContext Context(const Series& s, uint32_t current)
{
    EvalContext c;
    c.bars = s.bars.data();
    c.end = uint32_t(s.bars.size());
    c.current = current;
    c.priceDivisor = s.divisor;
    c.passNumber = formula::TakePassNumber();
    return c;
}

// One pass over bars first .. end-1, as a calculation loop runs it.
inline std::vector<double> RunPass(const CVmIndexExpression& e, const Series& s, uint32_t first = 0)
{
    EvalContext c = Context(s, first);
    std::vector<double> out;
    for (uint32_t t = first; t < c.end; ++t) {
        c.current = t;
        out.push_back(e.Evaluate(c));
    }
    return out;
}

inline std::vector<double> RunPass(const Node& node, const Series& s, uint32_t first = 0)
{
    // The temporary expression lives until RunPass has returned its values; every call therefore
    // starts from a newly built expression.
    return RunPass(*Build(node), s, first);
}

// The value at bar t alone, in a pass of its own (a fresh computation).
inline double At(const Node& node, const Series& s, uint32_t t)
{
    const EvalContext c = Context(s, t);
    return Build(node)->Evaluate(c);
}

inline const Node kC = F("C");
inline const Node kO = F("O");
inline const Node kH = F("H");
inline const Node kL = F("L");
inline const Node kV = F("V");

}  // namespace builtin_test
