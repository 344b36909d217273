/*
 * Builds the trading login form and runs a login through the m_login callback. Fill must come
 * first: it lists the servers, sets the INI section the saved login is kept under, and may start
 * the lookup of a stored password. XPButton5Click checks the input, locks the form, saves the
 * choices and calls m_login; after a 0 result the form stays locked until EnableInputs(true) or
 * another Fill. The shuffled keypad types into the password edit and opens when that edit gets the
 * focus.
 */
#include "tradepanel/login_page.h"

#include <cstdio>
#include <cstring>

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>

#include "market/ui/secret_store.h"
#include "platform/gbk.h"
#include "platform/messages.h"
#include "platform/tick.h"
#include "tradepanel/saved_login.h"
#include "trading/trader_api.h"
#include "trading/trader_dll.h"

namespace tradepanel {

// Codes without a case of their own get the unknown-error text. The texts are UTF-8, as ShowText
// expects.
const char* LoginResultText(int result)
{
    switch (result) {
    case trader_api::kLoginComponentMissing: return "登录失败，文件 BrokerLogin.dll 丢失或不正确。";
    case trader_api::kInitFailed: return "登录失败，交易初始化失败。";
    case trader_api::kLoginFailed: return "登录失败。";
    case trader_api::kInternalError: return "登录失败，内部错误。";
    case trader_api::kOutOfMemory: return "登录失败。内存不足，交易无法初始化。";
    default: return "登录失败，未知错误。";
    }
}

}  // namespace tradepanel

namespace {
constexpr int kMaxKeypadPassword = 62;
}

TLoginPage::TLoginPage(QWidget* parent, TSecretStore* store) : QWidget(parent), m_store(store)
{
    setObjectName(QStringLiteral("Panel11"));
    auto* grid = new QGridLayout(this);
    XPComboBox1 = new QComboBox(this);
    XPEdit4 = new QLineEdit(this);
    XPEdit4->setMaxLength(15);
    XPEdit5 = new QLineEdit(this);
    XPEdit5->setMaxLength(31);
    XPEdit5->setEchoMode(QLineEdit::Password);
    XPCheckBox1 = new QCheckBox(QStringLiteral("保存"), this);
    XPButton5 = new QPushButton(QStringLiteral("登录"), this);
    XPButton6 = new QPushButton(QStringLiteral("退出"), this);
    Label10 = new QLabel(this);
    Label10->setStyleSheet(QStringLiteral("color: blue"));
    grid->addWidget(new QLabel(QStringLiteral("交易站点:"), this), 0, 0);
    grid->addWidget(XPComboBox1, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("客 户 号:"), this), 1, 0);
    grid->addWidget(XPEdit4, 1, 1);
    grid->addWidget(XPCheckBox1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("交易密码:"), this), 2, 0);
    grid->addWidget(XPEdit5, 2, 1, 1, 2);
    grid->addWidget(XPButton5, 3, 1);
    grid->addWidget(XPButton6, 3, 2);
    grid->addWidget(Label10, 4, 0, 1, 7);
    Label27 = new QLabel(this);
    Label27->setTextFormat(Qt::RichText);
    Label27->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    SetDisclaimerCaption(QStringLiteral("免责条款"));
    grid->addWidget(Label27, 5, 0, 1, 3);
    connect(Label27, &QLabel::linkActivated, this, [this](const QString&) { emit DisclaimerClicked(); });
    for (int i = 0; i < 10; ++i) {
        XPButton7[i] = new QPushButton(this);
        XPButton7[i]->setFixedWidth(30);
        // Three to a row in columns 4 to 6; i = 9 falls alone at row 3, column 4, and the
        // backspace key takes the two columns beside it.
        grid->addWidget(XPButton7[i], i / 3, 4 + i % 3);
        // Reads m_digits at the click and not here, because ShuffleKeypad deals the digits anew on
        // every Fill.
        connect(XPButton7[i], &QPushButton::clicked, this, [this, i] { XPButton7Click(m_digits[i]); });
        XPButton7[i]->installEventFilter(this);
    }
    XPButton17 = new QPushButton(QStringLiteral("←退格"), this);
    grid->addWidget(XPButton17, 3, 5, 1, 2);
    XPButton17->installEventFilter(this);
    connect(XPButton17, &QPushButton::clicked, this, [this] { XPButton7Click(-1); });
    XPEdit5->installEventFilter(this);
    grid->setColumnStretch(7, 1);
    grid->setRowStretch(6, 1);
    connect(XPButton5, &QPushButton::clicked, this, [this] { XPButton5Click(); });
    connect(XPEdit5, &QLineEdit::returnPressed, this, [this] { XPButton5Click(); });
    connect(XPButton6, &QPushButton::clicked, this, [this] { emit CloseClicked(); });
    ShowKeypad(false);
}

