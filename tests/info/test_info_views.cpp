/*
 * Drives the info views and dialogs as a user or an arriving reply would, on top of the recording
 * fixture. The usual path is: write the files, create the view, notify it or select something,
 * then check the shown text and the recorded requests. An arrival is played by writing the missing
 * file and calling the view's reload. Modal dialogs are answered by a handler registered with
 * OnNextModal before the call that opens them, since that call does not return until the dialog
 * closes. File positions are GBK bytes, while positions in the widgets are characters.
 */
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#ifdef VEMO_HAVE_PRINT_SUPPORT
#include <QPrintDialog>
#include <QPrinter>
#endif

#include "info/info_link_dlg.h"
#include "info/info_text_box.h"
#include "info/msg_form.h"
#include "info/news_list_model.h"
#include "info/qq_msg_dlg.h"
#include "info/sel_news_types.h"
#include "info/sys_msg_dlg.h"
#include "info/text_form.h"
#include "info/zq_note.h"
#include "info_fixture.h"
#include "market/news_index.h"
#include "platform/files.h"
#include "platform/next_modal.h"
#include "platform/profile.h"
#include "shell/web_links.h"
#include "views/view_attr.h"

namespace {

// Adds a view of F10 texts and the paths of the two files it reads: the index of sections and the
// text they point into.
class F10ViewTest : public InfoFixture {
protected:
    std::unique_ptr<TTextForm> MakeView()
    {
        VIEW_ATTR_12 a;
        InitViewAttr(kViewF10, &a);
        auto view = std::make_unique<TTextForm>(nullptr, nullptr, &a, nullptr, nullptr, nullptr);
        view->resize(900, 500);
        return view;
    }
    // The base name is the code "cu02" followed by the kind 1, so it belongs to STKPTR(0, 1),
    // which the tests notify with.
    std::string Idx() const { return store->InstrumentFile("base", "cu021", ".idx"); }
    std::string Txt() const { return store->InstrumentFile("base", "cu021", ".txt"); }
};

TEST_F(F10ViewTest, SectionsFromTheIndexAndALyingRecordBoundByTheFile)
{
    // Seven and five characters, 14 and 10 bytes: the first section ends at 14 and the file at 24.
    WriteFile(Txt(), Utf8ToGbk("概况：铜期货。股本：无。"));
    // The all-zero record keeps its place in the list, so the last record is still section 4.
    WriteFile(Idx(), IndexRecord("概况", 0, 14) + IndexRecord("股本", 14, 999999) + IndexRecord("财务", 500000, 40) +
                         std::string(256, '\0') + IndexRecord("全部", -1, 0));
    auto view = MakeView();
    view->Notify(1, STKPTR(0, 1), 0, nullptr);
    ASSERT_EQ(view->Sections().size(), 5u);
    view->Notify(14, STKPTR(0, 1), 0, nullptr);  // the index arrived: read, not asked for again
    EXPECT_EQ(requests.indexRequests, 1);
    ASSERT_EQ(view->Sections().size(), 5u);
    EXPECT_EQ(view->TextBox()->toPlainText(), QStringLiteral("概况：铜期货。"));
    EXPECT_TRUE(view->SelectSection(1));
    EXPECT_EQ(view->TextBox()->toPlainText(), QStringLiteral("股本：无。"));  // the length is cut at the file's end
    EXPECT_TRUE(requests.texts.empty());
    EXPECT_TRUE(view->SelectSection(2));  // outside the file: missing, so requested with its record
    EXPECT_TRUE(view->TextBox()->toPlainText().isEmpty());
    ASSERT_EQ(requests.texts.size(), 1u);
    // The key and start are those of the record, unchanged, although the start lies far outside
    // the present file.
    EXPECT_EQ(requests.texts[0].key, "k500000");
    EXPECT_EQ(requests.texts[0].start, 500000);
    EXPECT_FALSE(view->SelectSection(3));  // an empty record has no tab
    // A refused selection leaves the current section as it was.
    EXPECT_EQ(view->CurrentSection(), 2);
    EXPECT_TRUE(view->SelectSection(4));
    EXPECT_EQ(view->TextBox()->toPlainText(), QStringLiteral("概况：铜期货。股本：无。"));

    // The text of section 2 arrives (reply 21): the view reloads it.
    WriteFile(Txt(), Utf8ToGbk("概况：铜期货。股本：无。") + std::string(500000 - 24, ' ') + Utf8ToGbk("财务：盈利。"));
    view->SelectSection(2);
    EXPECT_TRUE(view->TextBox()->toPlainText().startsWith(QStringLiteral("财务：盈利。")));
}

TEST_F(F10ViewTest, SearchFindsHitsInLaterSectionsAndPages)
{
    std::string text;
    std::string idx;
    for (int k = 0; k < 3; ++k) {
        std::string body;
        // Lines have the keyword at number 150 in sections 0 and 2, which puts the hits well below
        // the visible part.
        for (int line = 0; line < 200; ++line)
            body += Utf8ToGbk(line == 150 && k != 1 ? "本行含有关键词库存。\r\n" : "普通内容行。\r\n");
        // The start is taken before the body is appended, so it is the offset at which this
        // section will begin.
        idx += IndexRecord("节" + std::to_string(k), int32_t(text.size()), int32_t(body.size()));
        text += body;
    }
    WriteFile(Txt(), text);
    WriteFile(Idx(), idx);
    auto view = MakeView();
    view->Notify(1, STKPTR(0, 1), 0, nullptr);
    ASSERT_TRUE(view->FindNext(QStringLiteral("库存")));
    EXPECT_EQ(view->CurrentSection(), 0);
    EXPECT_EQ(view->TextBox()->textCursor().selectedText(), QStringLiteral("库存"));
    EXPECT_EQ(view->TextBox()->textCursor().block().blockNumber(), 150);
    ASSERT_TRUE(view->FindNext(QStringLiteral("库存")));
    EXPECT_EQ(view->CurrentSection(), 2);  // section 1 has none
    ASSERT_TRUE(view->FindNext(QStringLiteral("库存")));
    EXPECT_EQ(view->CurrentSection(), 0);  // round to the first
    // A word that occurs nowhere ends after one round with false instead of looping.
    EXPECT_FALSE(view->FindNext(QStringLiteral("形")));
}

TEST_F(F10ViewTest, FontStepStaysWithinItsRange)
{
    auto view = MakeView();
    // Fourteen steps exceed the range of 0 to 10, so the end is reached from wherever the view
    // starts.
    for (int i = 0; i < 14; ++i)
        view->Notify(15, STKPTR(), 1, nullptr);
    EXPECT_EQ(view->FontStep(), 10);
    for (int i = 0; i < 14; ++i)
        view->Notify(15, STKPTR(), -1, nullptr);
    EXPECT_EQ(view->FontStep(), 0);
    // 285 is the smallest width with a column, and the count stops at 8 however wide the view is.
    EXPECT_EQ(TTextForm::ColumnsFor(284), 0);
    EXPECT_EQ(TTextForm::ColumnsFor(285), 1);
    EXPECT_EQ(TTextForm::ColumnsFor(5000), 8);
}

// 另存为 (Ctrl+S): every line of the section in GBK with "\r\n", each cut to 1023 bytes on a whole
// character; a name without a dot gets ".txt".
TEST_F(F10ViewTest, SaveWritesTheLinesInGbkCutOnACharacter)
{
    std::string longLine;
    // 600 characters are 1200 bytes, past the cut at 1023.
    for (int i = 0; i < 600; ++i)
        longLine += Utf8ToGbk("铜");
    const std::string body = Utf8ToGbk("概况：铜期货。\r\n") + longLine + "\r\n" + Utf8ToGbk("完。");
    WriteFile(Txt(), body);
    WriteFile(Idx(), IndexRecord("概况", 0, int32_t(body.size())));
    auto view = MakeView();
    view->Notify(1, STKPTR(0, 1), 0, nullptr);
    // Two line breaks, so three lines. The long one has to reach the view whole, or the cut seen
    // below would not be the save's own.
    ASSERT_EQ(view->TextBox()->FullText().count(QLatin1Char('\n')), 2);
    const std::string target = folder.Path("saved/f10");
    std::filesystem::create_directories(folder.Path("saved"));
    OnNextModal<QFileDialog>([&](QFileDialog& d) {
        d.selectFile(QString::fromStdString(target));
        static_cast<QDialog&>(d).accept();  // QFileDialog::accept, which takes the chosen name
    });
    QKeyEvent save(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier);
    QCoreApplication::sendEvent(view.get(), &save);
    std::string written;
    ASSERT_TRUE(ReadWholeFile(target + ".txt", 1u << 20, written));
    const std::string cut = longLine.substr(0, 1022);  // 511 characters: the 512th would split at 1023
    // The last line has no line end in the source and gains one in the saved file.
    EXPECT_EQ(written, Utf8ToGbk("概况：铜期货。\r\n") + cut + "\r\n" + Utf8ToGbk("完。\r\n"));
    // The name as typed, without the extension, must not be created as well.
    EXPECT_FALSE(std::filesystem::exists(target));
}

// Adds a news index with six items of two types and an ini file that selects both types. The index
// and the current directory belong to the whole process, so TearDown puts them back.
class NewsViewTest : public InfoFixture {
protected:
    void SetUp() override
    {
        InfoFixture::SetUp();
        // 6 is bits 1 and 2, types 2 and 3.
        WriteFile(folder.Path("cfg/NewsType.INI"), Utf8ToGbk("[NEWSTYPE]\nFilter=6,0,0,0\nID2=财经\nID3=期货\n"));
        std::filesystem::create_directories(folder.Path("work"));
        // From work, its sibling cfg is reached as ../cfg. The previous directory is saved first
        // because TearDown has to return to it.
        m_cwd = std::filesystem::current_path();
        std::filesystem::current_path(folder.Path("work"));
        NewsIndex()->Load(User());
        for (uint32_t i = 1; i <= 6; ++i) {
            NEWSENTRY e {};
            // The type is stored one bit up: type 2 gives flags 4 and type 3 gives 6. Items 101,
            // 103 and 105 are type 2.
            e.flags = (i % 2 ? 2u : 3u) << 1;  // odd items type 2, even type 3
            e.id = 100 + i;
            std::snprintf(e.title, sizeof e.title, "%s%u", Utf8ToGbk("新闻").c_str(), i);
            NewsIndex()->Add(e, false);
        }
    }
    void TearDown() override
    {
        // Leaves the test's folder first, then loads the index again while the user folder is
        // still set; the base TearDown clears that folder.
        std::filesystem::current_path(m_cwd);
        NewsIndex()->Load(User());
        InfoFixture::TearDown();
    }
    std::unique_ptr<TMsgForm> MakeView()
    {
        VIEW_ATTR_12 a;
        InitViewAttr(kViewNews, &a);
        auto view = std::make_unique<TMsgForm>(nullptr, nullptr, &a, nullptr, nullptr, nullptr);
        view->resize(800, 500);
        // The constructor alone does not finish the view; this step has to follow it.
        view->AfterCreate();
        return view;
    }
    std::filesystem::path m_cwd;
};

TEST_F(NewsViewTest, TypeTabsFilterTheList)
{
    auto view = MakeView();
    // Tab 0 is for all types, the others carry a type number.
    ASSERT_EQ(view->TypeTabs(), (std::vector<uint8_t>{0, 2, 3}));
    TNewsListModel* model = view->Model();
    EXPECT_EQ(model->EntryCount(), 6);
    EXPECT_EQ(model->IdAt(0), 106);  // newest first
    // The row after the six items is a line of its own and has no news id.
    EXPECT_EQ(model->IdAt(6), TNewsListModel::kMoreLine);
    // The argument is the position of the tab, not the type: position 1 holds type 2.
    view->SelectTypeTab(1);
    EXPECT_EQ(view->NewsFilter(), 2u);
    ASSERT_EQ(model->EntryCount(), 3);
    EXPECT_EQ(model->IdAt(0), 105);
    EXPECT_EQ(model->IdAt(2), 101);
    // Search and type filter work together: of 105, 103 and 101 only the title of 103 contains the
    // word.
    view->Search(QStringLiteral("闻3"));
    ASSERT_EQ(model->EntryCount(), 1);
    EXPECT_EQ(model->IdAt(0), 103);
    EXPECT_EQ(view->SearchHistory().front(), Utf8ToGbk("闻3"));
    // An empty search removes the word but keeps the type tab, so three items return and not six.
    view->Search(QString());
    EXPECT_EQ(model->EntryCount(), 3);
}

TEST_F(NewsViewTest, AMissingItemIsRequestedAndShownOnArrival)
{
    auto view = MakeView();
    // No text on disk: the result is false, one request goes out, and the empty text page is
    // already shown.
    EXPECT_FALSE(view->ShowItem(104));
    EXPECT_EQ(requests.news, std::vector<uint32_t>{104});
    EXPECT_TRUE(view->TextShown());
    EXPECT_TRUE(view->TextBox()->toPlainText().isEmpty());
    // The file is named after the id, padded with zeros to eight digits.
    WriteFile(User() + "data/info/00000104.txt", Utf8ToGbk("铜价上涨。"));
    view->ShowInfoFile();  // reply 15
    view->SelectCurrentItem();
    EXPECT_EQ(view->TextBox()->toPlainText(), QStringLiteral("铜价上涨。"));
    // Zero means that no item is awaited any more, so a later reply does not change the page.
    EXPECT_EQ(view->PendingId(), 0u);
    EXPECT_EQ(view->List()->currentIndex().row(), view->Model()->RowOf(104));
}

// The type selector from the view's type strip: named types only, chosen ones in type order; the
// confirmed choice is the new filter of NewsType.INI (the names and other keys kept, no temp file
// left) and the view's tabs; cancel or OK without a move writes nothing.
TEST_F(NewsViewTest, TypeSelectorChangesTheFilterAndTheTabs)
{
    // Types 2, 3, 33 and 128 chosen; 3 has no name, so it is in neither list.
    const std::string ini = Utf8ToGbk("[NEWSTYPE]\r\nFilter=6,1,0,-2147483648\r\nID2=财经\r\nID3=\r\nID5=外汇\r\n"
                                      "ID33=期货\r\nID128=公告\r\n[OTHER]\r\nKeep=1\r\n");
    const std::string file = folder.Path("cfg/NewsType.INI");
    WriteFile(file, ini);
    auto view = MakeView();
    ASSERT_EQ(view->TypeTabs(), (std::vector<uint8_t>{0, 2, 33, 128}));

    const auto readIni = [&] {
        // Reads the file anew at each call, so byte-for-byte comparisons see what was really
        // written.
        std::string bytes;
        EXPECT_TRUE(ReadWholeFile(file, 1u << 16, bytes));
        return bytes;
    };
    // A move that is then cancelled, followed by an OK without a move; the comparison after both
    // covers the two cases.
    OnNextModal<TSelNewsTypes>([](TSelNewsTypes& d) {
        d.RemoveSelected();
        d.reject();
    });
    view->ChooseTypes();
    OnNextModal<TSelNewsTypes>([](TSelNewsTypes& d) { d.accept(); });
    view->ChooseTypes();
    EXPECT_EQ(readIni(), ini);

    OnNextModal<TSelNewsTypes>([](TSelNewsTypes& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("选择新闻类型"));
        EXPECT_EQ(d.Chosen(), (std::vector<uint8_t>{2, 33, 128}));
        EXPECT_EQ(d.Available(), (std::vector<uint8_t>{5}));
        // Row 1 of types 2, 33 and 128 is type 33.
        d.ChosenList()->setCurrentRow(1);
        d.RemoveSelected();  // 期货 out
        // After the removal the row before it becomes current, so a repeated removal has a row to
        // work on.
        EXPECT_EQ(d.ChosenList()->currentRow(), 0);
        d.AddSelected();  // 外汇 in, at the end
        EXPECT_EQ(d.Chosen(), (std::vector<uint8_t>{2, 128, 5}));
        EXPECT_EQ(d.AvailableList()->item(0)->text(), QStringLiteral("期货"));
        d.accept();
    });
    view->ChooseTypes();
    // Types 2 and 5 are bits 1 and 4, 2 + 16 = 18. Type 33 was the one bit of the second word, now
    // 0, and type 128 keeps the last word. Bits carry no order, which is why the tabs below are
    // sorted although type 5 was added last.
    EXPECT_EQ(ReadProfileString("NEWSTYPE", "Filter", "", file), "18,0,0,-2147483648");
    EXPECT_EQ(ReadProfileString("NEWSTYPE", "ID33", "", file), Utf8ToGbk("期货"));
    EXPECT_EQ(ReadProfileString("OTHER", "Keep", "", file), "1");
    // One entry in the folder: the ini itself.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path("cfg")), {}), 1);
    EXPECT_EQ(view->TypeTabs(), (std::vector<uint8_t>{0, 2, 5, 128}));
    // Type 2 is still at position 1 and its three items are found again under the rebuilt tabs.
    view->SelectTypeTab(1);
    EXPECT_EQ(view->NewsFilter(), 2u);
    EXPECT_EQ(view->Model()->EntryCount(), 3);
}

