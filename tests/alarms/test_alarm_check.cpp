// The per-quote check: which quote fires an alarm, with which reasons, once until it is armed again,
// and what it queues to be heard.
#include "alarm_fixture.h"

namespace {

// The fields follow the parameter order of Quote. Prices are whole numbers in the instrument's
// units: for cu2601, with divisor 100, 1000 is 10.00.
struct Q {
    uint32_t last;
    float volume, lastVolume, amount;
};

// One row is one alarm and the quotes it sees in turn. The flags are those expected after the last
// quote, not just at the moment of firing.
struct CheckCase {
    const char* what;
    float priceUpper, priceLower, lastVolumeUpper, volumeUpper, amountUpper;  // NAN: unset
    std::vector<Q> quotes;
    int firesAt;  // index into quotes, -1: never
    uint32_t flags;
};

float U() { return alarms::Unset(); }

}  // namespace

class AlarmCheck : public AlarmFolder {};

TEST_F(AlarmCheck, FiresAtTheFirstQuoteThatMeetsAConditionAndOnlyOnce)
{
    // The flag bits are 0x01 upper price, 0x02 lower price, 0x10 last-trade volume, 0x20 day
    // volume and 0x40 amount or open interest. Limits are inclusive. The rows at 10.10 and 10.20
    // guard the rounding: 10.1f is slightly above 10.10 and 10.2f slightly below 10.20, so
    // comparing the float limit with a double price would miss both. In the row with several
    // reasons 9.50 reaches 9.00, 9 reaches 5 and 100 reaches 100, giving 0x31.
    const std::vector<CheckCase> cases = {
        {"no price yet fires nothing, whatever the volumes", U(), U(), 1, 1, 1, {{0, 500, 500, 500}}, -1, 0},
        {"upper 10.00 fires at exactly 10.00", 10.0f, U(), U(), U(), U(), {{999, 0, 0, 0}, {1000, 0, 0, 0}}, 1, 0x01},
        {"lower 10.00 fires at exactly 10.00", U(), 10.0f, U(), U(), U(), {{1001, 0, 0, 0}, {1000, 0, 0, 0}}, 1, 0x02},
        {"upper 10.10 fires at 10.10, though the double 10.10 lies below the float", 10.1f, U(), U(), U(), U(),
         {{1009, 0, 0, 0}, {1010, 0, 0, 0}}, 1, 0x01},
        {"upper 10.30 fires at 10.30", 10.3f, U(), U(), U(), U(), {{1030, 0, 0, 0}}, 0, 0x01},
        {"lower 10.20 not yet at 10.21", U(), 10.2f, U(), U(), U(), {{1021, 0, 0, 0}, {1020, 0, 0, 0}}, 1, 0x02},
        {"stays fired when the price comes back", 10.0f, U(), U(), U(), U(),
         {{1000, 0, 0, 0}, {900, 0, 0, 0}, {1100, 0, 0, 0}}, 0, 0x01},
        {"last-trade volume", U(), U(), 50, U(), U(), {{1000, 10, 49, 0}, {1000, 60, 50, 0}}, 1, 0x10},
        {"day volume", U(), U(), U(), 1e6f, U(), {{1000, 999999, 0, 0}, {1000, 1e6f, 0, 0}}, 1, 0x20},
        {"amount or open interest", U(), U(), U(), U(), 3e5f, {{1000, 0, 0, 2e5f}, {1000, 0, 0, 3.5e5f}}, 1, 0x40},
        {"every reason that holds is kept", 9.0f, U(), 5, 100, U(), {{950, 100, 9, 0}}, 0, 0x01 | 0x10 | 0x20},
        {"nothing set above the quote", 20.0f, 5.0f, U(), U(), U(), {{1000, 0, 0, 0}, {1999, 0, 0, 0}}, -1, 0},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(File());  // the last case's engine saved its alarm
        auto engine = Engine();
        WindowsSpy spy;
        engine->SetWindows(&spy);
        AlarmData a = Alarm(0, 0);
        a.priceUpper = c.priceUpper, a.priceLower = c.priceLower, a.lastVolumeUpper = c.lastVolumeUpper;
        a.volumeUpper = c.volumeUpper, a.amountUpper = c.amountUpper;
        // Add returns the new alarm's index; 0 also proves that the list started empty.
        ASSERT_EQ(engine->Add(a), 0);
        int firedAt = -1;
        SYSTEMTIME firstTime{};
        for (size_t i = 0; i < c.quotes.size(); ++i) {
            const REALREC q = Quote(c.quotes[i].last, c.quotes[i].volume, c.quotes[i].lastVolume, c.quotes[i].amount);
            engine->CheckQuote(STKPTR(0, 0), &q);
            // Notes the first quote after which the flags are set; later quotes still run, to show
            // that they change nothing.
            if (firedAt < 0 && engine->At(0).triggerFlags) {
                firedAt = int(i);
                firstTime = engine->At(0).triggerTime;
            }
        }
        EXPECT_EQ(firedAt, c.firesAt);
        EXPECT_EQ(engine->At(0).triggerFlags, c.flags);
        EXPECT_EQ(spy.fires, c.firesAt < 0 ? 0 : 1);
        if (firedAt >= 0) {
            EXPECT_NE(firstTime.wYear, 0);
            // Compares the time noted at the first firing with the one held after the last quote:
            // a fired alarm keeps its original time.
            EXPECT_EQ(std::memcmp(&firstTime, &engine->At(0).triggerTime, sizeof firstTime), 0);
        }
        // The spy is declared after the engine and so is destroyed first; the engine must let go
        // of it before that.
        engine->SetWindows(nullptr);
    }
}

