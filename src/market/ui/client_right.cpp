/*
 * Runs the log-in dialog: it loads servers, proxy settings and saved credentials, lets the user
 * edit them and drives the connection attempts. Connect saves the settings and then calls the
 * host; a failed server posts a message that makes NextServer try the following one, until the
 * round is back where it began. Success goes through StartFinishing, whose callback closes the
 * dialog. Passwords go to the secret store, which answers through callbacks guarded by QPointer;
 * the other settings live in INI files. The flags m_closing, m_finishing and m_notice decide which
 * late events may still act.
 */
#include "market/ui/client_right.h"

#include <algorithm>
#include <cstdio>

#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "platform/gbk.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "platform/ui/gbk_edit_limit.h"
#include "market/connect_host.h"
#include "market/data_io.h"
#include "market/market_data.h"
#include "market/market_env.h"
#include "market/market_slots.h"
#include "market/proxy_connect.h"
#include "market/reply_handler.h"
#include "market/ui/form_add_srv.h"

namespace {

constexpr const char* kTextNoServer = "请先添加并选择服务器。  ";
constexpr const char* kTextOffline =
    "无法连接服务器，请检查网络。如需使用交易系统，请点击“脱机浏览”。  ";
constexpr const char* kTextHint = "请输入行情用户名及密码（不是交易客户号和交易密码）";
constexpr const char* kTextNoStore = "没有可用的系统密钥环，密码不会被保存。";
constexpr const char* kTextStoreFailed = "密码未能保存到系统密钥环。";

constexpr uint16_t kDefaultServerPort = 13130;
// ConnectMainServer: the server refused the name or password (the request client's log-in result 4).
constexpr int kLoginRefused = 4;

// Builds the numbered key names of the server list: "svraddr" and 2 give svraddr2. The buffer
// holds 31 characters, and snprintf cuts longer names.
std::string Key(const char* name, int i)
{
    char key[32];
    std::snprintf(key, sizeof key, "%s%d", name, i);
    return key;
}

QString Q(const std::string& gbk) { return GbkToQString(gbk); }
std::string G(const QString& text) { return QStringToGbk(text); }

}  // namespace

const char* TClientRight::NoStoreText() { return kTextNoStore; }

TClientRight::TClientRight(IConnectHost* host, bool skipInit, std::string programFolder, QWidget* parent,
                           TSecretStore* store)
    : QDialog(parent), m_host(host), m_skipInit(skipInit), m_programFolder(std::move(programFolder)), m_store(store)
{
    // File names are appended directly to this folder, so it has to end in a slash. An empty
    // folder means the working directory.
    if (m_programFolder.empty())
        m_programFolder = "./";
    if (m_programFolder.back() != '/')
        m_programFolder += '/';
    m_programServerIni = m_programFolder + "SERVER.INI";
    m_userServerIni = market::UserFolder() + "SERVER.INI";
    m_userSettingIni = market::UserFolder() + "SETTING.INI";
    // The dialog is the QObject parent of the store it makes, so Qt deletes that one; a store
    // passed in is not reparented. This has to come before FormCreate, which reads from the store
    // and may write to it.
    if (!m_store) {
        m_store = new TSecretStore(QStringLiteral("vemo"), this);
        m_ownsStore = true;
    }
    m_hwnd = RegisterMessageTarget(this);
    setObjectName(QStringLiteral("ClientRight"));
    setWindowTitle(QStringLiteral("连接至服务器"));
    // The controls must exist before FormCreate fills them, and both calls use the paths set
    // above.
    BuildControls();
    FormCreate();
}

TClientRight::~TClientRight()
{
    // Set first, so that a store answer arriving from here on returns at the top of StoreResult
    // without touching the controls.
    m_closing = true;
    UnregisterMessageTarget(m_hwnd);
}

// ---- form ----

