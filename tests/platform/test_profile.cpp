#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/profile.h"
#include "temp_folder.h"

namespace {

const char kSample[] =
    "; settings of the terminal\r\n"
    "[Parameter]\r\n"
    "ThemeVer=1\r\n"
    "LastTheme = 2 \r\n"
    "Name=\"quoted value\"\r\n"
    "Single='x'\r\n"
    "Half=\"open\r\n"
    "Empty=\r\n"
    "  Spaced Key  =  v a  \r\n"
    "Long=abcdefgh\r\n"
    "Gbk=\xD6\xD0\xCE\xC4\r\n"
    "not a key line\r\n"
    "\r\n"
    "[colour0]\r\n"
    "COLOR01=15198183\r\n"
    "; comment inside\r\n"
    "COLOR02=8404992\r\n"
    "[Parameter]\r\n"
    "ThemeVer=9\r\n";

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir.Write("SETTING.INI", kSample);
        file = dir.Path("SETTING.INI");
    }
    std::vector<std::string> List(const char* section, DWORD size, DWORD* ret = nullptr)
    {
        std::vector<char> buf(size + 8, '\x7F');
        const DWORD n = GetPrivateProfileString(section, nullptr, nullptr, buf.data(), size, file);
        if (ret)
            *ret = n;
        return Split(buf.data(), size);
    }
    static std::vector<std::string> Split(const char* buf, DWORD size)
    {
        std::vector<std::string> items;
        DWORD i = 0;
        while (i < size && buf[i]) {
            items.emplace_back(buf + i);
            i += DWORD(std::strlen(buf + i)) + 1;
        }
        EXPECT_LT(i, size) << "list without its final NUL";
        return items;
    }

    TempFolder dir;
    std::string file;
};

TEST_F(ProfileTest, StringLookups)
{
    struct Case {
        const char* section;
        const char* key;
        const char* def;
        DWORD size;
        const char* expected;
    };
    const Case cases[] = {
        {"Parameter", "ThemeVer", "x", 64, "1"},            // first of two same-named sections wins
        {"PARAMETER", "lasttheme", "x", 64, "2"},           // names are case-insensitive; value trimmed
        {"Parameter", "Name", "x", 64, "quoted value"},     // surrounding quotes stripped
        {"Parameter", "Single", "x", 64, "x"},
        {"Parameter", "Half", "x", 64, "\"open"},           // an unmatched quote stays
        {"Parameter", "Empty", "dflt", 64, ""},             // present but empty: not the default
        {"Parameter", "spaced key", "x", 64, "v a"},
        {"Parameter", "Missing", "dflt  ", 64, "dflt"},     // default loses trailing blanks
        {"Parameter", "Missing", nullptr, 64, ""},
        {"NoSection", "ThemeVer", "d", 64, "d"},
        {"Parameter", "not a key line", "d", 64, "d"},
        {"Parameter", "Long", "", 4, "abc"},                // cut to size-1 + NUL
        {"Parameter", "Long", "", 1, ""},
        {"Parameter", "Gbk", "", 4, "\xD6\xD0"},            // cut on a character boundary
        {"Parameter", "Gbk", "", 5, "\xD6\xD0\xCE\xC4"},
        {"colour0", "color02", "", 64, "8404992"},          // past a comment line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key + " size " + std::to_string(c.size));
        char buf[80];
        std::memset(buf, '\x7F', sizeof buf);
        const DWORD n = GetPrivateProfileString(c.section, c.key, c.def, buf, c.size, file);
        EXPECT_STREQ(buf, c.expected);
        EXPECT_EQ(n, std::strlen(c.expected));
        EXPECT_EQ(buf[c.size], '\x7F') << "wrote past the buffer";
    }
    EXPECT_EQ(ReadProfileString("parameter", "NAME", "", file), "quoted value");
    EXPECT_EQ(ReadProfileString("parameter", "Long", "", file, 5), "abcde");
}

TEST_F(ProfileTest, MissingFileGivesDefaults)
{
    const std::string missing = dir.Path("nope/none.ini");
    char buf[16] = "garbage";
    EXPECT_EQ(GetPrivateProfileString("A", "B", "def", buf, sizeof buf, missing), 3u);
    EXPECT_STREQ(buf, "def");
    EXPECT_EQ(GetPrivateProfileInt("A", "B", 77, missing), 77u);
    EXPECT_EQ(GetPrivateProfileSectionNames(buf, sizeof buf, missing), 0u);
    EXPECT_EQ(buf[0], '\0');
    EXPECT_EQ(buf[1], '\0');
}

