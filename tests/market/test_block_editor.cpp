// The user-block editor (TEdtBlk, TModiBk) driven as a user drives it: its edits reach the block
// tables and blocks.ini only on OK.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "market/block_edits.h"
#include "market/block_group.h"
#include "market/fake_directory.h"
#include "market/ui/edit_blk.h"
#include "market/ui/modi_bk.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/message_box.h"
#include "platform/temp_folder.h"
#include "platform/next_modal.h"
#include "platform/test_app.h"

namespace {

std::string G(const char* utf8) { return Utf8ToGbk(utf8); }

struct Box {
    std::string text;
    std::string caption;
    UINT flags;
};

struct Edited {
    std::vector<int> changed;
    std::vector<int> removed;
};

// In the block editor: OK in the block dialog when its checks pass.
void PressOk(TModiBk& d)
{
    if (d.OkClick())
        d.accept();
}

class BlockEditor : public ::testing::Test {
protected:
    BlockEditor()
    {
        TestApp();
        folder.Write("preset.ini", "[FileInfo]\r\nVersion=1\r\n[" + G("期货") + "]\r\n1=SHFE cu0\r\n");
        folder.Write("blocks.ini", kUserFile);
        SetMessageBoxHandler([this](HWND, const std::string& text, const std::string& caption, UINT flags) {
            boxes.push_back({text, caption, flags});
            return answer;
        });
        block_editor::SetEditsListener([this](const std::vector<int>& changed, const std::vector<int>& removed) {
            edited.push_back({changed, removed});
        });
        group = std::make_unique<TBlockGroup>(folder.Path("preset.ini"), folder.Path("blocks.ini"), &dir);
    }
    ~BlockEditor() override
    {
        block_editor::SetEditsListener({});
        SetMessageBoxHandler({});
    }

    std::string UserFile() const { return folder.Read("blocks.ini"); }
    int IdOf(const char* utf8) const
    {
        const TBlock* b = group->FindBlockByName(G(utf8));
        return b ? b->id : -1;
    }
    // The user blocks as "name:code code ..." in the group's order.
    std::vector<std::string> UserBlocks() const
    {
        std::vector<std::string> out;
        for (const TBlockGroupRecord& g : group->Groups()) {
            if (g.kind != TBlockGroup::kKindUser)
                continue;
            for (int16_t id : g.blockIds) {
                const TBlock* b = group->FindBlockById(id);
                std::string line = GbkToUtf8(b->name) + ":";
                for (const TBlockItem& it : b->items) {
                    uint8_t cls = 0;
                    std::string code;
                    dir.Instrument(it.market, it.index, cls, code);
                    line += " " + code;
                }
                out.push_back(line);
            }
        }
        return out;
    }
    static std::vector<std::string> Rows(const QListWidget* list)
    {
        std::vector<std::string> rows;
        for (int i = 0; i < list->count(); ++i)
            rows.push_back(list->item(i)->text().toStdString());
        return rows;
    }
    static std::vector<std::string> Codes(const TBlockDraft& d, const FakeDirectory& dir)
    {
        std::vector<std::string> codes;
        for (const blocks::StockKey& k : d.items) {
            uint8_t cls = 0;
            std::string code;
            dir.Instrument(k.market, k.index, cls, code);
            codes.push_back(code);
        }
        return codes;
    }

    static constexpr const char* kUserFile =
        "[FileInfo]\r\nVersion=1\r\n"
        "[\xCE\xD2\xB5\xC4\xB0\xE5\xBF\xE9]\r\n1=SHFE cu0\r\n2=DCE m0\r\n3=SHFE zn0\r\n"  // 我的板块
        "[\xD7\xD4\xD1\xA1\x32]\r\n1=SHFE al0\r\n";                                    // 自选2

    TempFolder folder;
    FakeDirectory dir = FakeDirectory::Standard();
    std::unique_ptr<TBlockGroup> group;
    std::vector<Box> boxes;
    std::vector<Edited> edited;
    int answer = IDYES;
};

}  // namespace

