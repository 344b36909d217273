/*
 * Runs compiled indicators over made-up bars and checks the stored lines, drawing statements,
 * colours and subscriptions. The usual path is AddParam where needed, Compile, then Calculate,
 * after which results are read through VariableAt and the draws list. Calculate's last argument
 * chooses a full run (0) or an incremental one (1) that builds on what the same indicator stored
 * before; the argument before it is 1 in the tests that link a second indicator through next. Some
 * tests write marker values between two runs to tell rewritten bars from those left alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/mem_alloc.h"
#include "platform/message_box.h"
#include "formula/vm_index.h"
#include "formula/vm_index_expression.h"
#include "formula/vm_index_refother.h"
#include "test_calculate_fixture.h"

using formula_test::Bar;
using formula_test::FakeMarket;
using formula_test::Instrument;
using formula_test::Series;

namespace {

// Ten lines and two drawing statements that build on each other: UPPER reads MID, DEA averages
// DIF, and J needs K and D, which go back to RSV. A wrong stored value therefore spreads to later
// lines.
const char kTenLines[] =
    "MID:MA(C,20);"
    "UPPER:MID+2*STD(C,20);"
    "LOWER:MID-2*STD(C,20);"
    "DIF:EMA(C,12)-EMA(C,26);"
    "DEA:EMA(DIF,9);"
    "MACD:(DIF-DEA)*2,COLORSTICK;"
    "RSV:=(C-LLV(L,9))/(HHV(H,9)-LLV(L,9))*100;"
    "K:SMA(RSV,3,1);"
    "D:SMA(K,3,1);"
    "J:3*K-2*D;"
    "DRAWTEXT(CROSS(K,D),L,'X');"
    "STICKLINE(C>O,C,O,4,0);";

double Value(const CVmIndex& index, int variable, uint32_t bar)
{
    return index.VariableAt(variable)->ValueAt(bar);
}

}  // namespace

// An incremental calculation after new bars gives what a full one gives.
TEST(Calculate, IncrementalEqualsFull)
{
    const std::vector<BarRecord> bars = Series(3000);
    const FormulaInstrument instrument = Instrument();
    CVmIndex incremental;
    ASSERT_TRUE(incremental.Compile(kTenLines, true)) << incremental.errorMessage;
    // Bars 0 to 2039 are computed at once and the last 20 one by one, so the storage has to grow
    // during the incremental runs.
    ASSERT_TRUE(incremental.Calculate(0, 7, 1, &instrument, bars.data(), 2040, 0, 0));
    for (uint32_t n = 2041; n <= 2060; ++n)  // crosses the 2048-bar storage step
        ASSERT_TRUE(incremental.Calculate(0, 7, 1, &instrument, bars.data(), n, 0, 1));
    EXPECT_EQ(incremental.computedCount, 2060u);

    CVmIndex full;
    ASSERT_TRUE(full.Compile(kTenLines, true));
    ASSERT_TRUE(full.Calculate(0, 7, 1, &instrument, bars.data(), 2060, 0, 0));
    for (uint32_t v = 0; v < full.VariableCount(); ++v) {
        for (uint32_t i = 0; i < 2060; ++i)
            ASSERT_NEAR(Value(incremental, int(v), i), Value(full, int(v), i), 1e-9) << "variable " << v << " bar " << i;
    }
    const CVmIndexDraw* a = incremental.draws;
    const CVmIndexDraw* b = full.draws;
    for (; a && b; a = a->next, b = b->next) {
        for (uint32_t i = 0; i < 2060; ++i) {
            ASSERT_EQ(a->ConditionAt(i), b->ConditionAt(i)) << i;
            // Values are written just where the condition holds, so elsewhere the two arrays may
            // rightly differ.
            if (a->ConditionAt(i)) {
                ASSERT_DOUBLE_EQ(a->values[0][i], b->values[0][i]) << i;
            }
        }
    }
}

// After a full calculation of 100 bars, one of 101 recomputes bars 98 to 100 only.
TEST(Calculate, IncrementalRecomputesTheLastBars)
{
    const std::vector<BarRecord> bars = Series(101);
    const FormulaInstrument instrument = Instrument();
    CVmIndex index;
    ASSERT_TRUE(index.Compile("A:C", true));
    ASSERT_TRUE(index.Calculate(0, 7, 1, &instrument, bars.data(), 100, 0, 0));
    // The pointer is used across the runs below, which is possible because the indicator is not
    // compiled again in between.
    CVmIndexVariable* a = index.VariableAt(0);
    for (uint32_t i = 0; i < 100; ++i)
        a->SetPointAt(i, -1);
    ASSERT_TRUE(index.Calculate(0, 7, 1, &instrument, bars.data(), 101, 0, 1));
    // Bar 97 keeps the marker. Bars 98 and 99 had values already but are computed again: bar 99
    // was the last one then and may have changed since.
    EXPECT_EQ(a->ValueAt(97), -1);
    for (uint32_t i = 98; i <= 100; ++i)
        EXPECT_DOUBLE_EQ(a->ValueAt(i), bars[i].close / 100.0) << i;

    // A series that shrank is recomputed whole.
    for (uint32_t i = 0; i < 101; ++i)
        a->SetPointAt(i, -1);
    // 50 bars are fewer than the 101 computed before, so the incremental flag does not limit the
    // run; otherwise bar 0 would keep its -1.
    ASSERT_TRUE(index.Calculate(0, 7, 1, &instrument, bars.data(), 50, 0, 1));
    EXPECT_DOUBLE_EQ(a->ValueAt(0), bars[0].close / 100.0);
}

// A whole-series indicator is left alone by incremental updates; the chain goes on.
TEST(Calculate, WholeSeriesSkipsIncrementalButFollowsTheChain)
{
    const std::vector<BarRecord> bars = Series(60);
    const FormulaInstrument instrument = Instrument();
    auto* head = new CVmIndex;
    ASSERT_TRUE(head->Compile("Z:ZIG(3,5)", true));
    head->next = new CVmIndex;
    ASSERT_TRUE(head->next->Compile("A:C", true));
    ASSERT_TRUE(head->Calculate(0, 7, 1, &instrument, bars.data(), 50, 1, 0));
    EXPECT_EQ(head->computedCount, 50u);
    EXPECT_EQ(head->next->computedCount, 50u);
    ASSERT_TRUE(head->Calculate(0, 7, 1, &instrument, bars.data(), 60, 1, 1));
    // ZIG uses later bars, so new bars can change old values, and redoing just the end would leave
    // a line mixed from two states. Its count stays at 50 while the next indicator moves on to 60
    // in the same call.
    EXPECT_EQ(head->computedCount, 50u);
    EXPECT_EQ(head->next->computedCount, 60u);
    EXPECT_DOUBLE_EQ(head->next->VariableAt(0)->ValueAt(59), bars[59].close / 100.0);
    delete head;
}

TEST(Calculate, EdgeCounts)
{
    const std::vector<BarRecord> bars = Series(10);
    const FormulaInstrument instrument = Instrument();
    CVmIndex index;
    ASSERT_TRUE(index.Compile("A:C;DRAWTEXT(C>O,H,'X')", true));
    // No bars counts as success. The arrays are made all the same, so computedCount and not a null
    // pointer tells that there is nothing to read.
    ASSERT_TRUE(index.Calculate(0, 7, 1, &instrument, bars.data(), 0, 0, 0));
    EXPECT_EQ(index.computedCount, 0u);
    EXPECT_NE(index.VariableAt(0)->values, nullptr);
    EXPECT_NE(index.draws->conditionBits, nullptr);

    ASSERT_TRUE(index.Calculate(0, 7, 1, &instrument, bars.data(), 10, 0, 0));
    EXPECT_EQ(index.computedCount, 10u);
    // The address itself is compared: the indicator keeps the caller's pointer, so the instrument
    // must live as long as it is used through it.
    EXPECT_EQ(index.instrument, &instrument);
    // No instrument is a success as well, but the count drops from 10 to 0 and the values of the
    // run before no longer count as computed.
    ASSERT_TRUE(index.Calculate(0, 7, 1, nullptr, bars.data(), 10, 0, 0));
    EXPECT_EQ(index.computedCount, 0u);
}

TEST(Calculate, StylesAndStorage)
{
    const std::vector<BarRecord> bars = Series(20);
    const FormulaInstrument instrument = Instrument();
    CVmIndex index;
    ASSERT_TRUE(index.Compile("K:C,KSTICK;P:C,POINTFIGURE;X:C*2,STICK", true));
    ASSERT_TRUE(index.Calculate(0, 7, 1, &instrument, bars.data(), 20, 0, 0));
    const CVmIndexVariable* k = index.VariableAt(0);
    // With KSTICK the storage holds the bar records themselves instead of doubles, so ValueAt
    // gives 0 rather than reading record bytes as a number.
    EXPECT_EQ(std::memcmp(k->values, bars.data(), 20 * sizeof(BarRecord)), 0);
    EXPECT_EQ(k->ValueAt(3), 0.0);
    // Storage is made in whole steps, so 20 bars already take room for 2048.
    EXPECT_EQ(k->storageCount, 2048u);
    EXPECT_EQ(index.VariableAt(1)->ValueAt(3), 0.0);
    // STICK still stores doubles: C * 2 is close / 100 * 2, that is close / 50.
    EXPECT_DOUBLE_EQ(index.VariableAt(2)->ValueAt(3), bars[3].close / 50.0);
}

// Closes 10, 12, 11, 9, 13, each open the close before (the first 10).
TEST(Calculate, TowerLineStates)
{
    const uint32_t closes[] = {10, 12, 11, 9, 13};
    std::vector<BarRecord> bars;
    uint32_t open = 10;
    for (uint32_t i = 0; i < 5; ++i) {
        bars.push_back(Bar(i, closes[i], open));
        open = closes[i];
    }
    const FormulaInstrument instrument = Instrument();
    CVmIndex index;
    ASSERT_TRUE(index.Compile("T:C,TOWERSTICK", true));
    ASSERT_TRUE(index.Calculate(0, 7, 1, &instrument, bars.data(), 5, 0, 0));
    // TOWERSTICK stores records too, hence the cast. Their fields hold the raw integers of the
    // bars, not prices divided by 100.
    const auto* t = static_cast<const TowerRecord*>(index.VariableAt(0)->values);
    const uint32_t states[] = {0, 1, 2, 3, 6};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(t[i].state, states[i]) << i;
    // Bar 3 fell from 11 to 9, and bar 4 rose from 9 to 13, back through 11. Its record holds both
    // stretches: 13 to 11 and 11 to 9.
    EXPECT_EQ(t[4].a, 13u);
    EXPECT_EQ(t[4].b, 11u);
    EXPECT_EQ(t[4].c, 11u);
    EXPECT_EQ(t[4].d, 9u);

    // Incremental: the run restarts up to 32 bars back and gives the same records.
    std::vector<BarRecord> more = Series(80);
    CVmIndex full;
    CVmIndex step;
    ASSERT_TRUE(full.Compile("T:C,TOWERSTICK", true));
    ASSERT_TRUE(step.Compile("T:C,TOWERSTICK", true));
    ASSERT_TRUE(full.Calculate(0, 7, 1, &instrument, more.data(), 80, 0, 0));
    ASSERT_TRUE(step.Calculate(0, 7, 1, &instrument, more.data(), 79, 0, 0));
    ASSERT_TRUE(step.Calculate(0, 7, 1, &instrument, more.data(), 80, 0, 1));
    EXPECT_EQ(std::memcmp(full.VariableAt(0)->values, step.VariableAt(0)->values, 77 * sizeof(TowerRecord)), 0);
}

TEST(Calculate, DrawingStatementsWriteOnlyWhereTheConditionHolds)
{
    const std::vector<BarRecord> bars = Series(40);
    const FormulaInstrument instrument = Instrument();
    CVmIndex index;
    ASSERT_TRUE(index.Compile("DRAWTEXT(C>O,H,'X');DRAWKLINE(H,O,L,C);DRAWNUMBER(1,H,C,2)", true));
    ASSERT_TRUE(index.Calculate(0, 7, 1, &instrument, bars.data(), 40, 0, 0));
    CVmIndexDraw* text = index.draws;
    // Prices are not negative, so -7 cannot be mistaken for a computed value; bars the second run
    // does not write keep it.
    for (uint32_t i = 0; i < 40; ++i)
        text->values[0][i] = -7;
    ASSERT_TRUE(index.Calculate(0, 7, 1, &instrument, bars.data(), 40, 0, 0));
    int up = 0;
    for (uint32_t i = 0; i < 40; ++i) {
        const bool rising = bars[i].close > bars[i].open;
        EXPECT_EQ(text->ConditionAt(i), rising) << i;
        if (rising) {
            ++up;
            EXPECT_DOUBLE_EQ(text->values[0][i], bars[i].high / 100.0);
        } else {
            EXPECT_EQ(text->values[0][i], -7);
        }
    }
    // Without a rising bar the loop above would pass and prove nothing about the writes.
    EXPECT_GT(up, 0);
    // DRAWKLINE takes no condition and so has no condition bits. Its arguments H, O, L, C fill
    // values 0 to 3 in that order, which puts the close at index 3.
    const CVmIndexDraw* kline = text->next;
    EXPECT_EQ(kline->conditionBits, nullptr);
    EXPECT_DOUBLE_EQ(kline->values[3][5], bars[5].close / 100.0);
    // The first argument of DRAWNUMBER is its condition, so H, C and 2 land in values 0 to 2 and
    // slot 3 stays null.
    const CVmIndexDraw* number = kline->next;
    EXPECT_DOUBLE_EQ(number->values[2][5], 2.0);
    EXPECT_EQ(number->values[3], nullptr);
}

// The storage grows in 2048-bar steps and keeps what it held.
TEST(Calculate, GrowingPastTheStorageStepKeepsValues)
{
    const std::vector<BarRecord> bars = Series(2049);
    const FormulaInstrument instrument = Instrument();
    CVmIndex index;
    ASSERT_TRUE(index.Compile("A:C", true));
    ASSERT_TRUE(index.Calculate(0, 7, 1, &instrument, bars.data(), 2048, 0, 0));
    CVmIndexVariable* a = index.VariableAt(0);
    // Going from 2048 to 2049 bars recomputes bars 2046 to 2048, so the markers stop at 2045. They
    // are found again if the larger storage took over the old contents.
    for (uint32_t i = 0; i < 2046; ++i)
        a->SetPointAt(i, i);
    ASSERT_TRUE(index.Calculate(0, 7, 1, &instrument, bars.data(), 2049, 0, 1));
    EXPECT_EQ(a->storageCount, 4096u);
    for (uint32_t i = 0; i < 2046; ++i)
        ASSERT_EQ(a->ValueAt(i), double(i));
    EXPECT_DOUBLE_EQ(a->ValueAt(2048), bars[2048].close / 100.0);
}

// Running out of memory is shown once, after the calculation, never in the
// middle of it: storage that cannot be made stops the chain; a built-in that
// gets no memory computes 0 and the chain goes on.
TEST(Calculate, OutOfMemoryIsShownOnceAfterTheCalculation)
{
    std::vector<std::string> shown;
    // The handler refers to the local list shown, so it must be removed before the test returns;
    // the last line does that.
    SetMessageBoxHandler([&](HWND, const std::string& text, const std::string& caption, UINT) {
        shown.push_back(caption + ":" + text);
        return IDOK;
    });
    const std::vector<BarRecord> bars = Series(10);
    const FormulaInstrument instrument = Instrument();
    const std::string box = std::string("错误:") + kCalculateOutOfMemoryText;

    auto* head = new CVmIndex;
    ASSERT_TRUE(head->Compile("A:C;B:O", true));
    head->next = new CVmIndex;
    ASSERT_TRUE(head->next->Compile("A:C", true));
    // One allocation succeeds and the next fails: A gets its storage and B does not. Passing -1
    // afterwards ends the failures.
    core::SetMemAllocFailAfter(1);
    bool ok = head->Calculate(0, 7, 1, &instrument, bars.data(), 10, 1, 0);
    core::SetMemAllocFailAfter(-1);
    EXPECT_FALSE(ok);
    EXPECT_EQ(shown, std::vector<std::string>{box});
    EXPECT_EQ(head->computedCount, 0u);
    EXPECT_NE(head->VariableAt(0)->values, nullptr);  // what was allocated stays
    EXPECT_EQ(head->next->computedCount, 0u);          // the chain stopped
    // The same indicator recovers without a new Compile, and no further box appears.
    EXPECT_TRUE(head->Calculate(0, 7, 1, &instrument, bars.data(), 10, 1, 0));
    EXPECT_EQ(head->computedCount, 10u);
    EXPECT_EQ(shown.size(), 1u);

    // Storage in place; then ZIG, BACKSET and FILTER get no array.
    shown.clear();
    ASSERT_TRUE(head->Compile("A:ZIG(3,5)+BACKSET(C>O,2)+FILTER(C>O,2);B:C", true));
    // This run puts the storage of both lines in place. With no allocation allowed in the next
    // run, it is then the built-ins' own arrays that fail and not the lines.
    ASSERT_TRUE(head->Calculate(0, 7, 1, &instrument, bars.data(), 10, 1, 0));
    core::SetMemAllocFailAfter(0);
    ok = head->Calculate(0, 7, 1, &instrument, bars.data(), 10, 1, 0);
    core::SetMemAllocFailAfter(-1);
    // False tells here that memory ran short, not that the chain stopped.
    EXPECT_FALSE(ok);
    EXPECT_EQ(shown, std::vector<std::string>{box});
    // Three built-ins that give 0 add up to 0. B needs no array and keeps its right value.
    EXPECT_EQ(head->VariableAt(0)->ValueAt(3), 0.0);
    EXPECT_DOUBLE_EQ(head->VariableAt(1)->ValueAt(3), bars[3].close / 100.0);
    EXPECT_EQ(head->next->computedCount, 10u);  // the chain went on
    delete head;
    SetMessageBoxHandler({});
}

// An incremental update continues the recursive averages and cumulative
// windows from the results the calculation before it kept, and gives what a
// full calculation gives, also where they are nested, referred back or
// evaluated on some bars only; a full calculation over other bars starts
// afresh.
TEST(Calculate, IncrementalContinuesKeptRunningResults)
{
    // The cases are plain recursive averages, nested ones, ones read back through REF, ones
    // evaluated on some bars only, cumulative windows, lines that read other lines, and averages
    // inside a quotient. BARPOS counts from 1, so BARPOS>1990 first holds at bar 1990, the first
    // bar that the incremental runs add.
    const char* formulas[] = {
        "A:EMA(C,12);B:SMA(C,5,2);D:DMA(C,0.3);",
        "A:EMA(EMA(EMA(C,4),4),4);B:SMA(EMA(C,3),6,1);",
        "A:REF(EMA(C,5),1);B:REF(SMA(C,9,1),2);",
        "A:IF(C>O,EMA(C,5),0);B:IF(BARPOS>1990,SMA(C,4,1),C);",
        "A:SUM(V,0);B:MA(C,0);D:LLV(L,0)+HHV(H,0);E:COUNT(C>O,0);",
        "A:MA(C,5);B:SMA(A,3,1);D:EMA(A-B,N);",
        "X:=C-REF(C,1);RSI:SMA(MAX(X,0),6,1)/SMA(ABS(X),6,1)*100;",
    };
    const std::vector<BarRecord> bars = Series(2100);
    const std::vector<BarRecord> other = Series(2100, 99);
    const FormulaInstrument instrument = Instrument();
    for (const char* formula : formulas) {
        CVmIndex incremental;
        incremental.AddParam(formula_test::Param("N", 7));
        ASSERT_TRUE(incremental.Compile(formula, true)) << formula << ": " << incremental.errorMessage;
        // A first full calculation over other bars: what it keeps must not
        // leak into the next generation.
        ASSERT_TRUE(incremental.Calculate(0, 7, 1, &instrument, other.data(), 1995, 0, 0));
        // The run before covered 1995 bars and this one covers 1990, so results kept for the other
        // series exist even for the bars added next. Taking one of them up would show in the
        // comparison below.
        ASSERT_TRUE(incremental.Calculate(0, 7, 1, &instrument, bars.data(), 1990, 0, 0));
        for (uint32_t n = 1991; n <= 2060; ++n) {
            ASSERT_TRUE(incremental.Calculate(0, 7, 1, &instrument, bars.data(), n, 0, 1));
            if (n % 3 == 0) {  // an update of the last bar, no new one
                // The count is the same as before, so an average that simply went on from its
                // latest result would take the last bar in twice.
                ASSERT_TRUE(incremental.Calculate(0, 7, 1, &instrument, bars.data(), n, 0, 1));
            }
        }
        ASSERT_TRUE(incremental.Calculate(0, 7, 1, &instrument, bars.data(), 2065, 0, 1));  // five at once
        const uint32_t count = incremental.computedCount;
        CVmIndex full;
        full.AddParam(formula_test::Param("N", 7));
        ASSERT_TRUE(full.Compile(formula, true));
        ASSERT_TRUE(full.Calculate(0, 7, 1, &instrument, bars.data(), count, 0, 0));
        for (uint32_t v = 0; v < full.VariableCount(); ++v) {
            for (uint32_t i = 0; i < count; ++i) {
                const double want = Value(full, int(v), i);
                ASSERT_NEAR(Value(incremental, int(v), i), want, 1e-9 * std::max(1.0, std::fabs(want)))
                    << formula << " variable " << v << " bar " << i;
            }
        }
    }
}

// Cross references bind on a full calculation and take the latest bar of the
// other series at or before each bar's time.
TEST(Calculate, CrossReferences)
{
    FakeMarket market;
    // The instrument has market 5, index 12 and price divisor 10, so a stored close of 11 reads as
    // 1.1.
    formula_test::FakeInstrument& other = market.Add("EURUSD", 5, 12, 10);
    // Other series at times 1000, 1030, 1060 (chart bars at 1000, 1010, ...).
    other.bars = {Bar(0, 11), Bar(3, 22), Bar(6, 33)};
    market.Add("600000", 0, 10);  // no bars
    std::vector<BarRecord> bars;
    for (uint32_t i = 0; i < 8; ++i)
        bars.push_back(Bar(i, 500));
    const FormulaInstrument instrument = Instrument();
    CVmIndex index;
    ASSERT_TRUE(index.Compile("A:\"EURUSD$CLOSE\";B:\"SH600000$CLOSE\";C1:\"XYZ$CLOSE\"+1", true));
    ASSERT_TRUE(index.Calculate(42, 7, 1, &instrument, bars.data(), 8, 0, 0));
    // Chart bars 0 to 2, at times 1000 to 1020, take the other bar at 1000. Chart bar 3, at 1030,
    // meets the second one exactly and already takes 2.2.
    const double expected[] = {1.1, 1.1, 1.1, 2.2, 2.2, 2.2, 3.3, 3.3};
    for (uint32_t i = 0; i < 8; ++i) {
        EXPECT_DOUBLE_EQ(index.VariableAt(0)->ValueAt(i), expected[i]) << i;
        // An instrument without bars gives 0, and so does a name the market does not know. The + 1
        // in the third line shows that the rest of such a line is still computed.
        EXPECT_EQ(index.VariableAt(1)->ValueAt(i), 0.0) << i;
        EXPECT_EQ(index.VariableAt(2)->ValueAt(i), 1.0) << i;
    }
    const CVmIndexRefother* ref = index.VariableAt(0)->expression->references;
    EXPECT_EQ(ref->market, 5);
    EXPECT_NE(ref->agent, -1);
    FormulaInstrumentKey key;
    // Market and index both have to match: the same market with index 13 is not referenced.
    key.market = 5;
    key.index = 12;
    EXPECT_TRUE(index.ReferencesSecurity(key, false));
    key.index = 13;
    EXPECT_FALSE(index.ReferencesSecurity(key, false));

    // A chart bar before the other series' first bar has no match.
    std::vector<BarRecord> early = {Bar(0, 500)};
    early[0].time = 999;
    ASSERT_TRUE(index.Calculate(42, 7, 1, &instrument, early.data(), 1, 0, 0));
    EXPECT_EQ(index.VariableAt(0)->ValueAt(0), 0.0);

    // Rebinding releases the old subscriptions with the window they were made for.
    ASSERT_TRUE(index.Calculate(43, 7, 1, &instrument, bars.data(), 8, 0, 0));
    EXPECT_EQ(market.badReleases, 0);
    // Two subscriptions remain, for EURUSD and 600000: XYZ has none, and those made for the first
    // window did not stay beside the new ones.
    EXPECT_EQ(market.agents.size(), 2u);
    // A new Compile drops the old lines with their references, so the subscriptions end here and
    // not just when the indicator is destroyed.
    index.Compile("A:C", true);
    EXPECT_TRUE(market.agents.empty());
}

TEST(Indicator, ParamsRefLinesAndColours)
{
    CVmIndex index;
    for (int i = 0; i < 16; ++i) {
        char name[8];
        std::snprintf(name, sizeof(name), "P%d", i);
        EXPECT_TRUE(index.AddParam(formula_test::Param(name, i)));
    }
    // Sixteen parameters are the limit; the next one is refused although its name is new.
    EXPECT_FALSE(index.AddParam(formula_test::Param("Q", 1)));
    CVmIndex two;
    EXPECT_TRUE(two.AddParam(formula_test::Param("abc", 1)));
    // Names are compared without regard to case, so ABC repeats abc and is refused, and the count
    // stays at 1.
    EXPECT_FALSE(two.AddParam(formula_test::Param("ABC", 2)));
    EXPECT_EQ(two.paramCount, 1u);
    EXPECT_EQ(two.GetParam(1), nullptr);
    EXPECT_EQ(two.FindParam("Abc"), 0);

    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(two.AddRefLine(i * 10, 0));
    // 30 was added at i = 3. A value already present counts as success even with all 16 places
    // taken, and the different second argument does not make it a new line. 999 is new and finds
    // no place.
    EXPECT_TRUE(two.AddRefLine(30, 1));  // already there
    EXPECT_FALSE(two.AddRefLine(999, 0));
    EXPECT_EQ(two.refLineCount, 16u);
    EXPECT_EQ(two.GetRefLine(16), nullptr);

    uint32_t scheme[64];
    for (uint32_t i = 0; i < 64; ++i)
        scheme[i] = 0x100 + i;
    CVmIndex a, b, c;
    ASSERT_TRUE(a.Compile("C;O;H;L;X:=C;K:C,KSTICK;R:C,COLORRED", true));
    ASSERT_TRUE(b.Compile("C;O;H;L", true));
    ASSERT_TRUE(c.Compile("C;O,CIRCLEDOT;H,STICK", true));
    // Default colours run through scheme entries 3 to 10 and then begin again, and the result of
    // one call tells the next indicator where to go on. a uses 3 to 6 for its four plain lines;
    // the hidden X, the KSTICK line and the line with its own colour use up none. b uses 7 to 10,
    // and c starts over at 3 and ends with 5, so 6 comes next.
    int n = a.SetDefaultColors(3, scheme);
    n = b.SetDefaultColors(n, scheme);
    n = c.SetDefaultColors(n, scheme);
    EXPECT_EQ(n, 6);
    EXPECT_EQ(a.VariableAt(0)->colour, scheme[3]);
    EXPECT_EQ(a.VariableAt(3)->colour, scheme[6]);
    EXPECT_EQ(a.VariableAt(4)->colour, 0u);  // not drawn
    // Red is in the lowest byte, as in a Win32 COLORREF.
    EXPECT_EQ(a.VariableAt(6)->colour, 0x0000FFu);
    EXPECT_EQ(b.VariableAt(0)->colour, scheme[7]);
    EXPECT_EQ(b.VariableAt(3)->colour, scheme[10]);
    EXPECT_EQ(c.VariableAt(2)->colour, scheme[5]);
}

// Lines of constants, parameters, variables and bar prices are computed a run
// of bars at a time; every bar gets what the walk over the postfix sequence
// gives at that bar alone (not-a-number operands, division by 0, the short
// cuts, the line's own earlier values, nesting deeper than the run's stack).
TEST(Calculate, RunsOfBarsGiveWhatTheWalkGives)
{
    // In postfix order the 30 nested subtractions put 30 times O and then C on the stack before
    // the first minus, so 31 operands wait at once.
    std::string deep = "C";
    for (int i = 0; i < 30; ++i)
        deep = "(O-" + deep + ")";
    const std::vector<std::string> formulas = {
        "A:C;B:O;X:(A-B)*2/(A-B)+N*H-L;",
        "A:C-O;X:A/0+A/(A-A)+(C>O)*(C<>O)-(C>=O)+(C<=O AND H>L OR V=0);",
        "A:C;X:A/Y+(A>Y)+(A<Y)+(A=Y)+(A<>Y)+(A AND Y)+(Y OR A)+(Y AND A)+(0 OR Y);",
        "X:X+1;",
        "X:C;",
        "X:2.5;",
        "X:" + deep + ";",
        "A:MA(C,20);X:A+2*STD(C,5)-N;",
        "X:(C-REF(C,1))*2-H;",
        "X:MA(C,3)>O;",
        "X:HHV(H,4)-LLV(L,4);",
    };
    const std::vector<BarRecord> bars = Series(300);
    const FormulaInstrument instrument = Instrument();
    for (const std::string& formula : formulas) {
        for (double y : {2.0, std::nan("")}) {
            CVmIndex index;
            index.AddParam(formula_test::Param("N", 3));
            index.AddParam(formula_test::Param("Y", y));
            ASSERT_TRUE(index.Compile(formula.c_str(), true)) << formula << ": " << index.errorMessage;
            // This run fills the stored lines, so the walk below finds values when a line reads
            // another line or itself.
            ASSERT_TRUE(index.Calculate(0, 7, 1, &instrument, bars.data(), 300, 0, 0));
            // What a second calculation must give, line by line and bar by bar
            // (the line's own values are those of the first calculation).
            std::vector<std::vector<double>> want(index.VariableCount());
            for (uint32_t v = 0; v < index.VariableCount(); ++v) {
                CVmIndexVariable* variable = index.VariableAt(int32_t(v));
                // currentVariable names the line being computed. Evaluate is called directly here,
                // outside Calculate, so the test sets it and clears it again after the line.
                index.currentVariable = variable;
                EvalContext context;
                context.bars = bars.data();
                context.end = 300;
                context.priceDivisor = 100;
                context.indicator = &index;
                // A pass number of its own for each line keeps the walk from continuing the
                // records of an earlier pass.
                context.passNumber = formula::TakePassNumber();
                for (uint32_t i = 0; i < 300; ++i) {
                    context.current = i;
                    variable->expression->plainOperands = false;  // the walk itself
                    want[v].push_back(variable->expression->Evaluate(context));
                }
                index.currentVariable = nullptr;
            }
            // The walk left plainOperands switched off. Compiling again gives new expressions, so
            // the run after it is free to compute several bars at a time.
            ASSERT_TRUE(index.Compile(formula.c_str(), true));
            ASSERT_TRUE(index.Calculate(0, 7, 1, &instrument, bars.data(), 300, 0, 0));
            if (formula == "X:X+1;") {
                ASSERT_TRUE(index.Calculate(0, 7, 1, &instrument, bars.data(), 300, 0, 0));
                // The line starts from stored zeros: the first run gives 0 + 1 = 1, the second 1 +
                // 1 = 2.
                EXPECT_EQ(Value(index, 0, 299), 2.0) << "the second calculation reads the first one's values";
                continue;
            }
            for (uint32_t v = 0; v < index.VariableCount(); ++v) {
                for (uint32_t i = 0; i < 300; ++i) {
                    const double got = Value(index, int(v), i);
                    // The match is exact, with no tolerance. NaN is not equal to itself and so
                    // needs a test of its own.
                    ASSERT_TRUE(std::isnan(want[v][i]) ? std::isnan(got) : got == want[v][i])
                        << formula << " y=" << y << " line " << v << " bar " << i << ": " << got << " vs "
                        << want[v][i];
                }
            }
        }
    }
}

namespace {

// Log of the calls, as stub letter and bar number, in the order they are made. The stubs are given
// nothing that leads back to the test, so the log lives outside it and must be cleared before a
// run that is to be checked.
std::vector<std::pair<char, uint32_t>> g_stubCalls;

double StubA(const EvalContext* c, const CVmIndexFunctionParam*)
{
    g_stubCalls.emplace_back('A', c->current);
    return 1;
}

double StubB(const EvalContext* c, const CVmIndexFunctionParam*)
{
    g_stubCalls.emplace_back('B', c->current);
    return 2;
}

}  // namespace

// However a line is computed, each call is made bar after bar in increasing
// order, and two calls of one line alternate bar by bar, as the walk makes
// them.
TEST(Calculate, CallsFollowTheBarsInOrder)
{
    const std::vector<BarRecord> bars = Series(150);
    const FormulaInstrument instrument = Instrument();
    CVmIndex index;
    ASSERT_TRUE(index.Compile("X:C+MA(C,3)*2-H;Y:MA(C,3)+MA(O,3)", true));
    // Index 0 is the leading C, which is a function call itself. The C inside MA belongs to that
    // call's argument and is not counted here.
    CVmIndexExpressionFunction* one = index.VariableAt(0)->expression->FunctionAt(1);
    ASSERT_STREQ(one->name, "MA");
    // The stubs go in after Compile, which creates the calls, and before Calculate, which makes
    // them.
    one->implementation = StubA;
    index.VariableAt(1)->expression->FunctionAt(0)->implementation = StubA;
    index.VariableAt(1)->expression->FunctionAt(1)->implementation = StubB;
    g_stubCalls.clear();
    ASSERT_TRUE(index.Calculate(0, 7, 1, &instrument, bars.data(), 150, 0, 0));
    // X makes one call a bar and Y two, 150 + 300 in all. X is finished before Y begins, so
    // entries 0 to 149 belong to X, and the pair for bar i of Y starts at 150 + 2 * i.
    ASSERT_EQ(g_stubCalls.size(), 150u * 3);
    for (uint32_t i = 0; i < 150; ++i) {
        EXPECT_EQ(g_stubCalls[i], std::make_pair('A', i));
        EXPECT_EQ(g_stubCalls[150 + 2 * i], std::make_pair('A', i));
        EXPECT_EQ(g_stubCalls[150 + 2 * i + 1], std::make_pair('B', i));
    }
    // StubA's 1 takes the place of the average, which leaves C + 1 * 2 - H; Y adds the two stubs,
    // 1 + 2 = 3.
    EXPECT_EQ(Value(index, 0, 7), bars[7].close / 100.0 + 1.0 * 2 - bars[7].high / 100.0);
    EXPECT_EQ(Value(index, 1, 7), 3.0);
}

