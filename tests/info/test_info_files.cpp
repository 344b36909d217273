/*
 * Checks the readers and helpers behind the info views without opening a window: index and note
 * files, section ranges, text search, the news type tree, link lines and print layout. Several
 * tests write damaged or oversized input to a temporary folder and expect it to be bounded or
 * skipped. Others pin which end of a file is read and in what order the records come back. Texts
 * are written as UTF-8 in the source and converted to GBK, so lengths in the records count GBK
 * bytes, two per Chinese character.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "info/info_index.h"
#include "info/message_file.h"
#include "info/news_type_tree.h"
#include "info/note_list_file.h"
#include "info/print_pager.h"
#include "info/text_search.h"
#include "platform/gbk.h"
#include "platform/temp_folder.h"
#include "platform/test_app.h"

namespace {

// Like the fixture's builder, with date and time added at 3 and 7 and a fixed key. Titles are cut
// to 63 bytes, which leaves a zero byte before the key at 75.
std::string IndexRecord(const std::string& titleUtf8, int32_t start, int32_t length, uint32_t date = 20261231,
                        uint32_t time = 93000)
{
    std::string r(info::kIndexRecordSize, '\0');
    std::memcpy(r.data() + 3, &date, 4);
    std::memcpy(r.data() + 7, &time, 4);
    const std::string title = Utf8ToGbk(titleUtf8);
    std::memcpy(r.data() + 11, title.data(), std::min<size_t>(title.size(), 63));
    std::memcpy(r.data() + 75, "key", 3);
    std::memcpy(r.data() + 155, &start, 4);
    std::memcpy(r.data() + 159, &length, 4);
    return r;
}

TEST(F10Index, RangesAreBoundByTheTextFile)
{
    // For the third case 90 + 50 passes the size of 100, so 100 - 90 = 10 bytes are left. A start
    // of -1 means the whole file whatever the length says; other negative starts give nothing.
    struct Case {
        int32_t start, length;
        int64_t size, offset, expectLength;
    } cases[] = {
        {-1, 5, 100, 0, 100},         // the whole file
        {10, 20, 100, 10, 20},        // inside
        {90, 50, 100, 90, 10},        // cut at the end
        {100, 5, 100, 100, 0},        // starts at the end
        {2000000000, 5, 100, 0, 0},   // far beyond
        {-7, 5, 100, 0, 0},           // a negative start other than -1
        {10, -3, 100, 10, 0},         // a negative length
        {0, 2147483647, 100, 0, 100}, // a length that would overflow
        {0, 10, 0, 0, 0},             // an empty file
    };
    for (const Case& c : cases) {
        const info::TextRange r = info::BoundRange(c.start, c.length, c.size);
        EXPECT_EQ(r.length, c.expectLength) << c.start << "," << c.length;
        // The offset of an empty range is not compared, since nothing is read from it.
        if (r.length) {
            EXPECT_EQ(r.offset, c.offset);
        }
    }
}

TEST(F10Index, LyingRecordsReadOnlyWhatTheFileHolds)
{
    TempFolder folder;
    // Two sections of six characters, so 12 bytes apiece and 24 in total.
    const std::string text = Utf8ToGbk("第一节内容。第二节内容。");
    folder.Write("a1.txt", text);
    // In turn: a correct record, one whose length runs past the end, one that starts past the end,
    // one for the whole file, and five stray bytes.
    folder.Write("a1.idx", IndexRecord("公司概况", 0, 12) + IndexRecord("股本结构", 12, 100000) +
                               IndexRecord("财务数据", 900000, 10) + IndexRecord("全部", -1, 0) + "short");
    const auto records = info::ReadIndexFile(folder.Path("a1.idx"), 16, false);
    ASSERT_EQ(records.size(), 4u);  // the trailing part record is not a section
    EXPECT_EQ(GbkToUtf8(records[0].titleGbk), "公司概况");
    EXPECT_EQ(records[0].keyGbk, "key");
    std::string out;
    ASSERT_TRUE(info::ReadSectionText(folder.Path("a1.txt"), records[0], out));
    EXPECT_EQ(GbkToUtf8(out), "第一节内容。");
    ASSERT_TRUE(info::ReadSectionText(folder.Path("a1.txt"), records[1], out));
    EXPECT_EQ(GbkToUtf8(out), "第二节内容。");  // the length is cut at the file's end
    EXPECT_FALSE(info::ReadSectionText(folder.Path("a1.txt"), records[2], out));  // missing: ask again
    ASSERT_TRUE(info::ReadSectionText(folder.Path("a1.txt"), records[3], out));
    EXPECT_EQ(out, text);
    // A missing text file fails in the same way as a section outside the file.
    EXPECT_FALSE(info::ReadSectionText(folder.Path("none.txt"), records[0], out));
}

TEST(F10Index, NewestRecordsFromTheEnd)
{
    TempFolder folder;
    std::string idx;
    for (int i = 0; i < 300; ++i)
        idx += IndexRecord("item" + std::to_string(i), 0, 2);
    folder.Write("b2.idx", idx);
    // 300 - 128 = 172, so items 172 to 299 are read. They keep the order of the file, oldest
    // first; a caller that wants the newest on top has to reverse them.
    const auto newest = info::ReadIndexFile(folder.Path("b2.idx"), 128, true);
    ASSERT_EQ(newest.size(), 128u);
    EXPECT_EQ(newest.front().titleGbk, "item172");
    EXPECT_EQ(newest.back().titleGbk, "item299");
    // With false the count runs from the start of the file: items 0 to 15.
    EXPECT_EQ(info::ReadIndexFile(folder.Path("b2.idx"), 16, false).back().titleGbk, "item15");
}

TEST(TextSearch, MatchesCharactersNotBytes)
{
    // "中文" is D6 D0 CE C4 in GBK; D0 CE alone is "形": a byte search would find it across the two.
    const std::string text = Utf8ToGbk("中文资料");
    ASSERT_NE(text.find(Utf8ToGbk("形")), std::string::npos);
    EXPECT_EQ(info::FindInGbk(text, QStringLiteral("形"), 0), -1);
    // The position counts characters: 2, where the byte offset would be 4.
    EXPECT_EQ(info::FindInGbk(text, QStringLiteral("资料"), 0), 2);
    // Starting at 1 passes over the ABC at 0, so 4 is the result whether or not case matters.
    EXPECT_EQ(info::FindInGbk(Utf8ToGbk("ABC abc"), QStringLiteral("abc"), 1), 4);
}

TEST(TextSearch, HitsGoOnThroughTheSectionsAndRoundToTheStart)
{
    const std::vector<QString> sections = {QStringLiteral("营收 增长"), QStringLiteral("无"), QStringLiteral("营收下降 营收")};
    // Sections are fetched through a callback by number, so the search needs no joined text.
    const auto textOf = [&](int k) { return sections[size_t(k)]; };
    const QString needle = QStringLiteral("营收");
    info::SearchHit h = info::FindAcross(3, textOf, needle, 0, 0);
    EXPECT_EQ(h.section, 0);
    EXPECT_EQ(h.position, 0);
    // Searching from position 1 skips the hit at 0. Section 0 has no other and section 1 has none,
    // so section 2 is next.
    h = info::FindAcross(3, textOf, needle, 0, 1);
    EXPECT_EQ(h.section, 2);
    EXPECT_EQ(h.position, 0);
    // The same section still has a later hit: four characters and a blank precede it, hence 5.
    h = info::FindAcross(3, textOf, needle, 2, 1);
    EXPECT_EQ(h.section, 2);
    EXPECT_EQ(h.position, 5);
    h = info::FindAcross(3, textOf, needle, 2, 6);
    EXPECT_EQ(h.section, 0);  // round to the first section
    // Begun at section 1 and found nowhere: section -1 reports that the round ended without a hit.
    EXPECT_EQ(info::FindAcross(3, textOf, QStringLiteral("利润"), 1, 0).section, -1);
}

TEST(NewsTypes, TreeFromTheFilterTitlesAndBranches)
{
    TempFolder folder;
    const std::string ini = folder.Path("NewsType.INI");
    // The filter is four signed 32-bit words in which type n is bit (n - 1) % 32 of word (n - 1) /
    // 32. The 5 sets bits 0 and 2, types 1 and 3. The -2147483648 sets bit 31 of the last word, 96
    // + 31 + 1 = type 128.
    folder.Write("NewsType.INI", Utf8ToGbk("[NEWSTYPE]\n"
                                           "Filter=5,0,0,-2147483648\n"
                                           "ID1=宏观\n"
                                           "ID1_BRANCH1=央行,利率,货币\n"
                                           "ID1_BRANCH2=财政,预算,,税收\n"
                                           "ID1_BRANCH3=外汇, 汇率\n"
                                           "ID2=期货\n"
                                           "ID3=股票\n"
                                           "ID3_BRANCH1=,缺标题\n"
                                           "ID3_BRANCH2=有效,关键\n"
                                           "ID128=不加载\n"));
    info::NewsTypeTree tree;
    tree.Load(ini);
    EXPECT_TRUE(tree.Filter().Has(1));
    EXPECT_TRUE(tree.Filter().Has(128));
    EXPECT_FALSE(tree.Filter().Has(2));
    ASSERT_EQ(tree.Types().size(), 2u);  // 1 and 3; type 128 is never loaded
    const info::cls_msg_search& t1 = tree.Types()[0];
    EXPECT_EQ(GbkToUtf8(t1.name), "宏观");
    ASSERT_EQ(t1.branches.size(), 3u);
    // The branch name gains a blank on both sides, while keywords keep their text as written, as
    // the leading blank in the third branch shows.
    EXPECT_EQ(GbkToUtf8(t1.branches[0].name), " 央行 ");
    ASSERT_EQ(t1.branches[0].keywords.size(), 2u);
    EXPECT_EQ(t1.branches[1].keywords, std::vector<std::string>{Utf8ToGbk("预算")});  // ",," ends the keywords
    EXPECT_EQ(GbkToUtf8(t1.branches[2].keywords[0]), " 汇率");
    // One keyword in the title is enough; the second keyword is not in this one.
    EXPECT_TRUE(t1.branches[0].Matches(Utf8ToGbk("央行下调利率")));
    EXPECT_FALSE(t1.branches[0].Matches(Utf8ToGbk("股市收涨")));
    EXPECT_TRUE(tree.Types()[1].branches.empty());  // an invalid branch 1 hides branch 2
    // Type 2 has a title but its filter bit is off, so it is not in the tree.
    EXPECT_EQ(tree.Find(2), nullptr);

    info::NewsTypeFilter f;
    // The 1 in the second word is bit 0 there, type 33.
    f.Parse("1,1,0,-2147483648");
    EXPECT_TRUE(f.Has(1) && f.Has(33) && f.Has(128));
    EXPECT_EQ(f.Format(), "1,1,0,-2147483648");
    // The scan stops at x after storing 7, so the other three words are left from the call before.
    f.Parse("7,x");
    EXPECT_EQ(f.Format(), "7,1,0,-2147483648");  // words the scan does not reach keep their value
}

TEST(NewsTypes, LongValuesAreCutAt255Bytes)
{
    TempFolder folder;
    // The value is 302 bytes long. Cut at 255, it loses the last 47, and the "t," in front leaves
    // 253 for the keyword.
    std::string value = "t," + std::string(300, 'k');
    folder.Write("n.ini", "[NEWSTYPE]\nFilter=1,0,0,0\nID1=x\nID1_BRANCH1=" + value + "\n");
    info::cls_msg_branch b;
    ASSERT_TRUE(info::LoadNewsBranch(b, folder.Path("n.ini"), 1, 0));
    EXPECT_EQ(b.keywords[0].size(), 253u);
}

TEST(Notes, TheNewestNotesAreReadFromTheEnd)
{
    TempFolder folder;
    std::string file;
    for (int i = 0; i < 3500; ++i) {
        std::string r(info::kNoteRecordSize, '\0');
        const std::string title = "note" + std::to_string(i);
        std::memcpy(r.data() + 8, title.data(), title.size());
        file += r;
    }
    // The four stray bytes at the end must not count: records are measured from the start of the
    // file, or each title would be read four bytes off.
    folder.Write("notes0.ls2", file + "part");
    const auto notes = info::ReadNewestNotes(folder.Path("notes0.ls2"));
    ASSERT_EQ(notes.size(), 3000u);
    // 3500 - 3000 = 500, so notes 500 to 3499 are kept. Unlike the index reader, this one returns
    // them newest first.
    EXPECT_EQ(notes.front().TitleGbk(), "note3499");  // newest first
    EXPECT_EQ(notes.back().TitleGbk(), "note500");
    EXPECT_TRUE(info::ReadNewestNotes(folder.Path("missing.ls2")).empty());
}

TEST(MessageFile, LinkLine)
{
    // The prefix must be exactly "URL:", in capitals and with the colon; otherwise the first line
    // stays in the body. An empty address still has its line removed. Both line endings are taken
    // off the link.
    struct Case {
        const char* text;
        const char* link;
        const char* body;
    } cases[] = {
        {"URL:https://example.com/a\r\nbody", "https://example.com/a", "body"},
        {"URL:\nbody", "", "body"},
        {"url:https://x\nbody", "", "url:https://x\nbody"},
        {"URL https://x\nbody", "", "URL https://x\nbody"},
        {"plain", "", "plain"},
    };
    for (const Case& c : cases) {
        const info::MessageText m = info::SplitLinkLine(c.text);
        EXPECT_EQ(m.link, c.link) << c.text;
        EXPECT_EQ(m.bodyGbk, c.body) << c.text;
    }
    // With no line break the whole text is the link, which is cut to the limit.
    EXPECT_EQ(info::SplitLinkLine("URL:" + std::string(600, 'a')).link.size(), info::kMaxLinkBytes);
}

TEST(PrintPager, ATallLineIsCutInsteadOfPagingForever)
{
    // Extents are width and height. Page and margins leave 1000 - 2 * 200 = 600 for the height, so
    // 5000 cannot fit on any page; moving it to a new page again and again would never end.
    const std::vector<info::LineExtent> lines = {{100, 50}, {100, 5000}, {100, 50}};
    const auto placed = info::PlaceLines(lines, 1000, 1000, 200, 200);
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(placed[0].page, 0);
    EXPECT_EQ(placed[1].page, 1);  // a new page, then cut at its bottom
    EXPECT_EQ(placed[1].y, 200);
    EXPECT_EQ(placed[1].height, 600);
    // Page 1 is filled to its bottom, so even a short line has to go on.
    EXPECT_EQ(placed[2].page, 2);
    // Lines that fit run down the page: advance (w / (pw - m) + 1.2) * h.
    const auto plain = info::PlaceLines({{100, 10}, {1700, 10}, {100, 10}}, 1000, 1000, 200, 200);
    // The division drops its fraction: 100 / 800 is 0, so the advance is 1.2 * 10 = 12 from the
    // top margin at 200.
    EXPECT_EQ(plain[1].y, 212);
    // 1700 / 800 is 2, giving 3.2 * 10 = 32: a line that wraps takes room for its extra rows.
    EXPECT_EQ(plain[2].y, 212 + 32);
}

}  // namespace