void TClientRight::BuildControls()
{
    setFixedSize(kBaseWidth, kBaseHeight);

    Image2 = new QLabel(this);
    Image2->setGeometry(0, 0, kBaseWidth, 64);
    QPixmap banner(kBaseWidth, 64);
    const QString logo = QString::fromStdString(m_programFolder + "logo.bmp");
    // A failed load leaves the pixmap null, and nothing can be painted on that, so the drawn
    // banner starts from a new one.
    if (!QFile::exists(logo) || !banner.load(logo)) {
        banner = QPixmap(kBaseWidth, 64);
        QPainter p(&banner);
        QLinearGradient g(0, 0, kBaseWidth, 0);
        g.setColorAt(0, QColor(0x10, 0x30, 0x70));
        g.setColorAt(1, QColor(0x30, 0x70, 0xB0));
        p.fillRect(banner.rect(), g);
        p.setPen(Qt::white);
        QFont f = p.font();
        f.setPixelSize(22);
        f.setBold(true);
        p.setFont(f);
        p.drawText(banner.rect().adjusted(20, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Vemo"));
    }
    Image2->setPixmap(banner);

    auto* serverLabel = new QLabel(QStringLiteral("服务器:"), this);
    serverLabel->setGeometry(12, 72, 80, 18);
    ListBox1 = new QListWidget(this);
    ListBox1->setGeometry(12, 92, 190, 130);

    auto* userLabel = new QLabel(QStringLiteral("用户名:"), this);
    userLabel->setGeometry(216, 92, 60, 22);
    Edit1 = new QLineEdit(this);
    Edit1->setGeometry(276, 92, 132, 22);
    LimitGbkLength(Edit1, 15);
    auto* passLabel = new QLabel(QStringLiteral("密  码:"), this);
    passLabel->setGeometry(216, 122, 60, 22);
    Edit2 = new QLineEdit(this);
    Edit2->setGeometry(276, 122, 132, 22);
    Edit2->setEchoMode(QLineEdit::Password);
    LimitGbkLength(Edit2, 11);
    // textEdited fires for typing but not for setText. Refilling the fields from saved values
    // therefore keeps the notice, and the user's first edit drops it.
    for (QLineEdit* edit : {Edit1, Edit2})
        connect(edit, &QLineEdit::textEdited, this, [this] { m_notice.clear(); });

    CheckBox1 = new QCheckBox(QStringLiteral("保存用户名及密码"), this);
    CheckBox1->setGeometry(216, 152, 190, 20);
    CheckBox4 = new QCheckBox(QStringLiteral("更新系统数据"), this);
    CheckBox4->setGeometry(216, 176, 190, 20);
    XPCheckBox1 = new QCheckBox(QStringLiteral("使用绿色通道"), this);
    XPCheckBox1->setGeometry(216, 200, 190, 20);
    // Starts hidden; ListBox1Click shows it for a server that has a relay address and port.
    XPCheckBox1->hide();

    Label6 = new QLabel(this);
    Label6->setGeometry(12, 228, 396, 18);
    Panel2 = new QFrame(this);
    Panel2->setGeometry(12, 250, 396, 10);
    Panel2->setFrameShape(QFrame::Panel);
    Panel2->setFrameShadow(QFrame::Sunken);
    Image1 = new QFrame(Panel2);
    Image1->setGeometry(1, 1, 0, 8);
    Image1->setStyleSheet(QStringLiteral("background-color: #3070B0;"));

    Button1 = new QPushButton(QStringLiteral("联      机"), this);
    Button1->setGeometry(12, 274, 92, 30);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("脱机浏览"), this);
    Button2->setGeometry(112, 274, 92, 30);
    Button3 = new QPushButton(QStringLiteral("退      出"), this);
    Button3->setGeometry(212, 274, 92, 30);
    Button4 = new QPushButton(QStringLiteral("配置>>"), this);
    Button4->setGeometry(316, 274, 92, 30);

    // This group and the proxy group lie below kBaseHeight, outside the window until Button4Click
    // makes it taller.
    auto* servers = new QGroupBox(QStringLiteral("服务器"), this);
    servers->setGeometry(12, kBaseHeight + 2, 110, 146);
    Button5 = new QPushButton(QStringLiteral("添加"), servers);
    Button5->setGeometry(12, 24, 86, 26);
    XPButton1 = new QPushButton(QStringLiteral("修改"), servers);
    XPButton1->setGeometry(12, 62, 86, 26);
    Button7 = new QPushButton(QStringLiteral("删除"), servers);
    Button7->setGeometry(12, 100, 86, 26);

    auto* proxy = new QGroupBox(QStringLiteral("代理服务器"), this);
    proxy->setGeometry(130, kBaseHeight + 2, 278, 146);
    CheckBox3 = new QCheckBox(QStringLiteral("使用代理服务器"), proxy);
    CheckBox3->setGeometry(10, 20, 140, 20);
    RadioHttp = new QRadioButton(QStringLiteral("HTTP"), proxy);
    RadioHttp->setGeometry(10, 44, 70, 20);
    RadioSocks5 = new QRadioButton(QStringLiteral("SOCKS 5"), proxy);
    RadioSocks5->setGeometry(84, 44, 86, 20);
    RadioSocks4 = new QRadioButton(QStringLiteral("SOCKS 4"), proxy);
    RadioSocks4->setGeometry(174, 44, 86, 20);
    auto* addressLabel = new QLabel(QStringLiteral("地址:"), proxy);
    addressLabel->setGeometry(10, 70, 36, 22);
    Edit_proxy_add = new QLineEdit(proxy);
    Edit_proxy_add->setGeometry(46, 70, 120, 22);
    LimitGbkLength(Edit_proxy_add, 15);
    auto* portLabel = new QLabel(QStringLiteral("端口:"), proxy);
    portLabel->setGeometry(172, 70, 36, 22);
    Edit_proxy_port = new QLineEdit(QStringLiteral("1080"), proxy);
    Edit_proxy_port->setGeometry(208, 70, 58, 22);
    Edit_proxy_port->setMaxLength(5);
    Edit_proxy_port->setValidator(new QIntValidator(0, 65535, Edit_proxy_port));
    CheckBox2 = new QCheckBox(QStringLiteral("代理需要身份验证"), proxy);
    CheckBox2->setGeometry(10, 96, 160, 20);
    Edit_Proxy_user = new QLineEdit(proxy);
    Edit_Proxy_user->setGeometry(10, 118, 124, 22);
    Edit_Proxy_user->setPlaceholderText(QStringLiteral("用户名"));
    LimitGbkLength(Edit_Proxy_user, 32);
    Edit_Proxy_Pass = new QLineEdit(proxy);
    Edit_Proxy_Pass->setGeometry(142, 118, 124, 22);
    Edit_Proxy_Pass->setEchoMode(QLineEdit::Password);
    Edit_Proxy_Pass->setPlaceholderText(QStringLiteral("密码"));
    LimitGbkLength(Edit_Proxy_Pass, 32);

    Timer1 = new QTimer(this);
    // Each tick moves the bar by at most one pixel, so it advances about ten pixels a second.
    Timer1->setInterval(100);

    connect(ListBox1, &QListWidget::currentRowChanged, this, [this](int) { ListBox1Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { done(mrOffline); });
    connect(Button3, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    connect(XPButton1, &QPushButton::clicked, this, [this] { XPButton1Click(); });
    connect(Button7, &QPushButton::clicked, this, [this] { Button7Click(); });
    // clicked is not emitted by setChecked, so loading the saved ticks in FormCreate does not run
    // these handlers or write a setting back.
    connect(CheckBox3, &QCheckBox::clicked, this, [this] { CheckBox3Click(); });
    connect(CheckBox2, &QCheckBox::clicked, this, [this] { CheckBox2Click(); });
    connect(CheckBox4, &QCheckBox::clicked, this, [this] { CheckBox4Click(); });
    // toggled, unlike clicked, also fires when code changes the choice, and a switch fires it
    // twice: for the button going off and for the one going on. UpdateProxyControls must therefore
    // give the same result when it is run repeatedly.
    for (QRadioButton* r : {RadioHttp, RadioSocks5, RadioSocks4})
        connect(r, &QRadioButton::toggled, this, [this](bool) { UpdateProxyControls(); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    Edit1->installEventFilter(this);
    Edit2->installEventFilter(this);
}

// Loads the saved state into the controls. Migrate comes first because the reads below expect the
// user's settings in the user file. CheckBox1 is set before FillList because ListBox1Click looks
// at it to decide whether to fill in the log-in fields.
void TClientRight::FormCreate()
{
    Migrate();
    m_savedUser = ReadProfileString("Server", "UserName", "", m_userServerIni, 32);
    m_savePass = GetPrivateProfileInt("Server", "SavePass", 1, m_userServerIni) != 0;
    CheckBox1->setChecked(m_savePass);
    CheckBox4->setChecked(GetPrivateProfileInt("Parameter", "DownEach", 1, m_userSettingIni) != 0);
    LoadServers();

    const int useProxy = int(GetPrivateProfileInt("ProxyServer", "UseProxy", 0, m_userServerIni));
    Edit_proxy_add->setText(Q(ReadProfileString("ProxyServer", "Address", "", m_userServerIni, 64)));
    Edit_proxy_port->setText(QString::number(GetPrivateProfileInt("ProxyServer", "Port", 1080, m_userServerIni)));
    Edit_Proxy_user->setText(Q(ReadProfileString("ProxyServer", "UserName", "", m_userServerIni, 32)));
    CheckBox2->setChecked(GetPrivateProfileInt("ProxyServer", "CertUser", 1, m_userServerIni) != 0);

    // The stored index may point past the servers that were actually loaded; it then falls back to
    // the first. With no servers at all, -1 leaves nothing selected.
    int last = int(GetPrivateProfileInt("RIGHT", "lastindex", 0, m_programServerIni));
    if (last < 0 || last >= int(m_servers.size()))
        last = 0;
    FillList(m_servers.empty() ? -1 : last);

    CheckBox3->setChecked(useProxy != 0);
    // SaveSettings writes 1 for SOCKS 5, 2 for SOCKS 4 and 3 for HTTP. Any other non-zero value is
    // taken as HTTP too.
    if (useProxy == 1)
        RadioSocks5->setChecked(true);
    else if (useProxy == 2)
        RadioSocks4->setChecked(true);
    else if (useProxy != 0)
        RadioHttp->setChecked(true);
    UpdateProxyControls();
    // Button4Click is a toggle: one call on the closed panel opens it. The relay box already has
    // its value, set by ListBox1Click inside FillList.
    if (useProxy != 0 || XPCheckBox1->isChecked())
        Button4Click();
    m_result = mrCancel;

    // The saved passwords come from the secret store, later (a store of the caller's may answer
    // after this dialog is gone).
    const QPointer<TClientRight> self(this);
    m_store->Read(QString::fromLatin1(TSecretStore::kQuotePassword),
                  [self](TSecretStore::Status s, const std::string& secret) {
                      if (!self)
                          return;
                      self->StoreResult(s);
                      if (s != TSecretStore::kOk)
                          return;
                      // SetSessionLogin may have run before this answer came, and its name and
                      // password must not be overwritten.
                      if (self->m_sessionLogin)
                          return;
                      self->m_savedPassword = secret;
                      // A password typed while the store was still working is kept; only an empty
                      // field is filled.
                      if (self->CheckBox1->isChecked() && self->Edit2->text().isEmpty())
                          self->Edit2->setText(Q(secret));
                  });
    m_store->Read(QString::fromLatin1(TSecretStore::kProxyPassword),
                  [self](TSecretStore::Status s, const std::string& secret) {
                      if (!self)
                          return;
                      self->StoreResult(s);
                      if (s == TSecretStore::kOk && self->Edit_Proxy_Pass->text().isEmpty())
                          self->Edit_Proxy_Pass->setText(Q(secret));
                  });
}

// An old file's passwords in clear: into the secret store, out of the file (also when no store
// runs: a password is never left in a file; it is then used for this session only).
void TClientRight::MovePasswordToStore(const char* section, const std::string& file, const char* key)
{
    const std::string clear = ReadProfileString(section, "Password", "", file, 32);
    if (clear.empty())
        return;
    // A null value deletes the key. This happens before the outcome of the store write is known,
    // which is why the password is also handed on in memory below.
    WritePrivateProfileString(section, "Password", nullptr, file);
    if (std::string(section) == "Server")
        m_savedPassword = clear;
    else
        proxy::SetProxyPassword(clear);
    m_store->Write(QString::fromLatin1(key), clear, StoreCallback());
}

// Moves settings from the program folder's SERVER.INI into the user's own, section by section. A
// missing Version reads as 0, so a new user file takes the listed keys over; its Version is then
// 1, and the section is copied again only if the program file carries a higher number. The listed
// keys are deleted from the program file whether or not they had a value.
void TClientRight::Migrate()
{
    struct Section {
        const char* name;
        std::vector<const char*> keys;
        const char* secretKey;
    };
    const Section sections[] = {
        {"Server", {"UserName", "SavePass"}, TSecretStore::kQuotePassword},
        {"ProxyServer", {"UseProxy", "Address", "Port", "CertUser", "UserName", "GreenWay"},
         TSecretStore::kProxyPassword},
    };
    for (const Section& s : sections) {
        const int userVersion = int(GetPrivateProfileInt(s.name, "Version", 0, m_userServerIni));
        const int programVersion = int(GetPrivateProfileInt(s.name, "Version", 0, m_programServerIni));
        if (userVersion == 0 || userVersion < programVersion) {
            WritePrivateProfileString(s.name, "Version", "1", m_userServerIni);
            for (const char* key : s.keys) {
                const std::string value = ReadProfileString(s.name, key, "", m_programServerIni, 64);
                // An empty or missing program value must not blank out what the user's file
                // already holds.
                if (!value.empty())
                    WritePrivateProfileString(s.name, key, value.c_str(), m_userServerIni);
                WritePrivateProfileString(s.name, key, nullptr, m_programServerIni);
            }
            MovePasswordToStore(s.name, m_programServerIni, s.secretKey);
        }
        // Runs on every start, whatever the versions say, so a password found in the user's file
        // is moved even when the section itself is up to date. If both files hold one, the user's
        // is handled last.
        MovePasswordToStore(s.name, m_userServerIni, s.secretKey);
    }
}

// Entries are numbered from 0 without gaps, and reading stops at the first one lacking an address
// or a name. With entries 0, 1 and 3 in the file, two are loaded; the next SaveSettings rewrites
// the section from those two.
void TClientRight::LoadServers()
{
    m_servers.clear();
    for (int i = 0; i < kMaxServerEntries; ++i) {
        TServerRecord r;
        r.entry.address = ReadProfileString("RIGHT", Key("svraddr", i).c_str(), "", m_programServerIni, 63);
        r.entry.name = ReadProfileString("RIGHT", Key("company", i).c_str(), "", m_programServerIni, 31);
        if (r.entry.address.empty() || r.entry.name.empty())
            break;
        r.entry.netType = uint8_t(GetPrivateProfileInt("RIGHT", Key("Network", i).c_str(), 1, m_programServerIni));
        r.entry.port =
            uint16_t(GetPrivateProfileInt("RIGHT", Key("svrport", i).c_str(), kDefaultServerPort, m_programServerIni));
        r.login = ReadProfileString("RIGHT", Key("login", i).c_str(), "", m_programServerIni, 64);
        r.loginPort = uint16_t(GetPrivateProfileInt("RIGHT", Key("loginport", i).c_str(), 0, m_programServerIni));
        // A relay needs both values: ListBox1Click takes an empty address or a port of 0 as no
        // relay.
        r.gc = ReadProfileString("RIGHT", Key("GC", i).c_str(), "", m_programServerIni, 64);
        r.gcPort = uint16_t(GetPrivateProfileInt("RIGHT", Key("GCPort", i).c_str(), 0, m_programServerIni));
        m_servers.push_back(r);
    }
}

// Rebuilds the list from m_servers. Signals are blocked because clearing and selecting could call
// ListBox1Click while the list is half built. It is called once at the end instead, also when
// select is out of range and no row gets selected.
void TClientRight::FillList(int select)
{
    const QSignalBlocker block(ListBox1);
    ListBox1->clear();
    for (const TServerRecord& r : m_servers)
        ListBox1->addItem(Q(r.entry.name));
    if (select >= 0 && select < int(m_servers.size()))
        ListBox1->setCurrentRow(select);
    ListBox1Click();
}

int TClientRight::SelectedIndex() const { return ListBox1->currentRow(); }

// Puts in a log-in that takes precedence over the stored one. m_sessionLogin makes FormCreate's
// callback ignore the stored quote password if it arrives later, and makes ListBox1Click refill
// both fields even when the save box is not ticked. An empty name changes nothing.
void TClientRight::SetSessionLogin(const std::string& userGbk, const std::string& passwordGbk)
{
    if (userGbk.empty())
        return;
    m_sessionLogin = true;
    m_savedUser = userGbk;
    m_savedPassword = passwordGbk;
    Edit1->setText(Q(userGbk));
    Edit2->setText(Q(passwordGbk));
}

// m_notice is set before the focus moves, because the focus event would otherwise let eventFilter
// replace the notice with the input hint.
void TClientRight::SetNotice(const QString& text)
{
    m_notice = text;
    SetStatus(text, "red");
    Edit2->setFocus();
}

// Brings the relay box and the log-in fields in line with the selected server; no selection counts
// as a server without a relay. The relay tick is read again from the user file each time, not
// carried over from the server selected before.
void TClientRight::ListBox1Click()
{
    const int i = SelectedIndex();
    const bool relay = i >= 0 && i < int(m_servers.size()) && !m_servers[size_t(i)].gc.empty() &&
                       m_servers[size_t(i)].gcPort != 0;
    XPCheckBox1->setVisible(relay);
    XPCheckBox1->setChecked(relay && GetPrivateProfileInt("ProxyServer", "GreenWay", 0, m_userServerIni) != 0);
    // When neither condition holds the fields are left alone, so a log-in typed by hand survives
    // moving between servers.
    if (CheckBox1->isChecked() || m_sessionLogin) {
        Edit1->setText(Q(m_savedUser));
        Edit2->setText(Q(m_savedPassword));
    }
}

// Derives the enabled state of the proxy controls from the current ticks, so it can be called
// after any change to them. It may check RadioHttp itself, which re-enters it through toggled; the
// inner call finds a button checked and does not set it again.
void TClientRight::UpdateProxyControls()
{
    const bool on = CheckBox3->isChecked();
    if (on && !RadioHttp->isChecked() && !RadioSocks5->isChecked() && !RadioSocks4->isChecked())
        RadioHttp->setChecked(true);
    for (QWidget* w : std::initializer_list<QWidget*>{RadioHttp, RadioSocks5, RadioSocks4, Edit_proxy_add,
                                                      Edit_proxy_port})
        w->setEnabled(on);
    const bool socks4 = RadioSocks4->isChecked();
    // SOCKS 4 has no password log-in. Unticking the box, and not just disabling it, makes
    // SaveSettings store 0 for CertUser; going back to SOCKS 5 leaves it unticked.
    if (socks4)
        CheckBox2->setChecked(false);
    CheckBox2->setEnabled(on && !socks4);
    const bool auth = on && !socks4 && CheckBox2->isChecked();
    Edit_Proxy_user->setEnabled(auth);
    Edit_Proxy_Pass->setEnabled(auth);
}

void TClientRight::CheckBox3Click() { UpdateProxyControls(); }
void TClientRight::CheckBox2Click() { UpdateProxyControls(); }

void TClientRight::CheckBox4Click()
{
    WritePrivateProfileString("Parameter", "DownEach", CheckBox4->isChecked() ? "1" : "0", m_userSettingIni);
}

void TClientRight::Button4Click()
{
    m_configOpen = !m_configOpen;
    Button4->setText(m_configOpen ? QStringLiteral("配置<<") : QStringLiteral("配置>>"));
    setFixedSize(kBaseWidth, kBaseHeight + (m_configOpen ? kConfigHeight : 0));
}

std::vector<TServerEntry> TClientRight::Entries() const
{
    std::vector<TServerEntry> list;
    for (const TServerRecord& r : m_servers)
        list.push_back(r.entry);
    return list;
}

// A non-zero NOJH in the program file makes NextServer skip its last extra attempt. The value is
// also passed to the dialogs that add and edit a server.
bool TClientRight::NoJh() const { return GetPrivateProfileInt("Server", "NOJH", 0, m_programServerIni) != 0; }

// The add-server dialog edits the plain entries; the log-in and relay fields follow their entry.
void TClientRight::Button5Click()
{
    if (m_servers.size() >= size_t(kMaxServerEntries))
        return;
    std::vector<TServerEntry> list = Entries();
    const int at = TForm_AddSrv::AddServer(list, SelectedIndex(), NoJh(), this);
    // AddServer worked on a copy. Only a list longer by exactly one, with a valid position, counts
    // as an addition; otherwise m_servers stays as it is. Inserting at the same position keeps the
    // other records whole: adding at 1 moves the old record 1 to 2 together with its log-in and
    // relay fields.
    if (list.size() == m_servers.size() + 1 && at >= 0 && at < int(list.size())) {
        TServerRecord r;
        r.entry = list[size_t(at)];
        m_servers.insert(m_servers.begin() + at, r);
    }
    // The change is in m_servers only at this point; SaveSettings writes the list to the file at
    // the next connection attempt.
    FillList(at);
}

void TClientRight::XPButton1Click()
{
    const int i = SelectedIndex();
    if (i < 0 || i >= int(m_servers.size()))
        return;
    std::vector<TServerEntry> list = Entries();
    const int at = TForm_AddSrv::EditServer(list, i, NoJh(), this);
    // Entries are copied back by index, which is valid only while the count is unchanged. The
    // log-in and relay fields of each record are not touched.
    if (list.size() == m_servers.size())
        for (size_t k = 0; k < list.size(); ++k)
            m_servers[k].entry = list[k];
    FillList(at);
}

void TClientRight::Button7Click()
{
    const int i = SelectedIndex();
    if (i < 0 || i >= int(m_servers.size()))
        return;
    std::vector<TServerEntry> list = Entries();
    const int at = TForm_AddSrv::DeleteServer(list, i);
    // The size test confirms that the entry really left the copy. Erasing the whole record takes
    // its log-in and relay fields along, so those of later servers do not slip to the wrong entry.
    if (list.size() + 1 == m_servers.size())
        m_servers.erase(m_servers.begin() + i);
    FillList(at);
}

bool TClientRight::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == Edit1 || watched == Edit2) && event->type() == QEvent::KeyPress) {
        // Enter moves to the next control (it does not press the default button).
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == Edit1)
                Edit2->setFocus();
            else
                focusNextChild();
            return true;
        }
    }
    // The hint follows the focus of the two log-in fields, but it must not write over a pending
    // notice or the progress text of the finishing work.
    if ((watched == Edit1 || watched == Edit2) && !m_finishing && m_notice.isEmpty()) {
        if (event->type() == QEvent::FocusIn)
            SetStatus(QString::fromUtf8(kTextHint), "blue");
        else if (event->type() == QEvent::FocusOut)
            SetStatus(QString());
    }
    return QDialog::eventFilter(watched, event);
}

