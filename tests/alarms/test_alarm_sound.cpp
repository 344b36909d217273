// The sound worker: twenty slots heard three times over, what does not fit is dropped, and stopping is
// prompt also in the middle of a long sound.
#include "alarm_fixture.h"

#include <thread>

namespace {

// The worker's first second as the program has it, then fast pacing so that sixty sounds take no time;
// the order does not depend on it.
constexpr alarms::AlarmSoundTiming kFast{1000, 5, 1};

}  // namespace

class AlarmSound : public AlarmFolder {};

TEST_F(AlarmSound, TwentyFiveTriggersInOneSecondPlayTheTwentyThatFitInOrderThreeTimes)
{
    auto player = std::make_unique<RecordingPlayer>();
    RecordingPlayer& heard = *player;
    TAlarm engine(File(), 0, std::move(player), alarms::kMaxAlarms, kFast);
    std::vector<std::string> waves;
    for (int i = 0; i < 25; ++i) {
        waves.push_back(Wave("s" + std::to_string(i) + ".wav"));
        AlarmData a = Alarm(0, 2 + i);
        a.priceUpper = 1.0f;
        std::strcpy(a.sound, waves.back().c_str());
        engine.Add(a);
    }
    // 25 quotes fire 25 alarms before the worker wakes: each queues its sound and a beep, so the 20
    // slots take the first ten pairs and the rest is dropped.
    const REALREC q = Quote(500);
    for (int i = 0; i < 25; ++i)
        engine.CheckQuote(STKPTR(0, 2 + i), &q);
    std::vector<std::string> round;
    for (int i = 0; i < 10; ++i) {
        round.push_back(waves[size_t(i)]);
        round.push_back("BEEP 597 500");
    }
    std::vector<std::string> expected;
    for (int r = 0; r < 3; ++r)
        expected.insert(expected.end(), round.begin(), round.end());
    ASSERT_TRUE(heard.WaitFor(60));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(heard.Played(), expected);

    // The slots are free again once heard: the next alarm is heard (its own sound, the beep, 3 times).
    AlarmData late = Alarm(0, 30);
    late.volumeUpper = 1;
    engine.Add(late);
    const REALREC busy = Quote(500, 10);
    engine.CheckQuote(STKPTR(0, 30), &busy);
    ASSERT_TRUE(heard.WaitFor(66));
    const std::vector<std::string> played = heard.Played();
    // The default sound is missing here: it is heard as the beep.
    EXPECT_EQ(std::vector<std::string>(played.begin() + 60, played.end()),
              std::vector<std::string>(6, "BEEP 597 500"));
}

TEST_F(AlarmSound, StopAllDropsWhatWaitsIncludingTheRepeats)
{
    TAlarmSound sound(nullptr);
    ASSERT_TRUE(sound.Queue("x.wav"));
    ASSERT_TRUE(sound.Queue(alarms::kBeepName));
    char name[alarms::kSoundNameSize];
    ASSERT_TRUE(sound.Take(name));
    EXPECT_STREQ(name, "x.wav");
    sound.StopAll();
    EXPECT_FALSE(sound.Take(name));
    // All twenty slots are free again.
    for (int i = 0; i < alarms::kSoundSlots; ++i)
        EXPECT_TRUE(sound.Queue("y.wav"));
    EXPECT_FALSE(sound.Queue("z.wav"));
}

TEST_F(AlarmSound, StoppingInTheMiddleOfALongSoundIsPromptAndJoinsTheWorker)
{
    const std::string longWave = Wave("long.wav", 1, 60000);  // claims a minute
    auto player = std::make_unique<RecordingPlayer>();
    RecordingPlayer& heard = *player;
    auto engine = std::make_unique<TAlarm>(File(), 0, std::move(player), alarms::kMaxAlarms,
                                           alarms::AlarmSoundTiming{0, 5, 500});
    AlarmData a = Alarm(0, 0);
    a.priceUpper = 1.0f;
    std::strcpy(a.sound, longWave.c_str());
    engine->Add(a);
    const REALREC q = Quote(500);
    engine->CheckQuote(STKPTR(0, 0), &q);
    ASSERT_TRUE(heard.WaitFor(1));
    EXPECT_EQ(heard.Played()[0], longWave);

    const auto start = std::chrono::steady_clock::now();
    engine->Sound().StopSoundThread();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::milliseconds(500));
    EXPECT_FALSE(engine->Sound().ThreadRunning());
    EXPECT_EQ(heard.Played().size(), 1u);  // nothing else was started
    engine.reset();                        // the destructor's stop finds no worker
}

TEST(AlarmWave, LengthComesFromTheByteRateAndTheDataChunk)
{
    auto le = [](std::string& w, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            w.push_back(char(v >> (8 * i)));
    };
    std::string w = "RIFF";
    le(w, 0, 4);
    w += "WAVEfmt ";
    le(w, 16, 4), le(w, 1, 2), le(w, 2, 2), le(w, 44100, 4), le(w, 176400, 4), le(w, 4, 2), le(w, 16, 2);
    std::string listed = w + "LIST";
    le(listed, 3, 4);
    listed += "abc";
    listed.push_back(0);  // padding of the odd chunk
    w += "data";
    le(w, 88200, 4);
    EXPECT_EQ(alarms::WaveDurationMs(w), 500);
    listed += "data";
    le(listed, 176400, 4);
    EXPECT_EQ(alarms::WaveDurationMs(listed), 1000);
    EXPECT_EQ(alarms::WaveDurationMs("RIFF"), 0);
    EXPECT_EQ(alarms::WaveDurationMs(w.substr(0, 30)), 0);  // cut inside fmt
    std::string lying = w.substr(0, 12) + "junk";
    le(lying, 0xFFFFFFF0u, 4);
    EXPECT_EQ(alarms::WaveDurationMs(lying), 0);
}
