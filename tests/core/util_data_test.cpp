/*
 * Builds a throwaway program folder for each test and checks what TUtilData reads, creates and
 * saves there. The constructor does most of the work: it picks the user folder, fills in missing
 * files and loads the settings, so a test prepares the INI files first and then constructs the
 * object. A second object built on the same folder shows what really reached the disk. Current
 * directory, environment and clock source are shared by the whole process, so the fixture puts
 * them back.
 */
#include "core/util_data.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/system_time.h"
#include "core/mem_alloc.h"
#include "core/packed_time.h"
#include "test_folder.h"

namespace fs = std::filesystem;

namespace {

// COLOR32 is one of the values the theme defaults replace and COLOR01 is not, so the theme test
// can tell overwritten keys from kept ones.
const char kProgramSetting[] =
    "[Parameter]\r\nMaxDataRecords=20000\r\nLastTheme=0\r\n"
    "[Color0]\r\nCOLOR01=123\r\nCOLOR32=5\r\n"
    "[Font0]\r\nFONT02=1,24,Microsoft YaHei\r\n";

// A program folder layout: <tmp>/bin is the current directory, <tmp>/CFG holds
// the program's INI files, <tmp>/xdg is the application-data folder.
class UtilDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_oldCwd = fs::current_path();
        const char* xdg = std::getenv("XDG_DATA_HOME");
        // Unset and empty are different states for the environment, so the flag is kept apart from
        // the text. The text is copied because setenv may invalidate the pointer.
        m_hadXdg = xdg != nullptr;
        if (xdg)
            m_oldXdg = xdg;
        fs::create_directories(root.Path() / "bin");
        fs::create_directories(root.Path() / "CFG");
        fs::create_directories(root.Path() / "xdg");
        setenv("XDG_DATA_HOME", (root / "xdg").c_str(), 1);
        // Paths such as ..\CFG\SETTING.INI are relative to the current directory, so it must be
        // bin, next to CFG.
        fs::current_path(root.Path() / "bin");
        WriteTextFile(root / "CFG/SETTING.INI", kProgramSetting);
        SetUserPathIni("");
    }

    void TearDown() override
    {
        // Leaves the temporary folder before the root member removes it.
        fs::current_path(m_oldCwd);
        if (m_hadXdg)
            setenv("XDG_DATA_HOME", m_oldXdg.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        SetSystemTimeSource({});
    }

    void SetUserPathIni(const std::string& value)
    {
        WriteTextFile(root / "CFG/UserPath.INI", "[Path]\r\nUserPath=" + value + "\r\n");
    }

    // Ends in a separator, so tests can append a file name directly.
    std::string DefaultUserFolder() const { return root / "xdg" + "/vemo/"; }

    TestFolder root;

private:
    fs::path m_oldCwd;
    std::string m_oldXdg;
    bool m_hadXdg = false;
};

TEST_F(UtilDataTest, EmptyUserPathUsesTheAppDataFolder)
{
    const std::string before = ReadTextFile(root / "CFG/UserPath.INI");
    TUtilData data;
    EXPECT_EQ(std::string(data.UserPath()), DefaultUserFolder());
    EXPECT_TRUE(fs::is_directory(DefaultUserFolder()));
    // The default folder is used without being recorded, unlike the fallback for an unusable path.
    EXPECT_EQ(ReadTextFile(root / "CFG/UserPath.INI"), before);  // not written
    EXPECT_EQ(data.SettingFile(), DefaultUserFolder() + "SETTING.INI");
    EXPECT_EQ(data.UserFile("HotKey.ini"), DefaultUserFolder() + "HotKey.ini");
}

TEST_F(UtilDataTest, WritableUserPathIsKept)
{
    const std::string configured = root / "users/alice";
    SetUserPathIni(configured);
    TUtilData data;
    EXPECT_EQ(std::string(data.UserPath()), configured + "/");
    EXPECT_TRUE(fs::is_directory(configured));
    // No AccesChk.tmp may remain in the user's folder.
    EXPECT_FALSE(fs::exists(configured + "/AccesChk.tmp"));
}

