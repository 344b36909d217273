#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Hot keys of the 82 numbered commands (HotKey.ini [HotKey] "h%u").
//
// Record (40 bytes):
//   orderKey  u8      row of the hot key in the hot-key dialog and the smart keyboard
//   number    u8      command number 1-82
//   reserved  u16
//   flags     u32     modifier, Enter and named-key bits below
//   keys      char[12] typed characters (upper case, NUL-terminated), empty with a named key
//   name      char[20] the command's name (GBK, NUL-terminated)
//
// Text form: the parts CTRL, ALT, SHIFT, the key (a named key or the typed
// characters) and ENTER, in that order, joined with "+": "CTRL+A", "81+ENTER",
// "ALT+F12", "CTRL++" (Ctrl with the plus key). The empty text is no hot key.
constexpr uint32_t kHotKeyCtrl = 0x1;
constexpr uint32_t kHotKeyShift = 0x2;
constexpr uint32_t kHotKeyAlt = 0x4;
constexpr uint32_t kHotKeyEnter = 0x8;
constexpr uint32_t kHotKeyModifiers = kHotKeyCtrl | kHotKeyShift | kHotKeyAlt;
// Named keys, one bit each from 0x10 (TAB) to 0x20000000 (ESC), in the order of
// kHotKeyNames.
constexpr uint32_t kHotKeyFirstNamed = 0x10;
constexpr uint32_t kHotKeyNamedMask = 0x3FFFFFF0;
constexpr int kHotKeyNamedCount = 26;
extern const char* const kHotKeyNames[kHotKeyNamedCount];

constexpr int kHotKeyCount = 82;
constexpr int kHotKeyFileMax = 128;  // most "h%u" entries HotKey.ini may hold

struct HOTKEY {
    uint8_t orderKey;
    uint8_t number;
    uint16_t reserved;
    uint32_t flags;
    char keys[12];
    char name[20];
};
static_assert(sizeof(HOTKEY) == 40);

// Parses text into the record's flags and keys (name, number and order key are
// kept). Letters are taken in either case. Returns false when something in the
// text was not understood or had to be dropped; the record then holds what was.
bool ParseHotKeyText(std::string_view text, HOTKEY& hotKey);
// The canonical text of the record's flags and keys.
std::string FormatHotKey(const HOTKEY& hotKey);

// Windows virtual-key codes of the keys a hot key can name.
// The character a key code types in a hot-key text ('A'-'Z', '0'-'9', the
// number pad, ` - = \ [ ] ; ' , . / * +); 0 for any other key.
char KeyToChar(uint32_t keyCode);
// The named-key bit of a key code (VK_TAB ... VK_F12, VK_ESCAPE), else 0.
uint32_t HotKeyFlagOfKey(uint32_t keyCode);
// A key press with the given modifier bits (kHotKeyCtrl|Shift|Alt) fires the
// hot key: same modifiers, no Enter, and its named key or its single character.
bool HotKeyMatchesKey(const HOTKEY& hotKey, uint32_t keyCode, uint32_t modifiers);

namespace core {

// The default table: numbers 1-82, order keys, names and default keys.
void FillDefaultHotKeys(HOTKEY (&table)[kHotKeyCount]);

}  // namespace core
