/*
 * Follows a user from the log-in form to the order page and checks what is shown, saved and asked
 * of the trading library on the way. The form tests replace the log-in call with a lambda and,
 * where passwords are saved, the secret store with one in memory. The settlement and step tests
 * use the fixture's engine instead: a button press confirms a page, the engine sends its next
 * query, and a helper feeds the reply that opens the next page. Counters in the fake library show
 * that no query goes out early or twice.
 */
#include <gtest/gtest.h>

#include <map>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

#include "market/ui/secret_store.h"
#include "panel_fixture.h"
#include "platform/gbk.h"
#include "platform/profile.h"
#include "tradepanel/login_page.h"
#include "tradepanel/order_entry.h"
#include "tradepanel/saved_login.h"

using namespace panel_test;

namespace {

// A secret store in memory.
class MemoryStore final : public TSecretStore {
public:
    // `done` runs before the call returns, so a test can look at the page's fields straight after
    // `Fill`. A missing key gives `kNotFound` with an empty secret.
    void Read(const QString& key, ReadDone done) override
    {
        const auto it = secrets.find(key.toStdString());
        done(it == secrets.end() ? kNotFound : kOk, it == secrets.end() ? std::string() : it->second);
    }
    void Write(const QString& key, std::string_view secret, WriteDone done) override
    {
        // Copied into an owned string, because a `string_view` does not keep the caller's
        // characters alive.
        secrets[key.toStdString()] = std::string(secret);
        done(kOk);
    }
    void Remove(const QString& key, WriteDone done) override
    {
        // Erasing a key that is not there changes nothing and still reports `kOk`.
        secrets.erase(key.toStdString());
        done(kOk);
    }
    // Open to the tests, which compare the stored secrets directly.
    std::map<std::string, std::string> secrets;
};

std::string Text(const QLabel* l) { return l->text().toStdString(); }

}  // namespace

TEST(LoginPage, EachInitializeResultHasItsText)
{
    // Five results have a text of their own; -1 and 7 stand for all others, negative or positive,
    // which share the text for an unknown error.
    const std::pair<int, const char*> cases[] = {
        {2147483642, "登录失败，文件 BrokerLogin.dll 丢失或不正确。"},
        {2147483643, "登录失败，交易初始化失败。"},
        {2147483644, "登录失败。"},
        {2147483645, "登录失败，内部错误。"},
        {2147483646, "登录失败。内存不足，交易无法初始化。"},
        {-1, "登录失败，未知错误。"},
        {7, "登录失败，未知错误。"},
    };
    PanelTest t;
    TLoginPage& page = *t.panel->Login;
    for (const auto& [code, text] : cases) {
        // The explicit `code = code` is needed because C++17 lambdas cannot capture a structured
        // binding by name.
        page.SetLoginCall([code = code](int, const char*, const char*) { return code; });
        // Both fields are filled anew in each round, since a failed log-in empties the password
        // and the next try would be refused as incomplete.
        page.XPEdit4->setText("8800");
        page.XPEdit5->setText("secret");
        page.XPButton5Click();
        EXPECT_EQ(Text(page.Label10), text) << code;
        EXPECT_TRUE(page.XPButton5->isEnabled());  // the controls come back for another try
        EXPECT_TRUE(page.XPEdit5->text().isEmpty());
    }
}

TEST(LoginPage, MissingFieldsAreRefusedWithoutACall)
{
    PanelTest t;
    TLoginPage& page = *t.panel->Login;
    int calls = 0;
    // The comma expression counts the call and returns 0, so a call made by mistake would look
    // like an accepted log-in and show up in `calls`.
    page.SetLoginCall([&](int, const char*, const char*) { return ++calls, 0; });
    page.XPEdit4->setText("8800");
    page.XPButton5Click();
    EXPECT_EQ(Text(page.Label10), "登录失败。请填写用户号及交易密码。");
    // With account and password both filled in, the unselected server is the one thing left to
    // refuse.
    page.XPComboBox1->setCurrentIndex(-1);
    page.XPEdit5->setText("pw");
    page.XPButton5Click();
    EXPECT_EQ(Text(page.Label10), "请先选择交易服务器。");
    EXPECT_EQ(calls, 0);
}

