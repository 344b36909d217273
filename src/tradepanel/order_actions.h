#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/earray.h"
#include "tradepanel/order_check.h"
#include "trading/trader_dll.h"

// Cancel, cancel-all and the quick actions on positions and filled orders, on the engine's record arrays.
namespace tradepanel {

constexpr const char* kCancelReason = "手工撤单";

struct CancelOutcome {
    int sent = 0;
    int refused = 0;      // empty reference or not working
    int failedCode = 0;   // the first non-zero OrderAction result (the loop stopped there)
    std::string label;    // the order list's hint (UTF-8)
    bool labelRed = false;
    std::string box;      // a box to show, empty for none
    std::string boxTitle;
};

// Cancels the orders at the given array indexes (display order); indexes out of range are skipped.
CancelOutcome CancelOrders(const TTraderDll& dll, const EArray<CVemoOrderField>& orders, const std::vector<int>& indexes);
// Cancels every working order.
CancelOutcome CancelAllOrders(const TTraderDll& dll, const EArray<CVemoOrderField>& orders);

// The order tasks of the quick position actions (run by the order-task runner, priced from the book
// when they run). "快捷平仓": sell a long and buy a short part, the available volume (frozen lots left
// out), close-today for today's part, close for the rest.
struct QuickClose {
    std::vector<OrderScript> steps;
    int frozen = 0;  // lots of the selection held by working close orders
};
QuickClose QuickCloseSteps(const EArray<InvestorPosition_Lite>& positions, const std::vector<int>& indexes);
// "快捷反手": each close above followed by an open of the same lots on the other side that waits for it.
QuickClose QuickReverseSteps(const EArray<InvestorPosition_Lite>& positions, const std::vector<int>& indexes);
// "快捷锁仓": an open of the whole position on the other side (frozen lots included).
std::vector<OrderScript> QuickLockSteps(const EArray<InvestorPosition_Lite>& positions, const std::vector<int>& indexes);
// The same three actions on filled opening orders of the order list (all traded, or cancelled after a
// part filled): the traded lots, close-today where closeToday(code) says the contract closes today's
// lots so. Orders of another kind are left out.
enum class QuickAction { Close, Reverse, Lock };
std::vector<OrderScript> QuickOrderSteps(const EArray<CVemoOrderField>& orders, const std::vector<int>& indexes,
                                         QuickAction action, const std::function<bool(const char* code)>& closeToday);
// Sends each order; the first refusal's library text, empty when all went. refs: the references of
// the orders sent.
std::string SendOrders(const TTraderDll& dll, const std::vector<OrderRequest>& orders,
                       std::vector<std::string>* refs = nullptr);

}  // namespace tradepanel