void TLoginPage::SetDisclaimerCaption(const QString& caption)
{
    // Escaped, because the label is rich text and a caption with < or & would be read as markup.
    Label27->setText(QStringLiteral("<a href=\"#\" style=\"color: blue\">%1</a>").arg(caption.toHtmlEscaped()));
}

void TLoginPage::Fill(const TTraderDll& dll, const std::string& userIni)
{
    m_userIni = userIni;
    XPComboBox1->clear();
    int count = 0;
    if (dll.Loaded()) {
        char shortName[trader_api::kShortNameSize] = {};
        dll.GetShortNameOfTradeSystem(shortName);
        // strnlen stops at the buffer's end in case the name fills it without a terminator.
        m_section.assign(shortName, strnlen(shortName, sizeof(shortName)));
        const int servers = dll.GetServerCount();
        for (int i = 0; i < servers; ++i) {
            char name[trader_api::kServerNameSize] = {};
            dll.GetServerName(i, name, sizeof(name));
            // An empty name ends the list, so count can be below GetServerCount but equals the
            // rows in the box.
            if (!name[0])
                break;
            XPComboBox1->addItem(QString::fromStdString(GbkToUtf8(name)));
            ++count;
        }
    }
    // Reached when no short name was ever read, or the one read is empty; without a loaded DLL the
    // name from an earlier Fill is kept.
    if (m_section.empty())
        m_section = "Trade";
    const TSavedLogin saved = TSavedLogin::Read(m_userIni, m_section, count, m_store);
    // With no servers nothing is selected, and XPButton5Click then asks for a server first.
    XPComboBox1->setCurrentIndex(count ? saved.server : -1);
    XPEdit4->clear();
    XPEdit5->clear();
    // Must come before ReadSavedPassword, whose answer is dropped while the password edit is
    // disabled.
    EnableInputs(true);
    Label10->setText(QStringLiteral("电信、网通用户请分别登录电信、网通站点。"));
    Label10->setStyleSheet(QStringLiteral("color: blue"));
    ShuffleKeypad();
    XPCheckBox1->setChecked(saved.saveAccount);
    if (saved.saveAccount) {
        XPEdit4->setText(QString::fromStdString(GbkToUtf8(saved.account)));
        ReadSavedPassword();
    }
}

void TLoginPage::ReadSavedPassword()
{
    if (!m_store || XPEdit4->text().isEmpty())
        return;
    const std::string account = Utf8ToGbk(XPEdit4->text().toStdString());
    // The answer may come after the page is destroyed; the QPointer is null then, where a captured
    // this would dangle.
    QPointer<TLoginPage> self(this);
    m_store->Read(QString::fromStdString(TSavedLogin::SecretKey(m_section, account)),
                  [self, account](TSecretStore::Status s, const std::string& secret) {
                      if (!self || s != TSecretStore::kOk || !self->XPEdit5->isEnabled())
                          return;
                      // Filled in only if the account is still the one asked for and no password
                      // has been typed meanwhile.
                      if (Utf8ToGbk(self->XPEdit4->text().toStdString()) == account && self->XPEdit5->text().isEmpty())
                          self->XPEdit5->setText(QString::fromStdString(GbkToUtf8(secret)));
                  });
}

void TLoginPage::EnableInputs(bool on)
{
    for (QWidget* w : {static_cast<QWidget*>(XPComboBox1), static_cast<QWidget*>(XPEdit4),
                       static_cast<QWidget*>(XPEdit5), static_cast<QWidget*>(XPCheckBox1),
                       static_cast<QWidget*>(XPButton5)})
        w->setEnabled(on);
}

void TLoginPage::ShowText(const std::string& utf8)
{
    Label10->setStyleSheet(QStringLiteral("color: blue"));
    Label10->setText(QString::fromStdString(utf8));
}

