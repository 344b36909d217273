/*
 * Edits one server entry in a small modal form and applies the result to a server list held by the
 * caller. The static functions check the index or the size limit, run the form or a question where
 * needed, and return the row to select next. The form closes as accepted only after Button1Click
 * passes, which is what makes the values read by Entry usable. With the network fields hidden, the
 * port and network type are neither shown nor checked.
 */
#include "market/ui/form_add_srv.h"

#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "platform/message_box.h"
#include "platform/text.h"
#include "platform/ui/gbk_edit_limit.h"

namespace {

QLabel* Caption(QWidget* parent, const char* text, int y)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    // Four pixels lower than the edit field given the same y, so the caption lines up with its
    // text.
    label->move(12, y + 4);
    return label;
}

}  // namespace

TForm_AddSrv::TForm_AddSrv(bool editing, bool hideNetwork, QWidget* owner) : QDialog(owner), m_hideNetwork(hideNetwork)
{
    setWindowTitle(editing ? QStringLiteral("修改服务器") : QStringLiteral("新增服务器"));
    setFixedSize(300, 170);
    Caption(this, "服务器名称:", 12);
    Edit_Co = new QLineEdit(this);
    Edit_Co->setGeometry(96, 12, 190, 22);
    LimitGbkLength(Edit_Co, 31);
    Caption(this, "服务器地址:", 42);
    Edit_IP = new QLineEdit(this);
    Edit_IP->setGeometry(96, 42, 190, 22);
    LimitGbkLength(Edit_IP, 63);
    QLabel* portCaption = Caption(this, "端口:", 72);
    Edit1 = new QLineEdit(QStringLiteral("13130"), this);
    Edit1->setGeometry(96, 72, 70, 22);
    Edit1->setMaxLength(5);
    // The validator only limits typing: 70000 still gets through and is refused by Button1Click.
    Edit1->setValidator(new QIntValidator(0, 99999, Edit1));
    RadioButton1 = new QRadioButton(QStringLiteral("电信"), this);
    RadioButton1->move(96, 102);
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("网通"), this);
    RadioButton2->move(170, 102);
    // Hidden fields keep their values, so a server added this way gets port 13130 and network type
    // 1.
    if (hideNetwork) {
        portCaption->hide();
        Edit1->hide();
        RadioButton1->hide();
        RadioButton2->hide();
    }
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setGeometry(118, 134, 80, 26);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    Button2->setGeometry(206, 134, 80, 26);
    connect(Button1, &QPushButton::clicked, this, [this] {
        if (Button1Click())
            accept();
    });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TForm_AddSrv::Fill(const TServerEntry& entry)
{
    Edit_Co->setText(GbkToQString(entry.name));
    Edit_IP->setText(GbkToQString(entry.address));
    Edit1->setText(QString::number(entry.port));
    RadioButton2->setChecked(entry.netType == 2);
    // Any type other than 2 shows as the first choice. Checking this button also releases the
    // other, which an exclusive pair does not allow by unchecking alone.
    RadioButton1->setChecked(entry.netType != 2);
}

TServerEntry TForm_AddSrv::Entry() const
{
    TServerEntry e;
    e.name = QStringToGbk(Edit_Co->text().trimmed());
    e.address = QStringToGbk(Edit_IP->text().trimmed());
    // Relies on the range check in Button1Click: the cast would turn 70000 into 4464, and text
    // that is not a number into 0.
    e.port = uint16_t(Edit1->text().toUInt());
    e.netType = RadioButton2->isChecked() ? 2 : 1;
    return e;
}

bool TForm_AddSrv::Button1Click()
{
    const char* error = nullptr;
    // Trimmed as in Entry, so a name of blanks counts as empty. Only the first error found is
    // reported.
    if (Edit_Co->text().trimmed().isEmpty())
        error = "服务器名称不能为空。  ";
    else if (Edit_IP->text().trimmed().isEmpty())
        error = "服务器地址不能为空。  ";
    else if (!m_hideNetwork) {
        bool ok = false;
        const uint port = Edit1->text().toUInt(&ok);
        if (!ok || port < 1 || port > 65535)
            error = "服务器端口必须在 1 到 65535 之间。  ";
    }
    if (error) {
        MessageBox(0, error, "错误", MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

int TForm_AddSrv::InsertServer(std::vector<TServerEntry>& list, int selected, const TServerEntry& entry)
{
    if (int(list.size()) >= kMaxServerEntries)
        return selected;
    // The new entry goes before the selected one: with row 1 selected it becomes row 1 and the old
    // one moves to 2. A selected equal to the size appends; any other index outside the list
    // inserts at the front.
    const int at = selected >= 0 && selected <= int(list.size()) ? selected : 0;
    list.insert(list.begin() + at, entry);
    return at;
}

int TForm_AddSrv::RemoveServer(std::vector<TServerEntry>& list, int selected)
{
    if (selected < 0 || selected >= int(list.size()))
        return selected;
    list.erase(list.begin() + selected);
    // The next entry moves up into the removed row. Removing the last row returns 0, also when the
    // list is now empty, so the caller must check the size before using the index.
    return selected < int(list.size()) ? selected : 0;
}

int TForm_AddSrv::AddServer(std::vector<TServerEntry>& list, int selected, bool hideNetwork, QWidget* owner)
{
    // Tested before the form opens; a full list returns at once without a message. InsertServer
    // repeats the test for direct callers.
    if (int(list.size()) >= kMaxServerEntries)
        return selected;
    TForm_AddSrv dlg(false, hideNetwork, owner);
    if (dlg.exec() != QDialog::Accepted)
        return selected;
    return InsertServer(list, selected, dlg.Entry());
}

int TForm_AddSrv::EditServer(std::vector<TServerEntry>& list, int selected, bool hideNetwork, QWidget* owner)
{
    if (selected < 0 || selected >= int(list.size()))
        return selected;
    TForm_AddSrv dlg(true, hideNetwork, owner);
    dlg.Fill(list[size_t(selected)]);
    if (dlg.exec() == QDialog::Accepted) {
        TServerEntry edited = dlg.Entry();
        // The user could not see these two fields, so the stored values are kept; otherwise a type
        // that is neither 1 nor 2 would come back as 1.
        if (hideNetwork) {
            edited.port = list[size_t(selected)].port;
            edited.netType = list[size_t(selected)].netType;
        }
        list[size_t(selected)] = edited;
    }
    return selected;
}

// Asks first, then leaves the work to RemoveServer. The returned row can be the same after a
// refusal and after a deletion, so only the list size tells them apart.
int TForm_AddSrv::DeleteServer(std::vector<TServerEntry>& list, int selected)
{
    if (selected < 0 || selected >= int(list.size()))
        return selected;
    if (MessageBox(0, "删除选中的服务器？  ", "提示", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return selected;
    return RemoveServer(list, selected);
}
