#pragma once

#include <cstdint>

#include "core/ewnd.h"

// The hidden socket window: turns message 883 (wParam socket, lParam event | error << 16 |
// selection serial << 32) into the handlers of the socket's object. Events wait in a queue of
// 32; each is taken off the queue before it is dispatched, so a handler that runs a nested
// message loop never sees an event twice.
class ESockWnd final : public EWnd {
public:
    static constexpr int kQueueSize = 32;

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // Dispatch of one event to the object that owns the socket.
    static void Dispatch(WPARAM wParam, LPARAM lParam);
    int QueuedCount() const { return m_count; }
    int DroppedCount() const { return m_dropped; }

private:
    struct Event {
        WPARAM wParam;
        LPARAM lParam;
    };
    Event m_queue[kQueueSize] = {};
    int m_head = 0;
    int m_count = 0;
    int m_dropped = 0;
};
