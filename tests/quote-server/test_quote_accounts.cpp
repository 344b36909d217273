/*
 * Takes accounts through a round trip: passwords set in one QuoteAccounts are saved to a temporary
 * folder and loaded into a second instance, which must verify them from the file alone. The saved
 * text is also read directly, and extended with malformed lines to see how loading copes.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/files.h"
#include "quote_accounts.h"

namespace {

TEST(QuoteAccounts, StoresOnlyDerivedKeysAndVerifies)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.path().toStdString() + "/accounts.txt";

    QuoteAccounts accounts;
    ASSERT_TRUE(accounts.Load(path));  // missing file: empty set
    ASSERT_TRUE(accounts.SetPassword("demo", "secret123"));
    ASSERT_TRUE(accounts.Save(path));

    std::string text;
    ASSERT_TRUE(ReadWholeFile(path, 1 << 16, text));
    EXPECT_EQ(text.find("secret123"), std::string::npos);

    QuoteAccounts loaded;
    ASSERT_TRUE(loaded.Load(path));
    EXPECT_TRUE(loaded.Verify("demo", "secret123"));
    // A prefix of the right password must fail, as must the empty one.
    EXPECT_FALSE(loaded.Verify("demo", "secret12"));
    EXPECT_FALSE(loaded.Verify("demo", ""));
    EXPECT_FALSE(loaded.Verify("nobody", "secret123"));
}

TEST(QuoteAccounts, RefusesWhatTheLoginFieldsCannotCarryAndSkipsBadLines)
{
    QuoteAccounts accounts;
    EXPECT_FALSE(accounts.SetPassword("", "x"));
    // Sixteen characters, one more than the longest name accepted below; "twelve-chars" likewise
    // exceeds the 11-character password by one.
    EXPECT_FALSE(accounts.SetPassword("sixteen-chars-xx", "x"));
    EXPECT_FALSE(accounts.SetPassword("with blank", "x"));
    EXPECT_FALSE(accounts.SetPassword("demo", "twelve-chars"));
    EXPECT_FALSE(accounts.SetPassword("demo", ""));
    EXPECT_TRUE(accounts.SetPassword("fifteen-chars-x", "eleven-char"));

    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/accounts.txt";
    ASSERT_TRUE(accounts.Save(path));
    std::string text;
    ASSERT_TRUE(ReadWholeFile(path, 1 << 16, text));
    // Both lines follow the good one: loading must count them as skipped and still keep the
    // account.
    text += "broken line\nname zz 00\n";
    ASSERT_TRUE(WriteFileAtomic(path, text));
    QuoteAccounts loaded;
    ASSERT_TRUE(loaded.Load(path));
    EXPECT_EQ(loaded.Count(), 1u);
    EXPECT_EQ(loaded.SkippedLines(), 2);
    EXPECT_TRUE(loaded.Verify("fifteen-chars-x", "eleven-char"));
}

}  // namespace