TEST_F(UtilDataTest, UnwritableUserPathFallsBackAndIsWrittenBack)
{
    // No folder can be created below a regular file, whatever rights the test runs with;
    // permission bits would not stop root.
    WriteTextFile(root / "blocker", "a regular file");
    struct Case {
        std::string configured;
        std::string expect;
    };
    // Only the last component of the configured path is kept and moved under the default folder.
    // Trailing separators of either kind are skipped first, so the second case yields "bob".
    const Case cases[] = {
        {root / "blocker/alice", DefaultUserFolder() + "alice/"},
        {root.Path().string() + "\\blocker\\bob\\\\", DefaultUserFolder() + "bob/"},
        {root / "blocker/..", DefaultUserFolder()},  // never a component that climbs out
    };
    for (const Case& c : cases) {
        SetUserPathIni(c.configured);
        TUtilData data;
        EXPECT_EQ(std::string(data.UserPath()), c.expect) << c.configured;
        EXPECT_TRUE(fs::is_directory(c.expect));
        // The replacement is stored, so the next start finds a usable path.
        EXPECT_EQ(ReadProfileString("Path", "UserPath", "", "..\\CFG\\UserPath.INI"), c.expect);
    }
}

TEST_F(UtilDataTest, UserPathMustFitWithItsSeparator)
{
    const std::string base = root.Path().string() + "/";
    // 259 characters without the separator: adding it would overflow 259 bytes.
    std::string tooLong = base + std::string(259 - base.size() - 5, 'd') + "/last";
    ASSERT_EQ(tooLong.size(), 259u);
    SetUserPathIni(tooLong);
    {
        TUtilData data;
        // Too long is handled like unwritable: the last component moves under the default folder.
        EXPECT_EQ(std::string(data.UserPath()), DefaultUserFolder() + "last/");
    }
    // 258 characters plus the separator make exactly 259, the longest that is accepted.
    std::string fits = base + std::string(258 - base.size() - 5, 'e') + "/last";
    ASSERT_EQ(fits.size(), 258u);
    SetUserPathIni(fits);
    TUtilData data;
    EXPECT_EQ(std::string(data.UserPath()), fits + "/");
}

TEST_F(UtilDataTest, FirstRunCreatesTheUserFiles)
{
    TUtilData data;
    const std::string setting = ReadTextFile(data.SettingFile());
    EXPECT_NE(setting.find("MaxDataRecords=20000"), std::string::npos);  // copied from the program folder
    const std::string blocks = ReadTextFile(data.UserFile("blocks.ini"));
    EXPECT_EQ(blocks, "[FileInfo]\r\nVersion=1\r\n\r\n[\xCE\xD2\xB5\xC4\xB0\xE5\xBF\xE9]\r\n");
    // 12 + 11 + 2 + 12 bytes: the two lines, the blank line and the section line with its 8-byte
    // name, each with CR LF.
    EXPECT_EQ(blocks.size(), 37u);

    // An existing blocks.ini is left alone.
    WriteTextFile(data.UserFile("blocks.ini"), "[FileInfo]\r\nVersion=1\r\n[mine]\r\n");
    TUtilData again;
    EXPECT_EQ(ReadTextFile(data.UserFile("blocks.ini")), "[FileInfo]\r\nVersion=1\r\n[mine]\r\n");
}

// A SETTING.INI over the profile cap reads as defaults and is kept; the user is told once.
TEST_F(UtilDataTest, ASettingFileOverTheCapIsToldOnceAndKept)
{
    std::vector<std::string> boxes;
    SetMessageBoxHandler([&](HWND, const std::string& text, const std::string&, UINT) {
        boxes.push_back(text);
        return IDOK;
    });
    const std::string user = DefaultUserFolder() + "SETTING.INI";
    std::string big = "[Parameter]\r\nThemeVer=1\r\nLastTheme=2\r\n";
    // One byte over the cap. The padding is a comment line, so the text would still read as valid
    // settings with LastTheme=2 if the size were ignored.
    big.resize(kMaxProfileBytes + 1, ';');
    WriteTextFile(user, big);
    {
        TUtilData data;
        EXPECT_EQ(data.LastTheme(), 0);  // the defaults hold
    }
    TUtilData again;
    // Removed before the assertions: the handler refers to the local list, and a failing ASSERT
    // returns at once.
    SetMessageBoxHandler({});
    // Two objects met the oversized file, yet only one box was shown.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("SETTING.INI"), std::string::npos) << boxes[0];
    EXPECT_EQ(ReadTextFile(user).size(), big.size());  // not rewritten by the theme defaults
}