// A null color removes the style sheet, so the red of an earlier error does not carry over to the
// next text.
void TClientRight::SetStatus(const QString& text, const char* color)
{
    Label6->setStyleSheet(color ? QStringLiteral("color: %1;").arg(QLatin1String(color)) : QString());
    Label6->setText(text);
}

// Serves both writes and removals. The guarded pointer makes an answer that comes after the
// dialog's destruction do nothing.
TSecretStore::WriteDone TClientRight::StoreCallback()
{
    return [self = QPointer<TClientRight>(this)](TSecretStore::Status s) {
        if (self)
            self->StoreResult(s);
    };
}

// Reports only a missing store or a failed operation; other results change nothing on screen.
// m_noStore is never set back here, so once a store was found missing the save box keeps its
// shorter caption.
void TClientRight::StoreResult(TSecretStore::Status status)
{
    if (m_closing || (status != TSecretStore::kNoStore && status != TSecretStore::kFailed))
        return;
    m_noStore = m_noStore || status == TSecretStore::kNoStore;
    if (m_noStore)
        CheckBox1->setText(QStringLiteral("保存用户名"));  // no keyring: only the name can be kept
    if (!m_notice.isEmpty())
        return;  // the reason the dialog is shown stays in view
    SetStatus(QString::fromUtf8(status == TSecretStore::kNoStore ? kTextNoStore : kTextStoreFailed), "red");
}

