/*
 * Feeds made-up quotes to the stop trigger and checks which closing orders come out. The trigger
 * talks to the outside through a port, which here records the orders, offline notices and stop
 * moves, and can play a lost link or a refused order. A stop goes in through Add, quotes and the
 * time in milliseconds through OnQuote, and the later answer to an order through OnAnswer. Time is
 * only what the tests pass in, so timeouts need no waiting.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "quote_in_units.h"
#include "trading/stop_trigger.h"

namespace {

using trading::ArmedStop;
using trading::StopCloseOrder;
using trading::StopKind;
using trading::TStopTrigger;

// Link and acceptance are switches that a test may flip between quotes. A refused order is not
// recorded, so placed holds accepted orders only.
struct Port : trading::IStopOrderPort {
    bool link = true;
    bool accept = true;
    std::vector<StopCloseOrder> placed;
    std::vector<std::string> held;
    int moved = 0;
    bool LinkUp() const override { return link; }
    bool PlaceStopOrder(const StopCloseOrder& o) override
    {
        if (accept)
            placed.push_back(o);
        return accept;
    }
    void StopsHeldOffline(const char* code) override { held.emplace_back(code); }
    void StopMoved(int) override { ++moved; }
};

constexpr double kDivisor = 100;  // prices stored in hundredths
const STKPTR kStock(3, 7);

using Q = QuoteInUnits;
REALREC Quote(const Q& q) { return QuoteRecord(q, kDivisor); }

// Direction '2' is a long position and '3' a short one. A zero stop or profit leaves that side
// unset, and a zero reference lets the trigger take one from the first last price.
ArmedStop Stop(char direction, double stop, double trailing, double profit, double reference = 0, int volume = 2)
{
    ArmedStop s;
    s.stock = kStock;
    std::strcpy(s.code, "SR2705");
    s.direction = direction;
    s.tick = 0.2;
    s.entry.volume = volume;
    s.entry.stopPrice = stop;
    s.entry.trailing = trailing;
    s.entry.profitPrice = profit;
    s.entry.reference = reference;
    return s;
}

// With firedAt at -1 the fields after it are not compared; they only fill the row.
struct Case {
    const char* name;
    ArmedStop stop;
    trading::StopTriggerSettings settings;
    std::vector<Q> quotes;
    int firedAt;            // index of the quote that fires, -1: none
    StopKind kind;
    char orderDirection;
    bool limit;
    double price;           // of the closing order
    double stopPrice;       // the entry's price when it fired
};

// The defaults give the plainest trigger: one quote confirms, the last price decides and the order
// carries no limit. Profit confirmation stays at one quote throughout.
trading::StopTriggerSettings Settings(int lossConfirm = 1, bool lossOnBook = false, bool lossLimit = false,
                                      bool profitOnBook = false, bool profitLimit = false)
{
    trading::StopTriggerSettings s;
    s.lossConfirm = lossConfirm;
    s.lossOnBook = lossOnBook;
    s.lossLimit = lossLimit;
    s.profitOnBook = profitOnBook;
    s.profitLimit = profitLimit;
    s.profitConfirm = 1;
    return s;
}

TEST(StopTrigger, FiresAtTheRightQuoteWithTheRightOrder)
{
    // Trailing moves in whole steps: a short with reference 98, stop 100 and step 1 sees 95.5,
    // moves two steps to stop 98, and fires at 98. With no reference, 103 becomes it, 105 is one
    // step of 2, and the stop goes from 100 to 102. Limit prices start from the entry's price, not
    // the quote, and round to the 0.2 tick on the side that fills more easily: 100.03 becomes
    // 100.2 when buying and 100.0 when selling.
    const std::vector<Case> cases = {
        {"long stop-loss on last", Stop('2', 100, 0, 0), Settings(), {{101}, {100.2}, {100}}, 2, StopKind::Loss, '1',
         false, 100, 100},
        {"short stop-loss on last", Stop('3', 100, 0, 0), Settings(), {{99}, {99.8}, {100.4}}, 2, StopKind::Loss, '0',
         false, 100.4, 100},
        {"long take-profit", Stop('2', 0, 0, 110), Settings(), {{105}, {109.8}, {110}}, 2, StopKind::Profit, '1', false,
         110, 110},
        {"short take-profit", Stop('3', 0, 0, 90), Settings(), {{95}, {90}}, 1, StopKind::Profit, '0', false, 90, 90},
        // reference 104, step 2: 108.5 moves it two steps (stop 104), the fall to 104 fires.
        {"trailing: new high then a fall", Stop('2', 100, 2, 0, 104), Settings(), {{108.5}, {106}, {104}}, 2,
         StopKind::Loss, '1', false, 104, 104},
        {"short trailing: new low then a rise", Stop('3', 100, 1, 0, 98), Settings(), {{95.5}, {96}, {98}}, 2,
         StopKind::Loss, '0', false, 98, 98},
        {"trailing without a reference takes the first last price", Stop('2', 100, 2, 0, 0), Settings(),
         {{103}, {105}, {102}}, 2, StopKind::Loss, '1', false, 102, 102},
        {"a gap through the stop fires at once", Stop('2', 100, 0, 0), Settings(), {{101}, {92}}, 1, StopKind::Loss,
         '1', false, 92, 100},
        {"two quotes must confirm", Stop('2', 100, 0, 0), Settings(2), {{99}, {101}, {99.5}, {99}}, 3,
         StopKind::Loss, '1', false, 99, 100},
        {"a zero last price breaks the confirmation", Stop('2', 100, 0, 0), Settings(2), {{99}, {0}, {99}}, -1,
         StopKind::Loss, '1', false, 0, 0},
        {"short stop on ask 1", Stop('3', 100, 0, 0), Settings(1, true), {{99, 98.8, 99.8}, {99, 98.8, 100}}, 1,
         StopKind::Loss, '0', false, 100, 100},
        {"short stop on ask 1, last when ask is empty", Stop('3', 100, 0, 0), Settings(1, true), {{100.2, 99, 0}}, 0,
         StopKind::Loss, '0', false, 100.2, 100},
        {"stop and profit in one quote: the stop", Stop('2', 100, 0, 97), Settings(), {{98}}, 0, StopKind::Loss, '1',
         false, 98, 100},
        {"short stop as a limit order rounds up", Stop('3', 100.03, 0, 0), Settings(1, false, true), {{100.1}}, 0,
         StopKind::Loss, '0', true, 100.2, 100.03},
        {"long stop as a limit order rounds down", Stop('2', 100.03, 0, 0), Settings(1, false, true), {{99}}, 0,
         StopKind::Loss, '1', true, 100.0, 100.03},
        {"long profit as a limit order on the tick", Stop('2', 0, 0, 110.1), Settings(1, false, false, false, true),
         {{110.2}}, 0, StopKind::Profit, '1', true, 110.0, 110.1},
        {"no quote reaches it", Stop('2', 100, 0, 120), Settings(), {{101}, {119.8}, {100.2}}, -1, StopKind::Loss,
         '1', false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Port port;
        TStopTrigger trigger(port);
        trigger.SetSettings(c.settings);
        const int id = trigger.Add(c.stop);
        // Add returns 0 for a stop it refuses, so a valid id is positive.
        ASSERT_GT(id, 0);
        int firedAt = -1;
        for (size_t i = 0; i < c.quotes.size(); ++i) {
            trigger.OnQuote(kStock, Quote(c.quotes[i]), kDivisor, DWORD(i * 100));
            // Only the first firing is noted; a second order would show up in the size check
            // below.
            if (firedAt < 0 && !port.placed.empty())
                firedAt = int(i);
        }
        EXPECT_EQ(firedAt, c.firedAt);
        if (c.firedAt < 0)
            continue;
        ASSERT_EQ(port.placed.size(), 1u);
        const StopCloseOrder& o = port.placed[0];
        EXPECT_EQ(o.id, id);
        EXPECT_EQ(o.kind, c.kind);
        // The order closes the position, so its side is opposite: '1' sells out a long, '0' buys
        // back a short.
        EXPECT_EQ(o.direction, c.orderDirection);
        EXPECT_EQ(o.limit, c.limit);
        EXPECT_NEAR(o.price, c.price, 1e-9);
        EXPECT_NEAR(o.stopPrice, c.stopPrice, 1e-9);
        EXPECT_EQ(o.volume, 2);
        EXPECT_STREQ(o.code, "SR2705");
    }
}

// From 100 to 1,000,000 is 999,900 / 0.001, nearly a billion steps. The stop rises by the same
// distance, 90 + 999,900 = 999,990, and the port hears of one move, not one for each step.
TEST(StopTrigger, TinyTrailingStepMovesInOneComputation)
{
    Port port;
    TStopTrigger trigger(port);
    trigger.SetSettings(Settings());
    const int id = trigger.Add(Stop('2', 90, 0.001, 0, 100));  // a billion steps
    trigger.OnQuote(kStock, Quote({1e6}), kDivisor, 0);
    const ArmedStop* s = trigger.Find(id);
    ASSERT_NE(s, nullptr);
    EXPECT_NEAR(s->entry.reference, 1e6, 1e-3);
    EXPECT_NEAR(s->entry.stopPrice, 1e6 - 10, 1e-3);
    EXPECT_EQ(port.moved, 1);
    EXPECT_TRUE(port.placed.empty());
}

TEST(StopTrigger, SentStopIsNotSentAgainUntilAnswerOrTimeout)
{
    Port port;
    TStopTrigger trigger(port);
    auto settings = Settings();
    settings.answerTimeoutMs = 1000;
    trigger.SetSettings(settings);
    const int id = trigger.Add(Stop('2', 100, 0, 0));
    trigger.OnQuote(kStock, Quote({99}), kDivisor, 0);
    trigger.OnQuote(kStock, Quote({98}), kDivisor, 10);
    // At 999 ms the answer may still come, so a price further beyond the stop sends nothing.
    trigger.OnQuote(kStock, Quote({97}), kDivisor, 999);
    EXPECT_EQ(port.placed.size(), 1u);
    EXPECT_TRUE(trigger.IsSent(id));
    // No answer in time: armed again, and the next quote beyond the stop sends it once more.
    trigger.OnQuote(kStock, Quote({97}), kDivisor, 1000);
    // Exactly 1000 ms after sending counts as timed out, and the same quote that rearms the stop
    // sends it.
    EXPECT_EQ(port.placed.size(), 2u);
    // A refusal arms it again; an acceptance ends it.
    trigger.OnAnswer(id, false);
    EXPECT_FALSE(trigger.IsSent(id));
    trigger.OnQuote(kStock, Quote({97}), kDivisor, 1100);
    EXPECT_EQ(port.placed.size(), 3u);
    trigger.OnAnswer(id, true);
    EXPECT_EQ(trigger.Find(id), nullptr);
    EXPECT_FALSE(trigger.HasStops(kStock));
    // Far past the timeout, so a stop that had only been marked as sent would fire here again.
    trigger.OnQuote(kStock, Quote({90}), kDivisor, 5000);
    EXPECT_EQ(port.placed.size(), 3u);
}

TEST(StopTrigger, AnswerGivenWhilePlacingEndsTheStopSafely)
{
    struct AnsweringPort : Port {
        TStopTrigger* trigger = nullptr;
        bool PlaceStopOrder(const StopCloseOrder& o) override
        {
            Port::PlaceStopOrder(o);
            // The answer arrives inside OnQuote, before PlaceStopOrder has returned, and removes
            // the stop being handled. The trigger must not use that entry afterwards, and must
            // still reach the second stop.
            trigger->OnAnswer(o.id, true);
            return true;
        }
    } port;
    TStopTrigger trigger(port);
    // The trigger needs the port when it is built, so the way back is set only now.
    port.trigger = &trigger;
    trigger.SetSettings(Settings());
    trigger.Add(Stop('2', 100, 0, 0));
    trigger.Add(Stop('2', 99, 0, 0));
    trigger.OnQuote(kStock, Quote({98}), kDivisor, 0);
    EXPECT_EQ(port.placed.size(), 2u);
    EXPECT_EQ(trigger.Count(), 0u);
}

TEST(StopTrigger, HeldWhileTheLinkIsDownAndSentWhenItReturns)
{
    Port port;
    port.link = false;
    TStopTrigger trigger(port);
    trigger.SetSettings(Settings());
    const int id = trigger.Add(Stop('2', 100, 0, 0));
    trigger.Add(Stop('2', 99, 0, 0));
    trigger.OnQuote(kStock, Quote({98}), kDivisor, 0);
    trigger.OnQuote(kStock, Quote({97}), kDivisor, 10);
    EXPECT_TRUE(port.placed.empty());
    // Two stops over two quotes make four held attempts, but a single notice.
    EXPECT_EQ(port.held.size(), 1u);  // told once
    // A held stop is not marked as sent, so it waits for no answer and goes out with the first
    // quote after the link returns.
    EXPECT_FALSE(trigger.IsSent(id));
    port.link = true;
    trigger.OnQuote(kStock, Quote({97}), kDivisor, 20);
    EXPECT_EQ(port.placed.size(), 2u);
}

TEST(StopTrigger, QuotesOfOtherInstrumentsAndPlacementFailures)
{
    Port port;
    TStopTrigger trigger(port);
    trigger.SetSettings(Settings());
    const int id = trigger.Add(Stop('2', 100, 0, 0));
    // A price of 50 would fire the stop if the instrument were not compared.
    trigger.OnQuote(STKPTR(3, 8), Quote({50}), kDivisor, 0);
    EXPECT_TRUE(port.placed.empty());
    port.accept = false;  // the library refused the order at once: stays armed
    trigger.OnQuote(kStock, Quote({99}), kDivisor, 0);
    EXPECT_FALSE(trigger.IsSent(id));
    port.accept = true;
    // An order refused on the spot starts no waiting time, so the quote one millisecond later
    // tries again.
    trigger.OnQuote(kStock, Quote({99}), kDivisor, 1);
    EXPECT_EQ(port.placed.size(), 1u);
    EXPECT_EQ(trigger.Add(Stop('2', 0, 0, 0)), 0);  // neither price set
    EXPECT_EQ(trigger.Add(Stop('2', 100, 0, 0, 0, 0)), 0);  // no volume
}

}  // namespace
