#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "alarms/alarm_data.h"
#include "alarms/alarm_file.h"
#include "alarms/alarm_player.h"
#include "alarms/alarm_sound.h"
#include "market/cache_records.h"
#include "market/stkptr.h"
#include "platform/win_types.h"

namespace alarms {
// Posted to the main window (wParam 0, lParam 0).
constexpr UINT kMsgShowTriggered = 2530;
constexpr UINT kMsgRebuildPushList = 2626;
}  // namespace alarms

// The alarm windows as the engine sees them (the windows' layer implements it).
class TAlarmWindows {
public:
    virtual ~TAlarmWindows() = default;
    // Refreshes the triggered-alarm window when it is shown; false when it is not.
    virtual bool RefreshTriggeredIfVisible() = 0;
    virtual void RefreshListIfVisible() = 0;
};

// The alarm engine: the user's price alarms (at most 100, in the user's order), ALARM.SET, the check of
// every quote, and the alarm sounds. One per process, created by the main window. Everything but the
// sound worker runs on the GUI thread.
//
// The per-quote check finds the instrument's alarms through an index by instrument (an open-addressing
// table of packed keys, rebuilt when the list changes), so a quote of an instrument without alarms
// costs one probe, and allocates nothing.
class TAlarm {
public:
    // file: the path of ALARM.SET; notifyWindow: the main window (0: none). Loads the file and starts the
    // sound worker.
    TAlarm(std::string file, HWND notifyWindow, std::unique_ptr<TAlarmPlayer> player,
           int maxAlarms = alarms::kMaxAlarms, alarms::AlarmSoundTiming timing = {});
    // Stops the sound worker and saves.
    ~TAlarm();
    TAlarm(const TAlarm&) = delete;
    TAlarm& operator=(const TAlarm&) = delete;

    // Reads ALARM.SET again (after the market tables were reloaded). A damaged file is reported once and
    // set aside as ALARM.SET.bad before it is next replaced; false when it was damaged or unreadable.
    bool Load();
    // Replaces ALARM.SET atomically; false when it could not be written (the old file is then kept).
    bool Save();
    // After the market tables were reloaded: saves, and takes the list again against the new tables by
    // the market names and codes the alarms were set on (all armed again), whether or not the save
    // succeeded. False when the save failed.
    bool Reload();
    // Tests one instrument's quote against its armed alarms.
    void CheckQuote(STKPTR stock, const REALREC* quote);
    // Re-arms every alarm (the daily reset).
    void ClearTriggered();
    void Nop() {}

    int Count() const { return int(m_alarms.size()); }
    int MaxCount() const { return m_maxAlarms; }
    const AlarmData& At(int index) const { return m_alarms[size_t(index)]; }
    const std::vector<AlarmData>& Alarms() const { return m_alarms; }
    // The alarm appended re-armed: its index, or -1 when the list is full.
    int Add(const AlarmData& alarm);
    // False for an index outside the list.
    bool Remove(int index);
    void Clear();

    bool SoundOn() const { return m_soundOn; }
    bool PopupOn() const { return m_popupOn; }
    void SetSoundOn(bool on) { m_soundOn = on; }
    void SetPopupOn(bool on) { m_popupOn = on; }

    void StopAllSounds() { m_sound.StopAll(); }
    TAlarmSound& Sound() { return m_sound; }
    TAlarmPlayer* Player() const { return m_player.get(); }
    void SetWindows(TAlarmWindows* windows) { m_windows = windows; }
    const std::string& File() const { return m_file; }

private:
    struct Identity {  // the file's names of an alarm's instrument
        char market[9];
        char code[7];
    };
    struct IndexSlot {
        uint32_t key;
        uint16_t first;  // into m_order
        uint16_t count;  // 0: empty slot
    };

    static bool Describe(STKPTR stock, Identity& out);
    std::vector<alarms::AlarmFileRecord> Records() const;
    void TakeRecords(const std::vector<alarms::AlarmFileRecord>& records);
    void RebuildIndex();
    const IndexSlot* Find(uint32_t key) const;
    static uint32_t Test(const AlarmData& alarm, const REALREC& quote, STKPTR stock, double& divisor);
    void Notify();

    std::string m_file;
    HWND m_notify;
    std::unique_ptr<TAlarmPlayer> m_player;
    TAlarmSound m_sound;
    int m_maxAlarms;
    bool m_soundOn = true;
    bool m_popupOn = true;
    bool m_setAside = false;  // the file on disk is damaged: keep a copy before replacing it
    TAlarmWindows* m_windows = nullptr;

    std::vector<AlarmData> m_alarms;
    std::vector<Identity> m_ids;
    // Records of instruments the market tables do not know (yet): written back after the list.
    std::vector<alarms::AlarmFileRecord> m_unresolved;
    std::vector<uint16_t> m_order;  // alarm positions grouped by instrument, list order within
    std::vector<IndexSlot> m_index;
    uint32_t m_indexMask = 0;
};