TEST_F(UtilDataTest, ThemeDefaultsAreWrittenOnce)
{
    {
        TUtilData data;
        const std::string& ini = data.SettingFile();
        EXPECT_EQ(GetPrivateProfileInt("Parameter", "ThemeVer", 0, ini), 1u);
        // The program copy said 5, so the theme default replaced an existing value.
        EXPECT_EQ(GetPrivateProfileInt("Color0", "COLOR32", 0, ini), 15198183u);
        EXPECT_EQ(GetPrivateProfileInt("Color1", "COLOR56", 0, ini), 16768185u);
        EXPECT_EQ(GetPrivateProfileInt("Color3", "COLOR40", 0, ini), 5263440u);
        // The sets differ by theme: COLOR40 is written for Color3 but not for Color1.
        EXPECT_EQ(ReadProfileString("Color1", "COLOR40", "none", ini), "none");
        EXPECT_EQ(ReadProfileString("Font2", "FONT11", "", ini), "0,32,Tahoma");
        EXPECT_EQ(ReadProfileString("Font0", "FONT01", "", ini), "0,19,\xBA\xDA\xCC\xE5");
        // The program copy's colours that the defaults do not touch stay.
        EXPECT_EQ(data.GetColor(0), 123u);
        EXPECT_EQ(data.GetColor(31), 15198183u);
        EXPECT_EQ(data.GetColor(63), 0u);
        EXPECT_EQ(data.GetColor(64), 0u);
        // Stands in for a colour the user changed; it must survive the next start.
        WritePrivateProfileString("Color0", "COLOR32", "77", ini);
    }
    TUtilData data;
    EXPECT_EQ(data.GetColor(31), 77u);  // ThemeVer=1: not written again
}

TEST_F(UtilDataTest, RecordLimitComesFromTheProgramCopyOnly)
{
    const std::string user = DefaultUserFolder() + "SETTING.INI";
    // The 500 in the user's file must have no effect on any of the cases.
    WriteTextFile(user, "[Parameter]\r\nThemeVer=1\r\nMaxDataRecords=500\r\n");
    struct Case {
        const char* programValue;  // null: key missing
        int expect;
    };
    // A missing or negative value gives 15000, and a huge one is cut to 1000000.
    const Case cases[] = {{"20000", 20000}, {nullptr, 15000}, {"-5", 15000}, {"99999999", 1000000}};
    for (const Case& c : cases) {
        // A null value deletes the key, which makes the "missing" case.
        WritePrivateProfileString("Parameter", "MaxDataRecords", c.programValue, "..\\CFG\\SETTING.INI");
        TUtilData data;
        EXPECT_EQ(data.MaxDataRecords(), c.expect);
        // 32 bytes per record plus 100: a limit of 20000 gives 640100.
        EXPECT_EQ(data.RecordScratchBufferSize(), size_t(c.expect) * 32 + 100);
    }
    WritePrivateProfileString("Parameter", "MaxDataRecords", nullptr, "..\\CFG\\SETTING.INI");
    TUtilData data;
    void* scratch = data.GetRecordScratchBuffer();
    ASSERT_NE(scratch, nullptr);
    // The buffer is kept, so a second call returns the same block and callers share its contents.
    EXPECT_EQ(scratch, data.GetRecordScratchBuffer());
    EXPECT_EQ(MemSize(scratch), 15000u * 32 + 100);
}

TEST_F(UtilDataTest, FontsAreBoundedAndKeepBlanks)
{
    const std::string user = DefaultUserFolder() + "SETTING.INI";
    const std::string longFace(40, 'F');
    // LastTheme=2 makes Font2 the section that is read. FONT05 has a face name of 32 bytes in
    // two-byte characters.
    WriteTextFile(user, "[Parameter]\r\nThemeVer=1\r\nLastTheme=2\r\n[Font2]\r\nFONT01=3,24,Microsoft YaHei\r\n"
                        "FONT02=garbage\r\nFONT03=0,12," + longFace + "\r\nFONT04=1,-4,Arial\r\n"
                        "FONT05=0,14,\xCB\xCE\xCC\xE5\xCB\xCE\xCC\xE5\xCB\xCE\xCC\xE5\xCB\xCE\xCC\xE5"
                        "\xCB\xCE\xCC\xE5\xCB\xCE\xCC\xE5\xCB\xCE\xCC\xE5\xCB\xCE\xCC\xE5\r\n");
    TUtilData data;
    EXPECT_EQ(data.LastTheme(), 2);
    EXPECT_EQ(data.GetFont(0).style, 1);
    EXPECT_EQ(data.GetFont(0).height, 24);
    EXPECT_STREQ(data.GetFont(0).face, "Microsoft YaHei");
    EXPECT_EQ(data.GetFont(1).height, 11);  // unreadable: the default "0,11,宋体"
    EXPECT_STREQ(data.GetFont(1).face, "\xCB\xCE\xCC\xE5");
    EXPECT_EQ(std::strlen(data.GetFont(2).face), 31u);
    // Only the bad height is replaced; the face name from the same entry is kept.
    EXPECT_EQ(data.GetFont(3).height, 11);
    EXPECT_STREQ(data.GetFont(3).face, "Arial");
    // 31 bytes would fit, but that would split the 16th two-byte character, so 30 are kept.
    EXPECT_EQ(std::strlen(data.GetFont(4).face), 30u);  // cut on a character boundary
    EXPECT_STREQ(data.GetFont(15).face, "\xCB\xCE\xCC\xE5");  // missing key
}