TEST_F(AlarmCheck, OnlyTheInstrumentsOwnQuotesCountAndARearmedAlarmFiresAgain)
{
    auto engine = Engine();
    WindowsSpy spy;
    engine->SetWindows(&spy);
    AlarmData a = Alarm(0, 1);
    a.priceUpper = 10.0f;
    engine->Add(a);
    const REALREC high = Quote(2000);
    // 2000 is 20.00 for al2602, well over the limit of 10.00, so the instrument key alone keeps
    // these first two quotes from firing.
    engine->CheckQuote(STKPTR(1, 1), &high);  // same index, other market
    engine->CheckQuote(STKPTR(0, 0), &high);  // same market, other instrument
    EXPECT_EQ(engine->At(0).triggerFlags, 0u);
    engine->CheckQuote(STKPTR(0, 1), &high);
    EXPECT_EQ(engine->At(0).triggerFlags, 0x01u);
    // The condition still holds, but the alarm has already fired, so the count stays at 1.
    engine->CheckQuote(STKPTR(0, 1), &high);
    EXPECT_EQ(spy.fires, 1);

    engine->ClearTriggered();  // the daily reset
    EXPECT_EQ(engine->At(0).triggerFlags, 0u);
    EXPECT_EQ(engine->At(0).triggerTime.wYear, 0);
    engine->CheckQuote(STKPTR(0, 1), &high);
    EXPECT_EQ(engine->At(0).triggerFlags, 0x01u);
    EXPECT_EQ(spy.fires, 2);

    // Adding arms whatever it is given; removing takes the instrument out of the index.
    AlarmData fired = engine->At(0);
    // The copy carries set flags and a trigger time, yet the alarm is stored unfired, at index 1
    // behind the original.
    ASSERT_EQ(engine->Add(fired), 1);
    EXPECT_EQ(engine->At(1).triggerFlags, 0u);
    // Taken from the back, so index 0 still names the original alarm afterwards. The next two
    // calls cover an empty list and a negative index, which are refused with false.
    EXPECT_TRUE(engine->Remove(1));
    EXPECT_TRUE(engine->Remove(0));
    EXPECT_FALSE(engine->Remove(0));
    EXPECT_FALSE(engine->Remove(-1));
    engine->CheckQuote(STKPTR(0, 1), &high);
    EXPECT_EQ(spy.fires, 2);
    engine->SetWindows(nullptr);
}

TEST_F(AlarmCheck, QueuesTheSoundsOfOneQuoteThenTheBeepThreeTimesOver)
{
    const std::string a = Wave("a.wav"), b = Wave("b.wav");
    auto engine = Engine();
    AlarmData first = Alarm(0, 0), second = Alarm(0, 0), other = Alarm(0, 1);
    // The quote below is 5.00 with a volume of 10: the first alarm fires by price and the second
    // by volume. The third has a limit that 5.00 would also meet, but belongs to another
    // instrument and must stay silent.
    first.priceUpper = second.volumeUpper = other.priceUpper = 1.0f;
    std::strcpy(first.sound, a.c_str());
    std::strcpy(second.sound, b.c_str());
    engine->Add(first);
    engine->Add(other);
    engine->Add(second);
    const REALREC q = Quote(500, 10);
    engine->CheckQuote(STKPTR(0, 0), &q);
    // One round holds the fired alarms' files in list order and then a single beep. The whole
    // round repeats three times, not each sound by itself, which makes nine entries.
    EXPECT_EQ(Drain(*engine), (std::vector<std::string>{a, b, "BEP", a, b, "BEP", a, b, "BEP"}));

    // Sound off: the beep alone. A sound file that is gone: the beep, then the default sound.
    engine->ClearTriggered();
    engine->SetSoundOn(false);
    engine->CheckQuote(STKPTR(0, 0), &q);
    // Two alarms fire again, but they share one beep in each of the three rounds.
    EXPECT_EQ(Drain(*engine), (std::vector<std::string>{"BEP", "BEP", "BEP"}));
    engine->ClearTriggered();
    engine->SetSoundOn(true);
    // The file vanishes after the alarm was added, so this shows that its existence is checked
    // when the alarm fires. The first alarm's file is still there and keeps its place before the
    // beep.
    std::filesystem::remove(b);
    engine->CheckQuote(STKPTR(0, 0), &q);
    const std::string d = alarms::kDefaultSound;
    EXPECT_EQ(Drain(*engine), (std::vector<std::string>{a, "BEP", d, a, "BEP", d, a, "BEP", d}));
}

TEST_F(AlarmCheck, TheListHoldsAHundredAlarms)
{
    auto engine = Engine();
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(engine->Add(Alarm(0, i % 50)), i);
    // A full list refuses the alarm with -1 and keeps its count.
    EXPECT_EQ(engine->Add(Alarm(0, 0)), -1);
    EXPECT_EQ(engine->Count(), 100);
    // Fifty instruments of two alarms each: a quote fires its own two only.
    for (int i = 0; i < 100; ++i) {
        // Moves the front alarm to the back with a price limit set. After 100 turns every alarm
        // has been changed once and the order is as before, while the lookup by instrument has
        // been through 100 removals and additions. Removing first matters: the list is full, so
        // Add would fail otherwise.
        AlarmData a = engine->At(0);
        a.priceUpper = 1.0f;
        engine->Remove(0);
        engine->Add(a);
    }
    const REALREC q = Quote(1000);
    // Index 7 was given to the alarms added for i = 7 and i = 57. The price of 10.00 would meet
    // the limit of 1.00 for the other 98 as well, so a lookup that mixed up instruments would show
    // in the count.
    engine->CheckQuote(STKPTR(0, 7), &q);
    int fired = 0;
    for (const AlarmData& a : engine->Alarms())
        fired += a.triggerFlags != 0;
    EXPECT_EQ(fired, 2);
}
