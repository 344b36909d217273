/*
 * Drives the connect dialog through its widgets and click handlers and checks what it leaves
 * behind: calls to the host, message boxes, INI keys and stored passwords. Nothing here reaches a
 * network, since a scripted host answers the connects and an in-memory store answers the password
 * requests. A test first writes the profile keys, then builds the dialog over them, acts on it,
 * and runs the event loop so that timers, posted messages and store answers take effect. The
 * fixture owns the host, the store and the recorded boxes, and a dialog holds plain pointers to
 * the first two. Keys a dialog is to load must therefore be in the files before it is built.
 */
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/test_app.h"
#include "market/connect_host.h"
#include "market/data_io.h"
#include "market/market_env.h"
#include "market/proxy_connect.h"
#include "market/ui/client_right.h"
#include "market_fixture.h"

namespace {

// A store in memory, or one that finds no Secret Service; answers come later, as a real one's do.
class FakeStore final : public TSecretStore {
public:
    explicit FakeStore(bool available) : m_available(available) {}
    void Read(const QString& key, ReadDone done) override
    {
        // The map is searched when the timer fires, not when Read is called, so a secret written
        // in between is found. Passing this as the context drops the pending answer if the store
        // is destroyed first; otherwise the lambda would use a dead object.
        QTimer::singleShot(0, this, [this, key, done] {
            if (!m_available)
                return done(kNoStore, {});
            const auto it = secrets.find(key.toStdString());
            it == secrets.end() ? done(kNotFound, {}) : done(kOk, it->second);
        });
    }
    // The map changes at once and only the answer is delayed, so a test can look at secrets right
    // after a click. The view is copied into a string because it need not outlive the call.
    // Without a store nothing is kept and the answer is kNoStore.
    void Write(const QString& key, std::string_view secret, WriteDone done) override
    {
        if (m_available)
            secrets[key.toStdString()] = std::string(secret);
        QTimer::singleShot(0, this, [this, done] { done(m_available ? kOk : kNoStore); });
    }
    // Erasing a key that is not there still answers kOk, so forgetting a password that was never
    // saved is no error.
    void Remove(const QString& key, WriteDone done) override
    {
        if (m_available)
            secrets.erase(key.toStdString());
        QTimer::singleShot(0, this, [this, done] { done(m_available ? kOk : kNoStore); });
    }
    // Public so that a test can put secrets in before the dialog asks for them and look at what
    // the dialog saved.
    std::map<std::string, std::string> secrets;

private:
    bool m_available;
};

// A host whose connects answer from a script; it records what the dialog asked.
class ScriptedHost final : public IConnectHost {
public:
    // What one connect saw. Address and network are copied out of the program file during the call
    // because the dialog rewrites them between attempts; reading them after a failover round would
    // show only the last ones.
    struct Call {
        std::string address;  // [Server] Address at the time of the call
        bool cached;
        std::string user;
        std::string password;
        std::string network;
    };
    // Takes its return value from the front of results, and gives 1 once the script is empty, so a
    // test without a script sees each connect fail. In these tests 0 goes on to FinishConnect, 1
    // moves to the next server, 2 first tries the other network type and 3 closes the dialog.
    int ConnectMainServer(HWND, bool, bool, bool useCachedRecord, const std::string& user,
                          const std::string& password) override
    {
        calls.push_back({ReadProfileString("Server", "Address", "", programIni), useCachedRecord, user, password,
                         ReadProfileString("Server", "Network", "", programIni)});
        if (results.empty())
            return 1;
        const int r = results.front();
        results.erase(results.begin());
        return r;
    }
    // Without holdFinish the answer is given before this returns, so the dialog must cope with its
    // callback running inside its own call. With holdFinish the callback is kept in held and the
    // connect stays unfinished until the test calls it.
    void FinishConnect(HWND, bool, std::function<void(bool)> done) override
    {
        ++finishing;
        if (holdFinish)
            held = std::move(done);  // the registry is still being built
        else
            done(finishOk);
    }
    // Must be set before the first connect, since ConnectMainServer reads the address from this
    // file; SetUp does it.
    std::string programIni;
    // Used up from the front, one value per connect. A test that connects again has to fill it
    // again.
    std::vector<int> results;
    std::vector<Call> calls;
    int finishing = 0;
    bool finishOk = true;
    bool holdFinish = false;
    std::function<void(bool)> held;
};

class ClientRight : public MarketFolder {
protected:
    void SetUp() override
    {
        MarketFolder::SetUp();
        // There can be only one application object per process, so one is made only if no earlier
        // test did. A core application made elsewhere cannot carry widgets, which is why the cast
        // below is asserted instead of letting the first widget abort the run.
        if (!QCoreApplication::instance())
            TestAppEnvironment::Get();
        ASSERT_TRUE(qobject_cast<QApplication*>(QCoreApplication::instance()))
            << "the dialog needs a QApplication (another test made a core application first)";
        // Boxes are recorded instead of shown, as a real one would wait for a user. A test that
        // needs a yes or no puts its own handler in place, and from then on boxes and captions no
        // longer grow.
        SetMessageBoxHandler([this](HWND, const std::string& text, const std::string& caption, UINT) {
            boxes.push_back(text);
            captions.push_back(caption);
            return 1;
        });
        host.programIni = ProgramIni();
        // The proxy password lives outside the fixture for the whole session, so it is cleared
        // before and after each test; otherwise one test's password would show up in the next.
        proxy::SetProxyPassword("");
    }
    void TearDown() override
    {
        proxy::SetProxyPassword("");
        MarketFolder::TearDown();
    }
    std::string ProgramIni() const { return Cfg() + "SERVER.INI"; }

