/*
 * Gives the alarm tests a private world: a temporary user folder, two small in-memory markets,
 * recorded sounds and recorded message boxes. SetUp registers these with program-wide hooks before
 * a test creates an engine, and TearDown unregisters them before the objects behind them go away.
 * Tests build alarms and quotes with the helpers, feed them to an engine, then look at its list,
 * its sound queue or the file it saved. Engines of one test share the same alarm file, so a later
 * one loads what an earlier one stored.
 */
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "alarms/alarm.h"
#include "alarms/alarm_player.h"
#include "market/market_data.h"
#include "market/market_env.h"
#include "market/market_slots.h"
#include "platform/gbk.h"
#include "platform/message_box.h"

// What the alarm sounds would have played, in order: "BEEP 597 500" or the file's path.
class RecordingPlayer final : public TAlarmPlayer {
public:
    void Beep(int hertz, int ms) override { Record("BEEP " + std::to_string(hertz) + " " + std::to_string(ms)); }
    void PlayFile(const std::string& path) override { Record(path); }

    // Returns a copy made under the lock, so the caller can compare it while another thread goes
    // on recording.
    std::vector<std::string> Played()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_played;
    }
    bool WaitFor(size_t count, int ms = 5000)
    {
        std::unique_lock<std::mutex> l(m_lock);
        // Sounds recorded before the call count too, since the condition is tested before waiting.
        // The result is false if fewer than count have come by the timeout.
        return m_changed.wait_for(l, std::chrono::milliseconds(ms), [&] { return m_played.size() >= count; });
    }

private:
    void Record(std::string s)
    {
        {
            // The inner scope releases the lock before the notify, so a woken waiter need not
            // block on it again.
            std::lock_guard<std::mutex> g(m_lock);
            m_played.push_back(std::move(s));
        }
        m_changed.notify_all();
    }
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_played;
};

// Counts the checks that fired (the engine refreshes the alarm list after each).
class WindowsSpy final : public TAlarmWindows {
public:
    bool RefreshTriggeredIfVisible() override { return false; }
    void RefreshListIfVisible() override { ++fires; }
    int fires = 0;
};