TEST(LoginPage, SavedAccountKeepsThePasswordInTheSecretStoreOnly)
{
    PanelTest t;
    MemoryStore store;
    // A page of its own rather than the panel's, so that it can be given the store in memory.
    TLoginPage page(nullptr, &store);
    const std::string ini = t.dir.path().toStdString() + "/Consign.ini";
    // Brings in the two servers of the fake library and whatever the file has saved, which is
    // nothing yet.
    page.Fill(t.dll, ini);
    std::string passedPassword;
    page.SetLoginCall([&](int server, const char* account, const char* password) {
        EXPECT_EQ(server, 1);
        EXPECT_STREQ(account, "8800");
        passedPassword = password;
        // 0 is an accepted log-in, after which account, server and password are saved.
        return 0;
    });
    page.XPComboBox1->setCurrentIndex(1);
    page.XPEdit4->setText("8800");
    page.XPEdit5->setText("pw1234");
    page.XPCheckBox1->setChecked(true);
    page.XPButton5Click();
    EXPECT_EQ(passedPassword, "pw1234");
    EXPECT_EQ(Text(page.Label10), "正在连接服务器...");
    // The key is made of the trading system's short name and the account, so the same account
    // number on another system has its own password.
    EXPECT_EQ(store.secrets[TSavedLogin::SecretKey("SIM", "8800")], "pw1234");
    std::string file;
    ASSERT_TRUE(ReadWholeFile(ini, 1 << 20, file));
    // The whole file is searched rather than one key, so the password must not appear under any
    // name.
    EXPECT_EQ(file.find("pw1234"), std::string::npos);
    EXPECT_EQ(ReadProfileString("SIM", "Account", "", ini), "8800");
    EXPECT_EQ(ReadProfileString("SIM", "server", "", ini), "1");

    // The next log-in page brings the account and its password back.
    TLoginPage again(nullptr, &store);
    again.Fill(t.dll, ini);
    EXPECT_EQ(again.XPEdit4->text().toStdString(), "8800");
    EXPECT_EQ(again.XPEdit5->text().toStdString(), "pw1234");
    EXPECT_EQ(again.XPComboBox1->currentIndex(), 1);

    // Not saved: the account is emptied in the file and the password leaves the store.
    again.XPCheckBox1->setChecked(false);
    again.SetLoginCall([](int, const char*, const char*) { return 0; });
    again.XPButton5Click();
    // The default "x" would come back if the key were missing; the empty result shows that the key
    // is there and emptied.
    EXPECT_EQ(ReadProfileString("SIM", "Account", "x", ini), "");
    // `count` is used because `operator[]` would insert an empty entry for a missing key.
    EXPECT_EQ(store.secrets.count(TSavedLogin::SecretKey("SIM", "8800")), 0u);
}

TEST(LoginPage, AClearPasswordOfAnOlderFileMovesToTheStore)
{
    PanelTest t;
    MemoryStore store;
    const std::string ini = t.dir.path().toStdString() + "/Consign.ini";
    // The file as it looks with a password in clear. The saved server 7 lies past the two servers
    // the fake library offers.
    ASSERT_TRUE(WriteFileAtomic(ini, "[SIM]\r\nserver=7\r\nSaveAccount=1\r\nAccount=8800\r\nPassword=oldpw\r\n"));
    TLoginPage page(nullptr, &store);
    page.Fill(t.dll, ini);
    // `Fill` alone moves the password; no log-in is needed for it.
    EXPECT_EQ(store.secrets[TSavedLogin::SecretKey("SIM", "8800")], "oldpw");
    std::string file;
    ASSERT_TRUE(ReadWholeFile(ini, 1 << 20, file));
    EXPECT_EQ(file.find("oldpw"), std::string::npos);
    // The key's name must be gone as well, not just its value.
    EXPECT_EQ(file.find("Password"), std::string::npos);
    EXPECT_EQ(page.XPComboBox1->currentIndex(), 0);  // a saved site past the list reads as the first
    EXPECT_EQ(page.XPEdit5->text().toStdString(), "oldpw");
}