// Create, edit, rename, reorder and delete in one session: the tables and the file change once, on OK.
TEST_F(BlockEditor, EditsReachTablesAndFileOnlyOnOk)
{
    ASSERT_EQ(UserBlocks(), (std::vector<std::string>{"我的板块: cu0 m0 zn0", "自选2: al0"}));
    const int mine = IdOf("我的板块");
    const int second = IdOf("自选2");
    TEdtBlk dlg(*group, TEdtBlk::Purpose::Settings, nullptr, &dir);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("板块设置"));
    EXPECT_EQ(Rows(dlg.ListBox1), (std::vector<std::string>{"我的板块", "自选2"}));

    // 新建: the name offered is the first free "板块NN"; two codes typed at once.
    OnNextModal<TModiBk>([](TModiBk& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("新建板块"));
        EXPECT_EQ(d.EditName->text(), QStringLiteral("板块01"));
        d.EditName->setText(QStringLiteral("  新板块 "));
        d.EditCode->setText(QStringLiteral("a0, cu0"));
        EXPECT_EQ(d.AddCodes(), 2);
        EXPECT_TRUE(d.EditCode->text().isEmpty());
        PressOk(d);
    });
    ASSERT_TRUE(dlg.NewClick());
    EXPECT_EQ(Rows(dlg.ListBox1), (std::vector<std::string>{"我的板块", "自选2", "新板块"}));

    // 修改 "我的板块": renamed, zn0 moved to the top, m0 removed.
    dlg.ListBox1->setCurrentRow(0);
    OnNextModal<TModiBk>([](TModiBk& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("修改板块"));
        EXPECT_EQ(d.ListItems->count(), 3);
        d.EditName->setText(QStringLiteral("主力"));
        d.ListItems->clearSelection();
        d.ListItems->item(2)->setSelected(true);
        d.MoveSelected(-1);
        d.MoveSelected(-1);
        d.MoveSelected(-1);  // stops at the top
        d.ListItems->clearSelection();
        d.ListItems->item(2)->setSelected(true);  // m0
        d.RemoveSelected();
        PressOk(d);
    });
    ASSERT_TRUE(dlg.ModifyClick());
    ASSERT_EQ(Codes(dlg.Edits().Drafts()[0], dir), (std::vector<std::string>{"zn0", "cu0"}));

    // 删除 "自选2" asks first; No keeps it, Yes removes it.
    dlg.ListBox1->setCurrentRow(1);
    answer = IDNO;
    EXPECT_FALSE(dlg.DeleteClick());
    answer = IDYES;
    EXPECT_TRUE(dlg.DeleteClick());
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "确定要删除板块“自选2”吗？  ");
    EXPECT_EQ(boxes.back().caption, "确认");
    EXPECT_EQ(boxes.back().flags & MB_TYPEMASK, UINT(MB_YESNO));

    // Nothing has reached the tables or the file yet.
    EXPECT_EQ(UserFile(), kUserFile);
    EXPECT_EQ(UserBlocks(), (std::vector<std::string>{"我的板块: cu0 m0 zn0", "自选2: al0"}));
    EXPECT_TRUE(edited.empty());

    ASSERT_TRUE(dlg.OkClick());
    EXPECT_EQ(UserBlocks(), (std::vector<std::string>{"主力: zn0 cu0", "新板块: a0 cu0"}));
    EXPECT_EQ(IdOf("主力"), mine);  // renamed in place: open tables keep their tab
    EXPECT_EQ(IdOf("自选2"), -1);
    EXPECT_EQ(UserFile(), G("[FileInfo]\r\nVersion=1\r\n\r\n[主力]\r\n1=SHFE zn0\r\n2=SHFE cu0\r\n"
                            "\r\n[新板块]\r\n1=DCE a0\r\n2=SHFE cu0\r\n"));
    ASSERT_EQ(edited.size(), 1u);
    EXPECT_EQ(edited[0].removed, std::vector<int>{second});
    EXPECT_EQ(edited[0].changed, (std::vector<int>{mine, IdOf("新板块")}));

    // What was saved reads back the same.
    TBlockGroup again(folder.Path("preset.ini"), folder.Path("blocks.ini"), &dir);
    ASSERT_NE(again.FindBlockByName(G("新板块")), nullptr);
    EXPECT_EQ(again.FindBlockByName(G("新板块"))->Count(), 2);
    EXPECT_EQ(again.FindBlockByName(G("自选2")), nullptr);
}

