/*
 * Drives TConditionTrigger with hand-made quotes and a fake port, so no broker or engine takes
 * part. An order is added with its tick size, OnQuote compares each quote with it, and a met order
 * goes out through the port, which records its id and price. The first test checks which quote
 * fires and at what price; the second follows the state kept between quotes: link down, sent and
 * unanswered, refused, timed out.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "quote_in_units.h"
#include "trading/condition_trigger.h"

namespace {

using trading::ConditionOrderSaved;
using trading::TConditionTrigger;

// PlaceConditionOrder reports success at once, but that is not the broker's answer: the order
// stays pending in the trigger until the test calls OnAnswer.
struct Port : trading::IConditionOrderPort {
    bool link = true;
    struct Placed {
        int id;
        double price;
    };
    std::vector<Placed> placed;
    int held = 0;
    bool LinkUp() const override { return link; }
    bool PlaceConditionOrder(int id, const ConditionOrderSaved&, double price) override
    {
        placed.push_back({id, price});
        return true;
    }
    void ConditionHeldOffline(const char*) override { ++held; }
};

const STKPTR kStock(3, 9);
constexpr double kDivisor = 10;

using Q = QuoteInUnits;
REALREC Quote(const Q& q) { return QuoteRecord(q, kDivisor); }

// As the cases use them: source 0 is the last, 1 the bid, 2 the ask; comparison 0 is >=, 1 is <=.
// Mode 0 takes the opposite best price, 1 moves it by the ticks, 2 uses the limit.
ConditionOrderSaved Order(char direction, uint8_t source, uint8_t comparison, double trigger, uint8_t confirm = 1,
                          uint8_t mode = 0, int ticks = 0, double limit = 0)
{
    ConditionOrderSaved o {};
    std::strcpy(o.code, "SR2705");
    o.direction = direction;
    o.openClose = '0';
    o.hedge = '1';
    o.priceSource = source;
    o.comparison = comparison;
    o.triggerPrice = trigger;
    o.consecutive = confirm;
    o.priceMode = mode;
    o.adjustTicks = ticks;
    o.orderPrice = limit;
    o.volume = 1;
    return o;
}

TEST(ConditionTrigger, EachConditionKindFiresAtItsQuote)
{
    // Quotes read last, bid, ask. In the three-in-a-row case 10 and 10.2 count two, 9 starts the
    // count again, and 10, 10, 11 complete it at index 5.
    const struct {
        const char* name;
        ConditionOrderSaved order;
        std::vector<Q> quotes;
        // Index of the quote that fires, or -1 when none may.
        int firedAt;
        double price;
    } cases[] = {
        {"last >=", Order('0', 0, 0, 10), {{9.9, 9.8, 10}, {10, 9.9, 10.1}}, 1, 10.1},
        {"last <=", Order('1', 0, 1, 10), {{10.1, 10, 10.2}, {10, 9.9, 10}}, 1, 9.9},
        {"bid 1 <=", Order('1', 1, 1, 10), {{9.5, 10.1, 10.2}, {10.5, 10, 10.6}}, 1, 10},
        {"bid 1 empty: the last decides", Order('1', 1, 1, 10), {{10, 0, 10.1}}, 0, 10},
        {"ask 1 >=", Order('0', 2, 0, 10), {{10.5, 9.8, 9.9}, {9, 9.9, 10}}, 1, 10},
        {"three quotes in a row", Order('0', 0, 0, 10, 3), {{10}, {10.2}, {9}, {10}, {10}, {11}}, 5, 11},
        {"opposite price plus two ticks", Order('0', 0, 0, 10, 1, 1, 2), {{10, 9.9, 10.1}}, 0, 10.1 + 0.4},
        {"sell: two ticks below the bid", Order('1', 0, 1, 10, 1, 1, 2), {{10, 9.9, 10.1}}, 0, 9.9 - 0.4},
        {"given price", Order('0', 0, 0, 10, 1, 2, 0, 10.6), {{10, 9.9, 10.1}}, 0, 10.6},
        {"never met", Order('0', 0, 0, 10), {{9.9}, {9.8}}, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Port port;
        TConditionTrigger trigger(port);
        // The tick is 0.2, so two ticks move the price by 0.4: a buy at ask 10.1 goes out at 10.5.
        const int id = trigger.Add(kStock, c.order, 0.2);
        ASSERT_GT(id, 0);
        int firedAt = -1;
        for (size_t i = 0; i < c.quotes.size(); ++i) {
            trigger.OnQuote(kStock, Quote(c.quotes[i]), kDivisor, DWORD(i));
            if (firedAt < 0 && !port.placed.empty())
                firedAt = int(i);
        }
        EXPECT_EQ(firedAt, c.firedAt);
        if (c.firedAt >= 0) {
            ASSERT_EQ(port.placed.size(), 1u);
            EXPECT_NEAR(port.placed[0].price, c.price, 1e-9);
        }
    }
}

TEST(ConditionTrigger, MetWhileTheLinkIsDownIsSentAfterAndOnce)
{
    Port port;
    port.link = false;
    TConditionTrigger trigger(port);
    trigger.SetAnswerTimeout(1000);
    const int a = trigger.Add(kStock, Order('0', 0, 0, 10), 0.2);
    const int b = trigger.Add(kStock, Order('0', 0, 0, 9), 0.2);
    trigger.OnQuote(kStock, Quote({10}), kDivisor, 0);
    EXPECT_TRUE(port.placed.empty());
    // Both orders are met by this quote, yet the port is told once.
    EXPECT_EQ(port.held, 1);
    port.link = true;
    trigger.OnQuote(kStock, Quote({10}), kDivisor, 1);
    ASSERT_EQ(port.placed.size(), 2u);  // both of the instrument on one quote
    trigger.OnQuote(kStock, Quote({10}), kDivisor, 2);
    EXPECT_EQ(port.placed.size(), 2u);  // not again before the answer
    // Accepted, a leaves the trigger; refused, b stays and may be sent again by the next quote
    // that meets it.
    trigger.OnAnswer(a, true);
    trigger.OnAnswer(b, false);
    EXPECT_EQ(trigger.Find(a), nullptr);
    EXPECT_FALSE(trigger.IsSent(b));
    trigger.OnQuote(kStock, Quote({10}), kDivisor, 3);
    ASSERT_EQ(port.placed.size(), 3u);
    EXPECT_EQ(port.placed[2].id, b);
    // Sent at 3 with a timeout of 1000: at 1003 the wait is exactly 1000, which already counts as
    // expired.
    trigger.OnQuote(kStock, Quote({10}), kDivisor, 1003);  // no answer in time: once more
    EXPECT_EQ(port.placed.size(), 4u);
    // By 5000 the wait for b has run out again, and 50 would meet its condition, but a quote of
    // another instrument doesn't resend it.
    trigger.OnQuote(STKPTR(3, 10), Quote({50}), kDivisor, 5000);
    EXPECT_EQ(port.placed.size(), 4u);
}

}  // namespace