// Button3 is not switched here. What stops it in the last phase of the connection is the
// m_finishing test in done.
void TClientRight::EnableButtons(bool on)
{
    Button1->setEnabled(on);
    Button2->setEnabled(on);
    Button4->setEnabled(on);
}

// ---- connect ----

void TClientRight::SaveSettings(int index)
{
    const std::string& ini = m_programServerIni;
    // A null key removes the whole section. Without this, deleting one of three servers would
    // leave the old entry 2 in the file, and LoadServers would bring it back.
    WritePrivateProfileString("RIGHT", nullptr, nullptr, ini);
    WritePrivateProfileString("RIGHT", "lastindex", std::to_string(index).c_str(), ini);
    for (size_t i = 0; i < m_servers.size(); ++i) {
        const TServerRecord& r = m_servers[i];
        const int n = int(i);
        WritePrivateProfileString("RIGHT", Key("svraddr", n).c_str(), r.entry.address.c_str(), ini);
        WritePrivateProfileString("RIGHT", Key("company", n).c_str(), r.entry.name.c_str(), ini);
        WritePrivateProfileString("RIGHT", Key("Network", n).c_str(), std::to_string(r.entry.netType).c_str(), ini);
        WritePrivateProfileString("RIGHT", Key("svrport", n).c_str(), std::to_string(r.entry.port).c_str(), ini);
        WritePrivateProfileString("RIGHT", Key("login", n).c_str(), r.login.c_str(), ini);
        WritePrivateProfileString("RIGHT", Key("loginport", n).c_str(), std::to_string(r.loginPort).c_str(), ini);
        WritePrivateProfileString("RIGHT", Key("GC", n).c_str(), r.gc.c_str(), ini);
        WritePrivateProfileString("RIGHT", Key("GCPort", n).c_str(), std::to_string(r.gcPort).c_str(), ini);
    }

    // Credentials: the name in the file, the password in the secret store only.
    m_savePass = CheckBox1->isChecked();
    // With the save box ticked, the saved name and password now equal the typed ones, so
    // ListBox1Click puts the same text back when NextServer changes the row.
    m_savedUser = G(Edit1->text());
    const std::string password = G(Edit2->text());
    WritePrivateProfileString("Server", "SavePass", m_savePass ? "1" : "0", m_userServerIni);
    WritePrivateProfileString("Server", "UserName", m_savedUser.c_str(), m_userServerIni);
    WritePrivateProfileString("Server", "Password", nullptr, m_userServerIni);
    const QString quoteKey = QString::fromLatin1(TSecretStore::kQuotePassword);
    if (m_savePass) {
        m_savedPassword = password;
        m_store->Write(quoteKey, password, StoreCallback());
    } else {
        // With saving off, an earlier stored password is removed as well, not just left alone. The
        // attempt still has the password, because Connect reads it from the edit field.
        m_savedPassword.clear();
        m_store->Remove(quoteKey, StoreCallback());
    }

    // index must be valid here; Connect and NextServer see to that. The chosen server is written a
    // second time, into the Server section, since the call to ConnectMainServer carries no
    // address. This has to be done before that call.
    const TServerRecord& r = m_servers[size_t(index)];
    WritePrivateProfileString("Server", "Address", r.entry.address.c_str(), ini);
    WritePrivateProfileString("Server", "Network", std::to_string(r.entry.netType).c_str(), ini);
    WritePrivateProfileString("Server", "Port", std::to_string(r.entry.port).c_str(), ini);
    WritePrivateProfileString("Server", "LoginServer", r.login.c_str(), ini);
    WritePrivateProfileString("Server", "LoginPort", std::to_string(r.loginPort).c_str(), ini);
    WritePrivateProfileString("Server", "GC", r.gc.c_str(), ini);
    WritePrivateProfileString("Server", "GCPort", std::to_string(r.gcPort).c_str(), ini);
    // isHidden asks about this box alone, while isVisible would also be false when the dialog
    // itself is not shown. A hidden relay box is stored as 0 whatever its tick.
    WritePrivateProfileString("ProxyServer", "GreenWay",
                              !XPCheckBox1->isHidden() && XPCheckBox1->isChecked() ? "1" : "0", m_userServerIni);

    WritePrivateProfileString("ProxyServer", "Password", nullptr, m_userServerIni);
    if (CheckBox3->isChecked()) {
        const char* kind = RadioSocks5->isChecked() ? "1" : RadioSocks4->isChecked() ? "2" : "3";
        WritePrivateProfileString("ProxyServer", "UseProxy", kind, m_userServerIni);
        WritePrivateProfileString("ProxyServer", "Address", G(Edit_proxy_add->text()).c_str(), m_userServerIni);
        WritePrivateProfileString("ProxyServer", "UserName", G(Edit_Proxy_user->text()).c_str(), m_userServerIni);
        // toUInt returns 0 for an empty field, so that is stored as port 0 and not as the default
        // 1080.
        WritePrivateProfileString("ProxyServer", "Port", std::to_string(Edit_proxy_port->text().toUInt()).c_str(),
                                  m_userServerIni);
        WritePrivateProfileString("ProxyServer", "CertUser", CheckBox2->isChecked() ? "1" : "0", m_userServerIni);
        const std::string proxyPassword = G(Edit_Proxy_Pass->text());
        proxy::SetProxyPassword(proxyPassword);
        m_store->Write(QString::fromLatin1(TSecretStore::kProxyPassword), proxyPassword, StoreCallback());
    } else {
        // Only the switch is cleared. Address, port and user name stay in the file and are shown
        // again the next time the dialog is built.
        WritePrivateProfileString("ProxyServer", "UseProxy", "0", m_userServerIni);
    }
}

