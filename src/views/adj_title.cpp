/*
 * Edits the seven table definitions through a working copy, so that cancelling leaves no trace.
 * The constructor loads the copy, TabSheet1Show fills the controls from the entry at m_shown, and
 * the handlers write each edit straight back to that entry. Button5Click alone carries the copy
 * out. Two pairings have to hold through every change: row i of ListBox1 is columns[i] with
 * widths[i], and row i of ListBox2 is m_available[i]. While m_filling is set, the edit handlers
 * ignore signals caused by the code's own filling.
 */
#include "views/adj_title.h"

#include <algorithm>
#include <cstdio>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>

#include "platform/gbk.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "platform/ui/gbk_edit_limit.h"
#include "views/report_cell.h"

namespace {

// The width in digits that a newly added column starts with.
constexpr int kDefaultWidth = 8;

// The title a code has in the tables that definition k (0..6) serves, as those tables draw it
// (definition 1 futures markets, 7 user blocks and the rest).
QString Title(int code, int k)
{
    // Indexed by k, not by the 1-based definition number; the last entry is used together with
    // userBlock.
    static constexpr int kMarketKinds[TTableDefs::kDefinitionCount] = {2, 1, 3, 4, 6, 7, 0};
    const bool userBlock = k == TTableDefs::kDefinitionCount - 1;
    const char* title = report::ColumnTitleFor(code, kMarketKinds[std::clamp(k, 0, 6)], userBlock);
    // A code without a title shows as its number, so its row can still be picked.
    return title ? QString::fromUtf8(title) : QString::number(code);
}

QLabel* Caption(QWidget* parent, const char* text, int x, int y)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->move(x, y);
    return label;
}

// The number in an edit field, or fallback when it holds none.
int NumberOr(const QString& text, int fallback)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // An empty field or "1a" gives the fallback, " 12 " gives 12.
    return ok ? n : fallback;
}

}  // namespace