TEST_F(ProfileTest, Lists)
{
    DWORD n = 0;
    EXPECT_EQ(List(nullptr, 200, &n), (std::vector<std::string> {"Parameter", "colour0", "Parameter"}));
    EXPECT_EQ(n, std::strlen("Parameter") * 2 + std::strlen("colour0") + 3);
    EXPECT_EQ(List("COLOUR0", 200), (std::vector<std::string> {"COLOR01", "COLOR02"}));

    // Too small: the last string is cut and followed by two NULs; the result is size - 2.
    EXPECT_EQ(List(nullptr, 14, &n), (std::vector<std::string> {"Parameter", "co"}));
    EXPECT_EQ(n, 12u);
    EXPECT_EQ(List(nullptr, 12, &n), (std::vector<std::string> {"Parameter"}));
    EXPECT_EQ(n, 10u);
    EXPECT_EQ(List(nullptr, 11, &n), (std::vector<std::string> {"Parameter"}));  // only the final NUL left
    EXPECT_EQ(n, 9u);
    EXPECT_EQ(List(nullptr, 2, &n), (std::vector<std::string> {}));
    EXPECT_EQ(n, 0u);

    // Names that fill the buffer exactly count as cut (size - 2), nothing lost; key lists do not.
    const DWORD exact = DWORD(std::strlen("Parameter") * 2 + std::strlen("colour0") + 4);
    EXPECT_EQ(List(nullptr, exact, &n), (std::vector<std::string> {"Parameter", "colour0", "Parameter"}));
    EXPECT_EQ(n, exact - 2);
    EXPECT_EQ(List(nullptr, exact + 1, &n).size(), 3u);
    EXPECT_EQ(n, exact - 1);
    EXPECT_EQ(List("colour0", 17, &n), (std::vector<std::string> {"COLOR01", "COLOR02"}));
    EXPECT_EQ(n, 16u);

    std::vector<char> buf(200);
    n = GetPrivateProfileSection("colour0", buf.data(), DWORD(buf.size()), file);
    EXPECT_EQ(Split(buf.data(), DWORD(buf.size())), (std::vector<std::string> {"COLOR01=15198183", "COLOR02=8404992"}));
    EXPECT_EQ(n, std::strlen("COLOR01=15198183") + std::strlen("COLOR02=8404992") + 2);
    // A section's lines without "=" are listed as they stand; blank lines and comments are not, and
    // the key list leaves them out.
    dir.Write("lines.ini", "[S]\r\n  loose words  \r\n\r\n; note\r\nk = v\r\n[T\r\n[U]\r\n");
    n = GetPrivateProfileSection("s", buf.data(), DWORD(buf.size()), dir.Path("lines.ini"));
    EXPECT_EQ(Split(buf.data(), DWORD(buf.size())), (std::vector<std::string> {"loose words", "k=v", "[T"}));
    EXPECT_EQ(n, std::strlen("loose words") + std::strlen("k=v") + std::strlen("[T") + 3);
    n = GetPrivateProfileString("S", nullptr, nullptr, buf.data(), DWORD(buf.size()), dir.Path("lines.ini"));
    EXPECT_EQ(Split(buf.data(), DWORD(buf.size())), (std::vector<std::string> {"k"}));
}

// A lone CR ends a line as CR LF and LF do: sections of a CR file are told apart, and a write
// lands in its own section with the file's line ends.
TEST_F(ProfileTest, LoneCarriageReturnsEndLines)
{
    dir.Write("cr.ini", "[A]\rk=1\r[B]\rk=2\rj=3");
    const std::string f = dir.Path("cr.ini");
    EXPECT_EQ(ReadProfileString("A", "k", "", f), "1");
    EXPECT_EQ(ReadProfileString("B", "k", "", f), "2");
    char names[32];
    EXPECT_EQ(GetPrivateProfileSectionNames(names, sizeof names, f), 4u);
    EXPECT_EQ(Split(names, sizeof names), (std::vector<std::string> {"A", "B"}));
    EXPECT_EQ(WritePrivateProfileString("A", "n", "4", f), TRUE);
    EXPECT_EQ(WritePrivateProfileString("B", "k", "5", f), TRUE);
    EXPECT_EQ(dir.Read("cr.ini"), "[A]\rk=1\rn=4\r[B]\rk=5\rj=3");
    EXPECT_EQ(ReadProfileString("A", "n", "", f), "4");
    // Mixed ends: each line keeps its own, CR LF is one end, not two.
    dir.Write("mixed.ini", "[A]\r\nk=1\r[B]\nk=2\r\n");
    EXPECT_EQ(ReadProfileString("B", "k", "", dir.Path("mixed.ini")), "2");
    EXPECT_EQ(WritePrivateProfileString("A", "k", "7", dir.Path("mixed.ini")), TRUE);
    EXPECT_EQ(dir.Read("mixed.ini"), "[A]\r\nk=7\r[B]\nk=2\r\n");
}

