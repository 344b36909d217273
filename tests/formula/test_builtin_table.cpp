/*
 * Checks the table of built-in functions: row order, help texts, flags, argument counts and lookup
 * by name. Rows are read by index and compared with what the name lookups return. A new built-in
 * must keep the sort order and changes the expected row count, and one with a flag also changes
 * the expected name sets.
 */
#include "formula/builtin_table.h"

#include <cctype>
#include <cstring>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace {

// Negative, zero or positive like strcmp, but on lower-cased bytes. A shorter name meets its
// terminator first, so SAR sorts before SAR_VEMO. The casts keep bytes above 127 from reaching
// tolower as negative values, which it does not accept.
int CompareNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        const int x = std::tolower(static_cast<unsigned char>(*a));
        const int y = std::tolower(static_cast<unsigned char>(*b));
        if (x != y || x == 0)
            return x - y;
    }
}

TEST(BuiltinTable, RowsAreOrderedUniqueAndComplete)
{
    ASSERT_EQ(BuiltinFunctionCount(), 83);
    BuiltinFunctionEntry prev{}, row{};
    std::set<std::string> wholeSeries, laterBars;
    for (int32_t i = 0; i < BuiltinFunctionCount(); ++i) {
        ASSERT_TRUE(GetBuiltinFunctionAt(i, &row));
        EXPECT_NE(row.implementation, nullptr) << row.name;
        EXPECT_NE(std::strstr(row.help, "\n用法："), nullptr) << row.name;
        EXPECT_NE(std::strstr(row.help, "\n参数："), nullptr) << row.name;
        // Row 0 has no predecessor, and prev.name is still null there. Asking for less, not less
        // or equal, also rules out duplicate names.
        if (i > 0) {
            EXPECT_LT(CompareNoCase(prev.name, row.name), 0) << prev.name << " " << row.name;
        }
        if (row.flags & kBuiltinWholeSeries)
            wholeSeries.insert(row.name);
        if (row.flags & kBuiltinUsesLaterBars)
            laterBars.insert(row.name);
        prev = row;
    }
    EXPECT_FALSE(GetBuiltinFunctionAt(83, &row));
    EXPECT_FALSE(GetBuiltinFunctionAt(-1, &row));
    // Both functions that use later bars must be in the whole-series set as well.
    EXPECT_EQ(wholeSeries, (std::set<std::string>{"BACKSET", "FILTER", "SAR", "SAR_VEMO", "ZIG"}));
    EXPECT_EQ(laterBars, (std::set<std::string>{"BACKSET", "ZIG"}));
}

TEST(BuiltinTable, LookupIgnoresCaseAndMissesNearNames)
{
    for (const char* name : {"close", "Close", "CLOSE", "ma", "Ma", "abs", "zig", "ZIG", "t0totime", "sar_vemo"})
        EXPECT_NE(FindBuiltinFunction(name), nullptr) << name;
    // CLOS and SAR_ are beginnings of real names and CLOSES runs one letter past one, so a lookup
    // that accepts a prefix in either direction fails here.
    for (const char* name : {"CLOS", "CLOSES", "", "AAA", "ZZZ", "SAR_", "A", "TOOLONGFUNCTIONNAME"})
        EXPECT_EQ(FindBuiltinFunction(name), nullptr) << name;
    // Every row is found by its own name, in lower case too.
    BuiltinFunctionEntry row{}, found{};
    for (int32_t i = 0; i < BuiltinFunctionCount(); ++i) {
        GetBuiltinFunctionAt(i, &row);
        std::string lower = row.name;
        for (char& ch : lower)
            ch = char(std::tolower(static_cast<unsigned char>(ch)));
        ASSERT_TRUE(GetBuiltinFunction(lower.c_str(), &found)) << row.name;
        EXPECT_STREQ(found.name, row.name);
    }
    // The length-limited form looks at the given bytes only.
    EXPECT_EQ(FindBuiltinFunction("MAX(C,O)", 3), FindBuiltinFunction("MAX"));
}

TEST(BuiltinTable, ArgumentCountsAndAliases)
{
    struct Case {
        const char* name;
        int32_t min, max;
    } cases[] = {{"MAX", 2, 16}, {"MIN", 2, 16}, {"BARSCOUNT", 0, 1}, {"SMA", 3, 3}, {"C", 0, 0}, {"REF", 2, 2}};
    for (const Case& c : cases) {
        BuiltinFunctionEntry row{};
        ASSERT_TRUE(GetBuiltinFunction(c.name, &row));
        EXPECT_EQ(row.minArgs, c.min) << c.name;
        EXPECT_EQ(row.maxArgs, c.max) << c.name;
    }
    const std::pair<const char*, const char*> aliases[] = {
        {"C", "CLOSE"}, {"O", "OPEN"}, {"H", "HIGH"}, {"L", "LOW"}, {"V", "VOL"}, {"ISLASTBAR", "ISLASTPERIOD"}};
    // Both names must give the same pointer, not just similar rows.
    for (auto [a, b] : aliases)
        EXPECT_EQ(FindBuiltinFunction(a), FindBuiltinFunction(b)) << a;
    EXPECT_STREQ(BuiltinCategoryName(kCategoryReference), "引用");
    // EXPECT_STREQ tells an empty string from null, so an unknown category must still give a
    // string.
    EXPECT_STREQ(BuiltinCategoryName(9), "");
}

}  // namespace