void TClientRight::Button1Click() { Connect(true); }

// Makes one attempt with the selected server. userPressed marks the start of a round: only then is
// m_firstTried set, which tells NextServer where to stop. After results 0, 1 and 2 the buttons
// stay off because the work goes on; after a refused log-in they come back for the user.
void TClientRight::Connect(bool userPressed)
{
    const int index = SelectedIndex();
    if (index < 0 || index >= int(m_servers.size()) || index >= kMaxServerEntries) {
        MessageBox(m_hwnd, kTextNoServer, "提示", MB_OK | MB_ICONINFORMATION);
        return;
    }
    EnableButtons(false);
    if (userPressed)
        m_firstTried = index;
    SaveSettings(index);
    // Without a host the button only saves the settings.
    if (!m_host) {
        EnableButtons(true);
        return;
    }
    RestartProgress();
    const std::string user = G(Edit1->text());
    const std::string password = G(Edit2->text());
    const bool downEach = CheckBox4->isChecked();
    int r = m_host->ConnectMainServer(m_hwnd, m_skipInit, downEach, false, user, password);
    if (r == 2) {
        // The data server refused this network: try the other carrier's once.
        const uint8_t type = m_servers[size_t(index)].entry.netType;
        // Type 1 becomes 2, and anything else becomes 1. Only the file is changed: the record in
        // m_servers keeps its own type, and the next SaveSettings writes that one again.
        WritePrivateProfileString("Server", "Network", type == 1 ? "2" : "1", m_programServerIni);
        r = m_host->ConnectMainServer(m_hwnd, m_skipInit, downEach, false, user, password);
    }
    if (r == 0) {
        StartFinishing();
    } else if (r == 1 || r == 2) {
        // Posted and not called, so this attempt returns before the next one starts. Going through
        // a long list therefore does not nest one Connect inside another.
        PostMessage(m_hwnd, kMsgNextServer, 0, 0);
    } else if (r == kLoginRefused) {
        // A wrong name or password (its text was shown): the user types it again, the program stays.
        StopProgress();
        Edit2->clear();
        Edit2->setFocus();
        EnableButtons(true);
    } else {
        done(mrCancel);
    }
}

