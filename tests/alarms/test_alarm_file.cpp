// ALARM.SET: the round trip, the older format, damaged files kept and reported, records of unknown
// instruments kept, and a save that is killed or fails leaves a whole file.
#include "alarm_fixture.h"

#include <csignal>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

#include "alarms/alarm_file.h"
#include "platform/files.h"

namespace {

using alarms::AlarmFileRecord;

AlarmFileRecord Record(const char* market, const char* code, float upper, const char* sound = "")
{
    AlarmFileRecord r{};
    std::strcpy(r.market, market);
    std::strcpy(r.code, code);
    for (float& t : r.thresholds)
        t = alarms::Unset();
    r.thresholds[0] = upper;
    std::strcpy(r.sound, sound);
    return r;
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, 4) == 0; }

}  // namespace

class AlarmFile : public AlarmFolder {};

TEST_F(AlarmFile, RoundTripKeepsOrderThresholdsSoundsAndOptions)
{
    const std::string wave = Wave("ring.wav");
    {
        auto engine = Engine();
        AlarmData a = Alarm(0, 1), b = Alarm(1, 0), c = Alarm(0, 0);
        a.priceUpper = 12.5f;
        a.priceLower = 9.75f;
        std::strcpy(a.sound, wave.c_str());
        b.volumeUpper = 1e6f;
        b.amountUpper = 250000;
        c.lastVolumeUpper = 30;
        engine->Add(a);
        engine->Add(b);
        engine->Add(c);
        engine->SetSoundOn(false);
        const REALREC q = Quote(2000);
        engine->CheckQuote(STKPTR(0, 1), &q);  // fired: not stored
    }  // the destructor saves
    const std::string bytes = Read(File());
    ASSERT_EQ(bytes.size(), 10u + 3 * 296u);
    EXPECT_EQ(bytes.substr(0, 6), "VMAS04");
    EXPECT_EQ(bytes[6], 2);  // pop-up on, sound off
    EXPECT_EQ(std::string(bytes.data() + 10), "SHFE");
    EXPECT_EQ(std::string(bytes.data() + 19), "al2602");

    auto engine = Engine();
    ASSERT_EQ(engine->Count(), 3);
    EXPECT_FALSE(engine->SoundOn());
    EXPECT_TRUE(engine->PopupOn());
    EXPECT_TRUE(engine->At(0).stock == STKPTR(0, 1));
    EXPECT_TRUE(engine->At(1).stock == STKPTR(1, 0));
    EXPECT_TRUE(engine->At(2).stock == STKPTR(0, 0));
    EXPECT_EQ(engine->At(0).triggerFlags, 0u);
    EXPECT_EQ(engine->At(0).priceUpper, 12.5f);
    EXPECT_EQ(engine->At(0).priceLower, 9.75f);
    EXPECT_TRUE(SameBits(engine->At(0).volumeUpper, alarms::Unset()));
    EXPECT_STREQ(engine->At(0).sound, wave.c_str());
    EXPECT_EQ(engine->At(1).volumeUpper, 1e6f);
    EXPECT_EQ(engine->At(1).amountUpper, 250000.0f);
    EXPECT_EQ(engine->At(2).lastVolumeUpper, 30.0f);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(AlarmFile, OlderFormatAndRecordsOfUnknownInstrumentsAndAMissingSound)
{
    // "VMAS03": 36-byte records without sound; an unknown instrument between two known ones.
    std::string old = std::string("VMAS03") + std::string("\x03\0\0\0", 4);
    for (const AlarmFileRecord& r : {Record("shfe", "CU2601", 11), Record("SHFE", "zz9999", 12), Record("DCE", "m2605", 13)})
        old.append(reinterpret_cast<const char*>(&r), alarms::kRecordSize03);
    Write(File(), old);
    {
        auto engine = Engine();
        ASSERT_EQ(engine->Count(), 2);  // packed together, names compared without case
        EXPECT_TRUE(engine->At(0).stock == STKPTR(0, 0));
        EXPECT_EQ(engine->At(0).priceUpper, 11.0f);
        EXPECT_EQ(engine->At(0).sound[0], 0);
        EXPECT_TRUE(engine->At(1).stock == STKPTR(1, 0));
        EXPECT_EQ(engine->At(1).priceUpper, 13.0f);
    }
    // Saved as "VMAS04"; the unknown instrument's record is written back after the list, so that a
    // start before the market tables arrive loses nothing.
    std::string bytes = Read(File());
    ASSERT_EQ(bytes.size(), 10u + 3 * 296u);
    EXPECT_EQ(bytes.substr(0, 6), "VMAS04");
    EXPECT_EQ(std::string(bytes.data() + 10 + 2 * 296 + 9), "zz9999");

    // A sound file that no longer exists is forgotten.
    std::string withSound = std::string("VMAS04") + std::string("\x03\0\0\0", 4);
    const AlarmFileRecord gone = Record("SHFE", "al2602", 1, "/no/such/file.wav");
    withSound.append(reinterpret_cast<const char*>(&gone), sizeof gone);
    Write(File(), withSound);
    auto engine = Engine();
    ASSERT_EQ(engine->Count(), 1);
    EXPECT_EQ(engine->At(0).sound[0], 0);
}

TEST_F(AlarmFile, WithoutMarketTablesTheRecordsSurviveUntilTheTablesArrive)
{
    {
        auto engine = Engine();
        AlarmData a = Alarm(0, 1);
        a.priceUpper = 5;
        engine->Add(a);
    }
    market::SetStoreAt(0, nullptr);
    market::SetStoreAt(1, nullptr);
    {
        auto engine = Engine();
        EXPECT_EQ(engine->Count(), 0);
    }  // saved with no tables
    market::SetStoreAt(0, m_shfe.get());
    market::SetStoreAt(1, m_dce.get());
    auto engine = Engine();
    ASSERT_EQ(engine->Count(), 1);
    EXPECT_TRUE(engine->At(0).stock == STKPTR(0, 1));
}

TEST_F(AlarmFile, HeadOnlyKeepsTheDefaultOptions)
{
    Write(File(), std::string("VMAS04") + std::string(4, '\0'));
    auto engine = Engine();
    EXPECT_EQ(engine->Count(), 0);
    EXPECT_TRUE(engine->SoundOn());
    EXPECT_TRUE(engine->PopupOn());
    EXPECT_TRUE(boxes.empty());
}

// A file cut inside a record, one of an unknown magic, and one of 150 records (more than the list
// holds) are read as far as they go, reported once, and set aside whole before they are replaced.
TEST_F(AlarmFile, DamagedFilesAreReportedAndKeptNeverEmptied)
{
    std::string many = std::string("VMAS04") + std::string("\x03\0\0\0", 4);
    for (int i = 0; i < 150; ++i) {
        const AlarmFileRecord r = Record("SHFE", ("s" + std::to_string(10 + i % 40)).c_str(), float(i));
        many.append(reinterpret_cast<const char*>(&r), sizeof r);
    }
    struct Damage {
        const char* what;
        std::string bytes;
        int loaded;
    };
    const std::vector<Damage> cases = {
        {"cut inside the third record", many.substr(0, 10 + 2 * 296 + 100), 2},
        {"unknown magic", "VMAS05" + many.substr(6, 2 * 296 + 4), 0},
        {"a cut head", many.substr(0, 8), 0},
        {"150 records", many, 100},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        std::filesystem::remove(File() + ".bad");
        Write(File(), c.bytes);
        {
            auto engine = Engine();
            EXPECT_EQ(engine->Count(), c.loaded);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].find("ALARM.SET.bad"), std::string::npos);
            EXPECT_EQ(Read(File()), c.bytes);  // untouched until saved
        }
        EXPECT_EQ(Read(File() + ".bad"), c.bytes);
        const alarms::AlarmFileImage saved = alarms::DecodeAlarmFile(Read(File()), 1000);
        EXPECT_EQ(saved.state, alarms::AlarmFileState::Loaded);
        EXPECT_EQ(saved.records.size(), size_t(c.loaded));
        // The next start finds a whole file and says nothing.
        boxes.clear();
        auto again = Engine();
        EXPECT_TRUE(boxes.empty());
    }
}

