#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win_types.h"
#include "core/cycle_order.h"
#include "core/hot_keys.h"

// One font of the theme's font table ([Font%d] "FONT%02d" = "style,height,face").
struct TFontInfo {
    int32_t style;   // bit 0: bold
    int32_t height;  // pixels
    char face[32];   // GBK, NUL-terminated
};

// TUtilData: the program-wide settings. The constructor runs the start-up
// sequence in the current directory, which must be the program folder (start-up
// makes it so before building the object):
//   1. the user folder from ..\CFG\UserPath.INI [Path] UserPath, write-tested,
//      with the fall-back AppDataFolder()/vemo/<last component>/ (written back)
//      or AppDataFolder()/vemo/ when UserPath is empty;
//   2. the user's SETTING.INI copied from ..\CFG\SETTING.INI when missing;
//   3. the theme defaults written once ([Parameter] ThemeVer);
//   4. blocks.ini created when missing;
//   5. today, LastTheme, MaxDataRecords (program copy only), ShareDataFiles,
//      colours and fonts of the last theme, the cycle order and the hot keys.
// main builds the one instance and publishes it with SetUtilData; tests build
// their own.
class TUtilData {
public:
    static constexpr int kColorCount = 64;
    static constexpr int kFontCount = 16;
    static constexpr int kDefaultMaxDataRecords = 15000;
    static constexpr int kMaxMaxDataRecords = 1000000;
    static constexpr size_t kMaxUserPath = 259;  // bytes, with the trailing '/'

    TUtilData();
    ~TUtilData();
    TUtilData(const TUtilData&) = delete;
    TUtilData& operator=(const TUtilData&) = delete;

    // The user folder, ending in '/'.
    const char* UserPath() const { return m_userPath.c_str(); }
    // UserPath() + name.
    std::string UserFile(std::string_view name) const;
    // The user's SETTING.INI.
    const std::string& SettingFile() const { return m_settingFile; }

    // Colour i (0-63) of the current theme; 0 outside the table.
    COLORREF GetColor(int index) const;
    const COLORREF* Colors() const { return m_colors; }
    // Font i (0-15) of the current theme; font 0 outside the table.
    const TFontInfo& GetFont(int index) const;

    int LastTheme() const { return m_lastTheme; }
    // The theme in memory (a theme switch then reads its colours and fonts).
    void SetLastTheme(int theme) { m_lastTheme = theme; }
    int MaxDataRecords() const { return m_maxDataRecords; }
    bool ShareDataFiles() const { return m_shareDataFiles; }

    // MaxDataRecords() * 32 + 100 bytes, allocated on first call; null when memory fails.
    void* GetRecordScratchBuffer();
    size_t RecordScratchBufferSize() const { return size_t(m_maxDataRecords) * 32 + 100; }

    // Packed date-time of the current UTC minute, as of the last SetToday.
    uint32_t Today() const { return m_today; }
    void SetToday();

    // [Color<theme>] COLOR01-64 (missing keys 0) and [Font<theme>] FONT01-16.
    void ReadColors(int theme);
    void ReadFonts(int theme);
    // [Parameter] CycleOrder.
    void ReadCycleOrder();
    TCycleOrderData& CycleOrder() { return m_cycleOrder; }
    const TCycleOrderData& CycleOrder() const { return m_cycleOrder; }
    // Writes the cycle order back to [Parameter] CycleOrder.
    bool Save() const;

    // HotKey.ini [HotKey] "h%u": defaults, then the file's entries (an empty one
    // clears the key). SaveHotKeys writes all 82 in one atomic replace.
    void LoadHotKeys();
    bool SaveHotKeys() const;
    // Hot key of command 1-82; null outside.
    HOTKEY* GetHotKey(int number);
    const HOTKEY* GetHotKey(int number) const;
    HOTKEY* HotKeys() { return m_hotKeys; }

private:
    void SettleUserPath();
    void EnsureUserFiles();
    void WriteThemeDefaults();

    std::string m_userPath;
    std::string m_settingFile;
    COLORREF m_colors[kColorCount] = {};
    TFontInfo m_fonts[kFontCount] = {};
    TCycleOrderData m_cycleOrder = {};
    int m_lastTheme = 0;
    int m_maxDataRecords = kDefaultMaxDataRecords;
    bool m_shareDataFiles = false;
    void* m_scratch = nullptr;
    uint32_t m_today = 0;
    HOTKEY m_hotKeys[kHotKeyCount] = {};
};

// The program's instance (null until main sets it).
TUtilData* UtilData();
void SetUtilData(TUtilData* data);

// 19 when a is 0 or a equals b, 20 when b < a, else 18.
int CompareVersion(uint32_t a, uint32_t b);

namespace core {

// A font entry from its "style,height,face" text; missing or bad parts take the
// default "0,11,宋体". The face may contain blanks and is cut to 31 bytes.
TFontInfo ParseFontText(std::string_view text);

}  // namespace core