// Cancel anywhere leaves the tables and the file as they were; a cancelled block dialog leaves its draft.
TEST_F(BlockEditor, CancelChangesNothing)
{
    {
        TEdtBlk dlg(*group, TEdtBlk::Purpose::Settings, nullptr, &dir);
        dlg.ListBox1->setCurrentRow(0);
        OnNextModal<TModiBk>([](TModiBk& d) {
            d.EditName->setText(QStringLiteral("改名"));
            d.ListItems->selectAll();
            d.RemoveSelected();
            d.ButtonCancel->click();
        });
        EXPECT_FALSE(dlg.ModifyClick());
        EXPECT_EQ(dlg.Edits().Drafts()[0].nameGbk, G("我的板块"));
        EXPECT_EQ(dlg.Edits().Drafts()[0].items.size(), 3u);

        OnNextModal<TModiBk>([](TModiBk& d) { d.ButtonCancel->click(); });
        EXPECT_FALSE(dlg.NewClick());
        EXPECT_EQ(dlg.ListBox1->count(), 2);

        // Real changes to the copy, then 取消.
        OnNextModal<TModiBk>(PressOk);
        EXPECT_TRUE(dlg.NewClick());
        dlg.ListBox1->setCurrentRow(0);
        EXPECT_TRUE(dlg.DeleteClick());
        QTimer::singleShot(0, &dlg, [&dlg] { dlg.ButtonCancel->click(); });
        EXPECT_EQ(dlg.exec(), QDialog::Rejected);
    }
    EXPECT_EQ(UserFile(), kUserFile);
    EXPECT_EQ(UserBlocks(), (std::vector<std::string>{"我的板块: cu0 m0 zn0", "自选2: al0"}));
    EXPECT_TRUE(edited.empty());

    // OK with nothing changed writes nothing either.
    TEdtBlk dlg(*group, TEdtBlk::Purpose::Settings, nullptr, &dir);
    folder.Write("blocks.ini", std::string(kUserFile) + "; untouched\r\n");
    EXPECT_TRUE(dlg.OkClick());
    EXPECT_EQ(UserFile(), std::string(kUserFile) + "; untouched\r\n");
    EXPECT_TRUE(edited.empty());
}

// The rules a name must pass to be saved as a section of blocks.ini and found again by its name.
TEST_F(BlockEditor, NameRules)
{
    TBlockEdits edits(*group);
    ASSERT_EQ(edits.Count(), 2);
    const struct {
        std::string name;
        int draft;  // the draft being renamed, -1 a new block
        EBlockNameError error;
    } cases[] = {
        {G("新板块"), -1, EBlockNameError::None},
        {G("我的板块"), 0, EBlockNameError::None},  // its own name
        {G("我的板块"), 1, EBlockNameError::Taken},
        {G("我的板块"), -1, EBlockNameError::Taken},
        {G("期货"), -1, EBlockNameError::Taken},    // a preset block
        {"SHFE", -1, EBlockNameError::Taken},       // a class block (the market's own)
        {"", -1, EBlockNameError::Empty},
        {"a]b", -1, EBlockNameError::BadCharacter},  // the reader would cut the section name
        {"[ab", -1, EBlockNameError::BadCharacter},
        {"\x81\x5D", -1, EBlockNameError::BadCharacter},  // a GBK character whose trail byte is ']'
        {"ab\xB0", -1, EBlockNameError::BadCharacter},    // a broken character
        {"a\tb", -1, EBlockNameError::BadCharacter},
        {" ab", -1, EBlockNameError::BadCharacter},  // the reader trims blanks
        {"fileinfo", -1, EBlockNameError::Reserved},
        {std::string(15, 'x'), -1, EBlockNameError::None},
        {std::string(16, 'x'), -1, EBlockNameError::BadCharacter},
    };
    for (const auto& c : cases)
        EXPECT_EQ(edits.CheckName(c.name, c.draft), c.error) << GbkToUtf8(c.name) << " / " << c.draft;

    // A deleted block's name is free again; names are offered past the ones in use.
    edits.Remove(1);
    EXPECT_EQ(edits.CheckName(G("自选2"), -1), EBlockNameError::None);
    TBlockDraft d;
    d.nameGbk = G("板块01");
    ASSERT_TRUE(edits.Add(d));
    EXPECT_EQ(GbkToUtf8(edits.NewName()), "板块02");
    EXPECT_FALSE(edits.Add(d));  // taken now

    // In the dialog: the field holds at most 15 GBK bytes, names are trimmed, a character GBK cannot
    // hold is refused (it would be saved as '?'), and a refused name keeps the dialog open with why.
    TModiBk m(edits, 0, &dir);
    m.EditName->setText(QStringLiteral("一二三四五六七八九"));
    EXPECT_EQ(m.EditName->text(), QStringLiteral("一二三四五六七"));
    m.EditName->setText(QStringLiteral("板块01"));
    EXPECT_FALSE(m.OkClick());
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "已有名为“板块01”的板块，请换一个名称。  ");
    EXPECT_EQ(boxes.back().caption, "提示");
    m.EditName->setText(QString::fromUtf8("自选\xF0\x9F\x98\x80"));
    EXPECT_FALSE(m.OkClick());
    EXPECT_EQ(boxes.back().text, BlockNameMessage(EBlockNameError::BadCharacter, ""));
    m.EditName->setText(QStringLiteral(" 自选 "));
    EXPECT_TRUE(m.OkClick());
    EXPECT_EQ(m.Draft().nameGbk, G("自选"));
}

