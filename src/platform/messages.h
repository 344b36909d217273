#pragma once

#include <cstdint>
#include <vector>

#include "platform/win_types.h"

// Numbered messages between the terminal's objects, delivered on the GUI thread.
//
// A window handle is an id mapped to a live IMessageTarget; after UnregisterMessageTarget the id is
// stale: every call with it fails (false / 0) and events still queued for it are dropped. Ids are
// handed out in increasing order and are not reused until the 32-bit counter wraps.
// Delivery needs a QCoreApplication; the thread that creates it is the GUI thread.

class IMessageTarget {
public:
    virtual ~IMessageTarget();
    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) = 0;
};

HWND RegisterMessageTarget(IMessageTarget* target);
// Safe from any thread. Once it returns, WindowProc of that target is not running on another
// thread's behalf and is never called again (a call already running on the GUI thread may finish).
void UnregisterMessageTarget(HWND hwnd);
bool IsWindow(HWND hwnd);

// Any thread; queued to the GUI thread. False for a stale handle or when no application runs.
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The payload travels inside the event; while its WindowProc call runs, CurrentMessagePayload()
// returns it.
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, std::vector<uint8_t> payload);
const std::vector<uint8_t>* CurrentMessagePayload();

// On the GUI thread: a direct call. From another thread: blocks until the GUI thread handled it.
// 0 for a stale handle (or a target removed before the message was handled).
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// WM_TIMER with wParam = id every ms milliseconds until KillTimer. Setting an existing id again
// restarts it. Returns id (or 1 when id is 0), 0 on failure. GUI thread only.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT ms);
bool KillTimer(HWND hwnd, UINT_PTR id);
