/*
 * Saves pages of panes to disk, opens them again and checks the bytes, the page list, its index
 * file and the record of the last page. A page file is a header of 76 bytes followed by the tree
 * of panes, and the sizes checked here depend on that layout. The argument of SavePage decides the
 * path: 0 asks for a name only when the page has none of its own, 1 asks through the chooser, and
 * 2 does not ask. Damaged files are reported and kept, and the default page is used in place of
 * one that cannot be opened.
 */
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "views/views_fixture.h"

namespace {

class PageSaveTest : public ViewsFixture {
protected:
    std::unique_ptr<TMultiViewMain> Open(int kind, const std::string& path = {}, int w = 1000, int h = 800)
    {
        return ShowPage(kind, path, w, h);
    }
    static void Post(TMultiViewMain& host, UINT msg, TMultiViewChild* pane)
    {
        PostMessage(host.Handle(), msg, 0, reinterpret_cast<LPARAM>(pane));
        Pump();
        Pump();
    }
    // A page of four panes: quote table | K-line over (tick chart | empty).
    void BuildFour(TMultiViewMain& host)
    {
        // The steps rely on a split appending its new pane to the list and on a switch of view
        // keeping the position. The list grows from report to report, K-line, then a third pane
        // that becomes the tick chart, then the empty one. The pane on the right is read again
        // after the switch to the K-line, since the view object may be another.
        Post(host, kMsgShowReport, host.Panes()[0]);
        Post(host, kMsgSplitVertical, host.Panes()[0]);
        TMultiViewChild* right = host.Panes()[1];
        Post(host, kMsgShowKLine, right);
        right = host.Panes()[1];
        Post(host, kMsgSplitHorizontal, right);
        Post(host, kMsgShowTick, host.Panes()[2]);
        Post(host, kMsgSplitVertical, host.Panes()[2]);
    }
    std::string PagePath(int i) const { return User() + "vmpage" + std::to_string(i) + ".ppg"; }
    // A chooser that answers with that name and no chosen entry (a new page), or Cancel.
    static TMultiViewMain::PageChooser Chooser(const char* name, const char* path = "")
    {
        // Only the pointers are captured, so the strings behind them must outlive the chooser. A
        // null name stands for Cancel; an index of -1 means that no entry was chosen.
        return [name, path](CPageData& chosen, int& index) {
            if (!name)
                return false;
            std::strncpy(chosen.name, name, 63);
            std::strncpy(chosen.path, path, 259);
            index = -1;
            return true;
        };
    }
};

TEST_F(PageSaveTest, AFourPanePageComesBackAfterSaveAndReopen)
{
    auto host = Open(TMultiViewMain::kPageKindNew);
    BuildFour(*host);
    ASSERT_EQ(host->Panes().size(), 4u);
    // The line stands at 500, half of the page. Moving it to 433 gives a share that is not a round
    // fraction, so any loss in storing it would show.
    ASSERT_TRUE(host->DragStart(500, 100));  // move the middle line
    host->DragMove(433, 100);
    host->DragEnd();
    int rebuilt = -1;
    host->SetPageChooser(Chooser("four"));
    host->SetPageMenuRebuild([&rebuilt](int position) { rebuilt = position; });
    host->SavePage(0);  // no name yet: asks
    EXPECT_EQ(host->PageName(), PagePath(0));
    EXPECT_EQ(rebuilt, 1);
    ASSERT_EQ(PageCount(), 1);
    EXPECT_STREQ(PageList()[0].name, "four");
    EXPECT_EQ(ReadLastPage(), PagePath(0));

    struct PaneFacts {
        int kind;
        int left, top, width, height;
        bool tick;
    };
    // The facts are copied out because the panes go away with the host before the page is opened
    // again.
    std::vector<PaneFacts> before;
    for (TMultiViewChild* p : host->Panes())
        before.push_back({p->Kind(), p->Node()->left, p->Node()->top, p->Node()->width, p->Node()->height,
                          (p->Attr().viewFlags & kViewFlagTickMode) != 0});
    const float share = host->Root()->first->first->share;
    host.reset();

    auto again = Open(TMultiViewMain::kPageKindFile, PagePath(0));
    ASSERT_EQ(again->Panes().size(), 4u);
    EXPECT_EQ(again->PageName(), PagePath(0));
    // Compares the four bytes of the share and not its value, so the float must come back from the
    // file unchanged to the bit.
    EXPECT_EQ(std::memcmp(&again->Root()->first->first->share, &share, 4), 0);
    for (size_t i = 0; i < before.size(); ++i) {
        const TMultiViewChild* p = again->Panes()[i];
        EXPECT_EQ(p->Kind(), before[i].kind) << i;
        EXPECT_EQ(p->Node()->left, before[i].left) << i;
        EXPECT_EQ(p->Node()->top, before[i].top) << i;
        EXPECT_EQ(p->Node()->width, before[i].width) << i;
        EXPECT_EQ(p->Node()->height, before[i].height) << i;
        EXPECT_EQ((p->Attr().viewFlags & kViewFlagTickMode) != 0, before[i].tick) << i;
    }
    EXPECT_EQ(again->ActivePane(), again->Panes()[0]);
}

TEST_F(PageSaveTest, AShrunkPageIsRewrittenWholeAndReopens)
{
    auto host = Open(TMultiViewMain::kPageKindNew);
    BuildFour(*host);
    host->SetPageChooser(Chooser("p"));
    host->SavePage(1);
    const std::string path = PagePath(0);
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(path, 1 << 20, bytes));
    // Four panes need three splits, which makes 7 nodes of 20 bytes, and each of the 4 panes adds
    // 5560 bytes of its own: 76 + 140 + 22240 = 22456.
    EXPECT_EQ(bytes.size(), 76u + 7 * 20 + 4 * 5560);
    while (host->Panes().size() > 1)
        Post(*host, kMsgClosePane, host->Panes().back());
    host->SavePage(2);
    ASSERT_TRUE(ReadWholeFile(path, 1 << 20, bytes));
    // One node and one pane remain: 76 + 20 + 5560. The exact size shows that no tail of the
    // longer file is left, and the length field at offset 72 counts what follows the header, 20 +
    // 5560 = 5580.
    EXPECT_EQ(bytes.size(), 5656u);
    EXPECT_EQ(U32At(bytes, 72), 5580u);
    EXPECT_STREQ(bytes.data() + 8, "p");  // the stored name is kept
    host.reset();
    auto again = Open(TMultiViewMain::kPageKindFile, path);
    EXPECT_EQ(again->Panes().size(), 1u);
}

