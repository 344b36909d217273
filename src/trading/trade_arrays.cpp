/*
 * Keeps the arrays of orders, trades and positions in step with what the trading library reports.
 * MergeOrder finds an order by its reference and overlays the new data without losing fields the
 * report leaves out. AddPosition prices a broker position with the help of today's opening trades,
 * and RecountPositionFreeze derives the frozen volumes from the working orders, so it has to run
 * again after either array changes. AvailableVolume relies on that count.
 */
#include "trading/trade_arrays.h"

#include <cstring>

#include "platform/gbk.h"
#include "trading/trade_texts.h"

namespace trading {

namespace {

// An empty text means the report did not carry the field, so the stored one stays. The whole array
// is copied, including what follows the terminator.
template <size_t N>
void TakeText(char (&to)[N], const char (&from)[N])
{
    if (from[0])
        std::memcpy(to, from, N);
}

double Ratio(double a, double b) { return b != 0 ? a / b : 0; }

}  // namespace

// From the newest: pushes and fills mostly concern the orders sent last.
int FindOrderByRef(const EArray<CVemoOrderField>& orders, std::string_view orderRef)
{
    for (int i = orders.Count() - 1; i >= 0; --i)
        if (FieldText(orders[i].orderRef) == orderRef)
            return i;
    return -1;
}

int MergeOrder(EArray<CVemoOrderField>& orders, const CVemoOrderField& in)
{
    return MergeOrderAt(orders, FindOrderByRef(orders, FieldText(in.orderRef)), in);
}

int MergeOrderAt(EArray<CVemoOrderField>& orders, int at, const CVemoOrderField& in)
{
    // A new record starts at price 0, which is what remains if the report carries a negative
    // price.
    if (at < 0) {
        CVemoOrderField fresh {};
        fresh.limitPrice = 0;
        at = orders.Add(fresh);
        if (at < 0)
            return -1;
    }
    CVemoOrderField& o = orders[at];
    std::memcpy(o.orderRef, in.orderRef, sizeof(o.orderRef));
    std::memcpy(o.orderSysId, in.orderSysId, sizeof(o.orderSysId));
    std::memcpy(o.code, in.code, sizeof(o.code));
    o.direction = in.direction;
    o.openClose = in.openClose;
    o.hedge = in.hedge;
    o.volume = in.volume;
    o.submitStatus = in.submitStatus;
    o.orderStatus = in.orderStatus;
    o.volumeTraded = in.volumeTraded;
    o.field148 = in.field148;
    // A negative price marks a report without one; price and price type then stay as a pair, since
    // the type describes the stored price.
    if (in.limitPrice >= 0) {
        o.limitPrice = in.limitPrice;
        o.priceType = in.priceType;
    }
    TakeText(o.brokerText, in.brokerText);
    TakeText(o.orderDate, in.orderDate);
    TakeText(o.libraryText, in.libraryText);
    TakeText(o.insertTime, in.insertTime);
    TakeText(o.updateTime, in.updateTime);
    TakeText(o.statusText, in.statusText);
    // Zero is a real value here (nothing left to fill), so the test is for negative numbers.
    if (in.volumeLeft >= 0)
        o.volumeLeft = in.volumeLeft;
    return at;
}

char KeptOpenClose(char openClose, bool closeTodayExchange)
{
    if (openClose == '2' || openClose == '4' || (openClose == '3' && !closeTodayExchange))
        return '1';
    return openClose;
}

const CContractInfo* FindContract(const std::vector<CContractInfo>& contracts, std::string_view code)
{
    // The result points into the vector and is valid until the vector is changed.
    for (const CContractInfo& c : contracts)
        if (GbkCompareNoCase(FieldText(c.code), code) == 0)
            return &c;
    return nullptr;
}

OpenTrades GetPositionOpenTrades(const EArray<Trade_Lite>& trades, std::string_view code, char direction)
{
    // A long position is opened by a buy ('0'), a short one by a sell ('1').
    const char side = direction == '2' ? '0' : '1';
    OpenTrades open;
    double cost = 0;
    for (const Trade_Lite& t : trades) {
        if (t.openClose != '0' || t.direction != side || GbkCompareNoCase(FieldText(t.code), code) != 0)
            continue;
        open.volume += t.volume;
        // The average is weighted by volume: 2 at 3500 and 1 at 3530 give 10530 / 3 = 3510.
        cost += t.price * t.volume;
    }
    open.price = Ratio(cost, open.volume);
    return open;
}

bool AddPosition(EArray<InvestorPosition_Lite>& positions, const trader_api::PositionReply& reply,
                 const CContractInfo* contract, const EArray<Trade_Lite>& trades, bool closeTodayExchange)
{
    InvestorPosition_Lite p {};
    std::memcpy(p.code, reply.code, sizeof(p.code));
    p.code[7] = 0;
    p.direction = reply.direction;
    p.hedge = reply.hedge;
    p.volume = reply.volume;
    double price = reply.price;
    // A total of 210000 for volume 2 and multiple 10 becomes a price of 10500. Without the
    // contract the multiple is unknown and the price is set to 0.
    if (reply.priceIsTotal == 1)
        price = contract ? Ratio(Ratio(price, reply.volume), contract->multiple) : 0;
    p.openPrice = p.positionPrice = price;
    if (contract)
        p.stock = contract->stock;
    const OpenTrades today =
        p.direction == '2' || p.direction == '3' ? GetPositionOpenTrades(trades, FieldText(p.code), p.direction)
                                                 : OpenTrades();
    // The trades count openings and not later closes, so today's volume can exceed what is still
    // held and is capped by the position.
    const int todayVolume = std::min(today.volume, p.volume);
    if (closeTodayExchange && (p.direction == '2' || p.direction == '3')) {
        InvestorPosition_Lite part = p;
        part.positionDate = 2;
        part.volume = todayVolume;
        part.openPrice = part.positionPrice = today.price;
        // A part without volume gets no record, so an empty position adds nothing and still
        // returns true.
        if (part.volume >= 1 && positions.Add(part) < 0)
            return false;
        part = p;
        part.positionDate = 1;
        part.volume = p.volume - todayVolume;
        // Yesterday's part takes the value left after today's, so the two parts add up to the
        // broker's amount. For 5 at 100 with 2 opened today at 103: (500 - 206) / 3 = 98.
        part.openPrice = part.positionPrice =
            Ratio(double(p.volume) * price - double(todayVolume) * today.price, part.volume);
        return part.volume < 1 || positions.Add(part) >= 0;
    }
    // Just the open price is changed here; the position price keeps the broker's figure. If the
    // whole position was opened today, both keep it.
    if (todayVolume > 0 && todayVolume < p.volume)
        p.openPrice = Ratio(double(p.volume) * price - double(todayVolume) * today.price, p.volume - todayVolume);
    return positions.Add(p) >= 0;
}

void RecountPositionFreeze(EArray<InvestorPosition_Lite>& positions, const EArray<CVemoOrderField>& orders,
                           std::string_view onlyCode)
{
    for (InvestorPosition_Lite& p : positions) {
        if (!onlyCode.empty() && GbkCompareNoCase(FieldText(p.code), onlyCode) != 0)
            continue;
        // The count starts from zero on each call, so repeating it cannot freeze a volume twice.
        p.frozenLong = p.frozenShort = 0;
        for (const CVemoOrderField& o : orders) {
            if (o.openClose == '0' || !IsOrderWorking(o) || GbkCompareNoCase(FieldText(o.code), FieldText(p.code)) != 0)
                continue;
            // A close-today order freezes today's part; another close yesterday's (or the whole).
            if (p.positionDate != 0 && (o.openClose == '3') != (p.positionDate == 2))
                continue;
            // A negative remainder means unknown, as in MergeOrderAt, and freezes nothing.
            const int left = o.volumeLeft > 0 ? o.volumeLeft : 0;
            // A closing sell takes from a long position and a closing buy from a short one; other
            // pairs freeze nothing.
            if (o.direction == '1' && p.direction == '2')
                p.frozenLong += left;
            else if (o.direction == '0' && p.direction == '3')
                p.frozenShort += left;
        }
    }
}

int AvailableVolume(const InvestorPosition_Lite& p)
{
    if (p.direction == '2')
        return p.volume - p.frozenLong;
    if (p.direction == '3')
        return p.volume - p.frozenShort;
    return p.volume;
}

}  // namespace trading
