#include "tradepanel/order_actions.h"

#include <cstdio>

#include "platform/gbk.h"
#include "trading/trade_arrays.h"
#include "trading/trade_texts.h"

namespace tradepanel {

namespace {

constexpr const char* kCancelTip = "提示: 双击未完成的委托即可撤单";

bool HasId(const CVemoOrderField& o) { return o.orderRef[0] != 0 || o.orderSysId[0] != 0; }

// One cancel; false when the library refused (the loop stops).
bool CancelOne(const TTraderDll& dll, const CVemoOrderField& o, CancelOutcome& out)
{
    if (!HasId(o) || !trading::IsOrderWorking(o)) {
        ++out.refused;
        return true;
    }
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

}  // namespace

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
    if (out.refused > 0) {
        out.boxTitle = "失败";
        out.box = out.sent > 0 ? "部分委托撤单失败，委托号为空或处于不可撤状态。  "
                               : "撤单失败，委托号为空或处于不可撤状态。  ";
    }
    return out;
}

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

QuickClose QuickCloseOrders(const EArray<InvestorPosition_Lite>& positions, const std::vector<int>& indexes,
                            const std::vector<CContractInfo>& contracts)
{
    QuickClose out;
    for (int i : indexes) {
        if (i < 0 || i >= positions.Count())
            continue;
        const InvestorPosition_Lite& p = positions[i];
        if (p.direction != '2' && p.direction != '3')
            continue;
        const int available = trading::AvailableVolume(p);
        out.frozen += p.volume - available;
        const CContractInfo* c = trading::FindContract(contracts, trading::FieldText(p.code));
        if (available <= 0 || !c)
            continue;
        OrderRequest r;
        r.code = trading::FieldText(c->code);
        r.exchange = trading::FieldText(c->exchange);
        r.price = -1.0;
        r.volume = available;
        r.buy = p.direction == '3';
        r.offset = p.positionDate == 2 ? 2 : 1;
        r.speculation = p.hedge == '3' ? 0 : 1;
        out.orders.push_back(r);
    }
    return out;
}

QuickReverse QuickReverseOrders(const EArray<InvestorPosition_Lite>& positions, const std::vector<int>& indexes,
                                const std::vector<CContractInfo>& contracts)
{
    QuickReverse out;
    out.close = QuickCloseOrders(positions, indexes, contracts);
    for (OrderRequest open : out.close.orders) {
        open.offset = 0;
        out.opens.push_back(open);
    }
    return out;
}

std::vector<OrderRequest> QuickLockOrders(const EArray<InvestorPosition_Lite>& positions, const std::vector<int>& indexes,
                                          const std::vector<CContractInfo>& contracts)
{
    std::vector<OrderRequest> out;
    for (int i : indexes) {
        if (i < 0 || i >= positions.Count())
            continue;
        const InvestorPosition_Lite& p = positions[i];
        const CContractInfo* c = trading::FindContract(contracts, trading::FieldText(p.code));
        if ((p.direction != '2' && p.direction != '3') || p.volume <= 0 || !c)
            continue;
        OrderRequest r;
        r.code = trading::FieldText(c->code);
        r.exchange = trading::FieldText(c->exchange);
        r.price = -1.0;
        r.volume = p.volume;
        r.buy = p.direction == '3';
        r.offset = 0;
        r.speculation = p.hedge == '3' ? 0 : 1;
        out.push_back(r);
    }
    return out;
}

std::string SendOrders(const TTraderDll& dll, const std::vector<OrderRequest>& orders, std::vector<std::string>* refs)
{
    for (const OrderRequest& r : orders) {
        char orderRef[trader_api::kOrderRefSize] = {};
        char text[trader_api::kOrderTextSize] = {};
        std::snprintf(text, sizeof(text), "%s", Utf8ToGbk("快捷平仓").c_str());
        const int rc = dll.OrderInsert ? dll.OrderInsert(r.code.c_str(), r.exchange.c_str(), r.price, r.volume,
                                                         r.buy ? 1 : 0, r.offset, r.speculation, orderRef, text)
                                       : trader_api::kNotLoggedIn;
        if (rc != 0) {
            const std::string reason = GbkToUtf8(trading::FieldText(text, sizeof(text)));
            return reason.empty() ? "下单失败 (" + std::to_string(rc) + ") " : reason;
        }
        if (refs)
            refs->emplace_back(trading::FieldText(orderRef));
    }
    return {};
}

}  // namespace tradepanel
