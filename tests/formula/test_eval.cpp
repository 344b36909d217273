/*
 * Compiles short formulas and compares what their expressions evaluate to. One table runs each
 * formula through both evaluation walks, which have to agree. A second test swaps the function
 * implementations for stubs that log their calls in g_calls, so it checks which operands are read
 * and in what order as well as the result. The last test evaluates against real bars and then
 * passes hand-made items straight to EvaluateOperand. An evaluation depends on the EvalContext
 * given to it and on a prior successful Compile.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "formula/vm_index.h"
#include "formula/vm_index_expression.h"
#include "formula/vm_index_function.h"
#include "test_calculate_fixture.h"

using formula_test::Param;

namespace {

// Serves as an operand and, in the expected column, as the mark for a NaN result. That mark has to
// be tested with isnan, because NaN compares unequal even to itself.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// generic: the walk for sequences with calls even where the operands are all
// plain reads (both must give the same values).
double EvalFormula(CVmIndex& index, const char* formula, const BarRecord* bars = nullptr, uint32_t bar = 0,
                   bool generic = false)
{
    EXPECT_TRUE(index.Compile(formula, true)) << formula << ": " << index.errorMessage;
    // -999 is not an expected value in the table, so a formula that yields no variable fails the
    // comparison instead of reading a missing expression.
    if (index.VariableCount() == 0)
        return -999;
    // Has to come after Compile, because the expression that carries the switch belongs to the
    // compiled variable.
    if (generic)
        index.VariableAt(0)->expression->plainOperands = false;
    EvalContext context;
    context.bars = bars;
    // One past the current bar: bar 4 gives end 5, and without bars the range is empty.
    context.end = bars ? bar + 1 : 0;
    context.current = bar;
    context.priceDivisor = 100;
    context.indicator = &index;
    context.passNumber = formula::TakePassNumber();
    return index.VariableAt(0)->expression->Evaluate(context);
}

}  // namespace

// Operators over numbers and not-a-number operands (X and Y are parameters).
TEST(Evaluator, OperatorTable)
{
    // The rows pin rules that differ from plain C++ arithmetic. Division by zero gives 0, also for
    // 0/0. A comparison with NaN gives 1 for >, >= and =, and 0 for <, <= and <>. AND and OR take
    // NaN as false and any other nonzero number, such as -1, as true.
    struct Case {
        const char* formula;
        double x;
        double y;
        double expected;  // NaN: the result must be NaN
    } cases[] = {
        {"X+Y*2", 1, 2, 5},     {"X-Y-1", 5, 2, 2},    {"-(X-Y)", 5, 2, -3},
        {"X/Y", 6, 3, 2},       {"X/Y", 5, 0, 0},      {"X/Y", 0, 0, 0},
        {"X/(Y-Y)", 5, 1, 0},   {"X/Y", 5, kNaN, kNaN}, {"X/Y", kNaN, 2, kNaN},
        {"X>Y", 1, kNaN, 1},    {"X>=Y", kNaN, 1, 1},  {"X<Y", 1, kNaN, 0},
        {"X<=Y", kNaN, 1, 0},   {"X<>Y", 1, kNaN, 0},  {"X=Y", kNaN, 1, 1},
        {"X>Y", 2, 1, 1},       {"X>Y", 1, 1, 0},      {"X>=Y", 1, 1, 1},
        {"X<Y", 1, 2, 1},       {"X<=Y", 2, 1, 0},     {"X=Y", 1, 2, 0},
        {"X<>Y", 1, 2, 1},      {"X AND Y", 2, 3, 1},  {"X AND Y", 0, 3, 0},
        {"X AND Y", kNaN, 3, 0}, {"X AND Y", 1, kNaN, 0}, {"X OR Y", 0, 0, 0},
        {"X OR Y", kNaN, 1, 1}, {"X OR Y", 0, kNaN, 0}, {"X OR Y", -1, 0, 1},
        {"X>1 AND Y<1 OR X=Y", 2, 0, 1}, {"-X*Y", 2, 3, -6}, {"X>-Y+1", 0, 2, 1},
    };
    for (const Case& c : cases) {
        CVmIndex index;
        // X and Y have to exist before the formula is compiled, since it refers to them by name.
        index.AddParam(Param("X", c.x));
        index.AddParam(Param("Y", c.y));
        for (bool generic : {false, true}) {
            const double v = EvalFormula(index, c.formula, nullptr, 0, generic);
            if (std::isnan(c.expected))
                EXPECT_TRUE(std::isnan(v)) << c.formula << " x=" << c.x << " y=" << c.y << " generic " << generic;
            else
                EXPECT_DOUBLE_EQ(v, c.expected) << c.formula << " x=" << c.x << " y=" << c.y << " generic " << generic;
        }
    }
}

namespace {

// Call log shared by the stubs, one letter for each call; it has to be cleared before each
// evaluation that is checked.
std::string g_calls;

// The stubs return the distinct values 2, 3 and 4, so swapped operands show in the result: C/O
// gives 2/3, not 3/2.
double StubC(const EvalContext*, const CVmIndexFunctionParam*)
{
    g_calls += 'C';
    return 2;
}

double StubO(const EvalContext*, const CVmIndexFunctionParam*)
{
    g_calls += 'O';
    return 3;
}

double StubH(const EvalContext*, const CVmIndexFunctionParam*)
{
    g_calls += 'H';
    return 4;
}

// Replaces the implementations of the expression's C, O and H nodes by the
// recording stubs.
void InstallStubs(CVmIndexExpression& e)
{
    // Nodes are matched by name, and a node of another name gets a null implementation, so the
    // formulas used with the stubs call C, O and H only.
    for (CVmIndexExpressionFunction* node = e.functions; node; node = node->next) {
        const std::string name = node->name;
        node->implementation = name == "C" ? StubC : name == "O" ? StubO : name == "H" ? StubH : nullptr;
    }
}

}  // namespace

// Operands are evaluated when their operator is reduced, left before right
// except for division, and the short cuts skip a plain operand.
TEST(Evaluator, ShortCutsAndOrder)
{
    // C+O*H logs OHC: the product is reduced first and reads O and H, then the sum reads C, giving
    // 2+3*4 = 14. C/0 logs nothing, because the divisor is read first and a zero settles the
    // result. In 0 AND C+O the right side is a sum that has already been reduced when AND is
    // reached, so both calls still happen.
    struct Case {
        const char* formula;
        const char* calls;
        double value;
    } cases[] = {
        {"0 AND C", "", 0},     {"1 OR C", "", 1},       {"C/0", "", 0},        {"1 AND C", "C", 1},
        {"0 OR C", "C", 1},     {"C/1", "C", 2},         {"C*O", "CO", 6},      {"C/O", "OC", 2.0 / 3},
        {"C+O*H", "OHC", 14},   {"C-O", "CO", -1},       {"C>O", "CO", 0},      {"C AND 0 OR O", "CO", 1},
        {"0 AND C+O", "CO", 0},  {"C", "C", 2},          {"C=C", "CC", 1},
    };
    for (const Case& c : cases) {
        CVmIndex index;
        ASSERT_TRUE(index.Compile(c.formula, true)) << c.formula;
        CVmIndexExpression& e = *index.VariableAt(0)->expression;
        InstallStubs(e);
        EvalContext context;
        context.indicator = &index;
        g_calls.clear();
        EXPECT_DOUBLE_EQ(e.Evaluate(context), c.value) << c.formula;
        EXPECT_EQ(g_calls, c.calls) << c.formula;
        // The postfix sequence is not changed: a second evaluation repeats the first.
        g_calls.clear();
        EXPECT_DOUBLE_EQ(e.Evaluate(context), c.value) << c.formula;
        EXPECT_EQ(g_calls, c.calls) << c.formula;
    }
}

TEST(Evaluator, OperandsOfEachKind)
{
    const std::vector<BarRecord> bars = formula_test::Series(5);
    CVmIndex index;
    index.AddParam(Param("N", 3));
    ASSERT_TRUE(index.Compile("A:C*N;B:A+1", true));
    const formula_test::FakeMarket market;  // no instruments: references bind to nothing
    const FormulaInstrument instrument = formula_test::Instrument();
    // B refers to A, so the whole series is calculated before B is evaluated on its own for the
    // last bar.
    ASSERT_TRUE(index.Calculate(0, 7, 1, &instrument, bars.data(), 5, 0, 0));
    EvalContext context;
    context.bars = bars.data();
    context.end = 5;
    context.current = 4;
    context.priceDivisor = 100;
    context.indicator = &index;
    // Bars hold prices as integers in hundredths, matching the priceDivisor of 100 in the context.
    const double close = bars[4].close / 100.0;
    EXPECT_DOUBLE_EQ(index.VariableAt(0)->expression->Evaluate(context), close * 3);
    EXPECT_DOUBLE_EQ(index.VariableAt(1)->expression->Evaluate(context), close * 3 + 1);

    // Items of an unknown kind, or numbers past the lists, are 0.
    CVmIndexExpression& e = *index.VariableAt(1)->expression;
    PostfixItem bad{};
    bad.kind = 9;
    EXPECT_EQ(e.EvaluateOperand(bad, context), 0.0);
    bad.kind = kItemVariable;
    // The index has two variables and one parameter, so 7 here and 3 below are both past the end
    // of their lists.
    bad.index = 7;
    EXPECT_EQ(e.EvaluateOperand(bad, context), 0.0);
    bad.kind = kItemParameter;
    bad.index = 3;
    EXPECT_EQ(e.EvaluateOperand(bad, context), 0.0);
    bad.kind = kItemFunction;
    EXPECT_EQ(e.EvaluateOperand(bad, context), 0.0);
    // An expression that was never compiled has no items and evaluates to 0 as well.
    EXPECT_EQ(CVmIndexExpression().Evaluate(context), 0.0);
}
