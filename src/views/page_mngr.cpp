/*
 * Shows the page list in a dialog that either picks a name and target for a page being saved or
 * deletes and reorders saved pages. Rows of the list box and entries of the shared page array
 * correspond by index, so each change is made to both. The dialog works in save use until
 * SetManageMode is called, which turns the first button into a delete button. Saving itself is
 * left to the caller, who gets the choice in result; after edits, changed is set and the index
 * file is still the old one.
 */
#include "views/page_mngr.h"

#include <cstring>
#include <utility>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/ui/gbk_edit_limit.h"

namespace {

// The length is bounded by the field, so a name that fills all 64 bytes without a NUL is still
// read correctly.
QString NameOf(const CPageData& page) { return GbkToQString(std::string_view(page.name, ::strnlen(page.name, 64))); }

std::string PathOf(const CPageData& page) { return std::string(page.path, ::strnlen(page.path, sizeof page.path)); }

// Plain text replacement, not printf formatting, so percent signs in a page name do no harm.
std::string Format(const char* patternUtf8, const QString& name)
{
    QString text = QString::fromUtf8(patternUtf8);
    text.replace(QStringLiteral("%s"), name);
    return text.toStdString();
}

}  // namespace

TPageMngr::TPageMngr(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("PageMngr"));
    setWindowTitle(QStringLiteral("页面管理"));
    setFixedSize(307, 225);
    Label1 = new QLabel(QStringLiteral("已保存的页面:"), this);
    Label1->move(10, 8);
    ListBox1 = new QListWidget(this);
    ListBox1->setGeometry(10, 26, 200, 150);
    XPButton1 = new QPushButton(QStringLiteral("上移"), this);
    XPButton1->setGeometry(220, 26, 76, 26);
    XPButton2 = new QPushButton(QStringLiteral("下移"), this);
    XPButton2->setGeometry(220, 58, 76, 26);
    Label2 = new QLabel(QStringLiteral("页面名称:"), this);
    Label2->move(10, 190);
    Edit1 = new QLineEdit(this);
    Edit1->setGeometry(72, 186, 70, 22);
    LimitGbkLength(Edit1, 10);
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setGeometry(150, 186, 70, 26);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    Button2->setGeometry(226, 186, 70, 26);

    const CPageData* pages = PageList();
    for (int i = 0; i < PageCount(); ++i)
        ListBox1->addItem(NameOf(pages[i]));

    connect(ListBox1, &QListWidget::itemClicked, this, [this] { ListBox1Click(); });
    // Closes the dialog only when Button1Click returns true; in manage use it returns false, so
    // the dialog stays open for further deletions.
    connect(Button1, &QPushButton::clicked, this, [this] {
        if (Button1Click())
            accept();
    });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(XPButton1, &QPushButton::clicked, this, [this] { XPButton1Click(); });
    connect(XPButton2, &QPushButton::clicked, this, [this] { XPButton2Click(); });
}

void TPageMngr::SetManageMode(const std::string& inUsePath)
{
    m_manage = true;
    // Cut to the 259 bytes a list entry can hold, so that a longer path can still match its stored
    // form in DeleteSelected.
    m_inUsePath = inUsePath.substr(0, views::kPagePathBytes - 1);
    Button1->move(144, Button1->y());
    Button1->setText(QStringLiteral("删除"));
    // Enter now goes to the closing button instead of the deleting one.
    Button1->setDefault(false);
    Button2->setText(QStringLiteral("关闭"));
    Button2->setDefault(true);
    Edit1->setEnabled(false);
}

bool TPageMngr::ChooseForSave(QWidget* owner, CPageData& out, int& index)
{
    TPageMngr dlg(owner);
    dlg.XPButton1->hide();
    dlg.XPButton2->hide();
    // On cancel, out and index keep the caller's values.
    if (dlg.exec() != QDialog::Accepted)
        return false;
    out = dlg.result;
    index = dlg.chosenIndex;
    return true;
}

