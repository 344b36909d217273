/*
 * Passes sound names from the thread that queues them to a worker that plays them one after
 * another. Queue stores a name in a slot and Take hands it out, both under m_lock; Run then plays
 * it and sleeps for its length in Wait, which uses m_runLock so that a stop can interrupt it. The
 * worker needs a player, because Play uses it unchecked.
 */
#include "alarms/alarm_sound.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "alarms/alarm_player.h"
#include "market/cache_records.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/paths.h"
#include "platform/tick.h"

namespace alarms {

int WaveDurationMs(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return 0;
    uint32_t byteRate = 0;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const uint32_t size = market::LoadLE32(p + at + 4);
        const std::string_view id = bytes.substr(at, 4);
        if (id == "fmt " && size >= 16 && at + 8 + 16 <= bytes.size())
            byteRate = market::LoadLE32(p + at + 8 + 8);
        // Returns before the size check below, because Play passes at most the first 4096 bytes
        // and the samples may run far beyond them. 176,400 bytes at 88,200 bytes per second give
        // 2000 ms. The 64-bit product avoids overflow, and the cap is ten minutes.
        if (id == "data") {
            if (byteRate == 0)
                return 0;
            return int(std::min<uint64_t>(uint64_t(size) * 1000 / byteRate, 600000));
        }
        if (size > bytes.size() - at - 8)
            return 0;
        // Chunks are padded to an even length, so an odd size skips one byte more.
        at += 8 + size + (size & 1);
    }
    return 0;
}

}  // namespace alarms

using namespace alarms;

TAlarmSound::TAlarmSound(TAlarmPlayer* player, AlarmSoundTiming timing) : m_player(player), m_timing(timing)
{
    std::memset(m_queues, -1, sizeof m_queues);
}

TAlarmSound::~TAlarmSound() { StopSoundThread(); }

bool TAlarmSound::Queue(std::string_view name)
{
    std::lock_guard<std::mutex> guard(m_lock);
    int slot = 0;
    while (slot < kSoundSlots && m_slots[slot].count > 0)
        ++slot;
    if (slot == kSoundSlots)
        return false;
    Slot& s = m_slots[slot];
    const size_t n = std::min(name.size(), size_t(kSoundNameSize - 1));
    std::memcpy(s.name, name.data(), n);
    s.name[n] = 0;
    s.count = kSoundQueues;
    // A slot's count equals the number of queues that still refer to it. While a slot is free, a
    // queue holds at most 19 entries, so find meets a -1 and the write stays inside the array.
    for (auto& queue : m_queues)
        *std::find(queue, queue + kSoundSlots, int8_t(-1)) = int8_t(slot);
    return true;
}

void TAlarmSound::StopAll()
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::memset(m_slots, 0, sizeof m_slots);
    std::memset(m_queues, -1, sizeof m_queues);
}

bool TAlarmSound::Take(char (&name)[kSoundNameSize])
{
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto& queue : m_queues) {
        if (queue[0] < 0)
            continue;
        Slot& s = m_slots[queue[0]];
        std::memmove(queue, queue + 1, kSoundSlots - 1);
        queue[kSoundSlots - 1] = -1;
        // Copied under the lock, since the slot may be reused once its count reaches 0.
        std::memcpy(name, s.name, kSoundNameSize);
        --s.count;
        return true;
    }
    return false;
}

void TAlarmSound::StartSoundThread()
{
    if (m_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> guard(m_runLock);
        m_running = true;
    }
    m_thread = std::thread([this] { Run(); });
}

void TAlarmSound::StopSoundThread()
{
    {
        // Changed under m_runLock, or the worker could test the flag and then sleep past the
        // wake-up.
        std::lock_guard<std::mutex> guard(m_runLock);
        m_running = false;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

bool TAlarmSound::Wait(int ms)
{
    std::unique_lock<std::mutex> lock(m_runLock);
    return !m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !m_running; });
}

void TAlarmSound::Run()
{
    if (!Wait(m_timing.startDelayMs))
        return;
    char name[kSoundNameSize];
    for (;;) {
        int pause = m_timing.idleMs;
        if (Take(name) && name[0]) {
            const uint32_t start = GetTickCount();
            const int length = std::max(m_timing.minPlayMs, Play(name));
            // Time spent in Play counts towards the sound: a wave of 2000 ms that took 30 ms to
            // start leaves a pause of 1970. The unsigned subtraction survives a wrap of the tick
            // count.
            pause = std::max(0, length - int(GetTickCount() - start));
        }
        if (!Wait(pause))
            return;
    }
}

// Starts a beep, or a wave file and returns its length; a file that is gone gives the beep, as the
// system's default sound.
int TAlarmSound::Play(const char* name)
{
    if (std::strcmp(name, kBeepName) != 0) {
        const std::string path = SystemPath(GbkToUtf8(name));
        FileHandle file(FileOpen(path, kFileRead, FileDisposition::OpenExisting));
        if (file.fd() >= 0) {
            char head[4096];
            const int64_t n = FileRead(file.fd(), head, sizeof head);
            m_player->PlayFile(path);
            return n > 0 ? WaveDurationMs(std::string_view(head, size_t(n))) : 0;
        }
    }
    m_player->Beep(kBeepHertz, kBeepMs);
    return 0;
}
