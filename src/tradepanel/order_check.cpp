/*
 * Converts typed order input into the arguments of OrderInsert, or into a refusal text for the
 * user. CheckOrder goes through contract, price, volume and offset in that order and returns at
 * the first fault, so one message is shown at a time. ParsePrice and ParseVolume set their output
 * only on success, which lets callers preset a fallback.
 */
#include "tradepanel/order_check.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/gbk.h"
#include "trading/trade_arrays.h"
#include "trading/trade_texts.h"

namespace tradepanel {

namespace {

// Compared as text with the price box, so it must stay equal to the word the order entry writes
// there.
constexpr const char* kCurrentPrice = "当前价";

// ok keeps its default false; the request in the result is empty and not for sending.
OrderCheck Refused(std::string text)
{
    OrderCheck c;
    c.refusal = std::move(text);
    return c;
}

// The digits a tick needs: 1 -> 0, 0.2 -> 1, 0.05 -> 2 (at most 6).
int TickDecimals(double tick)
{
    // The tolerance is needed because decimal ticks have no exact binary form, so a scaled tick
    // may miss a whole number slightly.
    int d = 0;
    for (double scaled = tick; d < 6 && std::fabs(scaled - std::round(scaled)) > 1e-7; scaled *= 10)
        ++d;
    return d;
}

}  // namespace

bool ParsePrice(const std::string& text, double& price)
{
    const std::string trimmed(TrimBlanks(text));
    if (trimmed.empty())
        return false;
    char* end = nullptr;
    // strtod sets errno on overflow but does not clear it, so an old value would refuse a good
    // number.
    errno = 0;
    const double v = std::strtod(trimmed.c_str(), &end);
    // The end check refuses "12x"; the lower bound refuses 0.0001 itself as well as zero and
    // negatives.
    if (errno != 0 || end != trimmed.c_str() + trimmed.size() || !std::isfinite(v) || v <= 0.0001 || v > kMaxPrice)
        return false;
    price = v;
    return true;
}

bool ParseVolume(const std::string& text, int& volume)
{
    // At most five characters keep v within 99999, so the sum cannot overflow. Leading zeros
    // count: "00007" is 7, "000007" is refused.
    const std::string trimmed(TrimBlanks(text));
    if (trimmed.empty() || trimmed.size() > 5)
        return false;
    int v = 0;
    for (char c : trimmed) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    if (v < kMinVolume || v > kMaxVolume)
        return false;
    volume = v;
    return true;
}

std::string FormatPrice(double price, int decimals)
{
    char text[64];
    // The small addition lifts values stored just under a rounding border, such as a half in the
    // last digit. Decimals are held to 0 to 6.
    std::snprintf(text, sizeof(text), "%.*f", std::clamp(decimals, 0, 6), price + 0.00001);
    return text;
}

OrderCheck CheckOrder(const OrderInput& input, const std::vector<CContractInfo>& contracts, const BookPrices& book,
                      const std::function<bool(const char* exchange)>& closeToday, int manualOffset)
{
    const std::string code = Utf8ToGbk(TrimBlanks(input.contract));
    const CContractInfo* contract = code.empty() ? nullptr : trading::FindContract(contracts, code);
    if (!contract)
        return Refused("指定的合约不存在或不可交易。  ");
    // A tick of 0 stands for "unknown": the manual offset then adds nothing and the multiple test
    // is skipped.
    const double tick = contract->priceTick > 0 && std::isfinite(contract->priceTick) ? contract->priceTick : 0;
    OrderCheck c;
    OrderRequest& r = c.request;
    r.code = trading::FieldText(contract->code);
    r.exchange = trading::FieldText(contract->exchange);
    r.buy = input.buy;
    r.speculation = input.hedge ? 0 : 1;
    if (input.marketPrice) {
        // Market orders carry -1 and skip the price tests.
        r.price = -1.0;
    } else if (TrimBlanks(input.priceText) == kCurrentPrice) {
        // A buy takes the ask and a sell the bid. With an ask of 10.4, a tick of 0.2 and an offset
        // of 2, a buy goes out at about 10.8.
        const double quoted = input.buy ? book.ask : book.bid;
        if (!(quoted > 0.0001) || !std::isfinite(quoted))
            return Refused(input.buy ? "卖一价为 0 ，请手工设定下单价格。  " : "买一价为 0 ，请手工设定下单价格。  ");
        r.price = quoted + (input.buy ? 1 : -1) * manualOffset * tick + 0.0000001;
        // A sell offset can push a low price to zero or below, so the result is tested again.
        if (!(r.price > 0.0001))
            return Refused("请填入正确的下单价格。  ");
    } else {
        double price = 0;
        if (!ParsePrice(input.priceText, price))
            return Refused("请填入正确的下单价格。  ");
        if (tick > 0) {
            // With a tick of 0.2, 10.3 gives n = 51 and 10.2, which is 0.1 off and refused; 10.4
            // gives 52 and passes. The addition before floor keeps 51.99999999 from becoming 51.
            const double n = std::floor(price / tick + 0.0000001);
            if (std::fabs(price - n * tick) > 0.0001) {
                char text[96];
                std::snprintf(text, sizeof(text), "下单价格应为 %.*f 的倍数。  ", TickDecimals(tick), tick);
                return Refused(text);
            }
        }
        r.price = price;
    }
    if (!ParseVolume(input.volumeText, r.volume))
        return Refused("请填入正确的下单数量（1 至 32767 手）。  ");
    switch (input.offsetKind) {
    case kCloseToday:
        if (closeToday && closeToday(contract->exchange)) {
            r.offset = 2;
        } else {
            // The exchange does not need close-today, so a plain close is sent and flagged for the
            // caller to tell the user.
            r.offset = 1;
            c.closeTodayReplaced = true;
        }
        break;
    case kClose: r.offset = 1; break;
    default: r.offset = 0; break;
    }
    c.ok = true;
    return c;
}

}  // namespace tradepanel