TEST(LoginPage, KeyPadDealsEachDigitOnceAndStopsAt63Characters)
{
    PanelTest t;
    TLoginPage& page = *t.panel->Login;
    // A copy is sorted, because the buttons go on using the page's own order. Sorted, the ten
    // digits must read 0 to 9, whatever order they were dealt in.
    std::vector<int> digits(page.KeypadDigits(), page.KeypadDigits() + 10);
    std::sort(digits.begin(), digits.end());
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(digits[size_t(i)], i);
    // Button 0 types the digit dealt to position 0, not the digit 0.
    page.XPButton7[0]->click();
    EXPECT_EQ(page.XPEdit5->text(), QString::number(page.KeypadDigits()[0]));
    // The first press removes the typed digit, the second finds the field empty.
    page.XPButton17->click();
    page.XPButton17->click();  // backspace on an empty password does nothing
    EXPECT_TRUE(page.XPEdit5->text().isEmpty());
    // Raises the edit's own limit above 63, so that it is the keypad's check that stops the 64th
    // character.
    page.XPEdit5->setMaxLength(100);
    page.XPEdit5->setText(QString(63, '1'));
    page.XPButton7Click(5);
    EXPECT_EQ(page.XPEdit5->text().size(), 63);
}

TEST(Settlement, TheStatementIsConfirmedOnceAndTheOrderPageOpens)
{
    PanelTest t;
    int confirms = 0;
    // The lambda captures nothing, so it reaches the local count through a static pointer, set
    // again on each run.
    static int* counter = nullptr;
    counter = &confirms;
    t.dll.SettlementInfoConfirm = [] { return ++*counter, 0; };
    t.engine->Login(0, "8800", "pw");
    t.ToStatement();
    ASSERT_EQ(t.panel->PageState(), TTradePanel::kSettlement);
    EXPECT_EQ(t.panel->XPMemo1->toPlainText().toStdString(), "statement of the day");
    // The statement is shown at 12 points and the other texts at 11, so the size has to be set
    // back afterwards.
    EXPECT_EQ(t.panel->XPMemo1->font().pointSize(), 12);
    t.panel->XPButton19->click();
    // Confirmed: the page is emptied and back at its text size.
    EXPECT_TRUE(t.panel->XPMemo1->toPlainText().isEmpty());
    EXPECT_EQ(t.panel->XPMemo1->font().pointSize(), 11);
    // Calls the handler directly, since `click()` does nothing on a disabled button and would
    // leave the handler's own guard against a second confirmation untested.
    t.panel->XPButton19Click();  // a second press while the answer is on its way
    EXPECT_EQ(confirms, 1);
    EXPECT_EQ(Text(t.panel->Login->Label10), "确认结算单...");
    t.Reply(5, 0, nullptr);
    t.Contract("SR2702", "FUTX", 1);
    t.Reply(8, 0, nullptr);
    t.EmptyLists();
    EXPECT_EQ(t.panel->PageState(), TTradePanel::kOrderPage);
    // A single contract was sent before the end of the list, so the combo box holds one entry.
    EXPECT_EQ(t.panel->Entry->ComboBox1001->count(), 1);
}

// The accepted log-in (investor reply) names the investor in the main window's title and reads the
// account's settings at once; leaving trading gives the title back to the product.
TEST(Settlement, TheInvestorReplyTitlesTheWindowAndReadsTheAccountSettings)
{
    PanelTest t;
    const std::string account = t.dir.path().toStdString() + "/8800/";
    // The folder and its setting must exist before the log-in, because the settings are read when
    // reply 9 arrives.
    CreateDirectoryPath(account);
    WritePrivateProfileString("Config", "ExpressOrder", "1", account + "Consign.ini");
    t.engine->Login(0, "8800", "pw");
    const std::string file = t.dir.path().toStdString() + "/s.txt";
    WriteFileAtomic(file, "statement");
    t.Reply(9, 0, FakeBinding::Text("00" + file));
    EXPECT_EQ(t.host->windowTitle().toStdString(), "Vemo demo");
    // The "1" written as `ExpressOrder` above shows up as the ticked box, well before the order
    // page opens.
    EXPECT_TRUE(t.panel->Entry->CheckBox1001->isChecked());
    t.panel->OnTradeCloseClick(false);
    EXPECT_EQ(t.host->windowTitle().toStdString(), "Vemo");
}

