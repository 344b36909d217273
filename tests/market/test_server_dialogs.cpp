/*
 * Fills in the add-server and change-password dialogs from tables of cases, calls Button1Click and
 * compares its result and the message text with the row. Message boxes do not wait for a user: the
 * fixture installs a handler that records each text in boxes and answers yes. The server list
 * functions need no dialog and work on a plain vector. boxes collects over a whole test, so loops
 * over cases clear it first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QLineEdit>
#include <QTest>

#include "market/ui/change_diag.h"
#include "market/ui/form_add_srv.h"
#include "platform/gbk.h"
#include "platform/message_box.h"
#include "platform/test_app.h"

namespace {

class ServerDialogs : public ::testing::Test {
protected:
    ServerDialogs()
    {
        TestAppEnvironment::Get();
        SetMessageBoxHandler([this](HWND, const std::string& text, const std::string&, UINT) {
            boxes.push_back(text);
            return IDYES;
        });
    }
    // The handler captures this, so it has to go with the fixture; left in place, a later message
    // box would write to a boxes that no longer exists.
    ~ServerDialogs() override { SetMessageBoxHandler({}); }

    std::vector<std::string> boxes;
};

TServerEntry Named(const char* name)
{
    TServerEntry e;
    e.name = name;
    return e;
}

std::vector<std::string> Names(const std::vector<TServerEntry>& list)
{
    std::vector<std::string> names;
    for (const TServerEntry& e : list)
        names.push_back(e.name);
    return names;
}

}  // namespace

TEST_F(ServerDialogs, AddServerChecksItsFields)
{
    // An empty message marks a row that must be accepted. A single space counts as an empty
    // address, and ports 0 and 65536 lie just outside the range, whose upper end passes.
    const struct {
        const char* name;
        const char* address;
        const char* port;
        const char* message;
    } cases[] = {
        {"主站", "127.0.0.1", "13130", ""},
        {"", "127.0.0.1", "13130", "服务器名称不能为空。  "},
        {"主站", " ", "13130", "服务器地址不能为空。  "},
        {"主站", "h", "0", "服务器端口必须在 1 到 65535 之间。  "},
        {"主站", "h", "65536", "服务器端口必须在 1 到 65535 之间。  "},
        {"主站", "h", "65535", ""},
    };
    for (const auto& c : cases) {
        boxes.clear();
        TForm_AddSrv dlg(false, false);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("新增服务器"));
        dlg.Edit_Co->setText(QString::fromUtf8(c.name));
        dlg.Edit_IP->setText(QString::fromUtf8(c.address));
        dlg.Edit1->setText(QString::fromUtf8(c.port));
        EXPECT_EQ(dlg.Button1Click(), c.message[0] == 0) << c.port;
        EXPECT_EQ(boxes.empty() ? std::string() : boxes[0], c.message);
    }
    // Without the network controls the port is not checked.
    TForm_AddSrv hidden(true, true);
    EXPECT_EQ(hidden.windowTitle(), QStringLiteral("修改服务器"));
    hidden.Edit_Co->setText("a");
    hidden.Edit_IP->setText("b");
    hidden.Edit1->setText("0");
    EXPECT_TRUE(hidden.Button1Click());
}

TEST_F(ServerDialogs, NameLimitCountsGbkBytes)
{
    TForm_AddSrv dlg(false, false);
    // Inserted one at a time, the fifteenth character brings the text to 30 bytes; the sixteenth
    // would need 32, so it and the later ones are dropped.
    for (int i = 0; i < 20; ++i)
        dlg.Edit_Co->insert(QString(QChar(0x4E2D)));  // 20 Chinese characters typed, 40 bytes
    EXPECT_EQ(dlg.Edit_Co->text().size(), 15);                  // 30 bytes fit in 31
    dlg.Edit_Co->setText(QString(40, QChar('a')));
    EXPECT_EQ(dlg.Edit_Co->text().size(), 31);
}

TEST_F(ServerDialogs, ListInsertAndRemoveKeepTheLimitAndTheSelection)
{
    std::vector<TServerEntry> list;
    EXPECT_EQ(TForm_AddSrv::InsertServer(list, -1, Named("a")), 0);
    EXPECT_EQ(TForm_AddSrv::InsertServer(list, 1, Named("b")), 1);
    EXPECT_EQ(TForm_AddSrv::InsertServer(list, 1, Named("c")), 1);  // at the selection; later ones move down
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_EQ(TForm_AddSrv::RemoveServer(list, 2), 0);  // the last one: selection goes to 0
    // This takes out a and leaves c. DeleteServer asks first and RemoveServer does not, so the
    // single question recorded below is this call's.
    EXPECT_EQ(TForm_AddSrv::DeleteServer(list, 0), 0);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"c"}));
    EXPECT_EQ(boxes, (std::vector<std::string>{"删除选中的服务器？  "}));
    while (list.size() < size_t(kMaxServerEntries))
        TForm_AddSrv::InsertServer(list, 0, Named("x"));
    // The list is full by now: the new entry is dropped and no older one is pushed out to make
    // room for it.
    TForm_AddSrv::InsertServer(list, 0, Named("33rd"));
    EXPECT_EQ(list.size(), size_t(kMaxServerEntries));
    EXPECT_EQ(list[0].name, "x");
}

TEST_F(ServerDialogs, PasswordChecksInOrder)
{
    // The third row breaks two rules and must report the current password, which fixes the order
    // of those checks. Five letters are too short, six pass, and so do eleven.
    const struct {
        const char* current;
        const char* fresh;
        const char* confirm;
        const char* message;
    } cases[] = {
        {"secret1", "abcdef", "abcdef", ""},
        {"wrong", "abcdef", "abcdef", "输入的“当前密码”不正确，请重新输入。  "},
        {"wrong", "abcdef", "abcdeX", "输入的“当前密码”不正确，请重新输入。  "},
        {"secret1", "abcdef", "abcdeX", "两次输入的“新密码”不相同，请重新输入。  "},
        {"secret1", "abcde", "abcde", "输入的“新密码”太短，请重新输入。  "},
        {"secret1", "abcdefghijk", "abcdefghijk", ""},
    };
    for (const auto& c : cases) {
        boxes.clear();
        TChangeDiag dlg("user", "secret1", false);
        dlg.Edit2->setText(c.current);
        dlg.Edit3->setText(c.fresh);
        dlg.Edit4->setText(c.confirm);
        EXPECT_EQ(dlg.Button1Click(), c.message[0] == 0) << c.fresh;
        EXPECT_EQ(boxes.empty() ? std::string() : boxes[0], c.message);
        // A refused new password must leave both new fields empty; rows with a wrong current
        // password claim nothing about them.
        if (c.message[0] && std::string(c.current) == "secret1") {
            EXPECT_TRUE(dlg.Edit3->text().isEmpty() && dlg.Edit4->text().isEmpty());
        }
    }
    // The stored password is GBK, as are the passwords handed back; the limits count GBK bytes (the
    // request carries 11): six Chinese characters are 12 bytes, too long.
    {
        boxes.clear();
        TChangeDiag chinese("user", Utf8ToGbk("密码ab12"), false);
        chinese.Edit2->setText(QStringLiteral("密码ab12"));
        // Six characters would pass a limit of 11 counted in characters; only the byte count
        // refuses them. The later 新密码99 is 3 * 2 + 2 = 8 bytes and fits.
        chinese.Edit3->setText(QStringLiteral("六个汉字太长"));
        chinese.Edit4->setText(QStringLiteral("六个汉字太长"));
        EXPECT_FALSE(chinese.Button1Click());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "输入的“新密码”太长，请重新输入。  ");
        chinese.Edit3->setText(QStringLiteral("新密码99"));
        chinese.Edit4->setText(QStringLiteral("新密码99"));
        EXPECT_TRUE(chinese.Button1Click());
        EXPECT_EQ(chinese.CurrentPassword(), Utf8ToGbk("密码ab12"));
        EXPECT_EQ(chinese.NewPassword(), Utf8ToGbk("新密码99"));
    }
    // A twelfth character cannot be typed.
    TChangeDiag dlg("user", "", true);
    QTest::keyClicks(dlg.Edit3, "abcdefghijkl");
    EXPECT_EQ(dlg.Edit3->text(), "abcdefghijk");
    // With the account library the current password is the library's to check.
    dlg.Edit4->setText("abcdefghijk");
    EXPECT_TRUE(dlg.Button1Click());
}