// Goes round the list once. With three servers and a start at 1 it tries 2, then 0, and on
// reaching 1 again goes on to the last attempt below. With a single server the next one is the
// first tried, so that attempt follows at once.
void TClientRight::NextServer()
{
    // The message was posted earlier, and the dialog may have been closed before it is handled.
    if (m_servers.empty() || m_closing)
        return;
    if (m_firstTried < 0 || m_firstTried >= int(m_servers.size()))
        m_firstTried = std::max(SelectedIndex(), 0);  // a round always ends
    const int next = (SelectedIndex() + 1) % int(m_servers.size());
    // Selecting a row from code also emits currentRowChanged, so ListBox1Click has updated the
    // relay box and the log-in fields before Connect reads them.
    ListBox1->setCurrentRow(next);
    if (next != m_firstTried) {
        Connect(false);
        return;
    }
    // Back at the first server, one more attempt is made with the fourth argument true, unless
    // NOJH forbids it. It calls the host directly: Connect would post kMsgNextServer on failure
    // and so start another round.
    if (!NoJh() && m_host) {
        EnableButtons(false);
        SaveSettings(next);
        const int r = m_host->ConnectMainServer(m_hwnd, m_skipInit, CheckBox4->isChecked(), true, G(Edit1->text()),
                                                G(Edit2->text()));
        if (r == 0) {
            StartFinishing();
            return;
        }
    }
    // The bar is stopped before the message box opens, as the timer could otherwise keep moving it
    // behind the error text.
    StopProgress();
    MessageBox(m_hwnd, kTextOffline, "错误", MB_OK | MB_ICONERROR);
    EnableButtons(true);
}

