#pragma once

#include <cstddef>

struct HOTKEY;

// The caption text of a hot key for menus, the hot-key dialogs and the chart:
// "CTRL+ALT+Q", "F9", "SHIFT" (Shift with Enter: the modifier alone is the hot key), "ENTER".
// Written into text (size bytes, NUL-terminated); returns text.
char* FormatHotkeyText(const HOTKEY& hotKey, char* text, size_t size);
