/*
 * Turns a hot-key record into the text shown in menus and answers whether a command has one.
 * HotKeyCaption and HasHotKeyText both go through ConfiguredKeyText, which looks up the record and
 * lets FormatHotkeyText write it. An empty text stands for no hot key.
 */
#include "views/report_hotkeys.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <QString>

#include "core/hot_keys.h"
#include "core/util_data.h"

char* FormatHotkeyText(const HOTKEY& hotKey, char* text, size_t size)
{
    if (!text || size == 0)
        return text;
    const uint32_t f = hotKey.flags;
    const bool ctrl = f & kHotKeyCtrl;
    const bool shift = f & kHotKeyShift;
    const bool alt = f & kHotKeyAlt;
    const bool enter = f & kHotKeyEnter;
    std::string out;
    auto done = [&]() {
        std::snprintf(text, size, "%s", out.c_str());
        return text;
    };
    // With Enter set, the modifiers alone are the hot key, so the text ends without a trailing
    // plus. The fullest combinations come first: Ctrl, Shift and Enter must give "CTRL+SHIFT",
    // which the plain Ctrl test further down would cut to "CTRL".
    if (ctrl && shift && alt && enter)
        return out = "CTRL+ALT+SHIFT", done();
    if (ctrl && alt && enter)
        return out = "CTRL+ALT", done();
    if (ctrl && shift && enter)
        return out = "CTRL+SHIFT", done();
    if (shift && alt && enter)
        return out = "ALT+SHIFT", done();
    if (ctrl && enter)
        return out = "CTRL", done();
    if (ctrl)
        out += "CTRL+";
    if (alt && enter)
        return out += "ALT", done();
    if (alt)
        out += "ALT+";
    if (shift && enter)
        return out += "SHIFT", done();
    if (shift)
        out += "SHIFT+";
    const uint32_t named = f & kHotKeyNamedMask;
    if (named) {
        for (int i = 0; i < kHotKeyNamedCount; ++i) {
            if (named & (kHotKeyFirstNamed << i)) {
                out += kHotKeyNames[i];
                break;
            }
        }
    } else {
        // The length is bounded by the array, so keys may fill it without a terminating zero.
        out.append(hotKey.keys, strnlen(hotKey.keys, sizeof hotKey.keys));
        if (enter && out.empty())
            out = "ENTER";
    }
    return done();
}

namespace {

void ConfiguredKeyText(int number, char (&key)[64])
{
    // Emptied first, so that a missing table or record leaves "".
    key[0] = 0;
    if (const TUtilData* u = UtilData())
        if (const HOTKEY* hk = u->GetHotKey(number))
            FormatHotkeyText(*hk, key, sizeof key);
}

}  // namespace

QString HotKeyCaption(const char* format, int number)
{
    char key[64];
    ConfiguredKeyText(number, key);
    char caption[160];
    std::snprintf(caption, sizeof caption, format, key);
    return QString::fromUtf8(caption);
}

bool HasHotKeyText(int number)
{
    char key[64];
    ConfiguredKeyText(number, key);
    return key[0] != 0;
}
