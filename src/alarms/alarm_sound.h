#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

class TAlarmPlayer;

namespace alarms {

constexpr int kSoundSlots = 20;
constexpr int kSoundQueues = 3;
constexpr int kSoundNameSize = 260;
constexpr int kBeepHertz = 597;
constexpr int kBeepMs = 500;
// The sound name that means a beep, and the default sound.
constexpr const char* kBeepName = "BEP";
constexpr const char* kDefaultSound = ".\\alarm.wav";

// The worker's pacing: the pause before the first sound, the pause while nothing waits, and the
// least time a sound is given before the next one starts.
struct AlarmSoundTiming {
    int startDelayMs = 1000;
    int idleMs = 1000;
    int minPlayMs = 500;
};

// Length of a RIFF/WAVE image in milliseconds (data bytes / byte rate), 0 when it is not one.
int WaveDurationMs(std::string_view bytes);

}  // namespace alarms

// The alarm sounds: 20 slots of sound names and three FIFO queues of 20 references into them. A queued
// name takes a free slot with a count of 3 and goes into each queue; the worker empties queue 1, then
// 2, then 3, so a burst of alarms is heard as its whole sequence three times. A name that finds no free
// slot is dropped. The worker plays outside the lock and is stopped cooperatively: a flag, a wake-up
// and a join, also in the middle of a long sound.
class TAlarmSound {
public:
    explicit TAlarmSound(TAlarmPlayer* player, alarms::AlarmSoundTiming timing = {});
    ~TAlarmSound();
    TAlarmSound(const TAlarmSound&) = delete;
    TAlarmSound& operator=(const TAlarmSound&) = delete;

    // False when no slot is free (the sound is dropped). Allocates nothing.
    bool Queue(std::string_view name);
    // Empties every slot and queue; a sound already playing is not cut short.
    void StopAll();
    // The next name to play (queue 1 first), false when all queues are empty.
    bool Take(char (&name)[alarms::kSoundNameSize]);

    void StartSoundThread();
    void StopSoundThread();
    bool ThreadRunning() const { return m_thread.joinable(); }

private:
    struct Slot {
        int32_t count;
        char name[alarms::kSoundNameSize];
    };

    void Run();
    int Play(const char* name);
    // False when the worker is to stop.
    bool Wait(int ms);

    TAlarmPlayer* m_player;
    alarms::AlarmSoundTiming m_timing;
    std::mutex m_lock;  // the slots and queues
    Slot m_slots[alarms::kSoundSlots] = {};
    int8_t m_queues[alarms::kSoundQueues][alarms::kSoundSlots];  // slot numbers, -1 empty

    std::mutex m_runLock;
    std::condition_variable m_wake;
    bool m_running = false;
    std::thread m_thread;
};