void TPageMngr::ListBox1Click()
{
    QListWidgetItem* item = ListBox1->currentItem();
    if (!item)
        return;
    Edit1->setText(item->text());
    Edit1->setFocus();
}

void TPageMngr::DeleteSelected()
{
    const int line = ListBox1->currentRow();
    if (line < 0 || line >= PageCount())
        return;
    const CPageData& page = PageList()[line];
    if (GbkCompareNoCase(PathOf(page), m_inUsePath) == 0) {
        MessageBox(0, "您不能删除当前正在使用的页面。  ", "提示", MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
        return;
    }
    if (MessageBox(0, Format("确定删除页面 %s 吗？  ", NameOf(page)), "确认", MB_YESNO | MB_ICONQUESTION | MB_TOPMOST) !=
        IDYES)
        return;
    // The path must be taken before RemovePageAt, because page refers to a slot that the next
    // entry then moves into.
    DeleteFile(PathOf(page));
    RemovePageAt(line);
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete ListBox1->takeItem(line);
    changed = true;
}

bool TPageMngr::Button1Click()
{
    if (m_manage) {
        DeleteSelected();
        return false;
    }
    if (Edit1->text().isEmpty()) {
        MessageBox(0, "请指定页面文件的名称。  ", "未命名", MB_OK | MB_ICONWARNING | MB_TOPMOST);
        Edit1->setFocus();
        return false;
    }
    // Clearing leaves the path empty, which stands for a new page, and supplies the NUL after a
    // name of up to 63 bytes.
    std::memset(&result, 0, sizeof result);
    const std::string name = GbkCut(QStringToGbk(Edit1->text()), sizeof result.name - 1);
    std::memcpy(result.name, name.data(), name.size());

    const int line = ListBox1->currentRow();
    // A row can be current without being selected, so both are tested; the range test comes first,
    // so currentItem is not null when it is used.
    if (line < 0 || line >= PageCount() || !ListBox1->currentItem()->isSelected())
        return true;  // a new page
    // Set before the questions below, so an index other than -1 does not mean overwriting; an
    // empty result.path is what marks a new page.
    chosenIndex = line;
    const CPageData& page = PageList()[line];
    const QString lineText = ListBox1->item(line)->text();
    // With a changed name both answers close the dialog: Yes keeps the typed name and takes the
    // old path, No leaves the path empty.
    if (Edit1->text() != lineText) {
        if (MessageBox(0, Format("点击“是”覆盖已有页面 %s ，点击“否”创建新页面文件。  ", lineText), "确认",
                       MB_YESNO | MB_ICONQUESTION) == IDYES)
            std::memcpy(result.path, page.path, sizeof result.path);
        result.path[sizeof result.path - 1] = '\0';
        return true;
    }
    // With the name unchanged, No returns to the edit field instead of creating a second page of
    // that name.
    if (MessageBox(0, Format("确定要覆盖页面 %s 吗？  ", lineText), "确认", MB_YESNO | MB_ICONQUESTION) == IDYES) {
        result = page;
        result.name[sizeof result.name - 1] = '\0';
        result.path[sizeof result.path - 1] = '\0';
        return true;
    }
    Edit1->setFocus();
    return false;
}

void TPageMngr::MoveSelected(int delta)
{
    const int line = ListBox1->currentRow();
    const int other = line + delta;
    // Moving the first row up gives other = -1, and moving the last one down gives PageCount();
    // both do nothing.
    if (line < 0 || other < 0 || other >= PageCount() || line >= PageCount())
        return;
    CPageData* pages = PageList();
    std::swap(pages[line], pages[other]);
    ListBox1->item(line)->setText(NameOf(pages[line]));
    ListBox1->item(other)->setText(NameOf(pages[other]));
    // The selection follows the page, so repeated clicks keep moving the same one.
    ListBox1->setCurrentRow(other);
    changed = true;
}

void TPageMngr::XPButton1Click() { MoveSelected(-1); }
void TPageMngr::XPButton2Click() { MoveSelected(1); }