// The lists' edges: a list moved empty stays empty on a further move.
TEST_F(NewsViewTest, MovingFromAnEmptyListDoesNothing)
{
    const std::string file = folder.Path("cfg/NewsType.INI");
    WriteFile(file, Utf8ToGbk("[NEWSTYPE]\r\nFilter=1,0,0,0\r\nID1=财经\r\nID2=期货\r\n"));
    TSelNewsTypes dialog(nullptr, file);
    // No row was picked by the test, yet the move takes type 2: the dialog starts with a current
    // row.
    dialog.AddSelected();
    EXPECT_EQ(dialog.Chosen(), (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(dialog.AvailableList()->count(), 0);
    dialog.AddSelected();
    EXPECT_EQ(dialog.Chosen(), (std::vector<uint8_t>{1, 2}));
    dialog.ChosenList()->setCurrentRow(0);
    // Three removals for two entries; the third meets an empty list.
    dialog.RemoveSelected();
    dialog.RemoveSelected();
    dialog.RemoveSelected();
    EXPECT_TRUE(dialog.Chosen().empty());
    // Entries return in type order, whatever order they were removed in.
    EXPECT_EQ(dialog.Available(), (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(dialog.ChosenFilter().Format(), "0,0,0,0");
}

TEST_F(NewsViewTest, ANoticeLineGoesOnTop)
{
    auto view = MakeView();
    // The notice is given in GBK with its leading blanks, which the list must show unchanged.
    view->AddNoticeLine(Utf8ToGbk("  12/31 10:00 快讯：交易所调整保证金"));
    EXPECT_EQ(view->Model()->IdAt(0), TNewsListModel::kNoticeLine);
    EXPECT_EQ(view->Model()->data(view->Model()->index(0), Qt::DisplayRole).toString(),
              QStringLiteral("  12/31 10:00 快讯：交易所调整保证金"));
    // The newest item moves down one row, so rows and news ids are not tied together; RowOf and
    // IdAt convert between them.
    EXPECT_EQ(view->Model()->IdAt(1), 106);
}

class MessagesTest : public InfoFixture {};

TEST_F(MessagesTest, SystemMessageFileWithLinkAndUpdateTurningIntoSystemMessages)
{
    WriteFile(folder.Path("update.txt"), Utf8ToGbk("URL:https://example.com/new\r\n新版本已发布。"));
    // Stands beside update.txt; the dialog is given the path of update.txt and no other.
    WriteFile(folder.Path("sysmsg.txt"), Utf8ToGbk("系统维护通知。"));
    TSysMsgDlg dialog(nullptr, folder.Path("update.txt"), "软件更新提示");
    EXPECT_EQ(dialog.TextBox()->toPlainText(), QStringLiteral("新版本已发布。"));
    EXPECT_EQ(dialog.LinkAddress(), "https://example.com/new");
    EXPECT_FALSE(dialog.ViewButton()->isHidden());
    dialog.Show();
    // For the update notice a close means going on to the next content, so the window must still
    // be visible afterwards.
    dialog.close();  // the first close shows the system messages
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("系统消息"));
    (void)dialog;
}

TEST_F(MessagesTest, AServerTextIsShownOnceWithItsLink)
{
    // FromText returns a plain pointer that the caller owns. The dialog is read after close, so
    // closing must not delete it.
    std::unique_ptr<TSysMsgDlg> dialog(
        TSysMsgDlg::FromText(nullptr, Utf8ToGbk("URL:http://example.com\n密码已确认。"), "系统消息"));
    EXPECT_EQ(dialog->TextBox()->toPlainText(), QStringLiteral("密码已确认。"));
    EXPECT_EQ(dialog->LinkAddress(), "http://example.com");
    dialog->Show();
    dialog->close();
    // Unlike the update notice, this one has nothing to follow and closes the first time.
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(MessagesTest, PopUpsArrivingTogetherFollowOneByOne)
{
    TQQMsgDlg popup(nullptr, Utf8ToGbk("第一条"));
    popup.Show();
    // The shown text is not counted as waiting, so two remain after two calls.
    popup.Enqueue(Utf8ToGbk("第二条"));
    popup.Enqueue(Utf8ToGbk("URL:https://example.com/3\n第三条"));
    EXPECT_EQ(popup.Waiting(), 2u);
    // 369 is the first column of the cross and 368 already lies outside.
    popup.ClickAt(369, 0);  // the close cross
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.TextBox()->toPlainText(), QStringLiteral("第二条"));
    popup.ClickAt(368, 0);  // beside the cross: nothing
    EXPECT_EQ(popup.TextBox()->toPlainText(), QStringLiteral("第二条"));
    // Closing the window directly takes the same path as the cross: the next text moves up while
    // some are waiting.
    popup.close();
    EXPECT_EQ(popup.TextBox()->toPlainText(), QStringLiteral("第三条"));
    // The link line is split off for queued texts too, not just for the first.
    EXPECT_EQ(popup.LinkAddress(), "https://example.com/3");
    // The queue is empty now, so this close really hides the window.
    popup.close();
    EXPECT_FALSE(popup.isVisible());
}

TEST_F(MessagesTest, SlowNetworkNoticeStoresTodayWhenTicked)
{
    TQQMsgDlg popup(nullptr, Utf8ToGbk("网络较慢。"));
    // The notice has a tick box of its own, which the click at (10, 265) hits.
    popup.SetState(TQQMsgDlg::kSlowNetworkNotice);
    popup.Show();
    EXPECT_FALSE(popup.SuppressToday());
    popup.ClickAt(10, 265);
    EXPECT_TRUE(popup.SuppressToday());
    popup.close();
    // A new dialog has to find the date in storage; it shares no member with the one just closed.
    TQQMsgDlg next(nullptr, "x");
    EXPECT_EQ(next.BlockedDate(), TQQMsgDlg::Today());
    EXPECT_TRUE(next.SuppressToday());
}

TEST_F(MessagesTest, LinksOpenOnlyAsWebAddresses)
{
    std::vector<std::string> opened;
    // Stands in for the browser and notes what would be opened. It refers to a local vector, so it
    // must be replaced before this test ends. Returning false makes the caller show the message
    // that no browser could be started.
    info::SetUrlOpener([&](std::string_view a) {
        if (!web::IsOpenableUrl(a))
            return false;
        opened.emplace_back(a);
        return true;
    });
    EXPECT_FALSE(info::OpenInfoLink("file:///etc/passwd"));
    EXPECT_FALSE(info::OpenInfoLink("/usr/bin/xterm"));
    EXPECT_TRUE(info::OpenInfoLink("https://example.com/a"));
    // 620 bytes, over the limit, reported with a message of its own.
    EXPECT_FALSE(info::OpenInfoLink("https://example.com/" + std::string(600, 'a')));
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/a"});
    EXPECT_EQ(boxes, (std::vector<std::string>{"无法启动浏览器。  ", "无法启动浏览器。  ", "链接地址太长。  "}));
    info::SetUrlOpener({});
    EXPECT_FALSE(info::OpenInfoLink("https://example.com/a"));  // no opener: nothing runs
    // Position 5 is inside the address, and the whole address up to the next blank is returned,
    // not the part after the position.
    EXPECT_EQ(TInfoTextBox::LinkAt(QStringLiteral("见 https://a.cn/x 详情"), 5), QStringLiteral("https://a.cn/x"));
    // The same position in an address of another scheme gives nothing, so a click there has no
    // link to open.
    EXPECT_TRUE(TInfoTextBox::LinkAt(QStringLiteral("见 file:///etc/x 详情"), 5).isEmpty());
}

class NotesViewTest : public InfoFixture {
protected:
    // A notes0.ls2 record of list 0, 12/31 9:30.
    static std::string NoteRecord(const std::string& titleUtf8, const char* fileName)
    {
        // One record of 108 bytes: title at 8, file name at 88, stamp at 104. The limits of 79 and
        // 15 bytes leave a zero byte after both strings.
        std::string r(108, '\0');
        const std::string title = Utf8ToGbk(titleUtf8);
        std::memcpy(r.data() + 8, title.data(), std::min<size_t>(title.size(), 79));
        std::memcpy(r.data() + 88, fileName, std::min<size_t>(std::strlen(fileName), 15));
        // Hour and minute as 930 above bit 20, month and day as 1231 in the lower 20 bits.
        const uint32_t stamp = (930u << 20) | 1231u;
        std::memcpy(r.data() + 104, &stamp, 4);
        return r;
    }
};

TEST_F(NotesViewTest, NewestFirstAndUnsafeNamesNeverRequested)
{
    std::string list;
    const char* names[] = {"n0_1.txt", "../../evil", "n0_3.txt"};
    for (int i = 0; i < 3; ++i)
        list += NoteRecord("公告" + std::to_string(i), names[i]);
    WriteFile(User() + "data/notes/notes0.ls2", list);
    VIEW_ATTR_12 a;
    InitViewAttr(kViewNotes, &a);
    TZQNote view(nullptr, nullptr, &a, nullptr, nullptr, nullptr);
    view.LoadNoteList();
    ASSERT_EQ(view.Notes().size(), 3u);
    // The list is shown in reverse, so index 1 below is the middle record, the one with the path
    // in its name.
    EXPECT_EQ(view.Notes()[0].FileName(), "n0_3.txt");
    EXPECT_TRUE(view.List()->item(0)->text().startsWith(QStringLiteral("  12/31  9:30 公告2")));
    EXPECT_FALSE(view.ShowNote(1));
    EXPECT_TRUE(requests.noteTexts.empty());  // "../../evil" is never asked for
    // An ordinary name without a file also returns false, but this time the text is requested.
    EXPECT_FALSE(view.ShowNote(0));
    EXPECT_EQ(requests.noteTexts, std::vector<std::string>{"n0_3.txt"});
    WriteFile(User() + "data/notes/n0_3.txt", Utf8ToGbk("交易所公告正文。"));
    // Reading the list again also shows the text of the note asked for, now that its file exists.
    view.LoadNoteList();  // reply 16
    EXPECT_EQ(view.TextBox()->toPlainText(), QStringLiteral("交易所公告正文。"));
}

// Printing a note whose one line is taller than a page, through the print dialog to its PDF printer:
// the line is cut at the page's bottom and the job ends (notice and rule, the first line; the tall line
// on a page of its own; the last line).
TEST_F(NotesViewTest, PrintingALineTallerThanAPageEnds)
{
    WriteFile(User() + "data/notes/notes0.ls2", NoteRecord("长公告", "n0_9.txt"));
    std::string tall;
    // 40000 characters without a break wrap into one paragraph higher than the page.
    for (int i = 0; i < 40000; ++i)
        tall += "长";
    WriteFile(User() + "data/notes/n0_9.txt", Utf8ToGbk("首行\r\n" + tall + "\r\n末行"));
    VIEW_ATTR_12 a;
    InitViewAttr(kViewNotes, &a);
    TZQNote view(nullptr, nullptr, &a, nullptr, nullptr, nullptr);
    view.LoadNoteList();
    // The text is on disk, so the note is shown at once and Print has something to print.
    ASSERT_TRUE(view.ShowNote(0));
    const std::string pdf = folder.Path("notes.pdf");
#ifdef VEMO_HAVE_PRINT_SUPPORT
    OnNextModal<QPrintDialog>([&](QPrintDialog& d) {
        // The dialog's own printer list and file name (the file entry is the list's last).
        auto* printers = d.findChild<QComboBox*>(QStringLiteral("printers"));
        auto* name = d.findChild<QLineEdit*>(QStringLiteral("filename"));
        ASSERT_TRUE(printers && name);
        printers->setCurrentIndex(printers->count() - 1);
        name->setText(QString::fromStdString(pdf));
        d.accept();
    });
#else
    // Without print support a file dialog takes the name of the PDF instead.
    OnNextModal<QFileDialog>([&](QFileDialog& d) {
        d.selectFile(QString::fromStdString(pdf));
        static_cast<QDialog&>(d).accept();  // QFileDialog::accept, which takes the chosen name
    });
#endif
    view.Print();
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(pdf, 64u << 20, bytes));
    size_t pages = 0;
    // The search text is also the beginning of "/Type /Pages", the entry for the page tree, which
    // is left out of the count.
    for (size_t at = bytes.find("/Type /Page"); at != std::string::npos; at = bytes.find("/Type /Page", at + 1))
        if (bytes.compare(at, 12, "/Type /Pages") != 0)
            ++pages;
    EXPECT_EQ(pages, 3u);
}

class InfoLinkTest : public InfoFixture {};

TEST_F(InfoLinkTest, NewestItemsAndTextsOnlyOnAUsersAction)
{
    // Code "cu01" and kind 2, matching the kind and the instrument given to the dialog below.
    const std::string idx = store->InstrumentFile("base", "cu012", ".idx");
    const std::string txt = store->InstrumentFile("base", "cu012", ".txt");
    std::string records;
    // Item i starts at byte 4 * i; the last one has start -1 instead and is listed with a length
    // of 0.
    for (int i = 0; i < 130; ++i)
        records += IndexRecord("条目" + std::to_string(i), i == 129 ? -1 : 4 * i, 4);
    WriteFile(idx, records);
    TInfoLinkDlg dialog(nullptr, 2, STKPTR(0, 0), 0);
    // 128 of the 130 records are listed, newest first, so row 1 is item 128.
    ASSERT_EQ(dialog.List()->count(), 128);
    EXPECT_TRUE(dialog.List()->item(0)->text().contains(QStringLiteral("条目129 (0字)")));
    // With false, as when the dialog moves by itself, a missing text is not requested; with true,
    // for a user's choice, it is.
    EXPECT_FALSE(dialog.ShowItem(1, false));
    EXPECT_TRUE(requests.texts.empty());
    EXPECT_FALSE(dialog.ShowItem(1, true));
    ASSERT_EQ(requests.texts.size(), 1u);
    EXPECT_EQ(requests.texts[0].start, 4 * 128);
    // 512 blanks put the text exactly where item 128 begins.
    WriteFile(txt, std::string(4 * 128, ' ') + Utf8ToGbk("内容"));
    dialog.OnStockData(1, STKPTR(0, 0));  // another kind: not reloaded
    EXPECT_TRUE(dialog.TextBox()->toPlainText().isEmpty());
    // Kind and instrument both match now, so the current item is read again and shown.
    dialog.OnStockData(2, STKPTR(0, 0));
    EXPECT_EQ(dialog.TextBox()->toPlainText(), QStringLiteral("内容"));
}

}  // namespace

namespace {

TEST(InfoTextBox, ALongTextShowsItsFirstPartAndStreamsTheRest)
{
    // No fixture here, so the application object is created by hand before the widget.
    TestApp();
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += Utf8ToGbk("第" + std::to_string(i) + "行内容\r\n");
    TInfoTextBox box(nullptr);
    box.SetGbkText(text);
    EXPECT_TRUE(box.IsLoading());
    // The start of the text is in place at once, the rest comes in pieces from the event loop.
    EXPECT_LT(box.document()->blockCount(), 5000);
    box.SetGbkText(text);  // a new text drops the pieces still waiting of the old one
    // The limit of 200 rounds turns a load that never finishes into a failure instead of a hang.
    for (int i = 0; i < 200 && box.IsLoading(); ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(box.IsLoading());
    // Pieces left over from the first call would show here as doubled text.
    EXPECT_EQ(box.toPlainText(), box.FullText());
    // 5000 line ends make 5001 blocks, the last one empty.
    EXPECT_EQ(box.document()->blockCount(), 5001);
    // Four Chinese characters, one digit and the line end are 8 + 1 + 2 = 11 bytes.
    EXPECT_EQ(box.LinesGbk(1023).substr(0, 11), Utf8ToGbk("第0行内容\r\n"));
}

}  // namespace