TEST_F(ProfileTest, IntegersParseAsWindows)
{
    struct Case {
        const char* value;
        UINT expected;
    };
    const Case cases[] = {
        {"123", 123},       {"  42", 42},    {"-5", UINT(-5)},   {"+7", 7},       {"0x1F", 31},
        {"0X1f", 31},       {"12abc", 12},   {"abc", 0},         {"1.9", 1},      {"\"15\"", 15},
        {"0x", 0},          {"- 3", 0},      {"4294967297", 1},  {"007", 7},      {"0xFFFFFFFF", 0xFFFFFFFFu},
    };
    std::string text = "[I]\r\nempty=\r\n";
    for (size_t i = 0; i < std::size(cases); ++i)
        text += "k" + std::to_string(i) + "=" + cases[i].value + "\r\n";
    dir.Write("int.ini", text);
    const std::string f = dir.Path("int.ini");
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].value);
        EXPECT_EQ(GetPrivateProfileInt("i", ("K" + std::to_string(i)).c_str(), 99, f), cases[i].expected);
    }
    EXPECT_EQ(GetPrivateProfileInt("I", "empty", 99, f), 99u);
    EXPECT_EQ(GetPrivateProfileInt("I", "missing", -1, f), UINT(-1));
}

TEST_F(ProfileTest, WritesKeepOtherLines)
{
    const std::string f = dir.Path("w.ini");
    struct Step {
        const char* section;
        const char* key;
        const char* value;
        const char* after;
    };
    dir.Write("w.ini", "; c\r\n[Sec]\r\nKey=old\r\nother line\r\n\r\n[B]\r\nx=1\r\n");
    const Step steps[] = {
        // existing key, matched whatever its case; its spelling is kept
        {"SEC", "KEY", "new", "; c\r\n[Sec]\r\nKey=new\r\nother line\r\n\r\n[B]\r\nx=1\r\n"},
        // new key: after the section's last non-blank line
        {"sec", "k2", "v 2", "; c\r\n[Sec]\r\nKey=new\r\nother line\r\nk2=v 2\r\n\r\n[B]\r\nx=1\r\n"},
        // key erase
        {"b", "X", nullptr, "; c\r\n[Sec]\r\nKey=new\r\nother line\r\nk2=v 2\r\n\r\n[B]\r\n"},
        // erasing what is not there changes nothing
        {"b", "nothing", nullptr, "; c\r\n[Sec]\r\nKey=new\r\nother line\r\nk2=v 2\r\n\r\n[B]\r\n"},
        {"Gone", nullptr, nullptr, "; c\r\n[Sec]\r\nKey=new\r\nother line\r\nk2=v 2\r\n\r\n[B]\r\n"},
        // new section right after the last line, no blank line before it (as Windows writes it)
        {"New", "a", "\xD6\xD0", "; c\r\n[Sec]\r\nKey=new\r\nother line\r\nk2=v 2\r\n\r\n[B]\r\n[New]\r\na=\xD6\xD0\r\n"},
        // section erase: header and everything up to the next header
        {"sec", nullptr, nullptr, "; c\r\n[B]\r\n[New]\r\na=\xD6\xD0\r\n"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.section) + "/" + (s.key ? s.key : "(null)"));
        EXPECT_EQ(WritePrivateProfileString(s.section, s.key, s.value, f), TRUE);
        EXPECT_EQ(dir.Read("w.ini"), s.after);
    }
}

TEST_F(ProfileTest, WriteCreatesFileAndKeepsLineEnds)
{
    const std::string fresh = dir.Path("fresh.ini");
    EXPECT_EQ(WritePrivateProfileString("Path", "UserPath", "x", fresh), TRUE);
    EXPECT_EQ(dir.Read("fresh.ini"), "[Path]\r\nUserPath=x\r\n");

    // Erasing in a missing file does not create it.
    EXPECT_EQ(WritePrivateProfileString("Path", "UserPath", nullptr, dir.Path("none.ini")), TRUE);
    EXPECT_FALSE(FileExists(dir.Path("none.ini")));

    dir.Write("lf.ini", "[A]\nk=1");  // LF ends, no final line end
    EXPECT_EQ(WritePrivateProfileString("A", "j", "2", dir.Path("lf.ini")), TRUE);
    EXPECT_EQ(WritePrivateProfileString("C", "m", "3", dir.Path("lf.ini")), TRUE);
    EXPECT_EQ(dir.Read("lf.ini"), "[A]\nk=1\nj=2\n[C]\nm=3\n");

    // A missing folder is not created.
    EXPECT_EQ(WritePrivateProfileString("A", "k", "v", dir.Path("nodir/x.ini")), FALSE);
}

