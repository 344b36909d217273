// Every built-in over random bars: a pass that keeps running results (each bar
// after the one before) gives at every bar what a computation of that bar
// alone gives, also for a pass that starts late and for a second pass. This
// catches ring, record and flush faults of the functions with running results.
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_builtin_fixture.h"

namespace {

using namespace builtin_test;

Series RandomBars(uint32_t count, uint32_t seed)
{
    std::mt19937 rng(seed);
    Series s;
    s.divisor = 100;
    int64_t price = 20000;
    for (uint32_t i = 0; i < count; ++i) {
        price = std::max<int64_t>(1000, price + int64_t(rng() % 401) - 200);
        const uint32_t open = uint32_t(price + int64_t(rng() % 101) - 50);
        const uint32_t close = uint32_t(price);
        BarRecord b = MakeBar(close, open, std::max(open, close) + uint32_t(rng() % 80),
                              std::min(open, close) - uint32_t(rng() % 80), float(rng() % 5000));
        b.time = (2006u << 20) | (1u << 16) | ((1 + i % 28) << 11) | ((9 + i % 6) << 6) | (i % 60);
        s.bars.push_back(b);
    }
    return s;
}

bool Same(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    if (std::isinf(a) || std::isinf(b))
        return a == b;
    return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b));
}

}  // namespace

TEST(BuiltinProperty, PassesEqualBarByBarComputations)
{
    const Series s = RandomBars(160, 11);
    const Node x = Op(kOpSub, Op(kOpMul, kC, K(2)), kL);  // a series that is not a bare price
    const Node up = Op(kOpGreater, kC, kO);
    // Arguments of the functions whose first argument is not a plain series or
    // whose further arguments need values of their own.
    const std::map<std::string, std::vector<Node>> special = {
        {"ZIG", {K(3), K(2)}},
        {"SAR", {K(6), K(2), K(20)}},
        {"SAR_VEMO", {K(6), K(2), K(20)}},
        {"SMA", {x, K(5), K(2)}},
        {"DMA", {x, K(0.3)}},
        {"EMA", {x, K(7)}},
        {"BACKSET", {up, K(3)}},
        {"FILTER", {up, K(2)}},
        {"COUNT", {up, K(6)}},
        {"IF", {up, x, kL}},
        {"BETWEEN", {x, kL, kH}},
        {"RANGE", {x, kL, kH}},
        {"CROSS", {kC, F("MA", {kC, K(4)})}},
        {"LONGCROSS", {kC, F("MA", {kC, K(4)}), K(3)}},
        {"REF", {x, K(3)}},
        {"BARSLAST", {up}},
        {"BARSSINCE", {Op(kOpGreater, kC, F("MA", {kC, K(20)}))}},
        {"MOD", {x, K(7)}},
        {"POW", {K(1.001), x}},
        {"T0TOTIME", {Op(kOpMul, x, K(100))}},
        {"TIMETOT0", {Op(kOpMul, x, K(100))}},
        {"MAX", {x, kL, kH, kO}},
        {"MIN", {x, kL, kH, kO}},
        {"COLORRGB", {x, kL, kH}},
        {"ASIN", {Op(kOpDiv, kO, kH)}},
        {"ACOS", {Op(kOpDiv, kO, kH)}},
        {"BARSCOUNT", {x}},
    };
    for (int32_t i = 0; i < BuiltinFunctionCount(); ++i) {
        BuiltinFunctionEntry row{};
        ASSERT_TRUE(GetBuiltinFunctionAt(i, &row));
        const std::string name = row.name;
        if (name == "CURRENTDATE" || name == "CURRENTTIME")
            continue;  // the clock, not the bars
        std::vector<Node> args;
        if (auto it = special.find(name); it != special.end()) {
            args = it->second;
        } else if (row.maxArgs > 0) {
            args.push_back(x);
            for (int32_t a = 1; a < row.minArgs; ++a)
                args.push_back(K(5));
        }
        ASSERT_GE(int32_t(args.size()), row.minArgs) << name;
        ASSERT_LE(int32_t(args.size()), row.maxArgs) << name;
        // Also nested in a window function (one without a running total, whose
        // rounding would differ), so that its own running results are built
        // at other bars than the current one.
        for (const Node& call : {F(name, args), F("HHV", {F(name, args), K(3)})}) {
            const auto pass = RunPass(call, s);
            const auto late = RunPass(call, s, 97);
            ASSERT_EQ(RunPass(call, s).size(), pass.size());
            const auto again = RunPass(call, s);
            for (uint32_t t = 0; t < pass.size(); ++t) {
                ASSERT_TRUE(Same(again[t], pass[t])) << name << " second pass, bar " << t;
                // A stop-and-reverse computed at one bar alone starts a new
                // trend there (compared with its recurrence elsewhere).
                if (name == "SAR" || name == "SAR_VEMO")
                    continue;
                const double alone = At(call, s, t);
                ASSERT_TRUE(Same(pass[t], alone)) << name << " bar " << t << ": pass " << pass[t] << ", alone " << alone;
                if (t >= 97) {
                    ASSERT_TRUE(Same(late[t - 97], alone)) << name << " late pass, bar " << t;
                }
            }
        }
    }
}

// Arguments far outside every sensible range (window lengths, kinds, counts,
// weights, time values, colour parts): every function still gives a value at
// every bar, the same in a second pass; the sanitized build checks that no
// conversion to an integer overflows.
TEST(BuiltinProperty, ExtremeArgumentsAreSafe)
{
    const Series s = RandomBars(40, 3);
    const double extremes[] = {1e300, -1e300, NAN, INFINITY, -INFINITY, 4294967296.5, -2147483649.0, 0.49};
    for (int32_t i = 0; i < BuiltinFunctionCount(); ++i) {
        BuiltinFunctionEntry row{};
        ASSERT_TRUE(GetBuiltinFunctionAt(i, &row));
        if (row.maxArgs == 0 || std::string(row.name) == "CURRENTDATE")
            continue;
        for (double v : extremes) {
            for (int32_t at = 0; at < std::max<int32_t>(row.minArgs, 1); ++at) {
                std::vector<Node> args;
                for (int32_t a = 0; a < std::max<int32_t>(row.minArgs, 1); ++a)
                    args.push_back(a == at ? K(v) : (a == 0 ? kC : K(3)));
                const Node call = F(row.name, args);
                const auto pass = RunPass(call, s);
                const auto again = RunPass(call, s);
                ASSERT_EQ(pass.size(), s.bars.size()) << row.name;
                for (size_t t = 0; t < pass.size(); ++t)
                    ASSERT_TRUE(Same(again[t], pass[t])) << row.name << " with " << v << " at argument " << at;
            }
        }
    }
}
