// The shut-down steps outside the main window: the trading panel's layout in the account's folder
// (only under a safe folder name), the [Parameter] values and LASTPAGE.DAT.
#include "shell/frame_shutdown.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/profile.h"
#include "platform/temp_folder.h"
#include "views/page_index.h"
#include "views/view_attr.h"

using namespace frame_shutdown;

TEST(FrameShutdown, AccountNameBecomesAFolderOnlyAfterTheSafeNameCheck)
{
    // The accepted names are turned from GBK into UTF-8, and a refused name gives an empty path
    // instead of a fallback folder. In the control character row the literal is split so that the
    // b is not read as part of the hex escape.
    const struct {
        const char* account;  // GBK
        bool safe;
        const char* folder;   // UTF-8, under the program folder
    } cases[] = {
        {"8001", true, "8001"},
        {"\xd5\xc5\xc8\xfd", true, "张三"},  // GBK → UTF-8 for the file system
        {"", false, ""},
        {"..", false, ""},
        {".", false, ""},
        {"../etc", false, ""},
        {"a/b", false, ""},
        {"a\\b", false, ""},
        {"a\x01" "b", false, ""},
        {"\xff\xfe", false, ""},  // not GBK
    };
    for (const auto& c : cases) {
        const std::string folder = AccountFolder("/prog", c.account);
        // folder is used only in safe rows; the result has no trailing slash, so callers add their
        // own.
        EXPECT_EQ(folder, c.safe ? std::string("/prog/") + c.folder : std::string()) << c.account;
    }
}

TEST(FrameShutdown, TradePanelLayoutIsWrittenOnlyForALoggedInAccount)
{
    TempFolder root;
    // The program folder sits one level below the temporary root, so a write that escaped through
    // "../x" would still land inside the root, where the test can look for it.
    const std::string program = root.Path("bin");
    std::filesystem::create_directories(program);
    TradePanelLayout docked;
    docked.shown = true;
    // Deliberately below splitterMinimum, so the saved height shows whether the minimum was
    // applied: 90 is raised to 150.
    docked.height = 90;
    docked.splitterMinimum = 150;
    docked.positionSplit = 40;
    docked.orderTag = 3;

    // No account, an unsafe name, or the panel not shown: no Consign.ini anywhere.
    EXPECT_FALSE(SaveTradePanelLayout(program, "", docked));
    EXPECT_FALSE(SaveTradePanelLayout(program, "../x", docked));
    // The account is valid here, so the refusal can only come from shown being false.
    TradePanelLayout hidden = docked;
    hidden.shown = false;
    EXPECT_FALSE(SaveTradePanelLayout(program, "8001", hidden));
    EXPECT_FALSE(FileExists(program + "/Consign.ini"));
    // This is where "../x" would resolve to from the program folder.
    EXPECT_FALSE(FileExists(root.Path("x/Consign.ini")));
    // A refused save must not leave an empty account folder behind either.
    EXPECT_FALSE(FileExists(program + "/8001"));

    ASSERT_TRUE(SaveTradePanelLayout(program, "8001", docked));
    const std::string own = program + "/8001/Consign.ini";
    EXPECT_EQ(GetPrivateProfileInt("UI", "WndHeight", 0, own), 150u);  // at least the splitter's minimum
    // The layout is written twice, to the account's own file and to the one in the program folder.
    EXPECT_EQ(GetPrivateProfileInt("UI", "WndHeight", 0, program + "/Consign.ini"), 150u);
    // Read as text with an empty default, so a stored 0 can be told from a missing key.
    EXPECT_EQ(ReadProfileString("UI", "HideTradePanel", "", own, 8), "0");
    EXPECT_EQ(GetPrivateProfileInt("UI", "PPercent", 0, own), 40u);
    EXPECT_EQ(GetPrivateProfileInt("UI", "OrderTag", 0, own), 3u);

    TradePanelLayout floating = docked;
    floating.docked = false;
    // The frame is saved as left, top, width and height, and a negative left is kept.
    floating.floatFrame = QRect(-10, 20, 400, 300);
    ASSERT_TRUE(SaveTradePanelLayout(program, "8002", floating));
    EXPECT_EQ(ReadProfileString("UI", "FloatPos", "", program + "/8002/Consign.ini", 64), "-10,20,400,300");
    // A floating panel writes no docked height. Account 8002 has its own file, so the 150 saved
    // for 8001 cannot appear here.
    EXPECT_EQ(ReadProfileString("UI", "WndHeight", "", program + "/8002/Consign.ini", 8), "");
}

TEST(FrameShutdown, ParametersAndTheLastPage)
{
    TempFolder root;
    const std::string file = root.Path("SETTING.INI");
    Parameters p;
    p.tickFirst = false;
    p.directBySell = true;
    p.lastTheme = 2;
    p.quoteColumns = 4;
    // GBK bytes, expected back from the file unchanged.
    p.quoteBlockGbk = "\xce\xd2\xb5\xc4";
    p.windowPosition = "1,0,0,1920,1080";
    SaveParameters(file, p);
    EXPECT_EQ(ReadProfileString("Parameter", "TickFirst", "", file, 8), "0");
    // TrendFirst is not set above, so this reads the value a fresh Parameters holds.
    EXPECT_EQ(ReadProfileString("Parameter", "TrendFirst", "", file, 8), "1");
    EXPECT_EQ(ReadProfileString("Parameter", "Directbysell", "", file, 8), "1");
    EXPECT_EQ(ReadProfileString("Parameter", "LastTheme", "", file, 8), "2");
    EXPECT_EQ(ReadProfileString("Parameter", "QuoteCol", "", file, 8), "4");
    EXPECT_EQ(ReadProfileString("Parameter", "QuoteBlock", "", file, 16), "\xce\xd2\xb5\xc4");
    EXPECT_EQ(ReadProfileString("Parameter", "WndPos", "", file, 64), "1,0,0,1920,1080");

    views::PageEnvironment env;
    // The folder ends in a slash because file names are appended to it directly, as in the path
    // built below.
    env.userFolder = root.Path("user") + "/";
    std::filesystem::create_directories(env.userFolder);
    // The page environment is shared by the whole process and decides where the last page is
    // stored, so it is set before the first save.
    views::SetPageEnvironment(env);
    const std::string last = env.userFolder + "LASTPAGE.DAT";
    EXPECT_FALSE(SaveLastPage(""));
    EXPECT_FALSE(SaveLastPage("Default"));  // the default page has no file
    // A refused save creates no file, so the file found later comes from the long name.
    EXPECT_FALSE(FileExists(last));
    // A name longer than the file's 260 bytes keeps 259 of them and the NUL.
    const std::string longName(400, 'p');
    ASSERT_TRUE(SaveLastPage(longName));
    std::string bytes;
    // The limit of 4096 is far above 260, so a file written too long would show in the size check.
    ASSERT_TRUE(ReadWholeFile(last, 4096, bytes));
    EXPECT_EQ(bytes.size(), 260u);
    EXPECT_EQ(bytes[259], '\0');
    EXPECT_EQ(ReadLastPage(), std::string(259, 'p'));
    ASSERT_TRUE(SaveLastPage("/u/vmpage3.ppg"));
    // The short name replaces the 259-character one completely; none of its letters remain after
    // the new end.
    EXPECT_EQ(ReadLastPage(), "/u/vmpage3.ppg");
    // Puts the default environment back, so that later tests do not point at this temporary
    // folder.
    views::SetPageEnvironment(views::PageEnvironment());
}