TEST(CycleOrder, Parsing)
{
    struct Case {
        const char* text;
        const char* expect;  // FormatCycleOrder of the result
    };
    // An item is an on/off digit followed by a period code. The first mention of a code wins, and
    // codes not mentioned follow switched off in the standard order. In the fourth case Q, ZZ, the
    // empty item and the lone 1 are dropped, while 7T counts as on because its digit is not 0.
    const Case cases[] = {
        {"1D,1D,05", "1D,05,0T,01,03,015,030,060,0120,0240,0Y,0W,0M,0S,0X,"},
        {"", "0T,01,03,05,015,030,060,0120,0240,0Y,0D,0W,0M,0S,0X,"},
        {core::kDefaultCycleOrder, "0T,11,13,15,115,130,160,1120,1240,0Y,1D,1W,1M,1S,0X,"},
        {"1Q,1240,0ZZ,,7T,1", "1240,1T,01,03,05,015,030,060,0120,0Y,0D,0W,0M,0S,0X,"},
        {"11,11,11,11,11,11,11,11,11,11,11,11,11,11,11,1D",  // only 15 items are walked
         "11,0T,03,05,015,030,060,0120,0240,0Y,0D,0W,0M,0S,0X,"},
        {"0X,0S,0M,0W,0D,0Y,0240,0120,060,030,015,05,03,01,0T,",
         "0X,0S,0M,0W,0D,0Y,0240,0120,060,030,015,05,03,01,0T,"},
    };
    for (const Case& c : cases) {
        const TCycleOrderData order = core::ParseCycleOrder(c.text);
        // However poor the text, the table comes out complete, with each period once.
        EXPECT_EQ(order.count, kCyclePeriodCount) << c.text;
        EXPECT_EQ(core::FormatCycleOrder(order), c.expect) << c.text;
        // The saved text reads back to the same table.
        EXPECT_EQ(core::FormatCycleOrder(core::ParseCycleOrder(core::FormatCycleOrder(order))), c.expect);
    }
}

TEST_F(UtilDataTest, CycleOrderReadAndSaved)
{
    const std::string user = DefaultUserFolder() + "SETTING.INI";
    // The key is there but has no value, which differs from a missing key.
    WriteTextFile(user, "[Parameter]\r\nThemeVer=1\r\nCycleOrder=\r\n");
    TUtilData data;
    for (int i = 0; i < kCyclePeriodCount; ++i)
        EXPECT_EQ(data.CycleOrder().enabled[i], 0) << i;  // present but empty: all off
    data.CycleOrder().enabled[0] = 1;
    // The change lives only in this object until Save writes it; the second object below reads the
    // file.
    ASSERT_TRUE(data.Save());
    EXPECT_EQ(ReadProfileString("Parameter", "CycleOrder", "", user),
              "1T,01,03,05,015,030,060,0120,0240,0Y,0D,0W,0M,0S,0X,");
    TUtilData again;
    EXPECT_EQ(again.CycleOrder().enabled[0], 1);
    // The last slot, saved as 0X, carries code 12, so codes are not slot numbers.
    EXPECT_EQ(again.CycleOrder().codes[14], 12);
}

