/*
 * Finds or creates the user's settings folder, fills it with default files, and loads theme
 * colors, fonts, cycle order, limits and hot keys into one TUtilData object. The constructor runs
 * the whole sequence, and its order matters because each later step reads files under the path
 * settled first. Program-wide settings come from the file beside the program and personal ones
 * from the user's copy. Changes in memory reach the disk through Save for the cycle order and
 * SaveHotKeys for the hot keys.
 */
#include "core/util_data.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/system_time.h"
#include "platform/text.h"
#include "core/file_helpers.h"
#include "core/mem_alloc.h"
#include "core/packed_time.h"

namespace {

const char kUserPathIni[] = "..\\CFG\\UserPath.INI";
const char kProgramSettingIni[] = "..\\CFG\\SETTING.INI";
const char kNoAppDataFolder[] = "..\\cfg\\user";
constexpr size_t kUserPathReadMax = 1023;

// Set from outside through SetUtilData and not owned here: nothing in these functions deletes the
// object, its destructor merely clears the pointer.
TUtilData* g_utilData = nullptr;

// A settings file over the profile cap reads as defaults and is never rewritten: the user is told,
// once a run for each file.
void WarnIfTooLarge(const std::string& file)
{
    static std::mutex mutex;
    static std::set<std::string> told;
    if (!ProfileFileTooLarge(file))
        return;
    const std::string path = SystemPath(file);
    {
        // The inner scope releases the lock before the message box opens, so another thread is not
        // held up until the user answers.
        std::lock_guard lock(mutex);
        if (!told.insert(path).second)
            return;
    }
    MessageBox(0, "设置文件 " + path + " 超过 16 MB，不能读取：程序按默认设置运行，该文件保持原样。  ", "提示",
               MB_OK | MB_ICONWARNING | MB_TOPMOST);
}

// Theme defaults written once: [COLORn] keys for themes 0-3 (0 = not written).
struct ThemeColorDefaults {
    const char* key;
    uint32_t values[4];
};
constexpr ThemeColorDefaults kThemeColors[] = {
    {"Color32", {15198183, 16761992, 15198183, 15198183}},
    {"Color56", {8404992, 16768185, 8404992, 8404992}},
    {"Color62", {12615680, 16772829, 12615680, 12615680}},
    {"Color61", {2631720, 15198183, 2631720, 2631720}},
    {"Color40", {5263440, 0, 0, 5263440}},
};
// Kept as UTF-8 and converted to GBK when written to the settings file.
constexpr const char* kThemeFonts[][2] = {
    {"Font01", "0,19,黑体"}, {"Font08", "0,16,Tahoma"}, {"Font09", "0,19,Tahoma"},
    {"Font11", "0,32,Tahoma"}, {"Font15", "0,15,Tahoma"},
};

// blocks.ini as created for a new user: "[FileInfo]\r\nVersion=1\r\n\r\n[我的板块]\r\n" in GBK.
std::string DefaultBlocksText() { return Utf8ToGbk("[FileInfo]\r\nVersion=1\r\n\r\n[我的板块]\r\n"); }

std::string WithSlash(std::string path)
{
    if (path.empty() || (path.back() != '/' && path.back() != '\\'))
        path.push_back('/');
    return path;
}

// Tests for write access by really creating and deleting a small file. folder must end with a
// separator, since the probe name is appended directly.
bool CanWriteIn(const std::string& folder)
{
    const std::string probe = folder + "AccesChk.tmp";
    const int fd = FileOpen(probe, kFileWrite, FileDisposition::CreateAlways);
    if (fd < 0)
        return false;
    FileClose(fd);
    DeleteFile(probe);
    return true;
}

// AppDataFolder()/vemo, or ..\cfg\user when there is no application-data folder.
std::string FallbackBase()
{
    const std::string appData = AppDataFolder();
    if (appData.empty())
        return SystemPath(kNoAppDataFolder);
    return appData + "/vemo";
}

std::string LastComponent(std::string path)
{
    while (!path.empty() && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The copy supplies the terminator strtol needs. ok means that at least one digit was read, so
// "12abc" gives 12 with ok true, while "" and "abc" give ok false.
long ParseLong(std::string_view text, bool& ok)
{
    std::string s(text);
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    ok = end != s.c_str();
    return v;
}

}  // namespace

TUtilData* UtilData() { return g_utilData; }

void SetUtilData(TUtilData* data) { g_utilData = data; }

int CompareVersion(uint32_t a, uint32_t b)
{
    // A zero a counts as equal whatever b is. Otherwise (5, 3) gives 20 and (3, 5) gives 18.
    if (a == 0 || a == b)
        return 19;
    return b < a ? 20 : 18;
}

namespace core {

// Each part falls back on its own, so the result is usable for any text: "1,19,Tahoma" gives style
// 1, height 19 and that face, while "x,600" keeps style 0, height 11 and the default face.
TFontInfo ParseFontText(std::string_view text)
{
    TFontInfo font{};
    font.style = 0;
    font.height = 11;
    const std::string defaultFace = Utf8ToGbk("宋体");
    std::string face = defaultFace;

    const size_t c1 = text.find(',');
    bool ok = false;
    // Without a comma c1 is npos and the whole text is taken as the style.
    const long style = ParseLong(text.substr(0, c1), ok);
    if (ok)
        font.style = int32_t(style & 1);
    if (c1 != std::string_view::npos) {
        const std::string_view rest = text.substr(c1 + 1);
        const size_t c2 = rest.find(',');
        const long height = ParseLong(rest.substr(0, c2), ok);
        if (ok && height > 0 && height <= 512)
            font.height = int32_t(height);
        if (c2 != std::string_view::npos) {
            // Everything after the second comma is the face, further commas included; blanks
            // around it are removed, and a blank name keeps the default.
            std::string named(rest.substr(c2 + 1));
            while (!named.empty() && (named.back() == ' ' || named.back() == '\t'))
                named.pop_back();
            const size_t lead = named.find_first_not_of(" \t");
            named = lead == std::string::npos ? std::string() : named.substr(lead);
            if (!named.empty())
                face = named;
        }
    }
    // One byte is held back for the terminator, and a long name is cut between GBK characters.
    const size_t n = GbkCutLength(face, sizeof font.face - 1);
    std::memcpy(font.face, face.data(), n);
    font.face[n] = '\0';
    return font;
}

}  // namespace core

TUtilData::TUtilData()
{
    // These defaults need no file, so the tables are valid before any path is known.
    core::FillDefaultHotKeys(m_hotKeys);
    m_cycleOrder = core::ParseCycleOrder(core::kDefaultCycleOrder);
    // Must precede everything that reads or writes user files: m_settingFile and UserFile are
    // built from m_userPath.
    SettleUserPath();
    m_settingFile = m_userPath + "SETTING.INI";
    WarnIfTooLarge(kProgramSettingIni);
    WarnIfTooLarge(m_settingFile);
    // Has to run before the reads below, so that a new user's first start already sees the copied
    // settings and theme defaults.
    EnsureUserFiles();

    SetToday();
    m_lastTheme = int(GetPrivateProfileInt("Parameter", "LastTheme", 0, m_settingFile));
    const int limit = int(GetPrivateProfileInt("Parameter", "MaxDataRecords", kDefaultMaxDataRecords,
                                               kProgramSettingIni));
    // Zero or a negative limit means the default; a larger one is capped at kMaxMaxDataRecords.
    m_maxDataRecords = limit <= 0 ? kDefaultMaxDataRecords : (limit > kMaxMaxDataRecords ? kMaxMaxDataRecords : limit);
    m_shareDataFiles = GetPrivateProfileInt("Parameter", "ShareDataFiles", 0, m_settingFile) != 0;
    core::SetShareDataFiles(m_shareDataFiles);
    ReadColors(m_lastTheme);
    ReadFonts(m_lastTheme);
    ReadCycleOrder();
    LoadHotKeys();
}

TUtilData::~TUtilData()
{
    // The buffer may never have been requested; MemFree ignores null.
    MemFree(m_scratch);
    // Clears the global only if it refers to this object, so destroying another instance leaves it
    // valid.
    if (g_utilData == this)
        g_utilData = nullptr;
}

// Picks the folder in three ways: the configured path if it is short enough, can be created and
// takes a test file; a fallback that keeps the configured folder's last name; or the plain
// fallback base when nothing is configured. Each way leaves a trailing separator on m_userPath,
// which UserFile depends on.
void TUtilData::SettleUserPath()
{
    const std::string configured = ReadProfileString("Path", "UserPath", "", kUserPathIni, kUserPathReadMax);
    if (!configured.empty()) {
        const std::string path = WithSlash(SystemPath(configured));
        // A path that cannot take its separator within 259 bytes is not usable.
        if (path.size() <= kMaxUserPath && MakeDirectoryPath(path) && CanWriteIn(path)) {
            m_userPath = path;
            return;
        }
        const std::string part = LastComponent(SystemPath(configured));
        std::string fallback = FallbackBase() + "/";
        // A configured path ending in "/desk1/" yields "desk1", so the fallback becomes the base
        // plus "/desk1/". A part that IsSafePathPart refuses is left out and the base itself is
        // used.
        if (IsSafePathPart(part))
            fallback += part + "/";
        MakeDirectoryPath(fallback);
        // Stored so that the next start finds the fallback as its configured path.
        WritePrivateProfileString("Path", "UserPath", fallback.c_str(), kUserPathIni);
        m_userPath = fallback;
        return;
    }
    m_userPath = FallbackBase() + "/";
    MakeDirectoryPath(m_userPath);
}

void TUtilData::EnsureUserFiles()
{
    // The copy comes before the theme defaults: once those created the file, the program's
    // settings would no longer be copied into it.
    if (!FileExists(m_settingFile))
        CopyFile(SystemPath(kProgramSettingIni), m_settingFile, true);
    // A missing ThemeVer reads as 0, which marks a file whose theme defaults have not been
    // written.
    if (GetPrivateProfileInt("Parameter", "ThemeVer", 0, m_settingFile) == 0)
        WriteThemeDefaults();
    const std::string blocks = UserFile("blocks.ini");
    if (!FileExists(blocks))
        WriteFileAtomic(blocks, DefaultBlocksText());
}

void TUtilData::WriteThemeDefaults()
{
    char section[16];
    char value[16];
    for (int theme = 0; theme < 4; ++theme) {
        std::snprintf(section, sizeof section, "COLOR%d", theme);
        for (const ThemeColorDefaults& c : kThemeColors) {
            // No key is written for 0: ReadColors takes an absent key as 0, and a value already in
            // the file stays.
            if (c.values[theme] == 0)
                continue;
            std::snprintf(value, sizeof value, "%u", c.values[theme]);
            WritePrivateProfileString(section, c.key, value, m_settingFile);
        }
        std::snprintf(section, sizeof section, "Font%d", theme);
        for (const auto& f : kThemeFonts)
            WritePrivateProfileString(section, f[0], Utf8ToGbk(f[1]).c_str(), m_settingFile);
    }
    // Written last, so a run interrupted earlier writes all the defaults again next time.
    WritePrivateProfileString("Parameter", "ThemeVer", "1", m_settingFile);
}

std::string TUtilData::UserFile(std::string_view name) const
{
    std::string path = m_userPath;
    path += name;
    return path;
}

COLORREF TUtilData::GetColor(int index) const
{
    return index >= 0 && index < kColorCount ? m_colors[index] : 0;
}

// An index out of range yields font 0, so the reference is valid for any argument.
const TFontInfo& TUtilData::GetFont(int index) const
{
    return index >= 0 && index < kFontCount ? m_fonts[index] : m_fonts[0];
}

// Allocated on first use and kept until the destructor, so callers must not free it. They all
// share this one buffer and overwrite each other's contents. The result is null when the
// allocation is refused, and the next call tries again.
void* TUtilData::GetRecordScratchBuffer()
{
    if (!m_scratch)
        m_scratch = core::MemAllocArray(1, int64_t(RecordScratchBufferSize()));
    return m_scratch;
}

void TUtilData::SetToday()
{
    SYSTEMTIME st{};
    GetSystemTime(&st);
    // Holds the hour and minute of the call as well as the date, and does not advance until
    // SetToday runs again.
    m_today = PackDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute);
}

void TUtilData::ReadColors(int theme)
{
    char section[24];
    char key[16];
    std::snprintf(section, sizeof section, "Color%d", theme);
    for (int i = 0; i < kColorCount; ++i) {
        // Keys count from 1 and indexes from 0: COLOR32 is read into m_colors[31].
        std::snprintf(key, sizeof key, "COLOR%02d", i + 1);
        m_colors[i] = GetPrivateProfileInt(section, key, 0, m_settingFile);
    }
}

void TUtilData::ReadFonts(int theme)
{
    char section[24];
    char key[16];
    std::snprintf(section, sizeof section, "Font%d", theme);
    const std::string def = Utf8ToGbk("0,11,宋体");
    for (int i = 0; i < kFontCount; ++i) {
        std::snprintf(key, sizeof key, "FONT%02d", i + 1);
        // ParseFontText replaces unusable parts, so a damaged entry still gives a complete font.
        m_fonts[i] = core::ParseFontText(ReadProfileString(section, key, def.c_str(), m_settingFile, 255));
    }
}

void TUtilData::ReadCycleOrder()
{
    m_cycleOrder = core::ParseCycleOrder(
        ReadProfileString("Parameter", "CycleOrder", core::kDefaultCycleOrder, m_settingFile, 63));
}

bool TUtilData::Save() const
{
    const std::string text = core::FormatCycleOrder(m_cycleOrder);
    return WritePrivateProfileString("Parameter", "CycleOrder", text.c_str(), m_settingFile) != FALSE;
}

// Starts again from the defaults, so calling it a second time discards unsaved changes and
// commands without an entry get their default key back.
void TUtilData::LoadHotKeys()
{
    core::FillDefaultHotKeys(m_hotKeys);
    const std::string file = UserFile("HotKey.ini");
    if (!FileExists(file))
        return;
    // Stands for "no such entry". An empty entry must be told apart from a missing one: "h5="
    // means command 5 has no hot key, while no h5 line keeps its default.
    const char kMissing[] = "\x01";
    char key[16];
    for (int n = 1; n <= kHotKeyCount; ++n) {
        std::snprintf(key, sizeof key, "h%d", n);
        const std::string text = ReadProfileString("HotKey", key, kMissing, file, 255);
        if (text != kMissing)
            ParseHotKeyText(text, m_hotKeys[n - 1]);
    }
}

// Builds the double-terminated list the profile call expects: "h1=...", NUL, "h2=...", NUL, and
// one more NUL at the end. Commands without a hot key are written as empty entries, so LoadHotKeys
// does not bring their defaults back.
bool TUtilData::SaveHotKeys() const
{
    std::string lines;
    char key[16];
    for (int n = 1; n <= kHotKeyCount; ++n) {
        std::snprintf(key, sizeof key, "h%d=", n);
        lines += key;
        lines += FormatHotKey(m_hotKeys[n - 1]);
        lines += '\0';
    }
    lines += '\0';
    return WritePrivateProfileSection("HotKey", lines.data(), UserFile("HotKey.ini")) != FALSE;
}

// Numbers run from 1 to kHotKeyCount and map to index number - 1; others give null. The pointer
// leads into the live table, so edits take effect at once but last beyond this run only after
// SaveHotKeys.
HOTKEY* TUtilData::GetHotKey(int number)
{
    return number >= 1 && number <= kHotKeyCount ? &m_hotKeys[number - 1] : nullptr;
}

const HOTKEY* TUtilData::GetHotKey(int number) const
{
    return number >= 1 && number <= kHotKeyCount ? &m_hotKeys[number - 1] : nullptr;
}