// Codes are found in the chosen market or in the first market that has them, in any letter case;
// what cannot be added is named in one message.
TEST_F(BlockEditor, AddingCodes)
{
    TBlockEdits edits(*group);
    const struct {
        int market;  // combo entry: 0 all markets, 1 SHFE, 2 DCE
        const char* typed;
        int added;
        std::vector<std::string> codes;  // the block afterwards (from "自选2": al0)
        const char* message;             // "" none
    } cases[] = {
        {0, "m0", 1, {"al0", "m0"}, ""},
        {0, "CU0  zn0", 2, {"al0", "cu0", "zn0"}, ""},
        {1, "m0", 0, {"al0"}, "找不到代码“m0”。  "},
        {2, "m0；a0", 2, {"al0", "m0", "a0"}, ""},
        {0, "al0 x1 cu0 al0", 1, {"al0", "cu0"}, "找不到代码“x1”。\n“al0、al0”已在板块中。  "},
        {0, "q1 q2 q3 q4 q5 q6 q7", 0, {"al0"}, "找不到代码“q1、q2、q3、q4、q5”等 7 个。  "},
        {0, "   ", 0, {"al0"}, ""},
    };
    for (const auto& c : cases) {
        boxes.clear();
        TModiBk m(edits, 1, &dir);
        m.ComboMarket->setCurrentIndex(c.market);
        m.EditCode->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(m.AddCodes(), c.added) << c.typed;
        EXPECT_EQ(Codes(m.Draft(), dir), c.codes) << c.typed;
        EXPECT_EQ(boxes.empty() ? std::string() : boxes.back().text, c.message) << c.typed;
    }
    TModiBk m(edits, 1, &dir);
    ASSERT_EQ(m.ComboMarket->count(), 3);
    EXPECT_EQ(m.ComboMarket->itemText(2), QStringLiteral("大连商品"));
}

// 512 blocks in all and 7168 instruments in a block: the editor stops there and says so.
TEST_F(BlockEditor, Limits)
{
    // A directory with one market of 7170 instruments.
    FakeDirectory big;
    big.markets.push_back({"BIG", G("大市场"), {}, {}});
    for (int i = 0; i < 7170; ++i)
        big.markets[0].codes.push_back({"c" + std::to_string(i), 0});
    std::string text = "[FileInfo]\r\nVersion=1\r\n[full]\r\n";
    for (int i = 0; i < TBlockGroup::kMaxItems - 1; ++i)
        text += std::to_string(i + 1) + "=BIG c" + std::to_string(i) + "\r\n";
    folder.Write("big.ini", text);
    TBlockGroup bigGroup("", folder.Path("big.ini"), &big);
    TBlockEdits edits(bigGroup);
    ASSERT_EQ(edits.Drafts()[0].items.size(), size_t(TBlockGroup::kMaxItems - 1));
    TModiBk m(edits, 0, &big);
    m.EditCode->setText(QStringLiteral("c7167 c7168"));
    EXPECT_EQ(m.AddCodes(), 1);
    EXPECT_EQ(m.ListItems->count(), TBlockGroup::kMaxItems);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "一个板块最多只能有 7168 个品种。  ");
    EXPECT_EQ(m.EditCode->text(), QStringLiteral("c7167 c7168"));  // kept: not all went in

    // Blocks: the preset and class blocks count too.
    std::string many = "[FileInfo]\r\nVersion=1\r\n";
    for (int i = 0; i < TBlockGroup::kMaxBlocks; ++i)
        many += "[u" + std::to_string(i) + "]\r\n";
    folder.Write("blocks.ini", many);
    group->Reload();
    ASSERT_EQ(group->BlockCount(), TBlockGroup::kMaxBlocks);
    TEdtBlk dlg(*group, TEdtBlk::Purpose::Settings, nullptr, &dir);
    boxes.clear();
    EXPECT_FALSE(dlg.NewClick());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "最多只能有 512 个板块。  ");
    dlg.ListBox1->setCurrentRow(0);
    EXPECT_TRUE(dlg.DeleteClick());
    OnNextModal<TModiBk>(PressOk);
    EXPECT_TRUE(dlg.NewClick());  // room again
}

