/*
 * Checks how typed order fields become the arguments of an order insert, or the text that refuses
 * them. `CheckOrder` gets all it needs as arguments: the input, a contract list, the book prices
 * and a function telling which exchanges have a separate close-today, so no panel or engine is
 * involved. The table covers both outcomes for each field, and the second test covers a missing
 * quote and the manual price offset.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tradepanel/order_check.h"
#include "trading/trade_texts.h"

using namespace tradepanel;

namespace {

std::vector<CContractInfo> Contracts()
{
    // Two contracts that differ in tick and exchange, so that price steps and close-today are
    // tested both ways. The 8-byte fields take the six-letter codes with their final zero.
    std::vector<CContractInfo> list(2);
    trading::PutField(list[0].code, 8, "SR2702");
    trading::PutField(list[0].exchange, 8, "FUTX");
    list[0].priceTick = 1;
    trading::PutField(list[1].code, 8, "AP2705");
    trading::PutField(list[1].exchange, 8, "OTHER");
    list[1].priceTick = 0.2;
    return list;
}

// Plays the exchange rule: close-today stays offset 2 on FUTX and becomes a plain close, 1,
// elsewhere.
bool CloseToday(const char* exchange) { return std::strcmp(exchange, "FUTX") == 0; }

// One row of the table. A null `refusal` means the order is accepted and the sent values count; in
// a refused row they are zeros that nothing compares.
struct Case {
    const char* contract;
    bool buy;
    int offset;
    const char* volume;
    bool market;
    const char* price;
    // Expected: the refusal, or the arguments.
    const char* refusal;
    double sentPrice;
    int sentVolume;
    int sentOffset;
};

}  // namespace

TEST(OrderCheck, TypedInputsGiveTheInsertArgumentsOrTheReasonOfTheRefusal)
{
    // Best bid 5702 and best ask 5704, with no decimals.
    const BookPrices book {5702, 5704, 0};
    // A price must be a whole number of ticks: with tick 0.2, 3.4 is 17 ticks and passes, while
    // 3.3 is 16.5 and is refused. A market order sends -1 and ignores the empty price text. The
    // current price carries an extra 1e-7. Volumes are tested at both ends, with 1 and 32767
    // accepted, 0 and 32768 refused.
    const Case cases[] = {
        {"SR2702", true, kOpen, "2", false, "5703", nullptr, 5703, 2, 0},
        {"sr2702", false, kClose, "1", false, "5703", nullptr, 5703, 1, 1},       // code case-insensitive
        {" SR2702 ", true, kCloseToday, "3", false, "5703", nullptr, 5703, 3, 2}, // close today on FUTX
        {"AP2705", true, kCloseToday, "1", false, "3.4", nullptr, 3.4, 1, 1},     // no close-today there: close
        {"SR2702", true, kOpen, "1", true, "", nullptr, -1, 1, 0},                // market
        {"SR2702", true, kOpen, "1", false, "当前价", nullptr, 5704 + 1e-7, 1, 0}, // buy at the ask
        {"SR2702", false, kOpen, "1", false, "当前价", nullptr, 5702 + 1e-7, 1, 0},
        {"SR2702", true, kOpen, "32767", false, "5703", nullptr, 5703, 32767, 0},
        {"XX9999", true, kOpen, "1", false, "5703", "指定的合约不存在或不可交易。  ", 0, 0, 0},
        {"", true, kOpen, "1", false, "5703", "指定的合约不存在或不可交易。  ", 0, 0, 0},
        {"AP2705", true, kOpen, "1", false, "3.3", "下单价格应为 0.2 的倍数。  ", 0, 0, 0},
        {"SR2702", true, kOpen, "1", false, "nan", "请填入正确的下单价格。  ", 0, 0, 0},
        {"SR2702", true, kOpen, "1", false, "inf", "请填入正确的下单价格。  ", 0, 0, 0},
        {"SR2702", true, kOpen, "1", false, "1e300", "请填入正确的下单价格。  ", 0, 0, 0},
        {"SR2702", true, kOpen, "1", false, "-5703", "请填入正确的下单价格。  ", 0, 0, 0},
        {"SR2702", true, kOpen, "1", false, "5703abc", "请填入正确的下单价格。  ", 0, 0, 0},
        {"SR2702", true, kOpen, "1", false, "", "请填入正确的下单价格。  ", 0, 0, 0},
        {"SR2702", true, kOpen, "0", false, "5703", "请填入正确的下单数量（1 至 32767 手）。  ", 0, 0, 0},
        {"SR2702", true, kOpen, "32768", false, "5703", "请填入正确的下单数量（1 至 32767 手）。  ", 0, 0, 0},
        {"SR2702", true, kOpen, "-1", false, "5703", "请填入正确的下单数量（1 至 32767 手）。  ", 0, 0, 0},
        {"SR2702", true, kOpen, "", false, "5703", "请填入正确的下单数量（1 至 32767 手）。  ", 0, 0, 0},
        {"SR2702", true, kOpen, "99999999999", false, "5703", "请填入正确的下单数量（1 至 32767 手）。  ", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.contract) + " / " + c.volume + " / " + c.price);
        OrderInput in;
        in.contract = c.contract;
        in.buy = c.buy;
        in.offsetKind = c.offset;
        in.volumeText = c.volume;
        in.marketPrice = c.market;
        in.priceText = c.price;
        BookPrices b = book;
        // AP2705 moves in steps of 0.2 and needs one decimal; the book is copied per case so that
        // the setting does not leak into the next.
        b.decimals = std::string(c.contract) == "AP2705" ? 1 : 0;
        const OrderCheck r = CheckOrder(in, Contracts(), b, CloseToday);
        if (c.refusal) {
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.refusal, c.refusal);
            continue;
        }
        ASSERT_TRUE(r.ok) << r.refusal;
        // Neighbouring doubles near 5704 are about 9e-13 apart, so this allows one step of
        // rounding and still demands the added 1e-7.
        EXPECT_NEAR(r.request.price, c.sentPrice, 1e-12);
        EXPECT_EQ(r.request.volume, c.sentVolume);
        EXPECT_EQ(r.request.offset, c.sentOffset);
        EXPECT_EQ(r.request.buy, c.buy);
        // `hedge` is left at its default here, which gives a speculative order; the test below
        // sets it and gets 0.
        EXPECT_EQ(r.request.speculation, 1);
    }
}

TEST(OrderCheck, CurrentPriceWithoutAQuoteIsRefusedBySide)
{
    OrderInput in;
    in.contract = "SR2702";
    in.volumeText = "1";
    in.priceText = "当前价";
    in.buy = true;
    // A buy is priced from the ask, so a missing ask refuses it although the bid is there; for the
    // sell below it is the other way round.
    EXPECT_EQ(CheckOrder(in, Contracts(), BookPrices{5702, 0, 0}, CloseToday).refusal, "卖一价为 0 ，请手工设定下单价格。  ");
    in.buy = false;
    EXPECT_EQ(CheckOrder(in, Contracts(), BookPrices{0, 5704, 0}, CloseToday).refusal, "买一价为 0 ，请手工设定下单价格。  ");
    // The manual offset moves a buy up and a sell down by whole ticks.
    in.hedge = true;
    // `buy` is still false, so the offset of 2 ticks lowers the bid: 5702 - 2 * 1 = 5700, plus the
    // 1e-7.
    const OrderCheck sell = CheckOrder(in, Contracts(), BookPrices{5702, 5704, 0}, CloseToday, 2);
    ASSERT_TRUE(sell.ok);
    EXPECT_NEAR(sell.request.price, 5700 + 1e-7, 1e-9);
    EXPECT_EQ(sell.request.speculation, 0);
}
