/*
 * Turns selected orders and positions into cancels, scripted order steps or direct inserts.
 * Cancels go to the library at once through CancelOne and are summed up in a CancelOutcome. The
 * quick actions send nothing: they return OrderScript records built by Step, in the order in which
 * they are to run. SendOrders passes finished requests to the library and stops at the first
 * refusal. Index lists come from the display, so the functions taking them skip entries outside
 * the array.
 */
#include "tradepanel/order_actions.h"

#include <cstdio>

#include "platform/gbk.h"
#include "trading/trade_arrays.h"
#include "trading/trade_texts.h"

namespace tradepanel {

namespace {

// Put back into the label after a run without a library failure, which also replaces an earlier
// failure text.
constexpr const char* kCancelTip = "提示: 双击未完成的委托即可撤单";

// Either number is enough to name the order for a cancel.
bool HasId(const CVemoOrderField& o) { return o.orderRef[0] != 0 || o.orderSysId[0] != 0; }

// One cancel; false when the library refused (the loop stops).
bool CancelOne(const TTraderDll& dll, const CVemoOrderField& o, CancelOutcome& out)
{
    // An order that cannot be cancelled is counted but returns true, so the rest of the selection
    // is still tried.
    if (!HasId(o) || !trading::IsOrderWorking(o)) {
        ++out.refused;
        return true;
    }
    // A missing OrderAction entry point is reported like a failed call. The converted reason is a
    // temporary that lives until the call has returned, so its c_str() is valid there.
    const int rc = dll.OrderAction ? dll.OrderAction(&o, Utf8ToGbk(kCancelReason).c_str()) : trader_api::kNotLoggedIn;
    if (rc != 0) {
        out.failedCode = rc;
        out.label = "撤单失败 (" + std::to_string(rc) + ") ";
        out.labelRed = true;
        return false;
    }
    ++out.sent;
    return true;
}

// One quick-action step (kind 0, priced from the book). side: "买" or "卖" of the record the text names.
OrderScript Step(const char* field, size_t size, const char* side, char hedge, const char* format, char direction,
                 char offset, int volume, bool sequential)
{
    // Starts zeroed, so fields not set below stay 0. format must hold exactly three %s, filled in
    // the order code, side, hedge word.
    OrderScript t {};
    const std::string code(trading::FieldText(field, size));
    trading::PutField(t.code, sizeof t.code, code);
    // '1' is speculation and '3' hedge; another code leaves the third place empty.
    const char* hedgeText = hedge == '1' ? "投" : hedge == '3' ? "保" : "";
    char description[sizeof t.description];
    std::snprintf(description, sizeof description, format, code.c_str(), side, hedgeText);
    // The text is composed in UTF-8 and stored as GBK, like the other text fields of the records.
    trading::PutField(t.description, sizeof t.description, Utf8ToGbk(description));
    t.direction = direction;
    t.offset = offset;
    t.hedge = hedge;
    t.volume = volume;
    t.sequential = sequential ? 1 : 0;
    return t;
}

// Takes the code, hedge flag and side word from the position. The side word names the position
// held ('2' is long), while direction is the side of the new order, normally the opposite one.
OrderScript Step(const InvestorPosition_Lite& p, const char* format, char direction, char offset, int volume,
                 bool sequential)
{
    return Step(p.code, sizeof p.code, p.direction == '2' ? "买" : "卖", p.hedge, format, direction, offset, volume,
                sequential);
}

// The closes of the available lots, each followed by the reversing open when asked.
QuickClose QuickSteps(const EArray<InvestorPosition_Lite>& positions, const std::vector<int>& indexes, bool reverse)
{
    QuickClose out;
    for (int i : indexes) {
        // A position list may have shrunk since the selection was made, hence the range check
        // before the access.
        if (i < 0 || i >= positions.Count())
            continue;
        const InvestorPosition_Lite& p = positions[i];
        if (p.direction != '2' && p.direction != '3')
            continue;
        const int available = trading::AvailableVolume(p);
        // Counted before the skip below, so a wholly frozen position still adds its lots. A
        // position of 5 with 3 available adds 2 here and gives a close of 3.
        out.frozen += p.volume - available;
        if (available <= 0)
            continue;
        // A long ('2') is closed by selling ('1'), a short by buying ('0').
        const char close = p.direction == '2' ? '1' : '0';
        // Position date 2 marks today's part, which takes the close-today code '3'; other parts
        // take '1'.
        const char offset = p.positionDate == 2 ? '3' : '1';
        out.steps.push_back(Step(p, reverse ? "对 %s(%s,%s) 快捷反手（平仓）" : "对 %s(%s,%s) 快捷平仓", close, offset,
                                 available, false));
        // The reversing open has the same side and lots as the close: closing 3 long sells 3, then
        // 3 more are sold to open. It must directly follow its close, because its sequential flag
        // makes it wait for the step before.
        if (reverse)
            out.steps.push_back(Step(p, "对 %s(%s,%s) 快捷反手（反向开仓）", close, '0', available, true));
    }
    // frozen is returned beside the steps so that the caller can tell why fewer lots are closed
    // than are held.
    return out;
}

}  // namespace

// Runs through the selection until the library fails. In that case the outcome is returned as
// CancelOne left it, with the red label and no box, even if orders were refused before.
CancelOutcome CancelOrders(const TTraderDll& dll, const EArray<CVemoOrderField>& orders, const std::vector<int>& indexes)
{
    CancelOutcome out;
    for (int i : indexes) {
        if (i < 0 || i >= orders.Count())
            continue;
        if (!CancelOne(dll, orders[i], out))
            return out;
    }
    out.label = kCancelTip;
    // Orders were skipped for lack of a number or because they no longer work. The wording depends
    // on whether at least one other cancel went out.
    if (out.refused > 0) {
        out.boxTitle = "失败";
        out.box = out.sent > 0 ? "部分委托撤单失败，委托号为空或处于不可撤状态。  "
                               : "撤单失败，委托号为空或处于不可撤状态。  ";
    }
    return out;
}

// Filters with the same test as CancelOne before calling it, so finished orders are passed over
// silently: refused stays 0 and no box is set.
CancelOutcome CancelAllOrders(const TTraderDll& dll, const EArray<CVemoOrderField>& orders)
{
    CancelOutcome out;
    for (const CVemoOrderField& o : orders) {
        if (!HasId(o) || !trading::IsOrderWorking(o))
            continue;
        if (!CancelOne(dll, o, out))
            return out;
    }
    out.label = kCancelTip;
    return out;
}

// Shares QuickSteps with the reverse action, so both pick the same positions and lots.
QuickClose QuickCloseSteps(const EArray<InvestorPosition_Lite>& positions, const std::vector<int>& indexes)
{
    return QuickSteps(positions, indexes, false);
}

// Gives two steps for each position with available lots, and none for a fully frozen one.
QuickClose QuickReverseSteps(const EArray<InvestorPosition_Lite>& positions, const std::vector<int>& indexes)
{
    return QuickSteps(positions, indexes, true);
}

// A lock opens the opposite side and closes nothing, so volume is used instead of the available
// lots: 5 long with 2 frozen give a sell-open of 5.
std::vector<OrderScript> QuickLockSteps(const EArray<InvestorPosition_Lite>& positions, const std::vector<int>& indexes)
{
    std::vector<OrderScript> out;
    for (int i : indexes) {
        if (i < 0 || i >= positions.Count())
            continue;
        const InvestorPosition_Lite& p = positions[i];
        if ((p.direction == '2' || p.direction == '3') && p.volume > 0)
            out.push_back(Step(p, "对 %s(%s,%s) 快捷锁仓", p.direction == '2' ? '1' : '0', '0', p.volume, false));
    }
    return out;
}

// Builds the steps from what an opening order traded, without looking at the present position. The
// new order takes the other side, with the lots in volumeTraded.
std::vector<OrderScript> QuickOrderSteps(const EArray<CVemoOrderField>& orders, const std::vector<int>& indexes,
                                         QuickAction action, const std::function<bool(const char* code)>& closeToday)
{
    std::vector<OrderScript> out;
    for (int i : indexes) {
        if (i < 0 || i >= orders.Count())
            continue;
        const CVemoOrderField& o = orders[i];
        // An order of 10 cancelled after 4 traded qualifies and yields steps for 4 lots. One still
        // working is left out even if part of it has traded.
        const bool filled = o.orderStatus == order_state::kAllTraded ||
                            (o.orderStatus == order_state::kCancelled && o.volumeTraded > 0);
        if (o.openClose != '0' || !filled || o.volumeTraded <= 0)
            continue;
        const std::string code(trading::FieldText(o.code, sizeof o.code));
        const char* side = o.direction == '0' ? "买" : "卖";
        const char other = o.direction == '0' ? '1' : '0';
        // Locking opens on the other side, so the close-today question does not arise and the loop
        // goes on to the next order.
        if (action == QuickAction::Lock) {
            out.push_back(Step(o.code, sizeof o.code, side, o.hedge, "对 %s(%s,%s) 快捷锁仓", other, '0', o.volumeTraded,
                               false));
            continue;
        }
        const bool reverse = action == QuickAction::Reverse;
        // An empty closeToday function counts as "no" and gives the plain close '1'.
        const char offset = closeToday && closeToday(code.c_str()) ? '3' : '1';
        out.push_back(Step(o.code, sizeof o.code, side, o.hedge, reverse ? "对 %s(%s,%s) 快捷反手（平仓）" : "对 %s(%s,%s) 快捷平仓",
                           other, offset, o.volumeTraded, false));
        // Pushed right after its close, as the sequential flag refers to the preceding step.
        if (reverse)
            out.push_back(Step(o.code, sizeof o.code, side, o.hedge, "对 %s(%s,%s) 快捷反手（反向开仓）", other, '0',
                               o.volumeTraded, true));
    }
    return out;
}

// Orders accepted before a refusal stay sent, and refs holds their references, so the caller can
// tell how far the list got. An empty list also returns the empty string that means success.
std::string SendOrders(const TTraderDll& dll, const std::vector<OrderRequest>& orders, std::vector<std::string>* refs)
{
    for (const OrderRequest& r : orders) {
        // Fresh buffers for each order, so that no reference or text of the previous one is
        // carried over.
        char orderRef[trader_api::kOrderRefSize] = {};
        char text[trader_api::kOrderTextSize] = {};
        // text works both ways: it takes the order's remark in, and on a refusal it is read as the
        // library's reason.
        std::snprintf(text, sizeof(text), "%s", Utf8ToGbk("快捷平仓").c_str());
        const int rc = dll.OrderInsert ? dll.OrderInsert(r.code.c_str(), r.exchange.c_str(), r.price, r.volume,
                                                         r.buy ? 1 : 0, r.offset, r.speculation, orderRef, text)
                                       : trader_api::kNotLoggedIn;
        if (rc != 0) {
            // With no text to show, the message is built from the result code, so a refusal cannot
            // look like the empty success result.
            const std::string reason = GbkToUtf8(trading::FieldText(text, sizeof(text)));
            return reason.empty() ? "下单失败 (" + std::to_string(rc) + ") " : reason;
        }
        if (refs)
            refs->emplace_back(trading::FieldText(orderRef));
    }
    return {};
}

}  // namespace tradepanel