// The three purposes: the chooser hides 新建 and 修改 and needs a choice; the one that adds an
// instrument keeps them, and a block made in it can be the one chosen.
TEST_F(BlockEditor, ChooseModes)
{
    {
        TEdtBlk dlg(*group, TEdtBlk::Purpose::Choose, nullptr, &dir);
        dlg.show();
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("选择板块"));
        EXPECT_FALSE(dlg.ButtonNew->isVisible());
        EXPECT_FALSE(dlg.ButtonModify->isVisible());
        EXPECT_TRUE(dlg.ButtonDelete->isVisible());
        EXPECT_TRUE(dlg.ButtonOk->isVisible());
        dlg.ListBox1->setCurrentRow(-1);
        EXPECT_FALSE(dlg.OkClick());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "请先选择一个板块。  ");
        dlg.SelectBlock(IdOf("自选2"));
        EXPECT_TRUE(dlg.OkClick());
        EXPECT_EQ(dlg.ChosenBlock(), IdOf("自选2"));
    }
    {
        TEdtBlk dlg(*group, TEdtBlk::Purpose::AddTo, nullptr, &dir);
        dlg.show();
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("加入自选板块"));
        EXPECT_TRUE(dlg.ButtonNew->isVisible());
        EXPECT_TRUE(dlg.ButtonModify->isVisible());
        OnNextModal<TModiBk>([](TModiBk& d) {
            d.EditName->setText(QStringLiteral("新的"));
            PressOk(d);
        });
        ASSERT_TRUE(dlg.NewClick());
        EXPECT_TRUE(dlg.OkClick());
        EXPECT_GE(dlg.ChosenBlock(), 0);
        EXPECT_EQ(dlg.ChosenBlock(), IdOf("新的"));
    }
    // Run: the chosen id, -1 on Cancel.
    OnNextModal<TEdtBlk>([this](TEdtBlk& d) {
        d.SelectBlock(IdOf("我的板块"));
        d.ButtonOk->click();
    });
    EXPECT_EQ(TEdtBlk::Run(*group, TEdtBlk::Purpose::Choose, nullptr), IdOf("我的板块"));
    OnNextModal<TEdtBlk>([](TEdtBlk& d) { d.ButtonCancel->click(); });
    EXPECT_EQ(TEdtBlk::Run(*group, TEdtBlk::Purpose::Choose, nullptr), -1);
}

// The tables reloaded while the editor was open (new market tables): the edits still reach the
// block they were made on, found by its name.
TEST_F(BlockEditor, TablesReloadedWhileOpen)
{
    TBlockEdits edits(*group);
    TBlockDraft d = edits.Drafts()[1];  // 自选2
    d.nameGbk = G("改名");
    ASSERT_TRUE(edits.Replace(1, d));
    edits.Remove(0);
    // The reload gives the blocks other slots.
    folder.Write("preset.ini", "[FileInfo]\r\nVersion=1\r\n[a]\r\n[b]\r\n[c]\r\n");
    group->Reload();
    const TBlockEdits::Result r = edits.Apply(*group);
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(UserBlocks(), std::vector<std::string>{"改名: al0"});
    EXPECT_EQ(r.ids, std::vector<int>{IdOf("改名")});
}

// blocks.ini cannot be written: the user is told, the file stays whole, and the block tables hold
// the edit for this session.
TEST_F(BlockEditor, SaveFailureIsReported)
{
    TEdtBlk dlg(*group, TEdtBlk::Purpose::Settings, nullptr, &dir);
    OnNextModal<TModiBk>(PressOk);
    ASSERT_TRUE(dlg.NewClick());
    platform_test::FailAtomicWriteStep(1);
    EXPECT_TRUE(dlg.OkClick());
    platform_test::FailAtomicWriteStep(0);
    EXPECT_TRUE(dlg.Applied().failed);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().caption, "错误");
    EXPECT_EQ(boxes.back().flags & MB_ICONMASK, UINT(MB_ICONERROR));
    EXPECT_NE(boxes.back().text.find("无法保存板块文件"), std::string::npos);
    EXPECT_EQ(UserFile(), kUserFile);
    EXPECT_NE(group->FindBlockByName(G("板块01")), nullptr);
    EXPECT_EQ(edited.size(), 1u);
}
