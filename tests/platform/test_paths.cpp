/*
 * Checks how Windows-style paths map onto a case-sensitive file system, where the user and program
 * folders lie, and which names may serve as a single path part. The tests change environment
 * variables and the current directory, which belong to the whole process, so guard objects restore
 * them on leaving the scope.
 */
#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/paths.h"
#include "temp_folder.h"

namespace {

// Sets or unsets environment variables for one test and restores them after.
class EnvGuard {
public:
    explicit EnvGuard(const char* name)
        : m_name(name)
    {
        if (const char* v = std::getenv(name))
            m_old = v;
    }
    ~EnvGuard()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }
    void Set(const char* value) { setenv(m_name, value, 1); }
    void Unset() { unsetenv(m_name); }

private:
    // Only the pointer is kept, so the name must outlive the guard; the tests pass string
    // literals.
    const char* m_name;
    // Empty means the variable was not set, which differs from set to an empty string and is
    // restored by unsetting it.
    std::optional<std::string> m_old;
};

class CwdGuard {
public:
    CwdGuard()
        : m_old(GetCurrentDirectory())
    {
    }
    ~CwdGuard() { SetCurrentDirectory(m_old); }

private:
    std::string m_old;
};

TEST(SystemPath, MatchesExistingComponentsWhateverTheirCase)
{
    TempFolder dir;
    dir.Write("CFG/Setting.ini", "x");
    dir.Write("bin/placeholder", "");
    dir.Write("Data/sh/a.dat", "");
    dir.Write("Data/SH/b.dat", "");  // exact spelling is preferred over a case match
    const std::string root = dir.Path();

    // Backslashes become slashes, and each existing component takes its spelling on disk.
    EXPECT_EQ(SystemPath(root + "\\cfg\\SETTING.INI"), root + "/CFG/Setting.ini");
    EXPECT_EQ(SystemPath(root + "/DATA/SH/b.dat"), root + "/Data/SH/b.dat");
    EXPECT_EQ(SystemPath(root + "/DATA/sh/A.DAT"), root + "/Data/sh/a.dat");
    // Missing parts are kept as written, and nothing is matched below them.
    EXPECT_EQ(SystemPath(root + "\\cfg\\New\\cfg"), root + "/CFG/New/cfg");
    EXPECT_EQ(SystemPath(root + "\\cfg\\"), root + "/CFG/");

    // Declared after the temporary folder, so the old directory is restored before that folder
    // object is destroyed.
    CwdGuard cwd;
    ASSERT_TRUE(SetCurrentDirectory(root + "/bin"));
    EXPECT_EQ(SystemPath("..\\cfg\\setting.INI"), "../CFG/Setting.ini");
    EXPECT_EQ(SystemPath(".\\PLACEHOLDER"), "./placeholder");
    // The folder has no "update" entry, so only the separators change.
    EXPECT_EQ(SystemPath(".\\update\\update.ini"), "./update/update.ini");
    EXPECT_EQ(SystemPath(""), "");
    std::string content;
    EXPECT_TRUE(ReadWholeFile("..\\CFG\\SETTING.INI", 100, content));
    EXPECT_EQ(content, "x");
}

TEST(UserFolder, FollowsXdgThenHomeThenPasswordEntry)
{
    EnvGuard xdg("XDG_DATA_HOME");
    EnvGuard home("HOME");

    xdg.Set("/data/xdg");
    EXPECT_EQ(UserDataFolder(), "/data/xdg/vemo/");

    // A relative XDG_DATA_HOME is ignored, and HOME decides instead.
    xdg.Set("relative/ignored");
    home.Set("/home/trader");
    EXPECT_EQ(UserDataFolder(), "/home/trader/.local/share/vemo/");

    xdg.Unset();
    EXPECT_EQ(AppDataFolder(), "/home/trader/.local/share");

    // No HOME: the password entry's home folder.
    home.Unset();
    const std::string fromPasswd = UserDataFolder();
    const std::string tail = "/.local/share/vemo/";
    // Strictly longer, so some home folder must stand before the tail.
    ASSERT_GT(fromPasswd.size(), tail.size());
    EXPECT_EQ(fromPasswd[0], '/');
    EXPECT_EQ(fromPasswd.substr(fromPasswd.size() - tail.size()), tail);
    EXPECT_NE(fromPasswd, "/home/trader" + tail);
}

TEST(ProgramFolder, IsTheExecutablesFolder)
{
    const std::string exe = ProgramFilePath();
    const std::string folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(exe.rfind(folder, 0), 0u);
    EXPECT_EQ(exe.substr(folder.size()), "vemo_platform_tests");
}

TEST(PathPart, OnlyPlainNamesAreSafe)
{
    struct Case {
        // A std::string can carry the embedded NUL of one case, which a plain char pointer would
        // cut off.
        std::string name;
        bool safe;
    };
    const Case cases[] = {
        {"600000", true},
        {"SH", true},
        {"\xD6\xD0\xCE\xC4.txt", true},
        {"a.b", true},
        {"...", true},
        {"", false},
        {".", false},
        {"..", false},
        {"a/b", false},
        {"a\\b", false},
        {"..\\..\\etc", false},
        {std::string("a\0b", 3), false},
        {"tab\there", false},
        {"del\x7F", false},
        {std::string(kMaxPathPart, 'x'), true},
        {std::string(kMaxPathPart + 1, 'x'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsSafePathPart(c.name), c.safe);
    }
    // The slash and the colon each become an underscore, and the GBK bytes D6 D0 come out as
    // UTF-8.
    EXPECT_EQ(SafeFileNameFromGbk("a/b:\xD6\xD0"), "a_b_中");
    EXPECT_EQ(SafeFileNameFromGbk(".."), "_");
    // An overlong name must come back short enough to pass the length limit.
    EXPECT_TRUE(IsSafePathPart(SafeFileNameFromGbk(std::string(300, '\xD6'))));
}

}  // namespace