TEST_F(AlarmFile, AFailedSaveLeavesTheOldFile)
{
    {
        auto engine = Engine();
        engine->Add(Alarm(0, 0));
    }
    const std::string before = Read(File());
    auto engine = Engine();
    engine->Add(Alarm(0, 1));
    for (int step = 1; step <= 3; ++step) {
        SCOPED_TRACE(step);
        platform_test::FailAtomicWriteStep(step);
        EXPECT_FALSE(engine->Save());
        platform_test::FailAtomicWriteStep(0);
        EXPECT_EQ(Read(File()), before);
    }
    EXPECT_TRUE(engine->Save());
    EXPECT_EQ(Read(File()).size(), 10u + 2 * 296u);
}

// A process killed (SIGKILL) while it saves over and over leaves either the old or the new list.
TEST_F(AlarmFile, KilledDuringSaveLeavesAWholeFile)
{
    {
        auto engine = Engine();
        engine->Add(Alarm(0, 0));
    }
    for (int round = 0; round < 5; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            TAlarm engine(File(), 0, nullptr);
            for (int i = 0;; ++i) {
                if (i % 2)
                    engine.Add(Alarm(0, 1));
                else if (engine.Count() > 1)
                    engine.Remove(engine.Count() - 1);
                engine.Save();
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30 + 17 * round));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        const alarms::AlarmFileImage image = alarms::DecodeAlarmFile(Read(File()), 1000);
        EXPECT_EQ(image.state, alarms::AlarmFileState::Loaded);
        EXPECT_GE(image.records.size(), 1u);
        EXPECT_LE(image.records.size(), 2u);
    }
}