namespace {

// Count the queries the engine sends. They live outside the tests so that lambdas without captures
// can reach them, and `ToLoginMessage` sets them back to 0.
int g_noticeQueries = 0;
int g_statementQueries = 0;

// Through the log-in reply to the log-in message page, with the broker's terms (GBK) in cfg.
void ToLoginMessage(PanelTest& t, const char* digits = "10")
{
    // The digits choose the later path: with "10" the statement is asked after the notice, with
    // "11" it is left out.
    g_noticeQueries = g_statementQueries = 0;
    // Both queries report success but send no reply; the test does that with `Notice` and
    // `Statement`, so it can look at the panel in between.
    t.dll.QueryBrokerNotice = [] { return ++g_noticeQueries, 0; };
    t.dll.QuerySettlementInfo = [](const char*, int, int) { return ++g_statementQueries, 0; };
    CreateDirectoryPath(t.dir.path().toStdString() + "/cfg/");
    // Stored in GBK while the tests compare UTF-8, so the panel has to convert the text.
    WriteFileAtomic(t.dir.path().toStdString() + "/cfg/brokernote.txt", Utf8ToGbk("风险揭示书"));
    t.engine->Login(0, "8800", "pw");
    const std::string file = t.dir.path().toStdString() + "/m.txt";
    WriteFileAtomic(file, "welcome");
    t.Reply(9, 0, FakeBinding::Text(digits + file));
}

void Statement(PanelTest& t)
{
    // Plays the library's answer to the statement query: reply 4 with the path of the text.
    const std::string file = t.dir.path().toStdString() + "/s.txt";
    WriteFileAtomic(file, "statement of the day");
    t.Reply(4, 0, FakeBinding::Text(file));
}

void Notice(PanelTest& t)
{
    // Plays the answer to the notice query: reply 28 with the path of a GBK text.
    const std::string file = t.dir.path().toStdString() + "/n.txt";
    WriteFileAtomic(file, Utf8ToGbk("系统通知"));
    t.Reply(28, 0, FakeBinding::Text(file));
}

// The message, terms, notice and statement all use this one memo, so the page state has to be
// checked along with the text.
std::string Memo(const PanelTest& t) { return t.panel->XPMemo1->toPlainText().toStdString(); }

void ContractsAndLists(PanelTest& t)
{
    // The replies after a confirmed statement: one contract, the end of the contracts, and the
    // empty lists that complete the log-in.
    t.Contract("SR2702", "FUTX", 1);
    t.Reply(8, 0, nullptr);
    t.EmptyLists();
}

}  // namespace

// Log-in message, broker terms ("认可"), the broker's notice, then the statement, each asked by the
// engine only once the page before it was confirmed.
TEST(LoginSteps, MessageTermsNoticeThenStatement)
{
    PanelTest t;
    ToLoginMessage(t);
    ASSERT_EQ(t.panel->PageState(), TTradePanel::kLoginMessage);
    EXPECT_EQ(Memo(t), "welcome");
    EXPECT_EQ(t.panel->XPButton19->text(), "确认");
    t.panel->XPButton19->click();
    ASSERT_EQ(t.panel->PageState(), TTradePanel::kTerms);
    EXPECT_EQ(Memo(t), "风险揭示书");
    EXPECT_EQ(t.panel->XPButton19->text(), "认可");
    EXPECT_EQ(t.panel->XPButton18->text(), "不认可");
    // Neither count can be negative, so a sum of 0 shows that no query has gone out yet.
    EXPECT_EQ(g_noticeQueries + g_statementQueries, 0);
    t.panel->XPButton19->click();
    EXPECT_EQ(g_noticeQueries, 1);
    EXPECT_EQ(g_statementQueries, 0);
    // While an answer is awaited the panel goes back to the log-in page and shows the progress
    // there.
    EXPECT_EQ(t.panel->PageState(), TTradePanel::kLogin);
    EXPECT_EQ(Text(t.panel->Login->Label10), "正在查询系统通知...");
    Notice(t);
    ASSERT_EQ(t.panel->PageState(), TTradePanel::kNotice);
    EXPECT_EQ(Memo(t), "系统通知");
    EXPECT_EQ(t.panel->XPButton19->text(), "确认");
    t.panel->XPButton19->click();
    EXPECT_EQ(g_statementQueries, 1);
    EXPECT_EQ(t.panel->PageState(), TTradePanel::kLogin);
    EXPECT_EQ(Text(t.panel->Login->Label10), "正在查询结算单...");
    Statement(t);
    ASSERT_EQ(t.panel->PageState(), TTradePanel::kSettlement);
    EXPECT_EQ(Memo(t), "statement of the day");
    t.panel->XPButton19->click();
    EXPECT_EQ(Text(t.panel->Login->Label10), "确认结算单...");
}