TEST_F(ProfileTest, NamesAndValuesCannotAddLines)
{
    const std::string f = dir.Path("inj.ini");
    EXPECT_EQ(WritePrivateProfileString("S", "k", "v\r\n[Evil]\r\nx=1", f), TRUE);
    EXPECT_EQ(dir.Read("inj.ini"), "[S]\r\nk=v\r\n");
    EXPECT_EQ(WritePrivateProfileString("S", "a=b", "v", f), FALSE);
    EXPECT_EQ(WritePrivateProfileString("S]x", "a", "v", f), FALSE);
    EXPECT_EQ(WritePrivateProfileString("S\nT", "a", "v", f), FALSE);
    EXPECT_EQ(WritePrivateProfileString(nullptr, "a", "v", f), FALSE);
    EXPECT_EQ(dir.Read("inj.ini"), "[S]\r\nk=v\r\n");
}

TEST_F(ProfileTest, WriteSectionReplacesItsLines)
{
    const std::string f = dir.Path("sec.ini");
    dir.Write("sec.ini", "[A]\r\nold=1\r\n; note\r\n\r\n[B]\r\nb=2\r\n");
    EXPECT_EQ(WritePrivateProfileSection("a", "x=1\0y=2\0", f), TRUE);
    EXPECT_EQ(dir.Read("sec.ini"), "[A]\r\nx=1\r\ny=2\r\n\r\n[B]\r\nb=2\r\n");
    EXPECT_EQ(WritePrivateProfileSection("C", "z=3\0", f), TRUE);
    EXPECT_EQ(GetPrivateProfileInt("c", "Z", 0, f), 3u);
}

// A write that fails at any step (half written, fsync, rename) leaves the old file whole and no
// temporary file behind.
TEST_F(ProfileTest, FailedWriteLeavesOldFile)
{
    for (int step = 1; step <= 3; ++step) {
        SCOPED_TRACE(step);
        platform_test::FailAtomicWriteStep(step);
        EXPECT_EQ(WritePrivateProfileString("Parameter", "ThemeVer", "5", file), FALSE);
        EXPECT_EQ(WritePrivateProfileString("Parameter", nullptr, nullptr, file), FALSE);
        platform_test::FailAtomicWriteStep(0);
        EXPECT_EQ(dir.Read("SETTING.INI"), kSample);
        EXPECT_EQ(dir.Entries(), std::vector<std::string> {"SETTING.INI"});
    }
    EXPECT_EQ(WritePrivateProfileString("Parameter", "ThemeVer", "5", file), TRUE);
    EXPECT_EQ(GetPrivateProfileInt("Parameter", "ThemeVer", 0, file), 5u);
}

TEST_F(ProfileTest, OtherFileFormsReadAndSurviveWrites)
{
    // A byte-order mark, a key before any section, blanks inside the brackets, LF ends.
    dir.Write("bom.ini", "\xEF\xBB\xBForphan=1\n[ Path ]\nloose=1\n\tUserPath\t= /data/u \n");
    const std::string f = dir.Path("bom.ini");
    EXPECT_EQ(ReadProfileString("path", "userpath", "", f), "/data/u");
    EXPECT_EQ(ReadProfileString("", "orphan", "none", f), "none");
    EXPECT_EQ(ReadProfileString("Path", "loose", "", f), "1");
    EXPECT_EQ(WritePrivateProfileString("PATH", "UserPath", "/x", f), TRUE);
    EXPECT_EQ(dir.Read("bom.ini"), "\xEF\xBB\xBForphan=1\n[ Path ]\nloose=1\nUserPath=/x\n");
}

TEST_F(ProfileTest, ReadsFreshAfterAnotherWriter)
{
    EXPECT_EQ(GetPrivateProfileInt("Parameter", "ThemeVer", 0, file), 1u);
    dir.Write("SETTING.INI", "[Parameter]\r\nThemeVer=3\r\n");
    EXPECT_EQ(GetPrivateProfileInt("Parameter", "ThemeVer", 0, file), 3u);
}

TEST_F(ProfileTest, SystemPathFormsReachTheFile)
{
    dir.Write("CFG/Setting.ini", "[Parameter]\r\nMaxDataRecords=15000\r\n");
    const std::string winStyle = dir.Path() + "\\cfg\\SETTING.INI";
    EXPECT_EQ(GetPrivateProfileInt("Parameter", "MaxDataRecords", 0, winStyle), 15000u);
    EXPECT_EQ(WritePrivateProfileString("Parameter", "MaxDataRecords", "200", winStyle), TRUE);
    EXPECT_EQ(dir.Read("CFG/Setting.ini"), "[Parameter]\r\nMaxDataRecords=200\r\n");
}

}  // namespace