// The registry and the push client once the dialog's queued messages are handled; nothing runs when
// the dialog closed before. The host builds the registry off the GUI thread: meanwhile the dialog
// shows its progress and cannot be closed (the build uses the request client).
void TClientRight::StartFinishing()
{
    // Set now and not inside the timer call, so the dialog cannot be closed between the successful
    // attempt and the start of the finishing work.
    m_finishing = true;
    QTimer::singleShot(0, this, [this] {
        if (m_closing || !m_host) {
            m_finishing = false;
            return;
        }
        QPointer<TClientRight> self(this);
        m_host->FinishConnect(m_hwnd, m_skipInit, [self](bool ok) {
            if (!self)
                return;
            // Must be cleared before done, which returns without effect while the flag is set.
            self->m_finishing = false;
            if (!self->m_closing)
                self->done(ok ? mrOk : mrCancel);
        });
    });
}

void TClientRight::closeEvent(QCloseEvent* event)
{
    // done refuses to end the dialog in this phase, and the window's close button has to follow
    // the same rule.
    if (m_finishing) {
        event->ignore();
        return;
    }
    m_closing = true;
    Timer1->stop();
    QDialog::closeEvent(event);
}

void TClientRight::showEvent(QShowEvent* event)
{
    m_closing = false;  // shown again for a running session
    QDialog::showEvent(event);
}

