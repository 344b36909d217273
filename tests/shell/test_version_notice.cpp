// The version notice of reply 203: the number's text, when a notice is due, and the files it writes.
#include "shell/version_notice.h"

#include <vector>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/profile.h"
#include "platform/temp_folder.h"

// The number is major * 10000000 + minor * 10000 + build. 23059999 splits into 2, 305 and 9999,
// and the largest 32-bit value still formats without overflow.
TEST(VersionNotice, FormatsMajorMinorBuild)
{
    const std::vector<std::pair<uint32_t, const char*>> cases = {
        {0, "0.0.0"},         {10010000, "1.1.0"},     {10010001, "1.1.1"},       {23059999, "2.305.9999"},
        {9999, "0.0.9999"},   {10000, "0.1.0"},        {4294967295u, "429.496.7295"},
    };
    for (const auto& [number, text] : cases)
        EXPECT_EQ(version::Format(number), text) << number;
}

TEST(VersionNotice, DueOnFirstStartAndAfterAnUpdate)
{
    struct Case {
        uint32_t stored, own;
        version::Notice notice;
    };
    // A stored 0 stands for no earlier start and gives the welcome. Otherwise only a stored number
    // below the program's own is an update, so going back to an older program shows nothing.
    const std::vector<Case> cases = {
        {0, 10010000, version::Notice::Welcome},
        {10000000, 10010000, version::Notice::Update},
        {10009999, 10010000, version::Notice::Update},
        {10010000, 10010000, version::Notice::None},
        {10020000, 10010000, version::Notice::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(version::NoticeFor(c.stored, c.own), c.notice) << c.stored;
}

TEST(VersionNotice, WritesTheNumberAndTheNoticeOnce)
{
    TempFolder folder;
    const std::string ini = folder.Path("Version.ini");
    const std::string text = folder.Path("update.txt");
    SYSTEMTIME day {};
    day.wYear = 2026;
    day.wMonth = 3;
    day.wDay = 7;

    // The three runs share one ini file and build on each other. It does not exist yet, so the
    // stored number reads as 0, and this run must store 10020003 for the next ones.
    EXPECT_EQ(version::RunVersionNotice(ini, text, 10020003, day), version::Notice::Welcome);
    EXPECT_EQ(GetPrivateProfileInt("General", "AppVersion", 0, ini), 10020003u);
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(text, 4096, bytes));
    const std::string utf8 = GbkToUtf8(bytes);
    // With a start position of 0, rfind can match only at the very beginning of the text.
    EXPECT_EQ(utf8.rfind("Vemo\r\n", 0), 0u) << "the notice starts with the product's name";
    EXPECT_NE(utf8.find("欢迎使用\r\n"), std::string::npos);
    EXPECT_NE(utf8.find("1.2.3\r\n"), std::string::npos);
    EXPECT_NE(utf8.find("2026-03-07\r\n"), std::string::npos);

    // Started again: nothing is due and nothing is rewritten.
    WriteFileAtomic(text, "kept");
    // The stored number now equals the program's own. The marker text "kept" would be lost if the
    // notice were written again.
    EXPECT_EQ(version::RunVersionNotice(ini, text, 10020003, day), version::Notice::None);
    ASSERT_TRUE(ReadWholeFile(text, 4096, bytes));
    EXPECT_EQ(bytes, "kept");

    // A newer program: the update notice.
    EXPECT_EQ(version::RunVersionNotice(ini, text, 10030000, day), version::Notice::Update);
    ASSERT_TRUE(ReadWholeFile(text, 4096, bytes));
    EXPECT_NE(GbkToUtf8(bytes).find("软件更新提示"), std::string::npos);
}

TEST(VersionNotice, AFailedWriteIsNoNotice)
{
    TempFolder folder;
    std::string error;
    SYSTEMTIME day {};
    const std::string text = folder.Path("missing-folder/update.txt");
    // With no ini file the welcome would be due, so None here comes from the failed write: the
    // folder of the text file does not exist. The error receives the path that could not be
    // written.
    EXPECT_EQ(version::RunVersionNotice(folder.Path("Version.ini"), text, 10010000, day, &error),
              version::Notice::None);
    EXPECT_EQ(error, text);
}
