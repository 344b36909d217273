#pragma once

#include <functional>

#include "platform/win_types.h"

// Milliseconds of a monotonic clock; wraps at 2^32 (about 49.7 days).
DWORD GetTickCount();
// Tests replace the clock; an empty function restores it.
void SetTickCountSource(std::function<DWORD()> source);