    void AddServers(int count)
    {
        for (int i = 0; i < count; ++i) {
            const std::string n = std::to_string(i);
            WritePrivateProfileString("RIGHT", ("svraddr" + n).c_str(), ("10.0.0." + n).c_str(), ProgramIni());
            WritePrivateProfileString("RIGHT", ("company" + n).c_str(), ("server " + n).c_str(), ProgramIni());
        }
    }
    // Pumps before returning, so the store's delayed answers have already reached the dialog when
    // the test looks at it. Each call replaces the store with an empty one; secrets saved through
    // an earlier dialog are not carried over.
    std::unique_ptr<TClientRight> Make(bool storeAvailable = true)
    {
        store = std::make_unique<FakeStore>(storeAvailable);
        auto d = std::make_unique<TClientRight>(&host, false, Cfg(), nullptr, store.get());
        Pump();
        return d;
    }
    static void Pump(int ms = 50)
    {
        // The condition is never true, so the event loop runs for the whole time. Where a test
        // waits for something it can name, it calls PumpUntil itself and ends sooner.
        PumpUntil([] { return false; }, ms);
    }

    // Dialogs are locals of the test bodies, so they are gone before this host, whose address they
    // hold, is destroyed.
    ScriptedHost host;
    std::unique_ptr<FakeStore> store;
    std::vector<std::string> boxes;
    std::vector<std::string> captions;
};

TEST_F(ClientRight, EmptyListAsksToAddAServer)
{
    auto d = Make();
    EXPECT_EQ(d->ListBox1->count(), 0);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("连接至服务器"));
    d->Button1Click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "请先添加并选择服务器。  ");
    EXPECT_EQ(captions[0], "提示");
    EXPECT_TRUE(host.calls.empty());
    // The button has to stay usable, as the user is expected to add a server and press it again.
    EXPECT_TRUE(d->Button1->isEnabled());
}

TEST_F(ClientRight, ListStopsAtTheFirstIncompleteEntryAndSelectsLastIndex)
{
    AddServers(3);
    // Number 3 is left out on purpose: reading stops there, so entry 4 is never reached although
    // it is complete, and the count is 3.
    WritePrivateProfileString("RIGHT", "svraddr4", "10.0.0.4", ProgramIni());
    WritePrivateProfileString("RIGHT", "company4", "after the gap", ProgramIni());
    WritePrivateProfileString("RIGHT", "lastindex", "2", ProgramIni());
    auto d = Make();
    EXPECT_EQ(d->ListBox1->count(), 3);
    EXPECT_EQ(d->ListBox1->currentRow(), 2);
    // Row 7 does not exist in a list of three, so the new dialog falls back to row 0 instead of
    // having no selection.
    WritePrivateProfileString("RIGHT", "lastindex", "7", ProgramIni());
    auto e = Make();
    EXPECT_EQ(e->ListBox1->currentRow(), 0);
}

