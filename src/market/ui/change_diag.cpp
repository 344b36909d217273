/*
 * Asks for the old password once and the new one twice, and accepts the dialog only when the
 * checks pass. The OK button runs them in turn; the first failure shows a message, clears the
 * affected fields and leaves the dialog open. The getters read the edit fields directly, so the
 * dialog object must still exist when the new password is fetched after acceptance.
 */
#include "market/ui/change_diag.h"

#include <algorithm>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/message_box.h"
#include "platform/text.h"

namespace {

// Qt deletes both widgets together with parent, so the returned pointer is valid only as long as
// parent is.
QLineEdit* Field(QWidget* parent, const char* caption, int y)
{
    (new QLabel(QString::fromUtf8(caption), parent))->move(16, y + 4);
    auto* edit = new QLineEdit(parent);
    edit->setGeometry(100, y, 160, 22);
    return edit;
}

}  // namespace

TChangeDiag::TChangeDiag(const std::string& userGbk, std::string storedPassword, bool accountLibraryLoaded,
                         QWidget* owner)
    : QDialog(owner), m_stored(std::move(storedPassword)), m_accountLibrary(accountLibraryLoaded)
{
    setWindowTitle(QStringLiteral("更改登录密码"));
    setFixedSize(280, 176);
    Edit1 = Field(this, "用户名:", 12);
    Edit1->setText(GbkToQString(userGbk));
    Edit1->setReadOnly(true);
    Edit2 = Field(this, "当前密码:", 42);
    Edit3 = Field(this, "新密码:", 72);
    Edit4 = Field(this, "确认新密码:", 102);
    for (QLineEdit* e : {Edit2, Edit3, Edit4}) {
        e->setMaxLength(kMaxLength);
        e->setEchoMode(QLineEdit::Password);
    }
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setGeometry(92, 138, 80, 26);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    Button2->setGeometry(180, 138, 80, 26);
    connect(Button1, &QPushButton::clicked, this, [this] {
        if (Button1Click())
            accept();
    });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

TChangeDiag::~TChangeDiag()
{
    // Leave no copy of the passwords behind in this object's memory.
    std::fill(m_stored.begin(), m_stored.end(), '\0');
}

// The stored password and the wire carry GBK: typed text is converted here, once.
std::string TChangeDiag::CurrentPassword() const { return QStringToGbk(Edit2->text()); }
std::string TChangeDiag::NewPassword() const { return QStringToGbk(Edit3->text()); }

// With clearNew both new-password fields are emptied, so the pair is typed again together;
// otherwise only the field in focus is emptied.
void TChangeDiag::Refuse(const char* text, QLineEdit* focus, bool clearNew)
{
    MessageBox(0, text, "提示", MB_OK | (clearNew ? MB_ICONWARNING : MB_ICONINFORMATION));
    if (clearNew) {
        Edit3->clear();
        Edit4->clear();
    } else {
        focus->clear();
    }
    focus->setFocus();
}

bool TChangeDiag::Button1Click()
{
    if (!m_accountLibrary && CurrentPassword() != m_stored) {
        Refuse("输入的“当前密码”不正确，请重新输入。  ", Edit2, false);
        return false;
    }
    if (Edit3->text() != Edit4->text()) {
        Refuse("两次输入的“新密码”不相同，请重新输入。  ", Edit3, true);
        return false;
    }
    // The limits are those of the request's 12-byte field: GBK bytes, not characters.
    std::string fresh = NewPassword();
    const int length = int(fresh.size());
    // The plain copy is wiped here, before a message box can hold this function open.
    std::fill(fresh.begin(), fresh.end(), '\0');
    if (length < kMinLength) {
        Refuse("输入的“新密码”太短，请重新输入。  ", Edit3, true);
        return false;
    }
    // setMaxLength counts characters, not bytes: eleven two-byte characters fit the edit field but
    // make 22 bytes, and are refused here.
    if (length > kMaxLength) {
        Refuse("输入的“新密码”太长，请重新输入。  ", Edit3, true);
        return false;
    }
    return true;
}