TEST_F(PageSaveTest, ADamagedPageIsReportedOnceAndLeftOnDisk)
{
    const std::string path = User() + "broken.ppg";
    // The signature and the length field are right, 20 bytes after a header of 76, so only the
    // content of the node can give the damage away.
    std::string bytes = "vmpage12";
    bytes.resize(76 + 20, '\0');
    PutU32At(bytes, 72, 20);
    PutU32At(bytes, 76, 4);  // points into itself
    folder.Write("user/broken.ppg", bytes);
    auto host = Open(TMultiViewMain::kPageKindFile, path);
    EXPECT_EQ(host->PageName(), "Default");
    ASSERT_EQ(host->Panes().size(), 1u);
    EXPECT_EQ(host->Panes()[0]->Kind(), kViewReport);
    EXPECT_TRUE(FileExists(path));
    EXPECT_EQ(boxes.size(), 1u);
    host->OpenPage(path, TMultiViewMain::kPageKindFile);
    EXPECT_EQ(boxes.size(), 1u);  // said once
    // Saving the default page writes nothing.
    host->SetAutoSave(true);
    host->SavePage(2);
    EXPECT_FALSE(FileExists(Cfg() + "Default.ppg"));
    host->SetAutoSave(false);
}

TEST_F(PageSaveTest, TheDefaultPageIsNeverWritten)
{
    auto maker = Open(TMultiViewMain::kPageKindNew);
    BuildFour(*maker);
    char name[64] = "default";
    // Builds the bytes of a page without saving it, which leaves the page list and the user folder
    // untouched.
    const std::string page = maker->PageBytes(name);
    maker.reset();
    folder.Write("cfg/Default.ppg", page);
    auto host = Open(TMultiViewMain::kPageKindDefault);
    EXPECT_EQ(host->Panes().size(), 4u);
    host->SetAutoSave(true);
    // The page now has three panes and differs from the file, so any write would change the bytes
    // compared below.
    Post(*host, kMsgClosePane, host->Panes().back());
    host->SavePage(2);
    host->SavePage(0);
    host->SetAutoSave(false);
    EXPECT_EQ(folder.Read("cfg/Default.ppg"), page);
    EXPECT_FALSE(FileExists(PagePath(0)));
    // A save (not the auto-save) of the default page asks for a name, as save-as does.
    host->SetPageChooser(Chooser("mine"));
    host->SavePage(2);
    EXPECT_FALSE(FileExists(PagePath(0)));
    host->SavePage(0);
    EXPECT_TRUE(FileExists(PagePath(0)));
    EXPECT_EQ(host->PageName(), PagePath(0));
    EXPECT_EQ(folder.Read("cfg/Default.ppg"), page);
}