TEST_F(ClientRight, ServerListButtonsKeepTheLogInAndRelayFieldsWithTheirEntry)
{
    AddServers(3);
    WritePrivateProfileString("RIGHT", "GC2", "relay.local", ProgramIni());
    WritePrivateProfileString("RIGHT", "GCPort2", "443", ProgramIni());
    auto d = Make();
    // "删除" asks first; no keeps the list.
    SetMessageBoxHandler([](HWND, const std::string&, const std::string&, UINT) { return IDNO; });
    // Deleting row 1 of 0, 1, 2 leaves 0 and 2. Entry 2 becomes row 1 and must bring its relay
    // address along, and row 1 stays selected.
    d->ListBox1->setCurrentRow(1);
    d->Button7Click();
    EXPECT_EQ(d->Servers().size(), 3u);
    SetMessageBoxHandler([](HWND, const std::string&, const std::string&, UINT) { return IDYES; });
    d->Button7Click();
    ASSERT_EQ(d->Servers().size(), 2u);
    EXPECT_EQ(d->Servers()[1].entry.address, "10.0.0.2");
    EXPECT_EQ(d->Servers()[1].gc, "relay.local");  // moved up with its entry
    EXPECT_EQ(d->ListBox1->count(), 2);
    EXPECT_EQ(d->ListBox1->currentRow(), 1);
    // isHidden is asked rather than isVisible, because the dialog is never shown here and
    // isVisible would be false for each of its children.
    EXPECT_FALSE(d->XPCheckBox1->isHidden());

    // With 32 entries "添加" does nothing (no dialog opens).
    AddServers(32);
    auto full = Make();
    ASSERT_EQ(full->Servers().size(), 32u);
    bool dialogOpened = false;
    // Started before the click because a modal dialog would block inside Button5Click. The timer
    // would then fire in that dialog's own event loop and close it, so the test fails instead of
    // hanging.
    QTimer::singleShot(300, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            dialogOpened = true;
            modal->close();
        }
    });
    full->Button5Click();
    // Runs past the 300 ms of the timer, so it has fired before the check, and before
    // dialogOpened, which it captures by reference, goes out of scope.
    Pump(400);
    EXPECT_FALSE(dialogOpened);
    EXPECT_EQ(full->Servers().size(), 32u);
}

TEST_F(ClientRight, FailoverRoundWrapsThenTriesTheCachedRecordThenShowsTheOfflineHint)
{
    AddServers(3);
    WritePrivateProfileString("RIGHT", "lastindex", "1", ProgramIni());
    auto d = Make();
    d->show();
    d->Button1Click();
    // 2744 is posted after each failure; the round goes 1, 2, 0, then the cached record of 1.
    ASSERT_TRUE(PumpUntil([&] { return !boxes.empty(); }, 5000));
    // No script is set, so each connect returns 1: three servers and one cached record make four
    // calls before the hint appears.
    ASSERT_EQ(host.calls.size(), 4u);
    EXPECT_EQ(host.calls[0].address, "10.0.0.1");
    EXPECT_EQ(host.calls[1].address, "10.0.0.2");
    EXPECT_EQ(host.calls[2].address, "10.0.0.0");
    EXPECT_EQ(host.calls[3].address, "10.0.0.1");
    EXPECT_FALSE(host.calls[2].cached);
    EXPECT_TRUE(host.calls[3].cached);
    EXPECT_EQ(d->FirstTried(), 1);
    EXPECT_EQ(boxes.back(), "无法连接服务器，请检查网络。如需使用交易系统，请点击“脱机浏览”。  ");
    EXPECT_EQ(captions.back(), "错误");
    EXPECT_TRUE(d->Button1->isEnabled());
    EXPECT_TRUE(d->Button2->isEnabled());
    EXPECT_EQ(host.finishing, 0);
    EXPECT_TRUE(d->isVisible());
}