// A user folder with two markets: "SHFE" (market 0: cu2601 and al2602 in cents, 40 more instruments
// "s10".."s49") and "DCE" (market 1: m2605 in whole units); message boxes are answered and kept.
class AlarmFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device rd;
        for (;;) {
            m_root = std::filesystem::temp_directory_path() / ("vemo_alarms_" + std::to_string(rd()));
            // create_directory returns false for a folder that already exists, so a name in use by
            // another run leads to a new random number instead of a shared folder.
            if (std::filesystem::create_directory(m_root))
                break;
        }
        market::SetUserFolder(m_root.string() + "/");
        m_shfe = std::make_unique<TMarketData>(0, Market("SHFE", "shf"), m_root.string() + "/");
        m_dce = std::make_unique<TMarketData>(1, Market("DCE", "dce"), m_root.string() + "/");
        Name(*m_shfe, 0, "cu2601", "沪铜", 100);
        Name(*m_shfe, 1, "al2602", "沪铝", 100);
        // Index and code number agree, so s7 sits at index 7. With the two named contracts this
        // fills indexes 0 to 49, the 50 set as the count below.
        for (int i = 2; i < 50; ++i)
            Name(*m_shfe, i, ("s" + std::to_string(i)).c_str(), "", 100);
        m_shfe->SetCount(50);
        Name(*m_dce, 0, "m2605", "豆粕", 1);
        m_dce->SetCount(1);
        market::SetStoreAt(0, m_shfe.get());
        market::SetStoreAt(1, m_dce.get());
        // The answer is read when a box appears, so a test can change it between two calls. The
        // handler captures this fixture and must be removed before the fixture ends.
        SetMessageBoxHandler([this](HWND, const std::string& text, const std::string&, UINT) {
            boxes.push_back(text);
            return answer;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHandler({});
        // The market table was given plain pointers, so they are cleared before the stores are
        // destroyed.
        market::SetStoreAt(0, nullptr);
        market::SetStoreAt(1, nullptr);
        m_shfe.reset();
        m_dce.reset();
        market::SetUserFolder({});
        std::error_code ec;
        // With the error code a failed deletion is ignored instead of throwing out of TearDown.
        std::filesystem::remove_all(m_root, ec);
    }

    static TMarketInfo Market(const char* folder, const char* ext)
    {
        TMarketInfo info;
        info.folder = folder;
        info.extension = ext;
        info.kind = 2;
        info.capacity = 100;
        info.classCount = 1;
        return info;
    }
    static void Name(TMarketData& store, int i, const char* code, const char* nameUtf8, uint32_t divisor)
    {
        NAMETBL& r = store.Names()[i];
        r = NAMETBL{};
        // The record was just zeroed and at most size - 1 bytes are copied, so the text stays
        // terminated even when it is cut.
        std::memcpy(r.code, code, std::min(std::strlen(code), sizeof r.code - 1));
        const std::string name = Utf8ToGbk(nameUtf8);
        std::memcpy(r.name, name.data(), std::min(name.size(), sizeof r.name - 1));
        r.market = uint8_t(store.Market());
        // The divisor scales whole-number prices: with 100 a quote of 1000 means 10.00, with 1 it
        // means 1000.
        r.divisor = divisor;
        r.index = int16_t(i);
    }

    std::string File() const { return (m_root / "ALARM.SET").string(); }
    std::string Path(const std::string& name) const { return (m_root / name).string(); }
    static void Write(const std::string& path, const std::string& bytes)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    static std::string Read(const std::string& path)
    {
        // A file that cannot be opened reads as an empty string.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // A short PCM wave file (msLength long at 8000 bytes a second).
    std::string Wave(const std::string& name, uint32_t msLength = 1, uint32_t claimedMs = 0)
    {
        const uint32_t rate = 8000;
        const uint32_t data = rate * msLength / 1000;
        // The header can claim a longer sound than the file holds: msLength 1 writes 8 data bytes,
        // and claimedMs 1000 makes both size fields speak of 8000.
        const uint32_t claimed = claimedMs ? rate * claimedMs / 1000 : data;
        std::string w = "RIFF";
        // Appends the low n bytes of v, lowest first, as RIFF files need: le(16, 4) gives 10 00 00
        // 00 in hex.
        auto le = [&w](uint32_t v, int n) {
            for (int i = 0; i < n; ++i)
                w.push_back(char(v >> (8 * i)));
        };
        // The 36 bytes are "WAVE" (4), the format chunk with its head (24) and the head of the
        // data chunk (8).
        le(36 + claimed, 4);
        w += "WAVEfmt ";
        le(16, 4), le(1, 2), le(1, 2), le(rate, 4), le(rate, 4), le(1, 2), le(8, 2);
        w += "data";
        le(claimed, 4);
        // Unsigned 8-bit samples have their middle at 0x80, so the data is silence.
        w += std::string(data, '\x80');
        Write(Path(name), w);
        return Path(name);
    }

    static AlarmData Alarm(uint8_t market, int index) { return alarms::NewAlarm(STKPTR(market, index)); }
    static REALREC Quote(uint32_t last, float volume = 0, float lastVolume = 0, float amount = 0)
    {
        REALREC q{};
        q.last = last;
        q.volume = volume;
        // The last trade's volume travels in value32; volume holds the day's total.
        q.value32 = lastVolume;
        q.amountOrInterest = amount;
        return q;
    }
    // An engine without sound worker and without main window.
    std::unique_ptr<TAlarm> Engine(int maxAlarms = alarms::kMaxAlarms)
    {
        return std::make_unique<TAlarm>(File(), 0, nullptr, maxAlarms);
    }
    // The names the queues hold, in the order the worker would take them.
    static std::vector<std::string> Drain(TAlarm& engine)
    {
        std::vector<std::string> out;
        char name[alarms::kSoundNameSize];
        // Take removes what it returns, so a second Drain shows just the sounds queued since the
        // first.
        while (engine.Sound().Take(name))
            out.push_back(name);
        return out;
    }

    std::filesystem::path m_root;
    std::unique_ptr<TMarketData> m_shfe;
    std::unique_ptr<TMarketData> m_dce;
    std::vector<std::string> boxes;
    int answer = IDOK;
};