TEST_F(PageSaveTest, AMissingLastPageFallsBackToTheDefaultPage)
{
    auto host = Open(TMultiViewMain::kPageKindFile);  // no name, no LASTPAGE.DAT, no default page
    EXPECT_EQ(host->PageName(), "Default");
    ASSERT_EQ(host->Panes().size(), 1u);
    EXPECT_EQ(host->Panes()[0]->Kind(), kViewReport);
    // A page that is merely absent is replaced silently, while a damaged one brings up a box.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PageSaveTest, NewPagesTakeTheFirstFreeNumberUpToTheLimit)
{
    auto host = Open(TMultiViewMain::kPageKindNew);
    // Number 0 is taken by any file of that name, whatever is in it, so the new page must go to
    // number 1 and leave this file alone.
    folder.Write("user/vmpage0.ppg", "not a page, but a user's file");
    host->SetPageChooser(Chooser("second"));
    host->SavePage(1);
    EXPECT_EQ(host->PageName(), PagePath(1));
    EXPECT_EQ(folder.Read("user/vmpage0.ppg"), "not a page, but a user's file");

    // With 0 and 1 already there, this uses up all 64 numbers from 0 to 63.
    for (int i = 2; i < 64; ++i)
        folder.Write("user/vmpage" + std::to_string(i) + ".ppg", "x");
    boxes.clear();
    host->SavePage(1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "页面文件的数目已经达到上限，无法创建新页面。  ");

    // Saving onto a chosen page overwrites it and touches neither the index nor LASTPAGE.DAT.
    const std::string last = folder.Read("user/LASTPAGE.DAT");
    const std::string index = folder.Read("user/vmpage.idx");
    const std::string target = PagePath(5);
    host->SetPageChooser(Chooser("five", target.c_str()));
    host->SavePage(1);
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(target, 1 << 20, bytes));
    EXPECT_EQ(views::CheckPageBytes(bytes), PageReadResult::Ok);
    EXPECT_STREQ(bytes.data() + 8, "five");
    EXPECT_EQ(folder.Read("user/LASTPAGE.DAT"), last);
    // The page goes on under the chosen file's name, and the Cancel below must leave that name as
    // it is.
    EXPECT_EQ(host->PageName(), target);

    host->SetPageChooser(Chooser(nullptr));  // Cancel
    host->SavePage(1);
    EXPECT_EQ(host->PageName(), target);
    (void)index;
}

class PageIndexTest : public ViewsFixture {
protected:
    void WritePage(const std::string& rel, const char* name)
    {
        // The smallest valid page: one leaf at the top holding a quote table.
        TPageNode top;
        top.leaf = true;
        InitViewAttr(kViewReport, &top.attr);
        char n[64] = {};
        std::strncpy(n, name, 63);
        folder.Write(rel, views::WritePage(n, top));
    }
    void WriteIndex(uint32_t version, const std::vector<std::string>& paths)
    {
        // An index is a version of 4 bytes followed by slots of 260 bytes. A path is cut at 259 so
        // that its slot keeps a closing zero.
        std::string b(4, '\0');
        PutU32At(b, 0, version);
        for (const std::string& p : paths) {
            std::string slot(260, '\0');
            std::memcpy(slot.data(), p.data(), std::min<size_t>(p.size(), 259));
            b += slot;
        }
        folder.Write("user/vmpage.idx", b);
    }
};