TEST_F(ClientRight, DirectModeSkipsTheCachedRecordAndTheCachedRecordCanConnect)
{
    AddServers(2);
    // With NOJH at 1 the round ends after the two servers. With 0, further down, a third call uses
    // the cached record, and the script {1, 1, 0} lets just that one succeed.
    WritePrivateProfileString("Server", "NOJH", "1", ProgramIni());
    {
        auto d = Make();
        d->Button1Click();
        ASSERT_TRUE(PumpUntil([&] { return !boxes.empty(); }, 5000));
        EXPECT_EQ(host.calls.size(), 2u);
    }
    WritePrivateProfileString("Server", "NOJH", "0", ProgramIni());
    host.calls.clear();
    host.results = {1, 1, 0};
    auto d = Make();
    d->show();
    d->Button1Click();
    // boxes still holds the message of the first part, so the wait is for the dialog to close and
    // not for a box.
    ASSERT_TRUE(PumpUntil([&] { return !d->isVisible(); }, 5000));
    EXPECT_EQ(host.calls.size(), 3u);
    EXPECT_TRUE(host.calls.back().cached);
    EXPECT_EQ(host.finishing, 1);
    EXPECT_EQ(d->result(), TClientRight::mrOk);
}

TEST_F(ClientRight, DataServerFailureFlipsTheNetworkTypeOnceThenMovesOn)
{
    AddServers(2);
    host.results = {2, 2, 0};
    auto d = Make();
    d->show();
    d->Button1Click();
    ASSERT_TRUE(PumpUntil([&] { return !d->isVisible(); }, 5000));
    ASSERT_EQ(host.calls.size(), 3u);
    EXPECT_EQ(host.calls[0].network, "1");
    EXPECT_EQ(host.calls[1].network, "2");  // the other carrier, once
    EXPECT_EQ(host.calls[1].address, "10.0.0.0");
    EXPECT_EQ(host.calls[2].address, "10.0.0.1");  // then the next server
    EXPECT_EQ(d->result(), TClientRight::mrOk);
}

