#pragma once

#include <cstddef>

struct HOTKEY;
class QString;

// The caption text of a hot key for menus, the hot-key dialogs and the chart:
// "CTRL+ALT+Q", "F9", "SHIFT" (Shift with Enter: the modifier alone is the hot key), "ENTER".
// Written into text (size bytes, NUL-terminated); returns text.
char* FormatHotkeyText(const HOTKEY& hotKey, char* text, size_t size);

// A menu caption: format (UTF-8 with one "%s", the text after the spaces being the hot-key hint)
// filled with the text of the configured hot key of command `number` (1-82), "" without one.
QString HotKeyCaption(const char* format, int number);
// Whether command `number` has a configured hot key.
bool HasHotKeyText(int number);