void TLoginPage::XPButton5Click()
{
    Label10->clear();
    if (XPComboBox1->currentIndex() < 0) {
        ShowText("请先选择交易服务器。");
        return;
    }
    // snprintf below cuts each value to its buffer and terminates it; an account of 15 characters
    // at two GBK bytes each takes 30 and fits.
    char account[32] = {};
    char password[48] = {};
    const std::string accountGbk = Utf8ToGbk(XPEdit4->text().toStdString());
    std::string passwordGbk = Utf8ToGbk(XPEdit5->text().toStdString());
    std::snprintf(account, sizeof(account), "%s", accountGbk.c_str());
    std::snprintf(password, sizeof(password), "%s", passwordGbk.c_str());
    // From here on the password array is used; it is wiped on each path out of this method, and a
    // new return must do the same.
    WipeSecret(passwordGbk);
    if (!account[0] || !password[0]) {
        WipeSecret(password, sizeof(password));
        ShowText("登录失败。请填写用户号及交易密码。");
        return;
    }
    if (!m_login) {
        WipeSecret(password, sizeof(password));
        ShowText("登录失败，请重新安装本软件。");
        return;
    }
    // Locked before the call, so a second click or Return cannot start another login meanwhile.
    EnableInputs(false);
    TSavedLogin saved;
    saved.server = XPComboBox1->currentIndex();
    saved.saveAccount = XPCheckBox1->isChecked();
    saved.account = account;
    // Runs before the outcome is known, so the choices are written even if the login fails.
    saved.Write(m_userIni, m_section);
    const QString key = QString::fromStdString(TSavedLogin::SecretKey(m_section, account));
    if (m_store) {
        // An unticked box removes the password stored for this account. The callbacks are empty
        // because the login does not depend on the store's answer.
        if (saved.saveAccount)
            m_store->Write(key, password, [](TSecretStore::Status) {});
        else
            m_store->Remove(key, [](TSecretStore::Status) {});
    }
    const int rc = m_login(saved.server, account, password);
    WipeSecret(password, sizeof(password));
    // Emptied whatever the result, so a retry needs the password entered again.
    XPEdit5->clear();
    if (rc == 0) {
        ShowText("正在连接服务器...");
        return;
    }
    ShowText(tradepanel::LoginResultText(rc));
    // Enabled before setFocus, as a disabled widget cannot take the focus.
    EnableInputs(true);
    XPEdit5->setFocus();
}

void TLoginPage::XPButton7Click(int digit)
{
    QString text = XPEdit5->text();
    if (digit < 0) {
        // chop does nothing on an empty text, so backspace needs no check.
        text.chop(1);
    } else if (text.size() <= kMaxKeypadPassword) {
        text += QChar(u'0' + digit);
    }
    XPEdit5->setText(text);
}

// Deals the digits 0 to 9, each to the pick-th button still free, so every button gets exactly
// one. If digit 0 draws 3 it takes button 3; if digit 1 then draws 3 too, button 3 is passed over
// and it takes button 4.
void TLoginPage::ShuffleKeypad()
{
    bool used[10] = {};
    QRandomGenerator rng(GetTickCount());
    for (int digit = 0; digit < 10; ++digit) {
        int pick = int(rng.bounded(10 - digit));
        for (int b = 0; b < 10; ++b) {
            if (used[b])
                continue;
            if (pick-- == 0) {
                used[b] = true;
                m_digits[b] = digit;
                XPButton7[b]->setText(QString::number(digit));
                break;
            }
        }
    }
}

void TLoginPage::ShowKeypad(bool on)
{
    for (QPushButton* b : XPButton7)
        b->setVisible(on);
    XPButton17->setVisible(on);
}

// isVisible also needs the parents shown, so this is false on a hidden page even after
// ShowKeypad(true).
bool TLoginPage::KeypadShown() const { return XPButton17->isVisible(); }

void TLoginPage::PasswordFocusLeft()
{
    // focusWidget() gives the child of this page that last took the focus. The keypad's own keys
    // count as staying, or the first click on one would close it.
    QWidget* focus = QWidget::focusWidget();
    bool onPad = focus == XPEdit5 || focus == XPButton17;
    for (QPushButton* b : XPButton7)
        onPad = onPad || focus == b;
    if (!onPad)
        ShowKeypad(false);
}

bool TLoginPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && watched == XPEdit5 && XPEdit5->isEnabled())
        ShowKeypad(true);
    // Posted and not handled at once, since during FocusOut the next widget does not have the
    // focus yet.
    if (event->type() == QEvent::FocusOut)
        PostMessage(m_window, 2567, 0, 0);
    // The base filter returns false, so the watched widget still gets its event.
    return QWidget::eventFilter(watched, event);
}
