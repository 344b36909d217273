#pragma once

#include <string>

// What the alarm sound worker asks of the sound device. Both calls start a sound and return at once;
// the worker paces the sounds itself. Called on the worker thread only.
class TAlarmPlayer {
public:
    virtual ~TAlarmPlayer() = default;
    virtual void Beep(int hertz, int milliseconds) = 0;
    // path: an existing wave file (a system path).
    virtual void PlayFile(const std::string& path) = 0;
};