TEST_F(ClientRight, ModalResults)
{
    AddServers(1);
    struct Case {
        // More than a label for the trace: the loop compares it to choose the host's answers, so
        // renaming a case changes what it tests.
        const char* name;
        std::function<void(TClientRight&)> act;
        int result;
    };
    const Case cases[] = {
        {"browse offline", [](TClientRight& d) { d.Button2->click(); }, TClientRight::mrOffline},
        {"quit", [](TClientRight& d) { d.Button3->click(); }, TClientRight::mrCancel},
        {"Esc quits", [](TClientRight& d) { QTest::keyClick(&d, Qt::Key_Escape); }, TClientRight::mrCancel},
        {"closing the window quits", [](TClientRight& d) { d.close(); }, TClientRight::mrCancel},
        {"connected", [](TClientRight& d) { d.Button1->click(); }, TClientRight::mrOk},
        {"other failure closes", [](TClientRight& d) { d.Button1->click(); }, TClientRight::mrCancel},
        {"finishing failed", [](TClientRight& d) { d.Button1->click(); }, TClientRight::mrCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, since the cases that never connect leave their answer unused and
        // it would otherwise reach the next one.
        host.results = {std::string(c.name) == "other failure closes" ? 3 : 0};
        host.finishOk = std::string(c.name) != "finishing failed";
        auto d = Make();
        d->show();
        EXPECT_EQ(d->result(), 0);
        c.act(*d);
        ASSERT_TRUE(PumpUntil([&] { return !d->isVisible(); }, 5000));
        EXPECT_EQ(d->result(), c.result);
    }
}

// While the host finishes (the registry is built off the GUI thread, with the request client) the
// dialog shows the progress it is sent and neither Esc, the window's close nor the quit button ends
// it; the host's answer does.
TEST_F(ClientRight, FinishingKeepsTheDialogOpenUntilTheHostAnswers)
{
    AddServers(1);
    host.results = {0};
    host.holdFinish = true;
    auto d = Make();
    d->show();
    d->Button1->click();
    // From here the connect has succeeded and only the callback is outstanding, which is the state
    // the rest of the test needs.
    ASSERT_TRUE(PumpUntil([&] { return bool(host.held); }, 5000));
    // Posted messages are handled by the event loop, so the label changes only after the Pump
    // below. The three bytes are the text that appears in it.
    PostMessage(d->Handle(), kMsgMarketLoadProgress, 2, 1, std::vector<uint8_t>{'f', 'u', 't'});
    Pump();
    EXPECT_EQ(d->Label6->text(), QStringLiteral("提示: 同步 fut 信息"));
    EXPECT_GT(d->ProgressGoal(), 0);
    QTest::keyClick(d.get(), Qt::Key_Escape);
    d->close();
    d->Button3->click();
    Pump();
    EXPECT_TRUE(d->isVisible());
    host.held(true);
    ASSERT_TRUE(PumpUntil([&] { return !d->isVisible(); }, 5000));
    EXPECT_EQ(d->result(), TClientRight::mrOk);
}

// A running session's log-in is offered in place of the saved one, also when the secret store answers
// after it was given, and is what the connect sends.
TEST_F(ClientRight, SessionLogInReplacesTheSavedOne)
{
    AddServers(1);
    WritePrivateProfileString("Server", "UserName", "saved", market::UserFolder() + "SERVER.INI");
    // Built by hand because Make pumps before it returns: the store's answer would then come
    // before SetSessionLogin, and the late answer is the case under test.
    store = std::make_unique<FakeStore>(true);
    store->secrets[TSecretStore::kQuotePassword] = "oldpass";
    TClientRight d(&host, true, Cfg(), nullptr, store.get());
    d.SetSessionLogin("session", "newpass1");
    Pump();  // the store's answer comes now
    EXPECT_EQ(d.Edit1->text(), QStringLiteral("session"));
    EXPECT_EQ(d.Edit2->text(), QStringLiteral("newpass1"));
    // Selecting the row that is already current signals no change in Qt, so the selection is
    // cleared first to make the dialog fill its fields again.
    d.ListBox1->setCurrentRow(-1);
    d.ListBox1->setCurrentRow(0);  // choosing the entry again fills the fields again
    EXPECT_EQ(d.Edit2->text(), QStringLiteral("newpass1"));
    host.results = {0};
    d.Button1->click();
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(host.calls[0].user, "session");
    EXPECT_EQ(host.calls[0].password, "newpass1");
}

TEST_F(ClientRight, ConnectSavesTheChoicesAndNoPassword)
{
    AddServers(2);
    WritePrivateProfileString("RIGHT", "login1", "10.9.9.9", ProgramIni());
    WritePrivateProfileString("RIGHT", "GC1", "relay.local", ProgramIni());
    WritePrivateProfileString("RIGHT", "GCPort1", "443", ProgramIni());
    WritePrivateProfileString("ProxyServer", "GreenWay", "1", UserFile("SERVER.INI"));
    host.results = {0};
    auto d = Make();
    d->ListBox1->setCurrentRow(1);
    EXPECT_FALSE(d->XPCheckBox1->isHidden());
    EXPECT_TRUE(d->XPCheckBox1->isChecked());
    d->Edit1->setText("trader");
    d->Edit2->setText("pw123");
    d->CheckBox3->setChecked(true);
    // setChecked does not emit clicked, so the handler is called by hand after it, here and
    // wherever a check box is set this way.
    d->CheckBox3Click();
    EXPECT_TRUE(d->RadioHttp->isChecked());  // proxy on without a type: HTTP
    // Has to follow CheckBox3Click, which picks HTTP when no type is chosen yet. SOCKS 5 is what
    // UseProxy 1 stands for in the check below.
    d->RadioSocks5->setChecked(true);
    d->Edit_proxy_add->setText("127.0.0.1");
    d->Edit_proxy_port->setText("1081");
    d->CheckBox2->setChecked(true);
    d->CheckBox2Click();
    d->Edit_Proxy_user->setText("bob");
    d->Edit_Proxy_Pass->setText("proxypw");
    d->Button1Click();
    Pump();

    // The choices are split: server list, address and relay go to the program file, the user name
    // and proxy settings to the user's own file.
    const std::string user = UserFile("SERVER.INI");
    EXPECT_EQ(ReadProfileString("RIGHT", "lastindex", "", ProgramIni()), "1");
    EXPECT_EQ(ReadProfileString("RIGHT", "company1", "", ProgramIni()), "server 1");
    EXPECT_EQ(ReadProfileString("Server", "Address", "", ProgramIni()), "10.0.0.1");
    EXPECT_EQ(ReadProfileString("Server", "LoginServer", "", ProgramIni()), "10.9.9.9");
    EXPECT_EQ(ReadProfileString("Server", "GC", "", ProgramIni()), "relay.local");
    EXPECT_EQ(ReadProfileString("Server", "GCPort", "", ProgramIni()), "443");
    EXPECT_EQ(ReadProfileString("Server", "Port", "", ProgramIni()), "13130");
    EXPECT_EQ(ReadProfileString("Server", "UserName", "", user), "trader");
    EXPECT_EQ(ReadProfileString("ProxyServer", "UseProxy", "", user), "1");
    EXPECT_EQ(ReadProfileString("ProxyServer", "Port", "", user), "1081");
    EXPECT_EQ(ReadProfileString("ProxyServer", "CertUser", "", user), "1");
    EXPECT_EQ(ReadProfileString("ProxyServer", "GreenWay", "", user), "1");
    // No password in any file; they are in the store and, for the proxy, in this session.
    for (const std::string& file : {user, ProgramIni()}) {
        std::string text;
        ReadWholeFile(file, 1 << 16, text);
        EXPECT_EQ(text.find("pw123"), std::string::npos) << file;
        EXPECT_EQ(text.find("proxypw"), std::string::npos) << file;
    }
    EXPECT_EQ(store->secrets[TSecretStore::kQuotePassword], "pw123");
    EXPECT_EQ(store->secrets[TSecretStore::kProxyPassword], "proxypw");
    EXPECT_EQ(proxy::ProxyPassword(), "proxypw");
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(host.calls[0].user, "trader");
    EXPECT_EQ(host.calls[0].password, "pw123");

    // Unchecking "save" forgets the password in the store; the name stays in the file.
    host.results = {0};
    auto e = Make();
    e->CheckBox1->setChecked(false);
    e->Button1Click();
    Pump();
    EXPECT_EQ(ReadProfileString("Server", "SavePass", "", user), "0");
    EXPECT_EQ(ReadProfileString("Server", "UserName", "", user), "trader");
    EXPECT_EQ(store->secrets.count(TSecretStore::kQuotePassword), 0u);
}

TEST_F(ClientRight, OldClearPasswordsMoveToTheStore)
{
    // An old program-folder file carries the credentials (no Version in the user file yet).
    WritePrivateProfileString("Server", "UserName", "olduser", ProgramIni());
    WritePrivateProfileString("Server", "Password", "oldpw", ProgramIni());
    WritePrivateProfileString("Server", "SavePass", "1", ProgramIni());
    WritePrivateProfileString("ProxyServer", "UseProxy", "3", ProgramIni());
    WritePrivateProfileString("ProxyServer", "Password", "oldproxy", ProgramIni());
    // Each section has its own Version key that marks it as migrated. [Server] has none, so its
    // keys move out of the program file; [ProxyServer] has one, so "oldproxy" is ignored and the
    // user file's "userproxy" is the password that goes to the store.
    WritePrivateProfileString("ProxyServer", "Version", "1", UserFile("SERVER.INI"));
    WritePrivateProfileString("ProxyServer", "Password", "userproxy", UserFile("SERVER.INI"));
    AddServers(1);
    auto d = Make();
    const std::string user = UserFile("SERVER.INI");
    EXPECT_EQ(ReadProfileString("Server", "Version", "", user), "1");
    EXPECT_EQ(ReadProfileString("Server", "UserName", "", user), "olduser");
    EXPECT_EQ(ReadProfileString("Server", "UserName", "", ProgramIni()), "");
    EXPECT_EQ(ReadProfileString("Server", "Password", "", ProgramIni()), "");
    EXPECT_EQ(ReadProfileString("Server", "Password", "", user), "");
    EXPECT_EQ(ReadProfileString("ProxyServer", "Password", "", user), "");
    // The proxy section was migrated already: its program-folder keys stay.
    EXPECT_EQ(ReadProfileString("ProxyServer", "UseProxy", "", ProgramIni()), "3");
    EXPECT_EQ(store->secrets[TSecretStore::kQuotePassword], "oldpw");
    EXPECT_EQ(store->secrets[TSecretStore::kProxyPassword], "userproxy");
    EXPECT_EQ(d->Edit1->text(), QStringLiteral("olduser"));
    EXPECT_EQ(d->Edit2->text(), QStringLiteral("oldpw"));
    EXPECT_FALSE(d->NoSecretStore());
}

TEST_F(ClientRight, WithoutASecretStoreTheStatusLineSaysSoAndNothingIsSaved)
{
    // Marks the section as migrated, so the clear password under test is the one in the user's
    // file.
    WritePrivateProfileString("Server", "Version", "1", UserFile("SERVER.INI"));
    WritePrivateProfileString("Server", "UserName", "u1", UserFile("SERVER.INI"));
    WritePrivateProfileString("Server", "Password", "clearpw", UserFile("SERVER.INI"));
    AddServers(1);
    auto d = Make(false);
    EXPECT_TRUE(d->NoSecretStore());
    EXPECT_EQ(d->Label6->text(), QString::fromUtf8(TClientRight::NoStoreText()));
    // The check box promises what can be kept: the user name.
    EXPECT_EQ(d->CheckBox1->text(), QStringLiteral("保存用户名"));
    // The clear password is gone from the file and still serves this session.
    EXPECT_EQ(ReadProfileString("Server", "Password", "", UserFile("SERVER.INI")), "");
    EXPECT_EQ(d->Edit2->text(), QStringLiteral("clearpw"));
    host.results = {0};
    d->Button1Click();
    Pump();
    std::string text;
    ReadWholeFile(UserFile("SERVER.INI"), 1 << 16, text);
    EXPECT_EQ(text.find("clearpw"), std::string::npos);
    EXPECT_EQ(host.calls.at(0).password, "clearpw");
}

TEST_F(ClientRight, EditLimitsCountGbkBytes)
{
    auto d = Make();
    struct Case {
        QLineEdit* edit;
        int bytes;
    };
    const Case cases[] = {{d->Edit1, 15}, {d->Edit2, 11}, {d->Edit_Proxy_user, 32}, {d->Edit_proxy_add, 15}};
    for (const Case& c : cases) {
        c.edit->setEnabled(true);
        c.edit->clear();
        // Twenty characters are 40 bytes, more than the largest limit. With 15 bytes seven fit,
        // since an eighth would need 16; with 11 bytes five fit. The odd byte stays free for a
        // one-byte character, as the second loop shows by reaching the full limit.
        for (int i = 0; i < 20; ++i)
            c.edit->insert(QString(QChar(0x4E2D)));  // 中: two GBK bytes each, typed one by one
        EXPECT_EQ(c.edit->text().size(), c.bytes / 2);
        c.edit->clear();
        for (int i = 0; i < 40; ++i)
            c.edit->insert(QStringLiteral("a"));
        EXPECT_EQ(c.edit->text().size(), c.bytes);
    }
}

TEST_F(ClientRight, ProxyControlsAndConfigurationArea)
{
    WritePrivateProfileString("ProxyServer", "Version", "1", UserFile("SERVER.INI"));
    WritePrivateProfileString("Server", "Version", "1", UserFile("SERVER.INI"));
    WritePrivateProfileString("ProxyServer", "UseProxy", "2", UserFile("SERVER.INI"));
    auto d = Make();
    EXPECT_TRUE(d->ConfigOpen());  // a proxy in use opens the configuration area
    EXPECT_EQ(d->Button4->text(), QStringLiteral("配置<<"));
    EXPECT_EQ(d->height(), TClientRight::kBaseHeight + TClientRight::kConfigHeight);
    EXPECT_TRUE(d->RadioSocks4->isChecked());
    EXPECT_FALSE(d->CheckBox2->isEnabled());  // SOCKS 4 sends no credentials
    EXPECT_FALSE(d->CheckBox2->isChecked());
    EXPECT_FALSE(d->Edit_Proxy_user->isEnabled());
    // Choosing the type alone enables the credentials box, with no handler call; the user and
    // password fields wait for that box.
    d->RadioHttp->setChecked(true);
    EXPECT_TRUE(d->CheckBox2->isEnabled());
    d->CheckBox2->setChecked(true);
    d->CheckBox2Click();
    EXPECT_TRUE(d->Edit_Proxy_Pass->isEnabled());
    // Turning the proxy off disables the credential fields as well, although their own check box
    // is still set.
    d->CheckBox3->setChecked(false);
    d->CheckBox3Click();
    EXPECT_FALSE(d->Edit_proxy_add->isEnabled());
    EXPECT_FALSE(d->Edit_Proxy_Pass->isEnabled());
    d->Button4Click();
    EXPECT_EQ(d->height(), TClientRight::kBaseHeight);
    EXPECT_EQ(d->Button4->text(), QStringLiteral("配置>>"));

    // "更新系统数据" is written on each click.
    d->CheckBox4->setChecked(false);
    d->CheckBox4Click();
    EXPECT_EQ(ReadProfileString("Parameter", "DownEach", "", UserFile("SETTING.INI")), "0");
}

TEST_F(ClientRight, FocusHintAndEnterMovesOn)
{
    AddServers(1);
    auto d = Make();
    d->show();
    d->activateWindow();
    // Keyboard focus exists only in the active window, and a test run may have no window manager
    // to activate one, so Qt is told directly.
    QApplication::setActiveWindow(d.get());
    d->Edit1->setFocus();
    Pump();
    EXPECT_EQ(d->Label6->text(), QStringLiteral("请输入行情用户名及密码（不是交易客户号和交易密码）"));
    QTest::keyClick(d->Edit1, Qt::Key_Return);
    Pump();
    EXPECT_TRUE(d->Edit2->hasFocus());
    EXPECT_TRUE(host.calls.empty());  // Enter in the edits does not connect
    // This button has no hint of its own, so moving the focus to it clears the line instead of
    // leaving the log-in hint there.
    d->Button4->setFocus();
    Pump();
    EXPECT_EQ(d->Label6->text(), QString());
}

TEST_F(ClientRight, ProgressStepsAndMessages)
{
    AddServers(1);
    auto d = Make();
    d->show();
    const int width = d->Panel2->width() - 2;
    // Two of four steps put the goal at half the bar, and the limit at three quarters of the goal:
    // a width of 200 gives 100 and 75. The divisions are integer ones, so the expected values keep
    // this order of operations.
    d->ProgressStep(4, 2);
    EXPECT_EQ(d->ProgressGoal(), width / 2);
    EXPECT_EQ(d->ProgressLimit(), width / 2 * 3 / 4);
    d->ProgressStep(0, 0);  // no total: never a division by zero
    EXPECT_EQ(d->ProgressGoal(), width);
    d->ProgressStep(3, 9);  // done beyond the total stays on the bar
    EXPECT_EQ(d->ProgressGoal(), width);
    const int edge = d->ProgressEdge();
    d->ProgressStep(10, 5);
    // The timer's handler is called directly, so no real time has to pass. The new goal is lower
    // than the last one, and the edge may not fall below the smaller of its old place and the new
    // limit.
    for (int i = 0; i < 3; ++i)
        d->Timer1Timer();
    EXPECT_GE(d->ProgressEdge(), std::min(edge, d->ProgressLimit()));

    // SendMessage returns after the dialog has handled the message, so the label can be checked
    // without pumping.
    SendMessage(d->Handle(), 2728, 0, 0);
    EXPECT_EQ(d->Label6->text(), QStringLiteral("提示: 搜索服务器"));
    SendMessage(d->Handle(), 2731, 0, 0);
    EXPECT_EQ(d->Label6->text(), QStringLiteral("提示: 更新市场设置"));
    // Disabled by hand, as during a connect, to show that the error message gives the button back.
    d->Button1->setEnabled(false);
    SendMessage(d->Handle(), 2725, 0, 1);
    EXPECT_EQ(d->Label6->text(), QStringLiteral("提示: 出错"));
    EXPECT_TRUE(d->Button1->isEnabled());
}

}  // namespace