// New market tables move an instrument to another index: the alarm follows its code, also when the
// save that comes with it fails, and an instrument the new tables lack is kept for later tables.
TEST_F(AlarmFile, ReloadFollowsTheCodesIntoNewTablesWithoutLosingAnAlarm)
{
    auto engine = Engine();
    AlarmData al = Alarm(0, 1), m = Alarm(1, 0);
    al.priceUpper = 7;
    m.volumeUpper = 9;
    engine->Add(al);
    engine->Add(m);
    const REALREC q = Quote(900, 10);
    engine->CheckQuote(STKPTR(1, 0), &q);
    ASSERT_NE(engine->At(1).triggerFlags, 0u);

    // The new tables: al2602 now at index 5, s5 at index 1; DCE gone.
    Name(*m_shfe, 1, "s5", "", 100);
    Name(*m_shfe, 5, "al2602", "沪铝", 100);
    m_shfe->NamesChanged();
    market::SetStoreAt(1, nullptr);
    platform_test::FailAtomicWriteStep(1);
    EXPECT_FALSE(engine->Reload());
    platform_test::FailAtomicWriteStep(0);
    ASSERT_EQ(engine->Count(), 1);
    EXPECT_TRUE(engine->At(0).stock == STKPTR(0, 5));
    EXPECT_EQ(engine->At(0).priceUpper, 7.0f);

    // DCE comes back: the m2605 alarm returns, armed.
    market::SetStoreAt(1, m_dce.get());
    EXPECT_TRUE(engine->Reload());
    ASSERT_EQ(engine->Count(), 2);
    EXPECT_TRUE(engine->At(1).stock == STKPTR(1, 0));
    EXPECT_EQ(engine->At(1).volumeUpper, 9.0f);
    EXPECT_EQ(engine->At(1).triggerFlags, 0u);
    EXPECT_EQ(alarms::DecodeAlarmFile(Read(File()), 100).records.size(), 2u);
}