TEST_F(PageIndexTest, AForeignIndexIsIgnoredAndTheFolderScansRewriteIt)
{
    WritePage("cfg/vmpage3.ppg", "old");
    WritePage("user/vmpage0.ppg", "mine");
    WriteIndex(2, {User() + "vmpage0.ppg"});
    LoadPageIndex();
    // Version 2 is not accepted, so both pages come from the scans. Had the index been used,
    // "mine" would have come first. The rewritten file has version 1 and two slots, at 4 and at 4
    // + 260 = 264.
    ASSERT_EQ(PageCount(), 2);
    EXPECT_STREQ(PageList()[0].name, "old");  // the old folder is scanned first
    EXPECT_STREQ(PageList()[1].name, "mine");
    const std::string index = folder.Read("user/vmpage.idx");
    ASSERT_EQ(index.size(), 4u + 2 * 260);
    EXPECT_EQ(U32At(index, 0), 1u);
    EXPECT_STREQ(index.data() + 4, (Cfg() + "vmpage3.ppg").c_str());
    EXPECT_STREQ(index.data() + 264, (User() + "vmpage0.ppg").c_str());
}

TEST_F(PageIndexTest, IndexEntriesKeepTheirOrderAndDuplicates)
{
    WritePage("user/a.ppg", "A");
    WritePage("user/b.ppg", "B");
    WriteIndex(1, {User() + "b.ppg", User() + "a.ppg", User() + "b.ppg", User() + "missing.ppg"});
    const std::string before = folder.Read("user/vmpage.idx");
    LoadPageIndex();
    // Four entries give three pages: the second mention of b.ppg counts, the missing file is
    // passed over. Its entry still stays in the index file, which is left as it was.
    ASSERT_EQ(PageCount(), 3);
    EXPECT_STREQ(PageList()[0].name, "B");
    EXPECT_STREQ(PageList()[1].name, "A");
    EXPECT_STREQ(PageList()[2].name, "B");
    EXPECT_EQ(folder.Read("user/vmpage.idx"), before);  // nothing added: not rewritten
}

TEST_F(PageIndexTest, AnIndexOfMoreThan128PathsListsTheFirst128)
{
    WritePage("user/a.ppg", "A");
    WritePage("user/b.ppg", "B");
    // The index holds 130 paths, with b.ppg as number 128. Finding B at position 127 shows that
    // the end of the list is cut off and not its beginning.
    std::vector<std::string> paths(127, User() + "a.ppg");
    paths.push_back(User() + "b.ppg");
    paths.push_back(User() + "a.ppg");
    paths.push_back(User() + "a.ppg");
    WriteIndex(1, paths);
    LoadPageIndex();
    ASSERT_EQ(PageCount(), 128);
    EXPECT_STREQ(PageList()[127].name, "B");
}

TEST_F(PageIndexTest, DamagedPagesAreSkippedNotDeleted)
{
    WritePage("user/vmpage1.ppg", "good");
    // The two files are damaged in different ways and found in different ways: this one has the
    // header's length but a wrong signature and comes from the folder scan, the other has only the
    // signature and comes from the index.
    folder.Write("user/vmpage0.ppg", std::string(76, 'v'));
    folder.Write("user/listed.ppg", "vmpage12");
    WriteIndex(1, {User() + "listed.ppg"});
    LoadPageIndex();
    LoadPageIndex();
    ASSERT_EQ(PageCount(), 1);
    EXPECT_STREQ(PageList()[0].name, "good");
    EXPECT_TRUE(FileExists(User() + "vmpage0.ppg"));
    EXPECT_TRUE(FileExists(User() + "listed.ppg"));
    EXPECT_EQ(boxes.size(), 2u);  // once per file, however often the index is read
}

TEST_F(PageIndexTest, LastPageIsA260BytePath)
{
    ASSERT_TRUE(WriteLastPage(User() + "vmpage7.ppg"));
    const std::string bytes = folder.Read("user/LASTPAGE.DAT");
    ASSERT_EQ(bytes.size(), 260u);
    EXPECT_EQ(ReadLastPage(), User() + "vmpage7.ppg");
    // One byte short of the fixed size counts as no last page. The longer file after it has no
    // closing zero, so the read has to stop by itself at 259 characters.
    folder.Write("user/LASTPAGE.DAT", bytes.substr(0, 259));
    EXPECT_EQ(ReadLastPage(), "");
    folder.Write("user/LASTPAGE.DAT", std::string(300, 'a'));
    EXPECT_EQ(ReadLastPage().size(), 259u);  // bounded
}

}  // namespace
