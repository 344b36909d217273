#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "formula/vm_index.h"
#include "formula/vm_index_expression.h"
#include "test_calculate_fixture.h"

using formula_test::Instrument;
using formula_test::Series;

namespace {

// Makes every line of the indicator go through the walk over its postfix
// sequence, one bar after the other, writing each bar's value before the next
// bar is evaluated.
void WalkBarByBar(CVmIndex& index)
{
    for (uint32_t v = 0; v < index.VariableCount(); ++v) {
        CVmIndexExpression* e = index.VariableAt(int32_t(v))->expression;
        if (e) {
            e->columnOperands = false;
            e->wholeColumns = false;
        }
    }
}

bool Same(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return std::fabs(a - b) <= 1e-12 * std::max(1.0, std::fabs(b));
}

void ExpectSameLines(const CVmIndex& got, const CVmIndex& want, uint32_t bars, const std::string& what)
{
    for (uint32_t v = 0; v < want.VariableCount(); ++v) {
        for (uint32_t i = 0; i < bars; ++i) {
            const double a = got.VariableAt(int32_t(v))->ValueAt(i);
            const double b = want.VariableAt(int32_t(v))->ValueAt(i);
            ASSERT_TRUE(Same(a, b)) << what << " line " << v << " bar " << i << ": " << a << " vs " << b;
        }
    }
}

}  // namespace

// A line that reads its own earlier values, directly or through calls, gets at
// every bar what the walk bar by bar gives, in a full calculation and in the
// incremental ones after it.
TEST(CalculateWalk, LinesReadingThemselvesGiveWhatTheWalkGives)
{
    const char* formulas[] = {
        "X:REF(X,1)+1;",
        "X:IF(MOD(BARPOS,2)=0,C,REF(X,1));",
        "X:SUM(X,0)+1;",
        "X:REF(X,1)*0.5+C;",
        "A:C-O;X:REF(X,3)+A*2-H;",
        "X:MA(REF(X,1),5)+1;",
        "X:EMA(REF(X,2)+C,4);",
        "X:=HHV(REF(X,1),3)+V/1000;Y:X*2;",
        "X:X+REF(X,1)*0+1;",
        "X:MAX(REF(X,1),C)-0.01;",
    };
    const std::vector<BarRecord> bars = Series(200);
    const FormulaInstrument instrument = Instrument();
    for (const char* formula : formulas) {
        CVmIndex index;
        CVmIndex walk;
        ASSERT_TRUE(index.Compile(formula, true)) << formula << ": " << index.errorMessage;
        ASSERT_TRUE(walk.Compile(formula, true));
        WalkBarByBar(walk);
        ASSERT_TRUE(index.Calculate(0, 7, 1, &instrument, bars.data(), 200, 0, 0));
        ASSERT_TRUE(walk.Calculate(0, 7, 1, &instrument, bars.data(), 200, 0, 0));
        ExpectSameLines(index, walk, 200, std::string(formula) + " full");

        CVmIndex grown;
        CVmIndex grownWalk;
        ASSERT_TRUE(grown.Compile(formula, true));
        ASSERT_TRUE(grownWalk.Compile(formula, true));
        WalkBarByBar(grownWalk);
        ASSERT_TRUE(grown.Calculate(0, 7, 1, &instrument, bars.data(), 130, 0, 0));
        ASSERT_TRUE(grownWalk.Calculate(0, 7, 1, &instrument, bars.data(), 130, 0, 0));
        for (uint32_t n = 131; n <= 200; n += n % 5 == 0 ? 4 : 1) {
            ASSERT_TRUE(grown.Calculate(0, 7, 1, &instrument, bars.data(), n, 0, 1));
            ASSERT_TRUE(grownWalk.Calculate(0, 7, 1, &instrument, bars.data(), n, 0, 1));
        }
        ExpectSameLines(grown, grownWalk, grown.computedCount, std::string(formula) + " incremental");
    }

    CVmIndex counter;
    ASSERT_TRUE(counter.Compile("X:REF(X,1)+1;", true));
    ASSERT_TRUE(counter.Calculate(0, 7, 1, &instrument, bars.data(), 200, 0, 0));
    for (uint32_t i = 0; i < 200; ++i)
        ASSERT_EQ(counter.VariableAt(0)->ValueAt(i), double(i + 1)) << i;
}