TAdjTitle::TAdjTitle(TTableDefs& defs, std::string settingFile, QWidget* owner)
    : QDialog(owner), m_defs(defs), m_settingFile(std::move(settingFile))
{
    setWindowTitle(QStringLiteral("编辑栏目"));
    setFixedSize(494, 432);

    PageControl1 = new QTabBar(this);
    PageControl1->setGeometry(8, 8, 478, 24);
    for (const char* caption : {"当前抬头", "期货经典", "股票经典", "外汇经典", "自定义一", "自定义二", "自定义三"})
        PageControl1->addTab(QString::fromUtf8(caption));

    Caption(this, "方案名称:", 16, 44);
    Edit4 = new QLineEdit(this);
    Edit4->setGeometry(80, 40, 120, 22);
    LimitGbkLength(Edit4, kNameBytes);
    Caption(this, "已选栏目:", 16, 72);
    ListBox1 = new QListWidget(this);
    ListBox1->setGeometry(16, 90, 170, 260);
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Caption(this, "可选栏目:", 300, 72);
    ListBox2 = new QListWidget(this);
    ListBox2->setGeometry(300, 90, 170, 260);
    ListBox2->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Button3 = new QPushButton(QStringLiteral("添加 <-"), this);
    Button3->setGeometry(200, 110, 86, 26);
    Button4 = new QPushButton(QStringLiteral("删除 ->"), this);
    Button4->setGeometry(200, 144, 86, 26);
    Button7 = new QPushButton(QStringLiteral("上移"), this);
    Button7->setGeometry(200, 196, 86, 26);
    Button8 = new QPushButton(QStringLiteral("下移"), this);
    Button8->setGeometry(200, 230, 86, 26);

    Caption(this, "所选栏宽度(数字位数):", 16, 362);
    Edit1 = new QLineEdit(QStringLiteral("1"), this);
    Edit1->setGeometry(160, 358, 30, 22);
    Edit1->setMaxLength(2);
    // At 18 px wide the spin box serves as the arrows beside Edit1; its value reaches the working
    // copy through Edit1's textChanged.
    UpDown1 = new QSpinBox(this);
    UpDown1->setGeometry(192, 358, 18, 22);
    UpDown1->setRange(1, 20);
    UpDown1->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    Caption(this, "固定栏目的数量:", 240, 362);
    Edit2 = new QLineEdit(QStringLiteral("0"), this);
    Edit2->setGeometry(350, 358, 30, 22);
    UpDown2 = new QSpinBox(this);
    UpDown2->setGeometry(382, 358, 18, 22);
    UpDown2->setRange(0, 5);
    Label36 = Caption(this, "注：修改栏目请同时修改对应栏目宽度。", 16, 398);
    Label36->setStyleSheet(QStringLiteral("color: red"));
    Button5 = new QPushButton(QStringLiteral("确定"), this);
    Button5->setGeometry(318, 394, 80, 26);
    Button5->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    Button2->setGeometry(406, 394, 80, 26);

    // The working copy: names from the settings file, columns from the program-wide definitions.
    for (int k = 0; k < TTableDefs::kDefinitionCount; ++k) {
        char section[16], name[64] = {};
        std::snprintf(section, sizeof section, "TableDef%d", k + 1);
        GetPrivateProfileString(section, "Name", "", name, sizeof name, m_settingFile);
        // Names are held as GBK of at most 8 bytes, which is four Chinese characters; a missing or
        // empty entry gets a placeholder of 6 bytes.
        m_names[k] = name[0] ? GbkCut(name, kNameBytes) : Utf8ToGbk("未命名");
        m_work[k] = m_defs.Def(k + 1);
        // The loops below index columns and widths up to count, so a count out of range must not
        // get into the copy.
        m_work[k].count = std::clamp(m_work[k].count, 0, TTableDef::kMaxColumns);
    }

    // Connected only after all widgets exist: adding the first tab already emits currentChanged,
    // and TabSheet1Show would then use list and edit pointers that are not set yet.
    connect(PageControl1, &QTabBar::currentChanged, this, [this] { TabSheet1Show(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(Button7, &QPushButton::clicked, this, [this] { Button7Click(); });
    connect(Button8, &QPushButton::clicked, this, [this] { Button8Click(); });
    connect(ListBox1, &QListWidget::itemClicked, this, [this] { ListBox1Click(); });
    // A double click selects its row first, so the button's handler, which works on the selection,
    // serves here too.
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { Button4Click(); });
    connect(ListBox2, &QListWidget::itemDoubleClicked, this, [this] { Button3Click(); });
    connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    connect(Edit2, &QLineEdit::textChanged, this, [this] { Edit2Change(); });
    connect(Edit4, &QLineEdit::textChanged, this, [this] { Edit4Change(); });
    connect(UpDown1, &QSpinBox::valueChanged, this, [this](int v) {
        if (!m_filling)
            Edit1->setText(QString::number(v));
    });
    connect(UpDown2, &QSpinBox::valueChanged, this, [this](int v) {
        if (!m_filling)
            Edit2->setText(QString::number(v));
    });
    // The copy is committed before accept(), so whoever waits for the dialog finds the definitions
    // already updated.
    connect(Button5, &QPushButton::clicked, this, [this] {
        Button5Click();
        accept();
    });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    // Replaces the built-in tab captions with the loaded names.
    RefreshCaptions();
    TabSheet1Show();
}

void TAdjTitle::RefreshCaptions()
{
    for (int k = 0; k < TTableDefs::kDefinitionCount; ++k)
        PageControl1->setTabText(k, GbkToQString(m_names[k]));
}

void TAdjTitle::SelectTab(int index)
{
    if (index >= 0 && index < TTableDefs::kDefinitionCount)
        PageControl1->setCurrentIndex(index);
    // Called directly because setCurrentIndex emits nothing when the tab is already current; when
    // the tab does change, the page is simply filled twice.
    TabSheet1Show();
}

void TAdjTitle::TabSheet1Show()
{
    // The setText and setValue calls below emit change signals. Without the flag Edit1Change would
    // store the first column's width of the new tab in whatever row was current before.
    m_filling = true;
    m_shown = std::clamp(PageControl1->currentIndex(), 0, TTableDefs::kDefinitionCount - 1);
    const TTableDef& def = m_work[m_shown];
    PageControl1->setTabText(m_shown, GbkToQString(m_names[m_shown]));
    Edit4->setText(GbkToQString(m_names[m_shown]));
    Edit2->setText(QString::number(def.fixedCols));
    UpDown2->setValue(def.fixedCols);
    // A definition without columns shows 1, the lowest value UpDown1 accepts.
    const int firstWidth = def.count > 0 ? def.widths[0] : 1;
    Edit1->setText(QString::number(firstWidth));
    UpDown1->setValue(firstWidth);
    ListBox1->clear();
    for (int i = 0; i < def.count; ++i)
        ListBox1->addItem(Title(def.columns[i], m_shown));
    if (ListBox1->count() > 0)
        ListBox1->setCurrentRow(0);
    m_available.clear();
    ListBox2->clear();
    // Codes not in the definition are offered in code order; m_available and ListBox2 grow
    // together so that a row number finds its code.
    for (int code = 0; code < kColumnCodes; ++code) {
        bool held = false;
        for (int i = 0; i < def.count && !held; ++i)
            held = def.columns[i] == code;
        if (!held) {
            m_available.push_back(code);
            ListBox2->addItem(Title(code, m_shown));
        }
    }
    if (ListBox2->count() > 0)
        ListBox2->setCurrentRow(0);
    m_filling = false;
}

void TAdjTitle::Button3Click()
{
    TTableDef& def = m_work[m_shown];
    // The index stays put after a removal, because the next row moves into the gap: with rows 2
    // and 3 selected, row 2 is taken twice.
    for (int i = 0; i < ListBox2->count();) {
        if (!ListBox2->item(i)->isSelected()) {
            ++i;
            continue;
        }
        // When the definition is full the columns added so far stay, and the rest remain in
        // ListBox2.
        if (def.count >= TTableDef::kMaxColumns) {
            QApplication::beep();
            break;
        }
        def.columns[def.count] = m_available[size_t(i)];
        def.widths[def.count] = kDefaultWidth;
        ++def.count;
        ListBox1->addItem(ListBox2->item(i)->text());
        m_available.erase(m_available.begin() + i);
        // takeItem hands the item over to the caller, which has to delete it.
        delete ListBox2->takeItem(i);
    }
    if (ListBox1->count() > 0)
        ListBox1->setCurrentRow(ListBox1->count() - 1);
}

void TAdjTitle::Button4Click()
{
    TTableDef& def = m_work[m_shown];
    for (int i = 0; i < ListBox1->count() && i < def.count;) {
        if (!ListBox1->item(i)->isSelected()) {
            ++i;
            continue;
        }
        // The column goes to the end of the available list; the next TabSheet1Show puts it back in
        // code order.
        ListBox2->addItem(ListBox1->item(i)->text());
        m_available.push_back(def.columns[i]);
        // Columns and widths close the gap together: deleting row 1 of {6, 10, 11} leaves {6, 11,
        // -1} and a count of 2.
        for (int j = i; j + 1 < def.count; ++j) {
            def.columns[j] = def.columns[j + 1];
            def.widths[j] = def.widths[j + 1];
        }
        // Button5Click copies the whole arrays, so the freed last entry is set to -1 instead of
        // staying a duplicate.
        def.columns[def.count - 1] = -1;
        def.widths[def.count - 1] = -1;
        --def.count;
        delete ListBox1->takeItem(i);
    }
}

// Rows a and b must be neighbours: the arrays swap two entries, while taking an item out and
// inserting it shifts the rows between, and the two agree only at distance 1.
void TAdjTitle::SwapColumns(int a, int b)
{
    TTableDef& def = m_work[m_shown];
    std::swap(def.columns[a], def.columns[b]);
    std::swap(def.widths[a], def.widths[b]);
    QListWidgetItem* item = ListBox1->takeItem(a);
    ListBox1->insertItem(b, item);
    // Taking the item out drops its selection; selecting it again lets repeated clicks move it
    // further.
    item->setSelected(true);
}

void TAdjTitle::Button7Click()
{
    // Going from the top moves a selected block as one: with rows 2 and 3 selected, 2 swaps with
    // 1, then 3 finds an unselected row above it and follows. A block already at the top stays.
    for (int i = 1; i < ListBox1->count(); ++i) {
        if (ListBox1->item(i)->isSelected() && !ListBox1->item(i - 1)->isSelected())
            SwapColumns(i, i - 1);
    }
}

void TAdjTitle::Button8Click()
{
    // Goes from the bottom up, since the other direction would meet the moved row again at i + 1
    // and carry it to the end in one click.
    for (int i = ListBox1->count() - 2; i >= 0; --i) {
        if (ListBox1->item(i)->isSelected() && !ListBox1->item(i + 1)->isSelected())
            SwapColumns(i, i + 1);
    }
}

void TAdjTitle::ListBox1Click()
{
    const int row = ListBox1->currentRow();
    if (row < 0 || row >= m_work[m_shown].count)
        return;
    // Showing the width must not count as an edit of it.
    m_filling = true;
    Edit1->setText(QString::number(m_work[m_shown].widths[row]));
    UpDown1->setValue(m_work[m_shown].widths[row]);
    m_filling = false;
}

void TAdjTitle::Edit1Change()
{
    if (m_filling)
        return;
    const int row = ListBox1->currentRow();
    // The width goes to the current row only, even when several are selected. Text that is no
    // number stores 9, which also happens for a moment while the field is cleared to type a new
    // value.
    if (row >= 0 && row < TTableDef::kMaxColumns && row < m_work[m_shown].count)
        m_work[m_shown].widths[row] = NumberOr(Edit1->text(), 9);
}

void TAdjTitle::Edit2Change()
{
    // Text that is no number counts as no fixed columns.
    if (!m_filling)
        m_work[m_shown].fixedCols = NumberOr(Edit2->text(), 0);
}

void TAdjTitle::Edit4Change()
{
    if (m_filling)
        return;
    // The stored name is cut to the byte limit, and the tab caption follows each change of the
    // text.
    m_names[m_shown] = GbkCut(QStringToGbk(Edit4->text()), kNameBytes);
    RefreshCaptions();
}

void TAdjTitle::Button5Click()
{
    for (int k = 0; k < TTableDefs::kDefinitionCount; ++k) {
        char section[16];
        std::snprintf(section, sizeof section, "TableDef%d", k + 1);
        // Only the names go to the settings file; the definitions are changed in memory.
        WritePrivateProfileString(section, "Name", m_names[k].c_str(), m_settingFile);
        TTableDef& target = m_defs.Def(k + 1);
        target.count = m_work[k].count;
        target.fixedCols = m_work[k].fixedCols;
        // All entries are copied, not just the first count, so the -1 marks of deleted columns
        // arrive as well.
        std::copy(std::begin(m_work[k].columns), std::end(m_work[k].columns), std::begin(target.columns));
        std::copy(std::begin(m_work[k].widths), std::end(m_work[k].widths), std::begin(target.widths));
    }
}