// Escape arrives here. Passing it to done gives it the same result as the exit button and the same
// m_finishing test.
void TClientRight::reject() { done(mrCancel); }

// Buttons, Escape and connection results end the dialog through this method, so the flag that
// silences late messages and the stop of the timer need no repeating at each of them.
void TClientRight::done(int result)
{
    if (m_finishing)
        return;  // the finishing work ends the dialog
    m_closing = true;
    Timer1->stop();
    QDialog::done(result);
}

// ---- progress ----

void TClientRight::RestartProgress()
{
    // No total is known yet, so the limit is the full inner width, 396 - 2 = 394 pixels, and the
    // timer creeps towards it. A goal of 0 makes the next ProgressStep start from the left end.
    m_animating = true;
    m_edge = 0;
    m_goal = 0;
    m_limit = Panel2->width() - 2;
    Image1->setGeometry(1, 1, 0, Panel2->height() - 2);
    Timer1->start();
}

// The bar stays drawn where it was; RestartProgress or ProgressStep sets it moving again.
void TClientRight::StopProgress()
{
    m_animating = false;
    Timer1->stop();
}

// Jumps to the previous goal and lets the timer creep over three quarters of the next stretch, so
// the bar keeps moving during a step without reaching its end early. With 394 pixels and a total
// of 4, done = 1 from a fresh start gives edge 0, goal 98, limit 73; done = 2 then gives edge 98,
// goal 197, limit 172.
void TClientRight::ProgressStep(int total, int done)
{
    const int width = std::max(Panel2->width() - 2, 1);
    m_animating = true;
    m_edge = m_goal;
    // The clamp below keeps the goal inside the bar when done lies outside 0..total, and the
    // product is formed in 64 bits so that large counts do not overflow.
    if (total <= 0)
        m_goal = width;  // no total given: the whole bar
    else
        m_goal = int(int64_t(std::clamp(done, 0, total)) * width / total);
    m_limit = m_edge + (m_goal - m_edge) * 3 / 4;
    Image1->setGeometry(1, 1, m_edge, Panel2->height() - 2);
    if (!Timer1->isActive())
        Timer1->start();
}

void TClientRight::Timer1Timer()
{
    if (!m_animating)
        return;
    // At the limit the timer keeps ticking without effect until a new step or a restart moves the
    // limit.
    if (m_edge < m_limit) {
        ++m_edge;
        Image1->setGeometry(1, 1, m_edge, Panel2->height() - 2);
    }
}

// ---- messages ----

LRESULT TClientRight::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    // The dialog stays open after a failed load: the buttons come back and the window is raised so
    // that the user sees the text.
    case kMsgMarketLoadFailed:
        SetStatus(QStringLiteral("提示: 出错"));
        StopProgress();
        EnableButtons(true);
        raise();
        activateWindow();
        return 0;
    // wParam is the total. lParam serves twice, as the index of the store and as the amount done.
    // The name shown comes from the message payload if it has one, then from the store, and
    // failing both is the plain index.
    case kMsgMarketLoadProgress: {
        // The registry is built on another thread: its stores are not visible here yet.
        const std::vector<uint8_t>* folder = CurrentMessagePayload();
        const TMarketData* store = market::StoreAt(int(lParam));
        const QString name = folder && !folder->empty() ? Q(std::string(folder->begin(), folder->end()))
                             : store                    ? Q(store->Folder())
                                                        : QString::number(lParam);
        SetStatus(QStringLiteral("提示: 同步 %1 信息").arg(name));
        ProgressStep(int(wParam), int(lParam));
        return 0;
    }
    case kMsgMarketLoadDone:
        // Only records the result; the dialog is closed by the callback in StartFinishing.
        m_result = mrOk;
        return 0;
    case WM_CONNECT_STEP1:
        RestartProgress();
        SetStatus(QStringLiteral("提示: 搜索服务器"));
        return 0;
    case WM_CONNECT_STEP2:
        RestartProgress();
        SetStatus(QStringLiteral("提示: 连接服务器"));
        return 0;
    case WM_VERSION_CHECKED:
        // A non-zero wParam only takes the bar back to the left; 0 also restarts the animation and
        // shows the text.
        m_edge = 0;
        if (wParam == 0) {
            RestartProgress();
            SetStatus(QStringLiteral("提示: 检查版本信息"));
        }
        return 0;
    case kMsgMarketSettings:
        SetStatus(QStringLiteral("提示: 更新市场设置"));
        return 0;
    // Posted by Connect after result 1 or 2, with the buttons still off. NextServer turns them on
    // again if the whole round fails.
    case kMsgNextServer:
        NextServer();
        return 0;
    default:
        return 0;
    }
}
