/*
 * Keeps one process-wide market pointer, null until a caller installs one.
 */
#include "formula/formula_market.h"

namespace {

IFormulaMarket* g_market = nullptr;

}  // namespace

void SetFormulaMarket(IFormulaMarket* market)
{
    g_market = market;
}

IFormulaMarket* FormulaMarket()
{
    return g_market;
}
