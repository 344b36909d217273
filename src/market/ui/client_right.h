#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QDialog>

#include "platform/messages.h"
#include "market/ui/secret_store.h"
#include "market/ui/server_entry.h"

class IConnectHost;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTimer;

// One entry of the server list with the log-in server and the relay ("green channel") of
// .\SERVER.INI [RIGHT].
struct TServerRecord {
    TServerEntry entry;
    std::string login;       // log-in server address (64)
    uint16_t loginPort = 0;
    std::string gc;          // relay address (64)
    uint16_t gcPort = 0;
};

// The connect dialog ("连接至服务器"): the user picks a quote server, types the quote-service
// user name and password, optionally sets a proxy, and presses "联      机". Modal results: 1
// connected, 2 quit (the preset), 3 browse offline. The account library VmAccountDll
// (VmVerifyAccount, VmModifyAccountPW) is not on this platform: the dialog always takes its
// "library absent" road (the password is saved,
// no account verification, no local relay listener).
//
// Passwords are never written to SERVER.INI: they go to the desktop's secret store; a clear
// password found in an old file is moved there and erased from the file.
//
// The connect runs on the GUI thread (the clients' blocking steps have time-outs); the finishing
// work (registry, push client) starts after the dialog's own messages, and is dropped when the
// dialog closes first. The host builds the registry off the GUI thread; until it ends the dialog
// shows the progress and stays open.
class TClientRight final : public QDialog, private IMessageTarget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TClientRight)

public:
    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;
    static constexpr int mrOffline = 3;
    static constexpr UINT kMsgNextServer = 2744;
    static constexpr int kConfigHeight = 160;
    static constexpr int kBaseWidth = 420;
    static constexpr int kBaseHeight = 318;

    // programFolder: where .\SERVER.INI and .\logo.bmp live (ending in '/'). skipInit: shown
    // again for a running session (no version check, no registry build).
    TClientRight(IConnectHost* host, bool skipInit, std::string programFolder, QWidget* parent = nullptr,
                 TSecretStore* store = nullptr);
    ~TClientRight() override;

    HWND Handle() const { return m_hwnd; }
    // A running session's log-in (GBK, kept in memory by the caller): shown in place of the saved
    // one, so a connect logs in as the session does (after a password change, with the new one).
    void SetSessionLogin(const std::string& userGbk, const std::string& passwordGbk);
    // Why the dialog is shown (a refused log-in): in the status line, in red, until the user
    // edits the name or the password; the password field gets the focus.
    void SetNotice(const QString& text);

    // Controls, named as the form names them.
    QLabel* Image2;
    QListWidget* ListBox1;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox4;
    QCheckBox* XPCheckBox1;
    QPushButton* Button1;   // "联      机"
    QPushButton* Button2;   // "脱机浏览"
    QPushButton* Button3;   // "退      出"
    QPushButton* Button4;   // "配置>>"
    QPushButton* Button5;   // "添加"
    QPushButton* XPButton1; // "修改"
    QPushButton* Button7;   // "删除"
    QCheckBox* CheckBox3;
    QRadioButton* RadioHttp;
    QRadioButton* RadioSocks5;
    QRadioButton* RadioSocks4;
    QLineEdit* Edit_proxy_add;
    QLineEdit* Edit_proxy_port;
    QCheckBox* CheckBox2;
    QLineEdit* Edit_Proxy_user;
    QLineEdit* Edit_Proxy_Pass;
    QLabel* Label6;
    QFrame* Panel2;
    QFrame* Image1;
    QTimer* Timer1;

    // Event handlers.
    void ListBox1Click();
    void Button1Click();
    void Button4Click();
    void Button5Click();
    void XPButton1Click();
    void Button7Click();
    void CheckBox3Click();
    void CheckBox2Click();
    void CheckBox4Click();
    void Timer1Timer();

    const std::vector<TServerRecord>& Servers() const { return m_servers; }
    bool ConfigOpen() const { return m_configOpen; }
    int FirstTried() const { return m_firstTried; }
    // Progress bar: the filled width, the goal and the limit of the animation.
    int ProgressEdge() const { return m_edge; }
    int ProgressGoal() const { return m_goal; }
    int ProgressLimit() const { return m_limit; }
    void ProgressStep(int total, int done);
    // Whether the last secret-store call found no store.
    bool NoSecretStore() const { return m_noStore; }

    static const char* NoStoreText();

    void done(int result) override;
    // Esc and the window's close button are "退      出".
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void BuildControls();
    void FormCreate();
    void Migrate();
    void MovePasswordToStore(const char* section, const std::string& file, const char* key);
    void LoadServers();
    void SaveSettings(int index);
    void FillList(int select);
    void UpdateProxyControls();
    void EnableButtons(bool on);
    void SetStatus(const QString& text, const char* color = nullptr);
    void Connect(bool userPressed);
    void NextServer();
    void StartFinishing();
    void RestartProgress();
    void StopProgress();
    void StoreResult(TSecretStore::Status status);
    // The store's answer to a write or a removal, dropped when this dialog is gone by then.
    TSecretStore::WriteDone StoreCallback();
    int SelectedIndex() const;
    // The plain entries of the list, for the add-server dialog.
    std::vector<TServerEntry> Entries() const;
    // [Server] NOJH of the program's server.ini is non-zero.
    bool NoJh() const;

    IConnectHost* m_host;
    bool m_skipInit;
    std::string m_programFolder;
    std::string m_programServerIni;
    std::string m_userServerIni;
    std::string m_userSettingIni;
    TSecretStore* m_store;
    bool m_ownsStore = false;
    HWND m_hwnd = 0;
    std::vector<TServerRecord> m_servers;
    std::string m_savedUser;
    std::string m_savedPassword;
    bool m_savePass = true;
    int m_firstTried = -1;
    bool m_configOpen = false;
    bool m_closing = false;
    bool m_finishing = false;
    bool m_noStore = false;
    QString m_notice;
    bool m_sessionLogin = false;  // SetSessionLogin gave the log-in: the saved one does not replace it
    int m_result = mrCancel;
    bool m_animating = false;
    int m_edge = 0;
    int m_goal = 0;
    int m_limit = 0;
};