// A log-in message whose digits say the statement was confirmed already: after the notice the
// contracts follow without a statement page.
TEST(LoginSteps, NoStatementPageWhenTheDigitsSayNone)
{
    PanelTest t;
    ToLoginMessage(t, "11");
    t.panel->XPButton19->click();  // message
    t.panel->XPButton19->click();  // terms
    Notice(t);
    t.panel->XPButton19->click();
    // The notice was the last page; confirming it must not ask for a statement.
    EXPECT_EQ(g_statementQueries, 0);
    EXPECT_EQ(t.panel->PageState(), TTradePanel::kLogin);
    t.Reply(5, 0, nullptr);  // posted by the engine to itself
    ContractsAndLists(t);
    EXPECT_EQ(t.panel->PageState(), TTradePanel::kOrderPage);
}

// "不认可" leaves trading; without brokernote.txt and with a failing notice query both steps pass
// at once and the statement is asked.
TEST(LoginSteps, RefusedTermsLeaveAndMissingStepsAreSkipped)
{
    {
        PanelTest t;
        ToLoginMessage(t);
        t.panel->XPButton19->click();
        ASSERT_EQ(t.panel->PageState(), TTradePanel::kTerms);
        // Drops the calls made during the log-in, so that the comparison below sees just what the
        // refusal causes.
        FakeBinding::calls.clear();
        t.panel->XPButton18->click();
        EXPECT_EQ(t.panel->PageState(), TTradePanel::kLogin);
        // Refusing makes exactly one library call, which closes the session; no query follows.
        EXPECT_EQ(FakeBinding::calls, std::vector<std::string>{"Finalize"});
        EXPECT_EQ(t.engine->LoginState(), TTradeEngine::kSettlementWait);
    }
    {
        // A fixture of its own in a separate block: the first one has taken back its global
        // registrations before this one makes new ones.
        PanelTest t;
        ToLoginMessage(t);
        // Deleted after the log-in reply but before the press, and the terms are still skipped, so
        // the file is looked for when the message is confirmed.
        DeleteFile(t.dir.path().toStdString() + "/cfg/brokernote.txt");
        // A result other than 0 means that no notice will come. The engine must go on to the
        // statement by itself, or the log-in would wait forever.
        t.dll.QueryBrokerNotice = [] { return ++g_noticeQueries, 7; };
        t.panel->XPButton19->click();
        EXPECT_EQ(g_noticeQueries, 1);
        EXPECT_EQ(g_statementQueries, 1);
        Statement(t);
        EXPECT_EQ(t.panel->PageState(), TTradePanel::kSettlement);
        EXPECT_EQ(Memo(t), "statement of the day");
    }
}

// After a lost link the engine logs in again by itself: the panel shows the log-in page's texts and
// then the order page, never a text page.
TEST(LoginSteps, AnAutomaticReloginShowsNoTextPage)
{
    PanelTest t;
    t.LogIn();
    ASSERT_EQ(t.panel->PageState(), TTradePanel::kOrderPage);
    // The first log-in has sent this query already, so the count starts anew for the second.
    g_noticeQueries = 0;
    t.dll.QueryBrokerNotice = [] { return ++g_noticeQueries, 0; };
    // Every page the panel turns to, also one shown only for a moment.
    std::vector<QWidget*> shown;
    QObject::connect(t.panel->Pages, &QStackedWidget::currentChanged, t.panel->Pages,
                     [&](int) { shown.push_back(t.panel->Pages->currentWidget()); });
    // Reports the lost link; the engine then starts its own log-in, without a call to `Login`.
    t.Reply(30, 0, nullptr);
    const std::string file = t.dir.path().toStdString() + "/m.txt";
    WriteFileAtomic(file, "welcome");
    // The same digits as in a log-in by hand, so the missing text pages come from the relogin and
    // not from the message.
    t.Reply(9, 0, FakeBinding::Text("10" + file));
    EXPECT_EQ(g_noticeQueries, 1);
    Notice(t);
    t.Reply(5, 0, nullptr);
    EXPECT_EQ(t.panel->PageState(), TTradePanel::kLogin);
    // `currentChanged` fires once for each change of page, so a text page shown even briefly would
    // add an entry. The one entry is the turn from the order page to the log-in page.
    EXPECT_EQ(shown, std::vector<QWidget*>{t.panel->Login});
    ContractsAndLists(t);
    EXPECT_EQ(t.panel->PageState(), TTradePanel::kOrderPage);
}
