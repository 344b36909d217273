#include "core/hot_keys.h"

#include <cstring>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace {

HOTKEY Parsed(const char* text, bool* clean = nullptr)
{
    HOTKEY hk{};
    const bool ok = ParseHotKeyText(text, hk);
    if (clean)
        *clean = ok;
    return hk;
}

TEST(HotKeys, TextRoundTrip)
{
    struct Case {
        const char* typed;
        const char* formatted;
        uint32_t flags;
        const char* keys;
        bool clean;
    };
    const Case cases[] = {
        {"CTRL+A", "CTRL+A", kHotKeyCtrl, "A", true},
        {"ctrl+a", "CTRL+A", kHotKeyCtrl, "A", true},
        {"81+ENTER", "81+ENTER", kHotKeyEnter, "81", true},
        {"0", "0", 0, "0", true},
        {"SHIFT+ALT+CTRL+F12", "CTRL+ALT+SHIFT+F12", kHotKeyModifiers | 0x10000000, "", true},
        {"CTRL+ALT+SHIFT+ENTER", "CTRL+ALT+SHIFT+ENTER", kHotKeyModifiers | kHotKeyEnter, "", true},
        {"ENTER", "ENTER", kHotKeyEnter, "", true},
        {"ALT+PAGEDOWN", "ALT+PAGEDOWN", kHotKeyAlt | 0x800, "", true},
        {"esc", "ESC", 0x20000000, "", true},
        {"ESCAPE", "ESC", 0x20000000, "", true},
        {"CTRL++", "CTRL++", kHotKeyCtrl, "+", true},
        {"+", "+", 0, "+", true},
        {"++ENTER", "++ENTER", kHotKeyEnter, "+", true},
        {"CTRL+*", "CTRL+*", kHotKeyCtrl, "*", true},
        {" ALT + ; ", "ALT+;", kHotKeyAlt, ";", true},
        {"", "", 0, "", true},
        {"A+B", "A", 0, "A", false},          // one key per hot key
        {"CTRL+F1+HOME", "CTRL+F1", kHotKeyCtrl | 0x20000, "", false},
        {"CTRL+\xC4\xE3", "CTRL", kHotKeyCtrl, "", false},  // not a key character
        {"CTRL+ABCDEFGHIJKL", "CTRL", kHotKeyCtrl, "", false},  // longer than the key field
        {"SPACE", "SPACE", 0x10000, "", true},
    };
    for (const Case& c : cases) {
        bool clean = false;
        HOTKEY hk = Parsed(c.typed, &clean);
        EXPECT_EQ(hk.flags, c.flags) << c.typed;
        EXPECT_STREQ(hk.keys, c.keys) << c.typed;
        EXPECT_EQ(clean, c.clean) << c.typed;
        const std::string text = FormatHotKey(hk);
        EXPECT_EQ(text, c.formatted) << c.typed;
        // The canonical text parses back to the same record.
        HOTKEY again = Parsed(text.c_str(), &clean);
        EXPECT_TRUE(clean) << text;
        EXPECT_EQ(again.flags, hk.flags) << text;
        EXPECT_STREQ(again.keys, hk.keys) << text;
    }
}

TEST(HotKeys, ParseKeepsNumberNameAndOrder)
{
    HOTKEY hk{};
    hk.number = 7;
    hk.orderKey = 9;
    std::strcpy(hk.name, "name");
    std::strcpy(hk.keys, "OLD");
    hk.flags = kHotKeyAlt;
    ParseHotKeyText("F5", hk);
    EXPECT_EQ(hk.number, 7);
    EXPECT_EQ(hk.orderKey, 9);
    EXPECT_STREQ(hk.name, "name");
    EXPECT_STREQ(hk.keys, "");
    EXPECT_EQ(FormatHotKey(hk), "F5");
}

TEST(HotKeys, KeyCodes)
{
    EXPECT_EQ(KeyToChar('A'), 'A');
    EXPECT_EQ(KeyToChar('7'), '7');
    EXPECT_EQ(KeyToChar(0x63), '3');  // number pad 3
    EXPECT_EQ(KeyToChar(0x6A), '*');
    EXPECT_EQ(KeyToChar(0xBB), '=');
    EXPECT_EQ(KeyToChar(0xDC), '\\');
    EXPECT_EQ(KeyToChar(0x70), 0);  // F1 types nothing
    EXPECT_EQ(HotKeyFlagOfKey(0x70), 0x20000u);
    EXPECT_EQ(HotKeyFlagOfKey(0x7B), 0x10000000u);
    EXPECT_EQ(HotKeyFlagOfKey(0x1B), 0x20000000u);
    EXPECT_EQ(HotKeyFlagOfKey('A'), 0u);

    const HOTKEY ctrlP = Parsed("CTRL+P");
    EXPECT_TRUE(HotKeyMatchesKey(ctrlP, 'P', kHotKeyCtrl));
    EXPECT_FALSE(HotKeyMatchesKey(ctrlP, 'P', 0));
    EXPECT_FALSE(HotKeyMatchesKey(ctrlP, 'P', kHotKeyCtrl | kHotKeyShift));
    const HOTKEY f8 = Parsed("SHIFT+F8");
    EXPECT_TRUE(HotKeyMatchesKey(f8, 0x77, kHotKeyShift));
    EXPECT_FALSE(HotKeyMatchesKey(f8, 0x76, kHotKeyShift));
    EXPECT_FALSE(HotKeyMatchesKey(Parsed("81+ENTER"), '8', 0));  // typed through the smart keyboard
}

TEST(HotKeys, DefaultTable)
{
    HOTKEY table[kHotKeyCount];
    core::FillDefaultHotKeys(table);
    std::set<int> orders;
    for (int i = 0; i < kHotKeyCount; ++i) {
        EXPECT_EQ(table[i].number, i + 1);
        EXPECT_GT(std::strlen(table[i].name), 0u) << i;
        orders.insert(table[i].orderKey);
    }
    EXPECT_EQ(orders.size(), size_t(kHotKeyCount));  // a permutation of the rows
    EXPECT_EQ(*orders.rbegin(), kHotKeyCount - 1);
    EXPECT_EQ(table[0].orderKey, 0);
    EXPECT_EQ(table[81].orderKey, 1);
    EXPECT_EQ(table[1].orderKey, 2);
    EXPECT_EQ(table[75].orderKey, 81);

    // The smart keyboard offers "0" and "01".."09" for a typed 0.
    int zeroRows = 0;
    for (const HOTKEY& hk : table)
        if (hk.flags == kHotKeyEnter && hk.keys[0] == '0')
            ++zeroRows;
    EXPECT_EQ(zeroRows, 10);
    EXPECT_EQ(FormatHotKey(table[58]), "CTRL+P");  // full screen
}

}  // namespace