TEST_F(UtilDataTest, HotKeysRoundTripThroughHotKeyIni)
{
    {
        TUtilData data;
        EXPECT_EQ(FormatHotKey(*data.GetHotKey(59)), "CTRL+P");
        // Valid numbers run from 1 to 82; both neighbours of that range give null.
        EXPECT_EQ(data.GetHotKey(0), nullptr);
        EXPECT_EQ(data.GetHotKey(83), nullptr);
        // GetHotKey returns a pointer into the table, so parsing into it changes the entry in
        // place. The lower-case text comes back in capitals.
        ParseHotKeyText("ctrl+shift+q", *data.GetHotKey(5));
        ParseHotKeyText("", *data.GetHotKey(6));
        // The equals sign is also the INI separator, and quotes have a meaning there too, so these
        // keys test the storage as well as the parser.
        ParseHotKeyText("=", *data.GetHotKey(7));
        ParseHotKeyText("'", *data.GetHotKey(8));
        ParseHotKeyText("ALT+;", *data.GetHotKey(9));
        ParseHotKeyText("99+ENTER", *data.GetHotKey(82));
        ASSERT_TRUE(data.SaveHotKeys());
    }
    TUtilData data;
    EXPECT_EQ(FormatHotKey(*data.GetHotKey(5)), "CTRL+SHIFT+Q");
    // An empty entry has to be stored as such, since a missing one brings the default back.
    EXPECT_EQ(FormatHotKey(*data.GetHotKey(6)), "");  // cleared stays cleared
    EXPECT_EQ(FormatHotKey(*data.GetHotKey(7)), "=");
    EXPECT_EQ(FormatHotKey(*data.GetHotKey(8)), "'");
    EXPECT_EQ(FormatHotKey(*data.GetHotKey(9)), "ALT+;");
    EXPECT_EQ(FormatHotKey(*data.GetHotKey(82)), "99+ENTER");
    EXPECT_EQ(FormatHotKey(*data.GetHotKey(59)), "CTRL+P");
    EXPECT_EQ(data.GetHotKey(5)->number, 5);
}

TEST_F(UtilDataTest, HotKeyIniEntriesOutsideTheTableAndBadTextAreHarmless)
{
    // h0 and h200 lie outside the table. The bytes after "CTRL+" in h1 name no key, so only the
    // modifier is kept, and the overlong h4 becomes an empty hot key, not the default.
    WriteTextFile(DefaultUserFolder() + "HotKey.ini",
                  "[HotKey]\r\nh1=CTRL+\xC4\xE3\r\nh3=F9\r\nh0=F1\r\nh200=F2\r\nh4=" + std::string(400, 'A') + "\r\n");
    TUtilData data;
    EXPECT_EQ(FormatHotKey(*data.GetHotKey(1)), "CTRL");
    EXPECT_EQ(FormatHotKey(*data.GetHotKey(2)), "01+ENTER");  // missing: the default
    EXPECT_EQ(FormatHotKey(*data.GetHotKey(3)), "F9");
    EXPECT_EQ(FormatHotKey(*data.GetHotKey(4)), "");
}

TEST_F(UtilDataTest, TodayIsTheUtcMinute)
{
    SetSystemTimeSource([] { return int64_t(1709634030000); });  // 2024-03-05 10:20:30 UTC
    TUtilData data;
    // The 30 seconds are dropped.
    EXPECT_EQ(data.Today(), PackDateTime(2024, 3, 5, 10, 20));
    SetSystemTimeSource([] { return int64_t(1709634030000) + 3600 * 1000; });
    // Reads the clock again, now one hour (3600 x 1000 ms) later.
    data.SetToday();
    EXPECT_EQ(data.Today(), PackDateTime(2024, 3, 5, 11, 20));
}

TEST_F(UtilDataTest, GlobalInstanceIsSetExplicitly)
{
    EXPECT_EQ(UtilData(), nullptr);
    {
        TUtilData data;
        EXPECT_EQ(UtilData(), nullptr);  // building it publishes nothing
        SetUtilData(&data);
        EXPECT_EQ(UtilData(), &data);
    }
    // The destructor withdraws the pointer; otherwise callers would reach a dead object.
    EXPECT_EQ(UtilData(), nullptr);  // destroyed: cleared
}

TEST(CompareVersion, Results)
{
    // 19 means equal, 20 newer and 18 older, seen from the first argument. A first argument of 0
    // gives 19 against 5 as well, so it does not count as older.
    EXPECT_EQ(CompareVersion(0, 5), 19);
    EXPECT_EQ(CompareVersion(7, 7), 19);
    EXPECT_EQ(CompareVersion(8, 7), 20);
    EXPECT_EQ(CompareVersion(6, 7), 18);
    EXPECT_EQ(CompareVersion(0, 0), 19);
}

}  // namespace