// Statements of reads and of the built-ins with an array form are computed
// over the whole series at once; every line equals the walk bar by bar
// within 1e-12 relative (not-a-number values, lengths from parameters,
// arguments that make every value 0, averages computed side by side, windows
// longer than a running record holds), and incremental updates after such a
// calculation continue what it kept.
TEST(CalculateWalk, WholeSeriesGivesWhatTheWalkGives)
{
    const char* formulas[] = {
        "DIF:EMA(C,12)-EMA(C,26);DEA:EMA(DIF,9);MACD:(DIF-DEA)*2,COLORSTICK;",
        "LC:=REF(CLOSE,1);RSI1:SMA(MAX(CLOSE-LC,0),N,1)/SMA(ABS(CLOSE-LC),N,1)*100;",
        "RSV:=(C-LLV(L,9))/(HHV(H,9)-LLV(L,9))*100;K:SMA(RSV,3,1);D:SMA(K,3,1);J:3*K-2*D;",
        "MID:MA(C,20);SD:=STD(C,20);UPPER:MID+2*SD;LOWER:MID-2*SD;",
        "A:SUM(V,0)/1000+MA(C,0)+LLV(L,0)+HHV(H,0);B:SUM(AMOUNT,N)+STD(O,1)+MA(C,N*2);",
        "A:=IF(C>O,C,Y);X:LLV(A,4)+HHV(A,3);Z:LLV(A,0)-HHV(A,0)+MA(A,3);W:STD(A,5);",
        "A:EMA(C,Y)+SMA(C,5,6)+SMA(C,0.5,0.2)+SMA(C,N,Y)+EMA(C,-3)+EMA(C,0);",
        "A:EMA(C,3)+EMA(O,4)+SMA(H,5,2)+SMA(L,6,1)+EMA(C,7)+EMA(V,8);",
        "A:MAX(C,O,H)-MIN(L,O)+IF(C>=O AND V>2000,1,0)+REF(C,N)+REF(C,Y)+REF(H,500);",
        "A:MA(C,1500)+STD(C,9000)+LLV(L,1200);B:C;D:2.5;E:N;",
        "A:C/(C-C)+(C>O)*(C<>O)-(C>=O)+(C<=O OR H>L)+(C=Y)+(H<Y);",
        // Calls repeated in one line and across lines, some keeping running
        // results under their own call site.
        "MID:MA(C,20);UPPER:MID+2*STD(C,20);LOWER:MID-2*STD(C,20);X:STD(C,20)*LLV(L,N)/LLV(L,N);"
        "S:SUM(C,0)+SUM(C,0)+MA(C,Y)+MA(C,Y);T:EMA(C,5)+EMA(C,5);U:MAX(EMA(C,5),0)+MAX(EMA(C,5),0);",
        // Lines computed together, more averages than one run holds, and a
        // line that reads the one before it.
        "LC:=REF(C,1);R1:SMA(MAX(C-LC,0),6,1)/SMA(ABS(C-LC),6,1)*100;R2:SMA(MAX(C-LC,0),N,1)/SMA(ABS(C-LC),N,1);"
        "R3:SMA(C,3,1)-SMA(O,4,1)+EMA(H,5)-EMA(L,6)+Y;R4:EMA(C,3)*2;R5:R4-EMA(R1,2)+2;R6:3*SMA(R5,3,1)-1;",
        // Elementwise calls and the inputs of averages computed block by block.
        "A:ABS(C-O)*2+MAX(C,O,H,L)-MIN(C-1,O)+IF(C>O,H,L)*1+MAX(C,O,H,L,Y);B:EMA(C-O,5)+SMA(H-L,4,1)*2;"
        "D:EMA(ABS(C-O)+MAX(C-O,0),3)-1;E:MAX(EMA(C,3),SMA(O,4,1))+ABS(EMA(C-O,2))+IF(Y,C,EMA(C/O,N));",
        "A:C>IF(9,MAX(C,O,H),MIN(-1,L));B:IF(C>O,MAX(C,ABS(O-H),MIN(L,ABS(C-H))),-MIN(-1,L))+ABS(MAX(C-O,ABS(O-C)));"
        "D:MAX(1,2,3,4)+MIN(ABS(MAX(C,1)),MAX(ABS(MIN(O,2)),ABS(MAX(H,L,C,O))),3)+MAX(MAX(MAX(MAX(C,1),2),3),4);",
        // Divisions followed by an operator with one value, divisors 0 and NaN among them.
        "A:(C-O)/(H-L)*100+(C-O)/(C-C)+2-(H-L)/(C/Y)-N+O/(C-O)*Y;B:C/(O-C+C-O)*N/(H-O)+1/(L-L)*3;",
    };
    const std::vector<BarRecord> bars = Series(2000);
    const FormulaInstrument instrument = Instrument();
    for (const char* formula : formulas) {
        for (double y : {4.0, std::nan("")}) {
            const std::string what = std::string(formula) + " y=" + std::to_string(y);
            CVmIndex whole;
            CVmIndex walk;
            for (CVmIndex* index : {&whole, &walk}) {
                index->AddParam(formula_test::Param("N", 7));
                index->AddParam(formula_test::Param("Y", y));
                ASSERT_TRUE(index->Compile(formula, true)) << formula << ": " << index->errorMessage;
            }
            for (uint32_t v = 0; v < whole.VariableCount(); ++v)
                EXPECT_TRUE(whole.VariableAt(int32_t(v))->expression->wholeColumns) << what << " line " << v;
            WalkBarByBar(walk);
            ASSERT_TRUE(whole.Calculate(0, 7, 1, &instrument, bars.data(), 1990, 0, 0));
            ASSERT_TRUE(walk.Calculate(0, 7, 1, &instrument, bars.data(), 1990, 0, 0));
            ExpectSameLines(whole, walk, 1990, what + " full");
            for (uint32_t n = 1991; n <= 2000; ++n) {
                ASSERT_TRUE(whole.Calculate(0, 7, 1, &instrument, bars.data(), n, 0, 1));
                ASSERT_TRUE(walk.Calculate(0, 7, 1, &instrument, bars.data(), n, 0, 1));
            }
            ExpectSameLines(whole, walk, 2000, what + " incremental");
        }
    }
}
