/*
 * Shows chart and quote-table options in a dialog and, on OK, writes them to two profile files,
 * DefUi() and Setting(). The constructor builds the controls and fills in the initial values;
 * LoadFromSettings then lays the stored values over them. XPButton1Click checks the indicator
 * lists first and afterwards saves group by group, using which controls are hidden to decide what
 * belongs to the current mode. Many check boxes share one number, Property, which is read, changed
 * bit by bit and written back.
 */
#include "shell/quote_option_dlg.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/util_data.h"
#include "platform/gbk.h"
#include "shell/color_font_dlg.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "platform/ui/list_moves.h"
#include "shell/frame_messages.h"

namespace {

// Property bits of defui.ini [UI] that this dialog edits.
constexpr uint32_t kPropTradesBottomUp = 1;     // set when checked
constexpr uint32_t kPropInfoLeft = 4;           // set when checked
// A missing Property reads as 0, so the boxes behind the inverted bits (8, 512, 1024) load as
// checked, while those behind 1, 4, 32 and 64 load as unchecked.
constexpr uint32_t kPropNoPrevCloseAxis = 8;    // set when NOT checked
constexpr uint32_t kPropNoAxis = 32;            // set when checked
constexpr uint32_t kPropAxisRight = 64;         // set when checked
// The two wheel bits encode the three rows of XPComboBox2: neither bit is row 0, 128 is row 1, 256
// is row 2. Saving sets at most one of them.
constexpr uint32_t kPropWheelPage = 128;
constexpr uint32_t kPropWheelNext = 256;
constexpr uint32_t kPropNoEnterCycle = 512;     // set when NOT checked
constexpr uint32_t kPropNoTickAverage = 1024;   // set when NOT checked

// Entry i is the stored code for row i of XPComboBox1, so this table and the captions added in the
// constructor must change together. Row 0 (日线) is stored as 8, row 4 (1分钟) as 1.
constexpr int kPeriodCodes[] = {8, 9, 10, 11, 1, 2, 4, 5, 6, 7, 13, 14};
// Codes of the data items checked initially, in display order: the asks from five down to one, the
// bids from one to five, then the rest. Codes 15 and 16 are absent, so FillDataItems appends them
// unchecked.
constexpr int kDefaultItems[] = {31, 30, 29, 28, 27, 17, 18, 19, 20, 21, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
constexpr int kMaxDetailItems = 32;

// Changes the given bit and keeps the others: SetBit(5, 4, false) gives 1, SetBit(1, 4, true)
// gives 5.
uint32_t SetBit(uint32_t value, uint32_t bit, bool on) { return on ? (value | bit) : (value & ~bit); }

// Strips spaces only, not tabs; a string of nothing but spaces becomes empty, which the indicator
// checks treat as a missing name.
std::string Trim(std::string s)
{
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return {};
    const size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

// The comma-separated pieces of an indicator list, each cut to 15 bytes and trimmed.
std::vector<std::string> Pieces(const std::string& gbk)
{
    // The result has at least one element, since even an empty text yields one empty piece;
    // CheckMainChart relies on this when it reads pieces[0]. "K, MA," gives "K", "MA" and "".
    std::vector<std::string> out;
    const std::string text = GbkCut(gbk, 255);
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        const std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        out.push_back(Trim(GbkCut(piece, 15)));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return out;
}

// The placeholder is replaced as plain text, not by printf, so a percent sign typed into an
// indicator name cannot act as a format. Takes a GBK piece and returns UTF-8 for the message box.
std::string Format(const char* patternUtf8, const std::string& pieceGbk)
{
    QString text = QString::fromUtf8(patternUtf8);
    text.replace(QStringLiteral("%s"), GbkToQString(pieceGbk));
    return text.toStdString();
}

QCheckBox* Check(QWidget* parent, const char* text) { return new QCheckBox(QString::fromUtf8(text), parent); }

QLabel* Label(QWidget* parent, const char* text) { return new QLabel(QString::fromUtf8(text), parent); }

// The form's tight spacing inside a group box.
template <class Layout>
Layout* Tight(Layout* layout)
{
    layout->setContentsMargins(8, 4, 8, 6);
    layout->setSpacing(4);
    return layout;
}

}  // namespace

// indicatorKind classifies an indicator name: negative for unknown, 2 for a main-chart indicator,
// 1 for an overlay, 0 for a sub-chart indicator. It may be empty, in which case the checks on OK
// reject the names as unknown. mainWindow receives the change messages.
TQuoteOptionDlg::TQuoteOptionDlg(std::string userFolder, IndicatorKind indicatorKind, HWND mainWindow, QWidget* owner)
    : QDialog(owner), m_userFolder(std::move(userFolder)), m_indicatorKind(std::move(indicatorKind)),
      m_mainWindow(mainWindow)
{
    setWindowTitle(QStringLiteral("参数设置"));
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    setFont(font);

    // Layouts, not fixed places: CJK faces here are wider than the ones the form was drawn for.
    XPListBox1 = new QListWidget(this);
    XPListBox1->setFixedWidth(120);
    XPListBox1->addItem(QStringLiteral("走势图和 K 线图"));
    XPListBox1->addItem(QStringLiteral("报价窗口"));
    // Connected to the row change, so the keyboard switches pages as well as the mouse.
    connect(XPListBox1, &QListWidget::currentRowChanged, this, [this] { XPListBox1Click(); });

    Panel1 = new QWidget(this);
    GroupBox3 = new QGroupBox(QStringLiteral("信息窗口"), Panel1);
    XPCheckBox2 = Check(GroupBox3, "显示信息窗口");
    XPCheckBox3 = Check(GroupBox3, "将信息窗口置于左侧");
    XPCheckBox7 = Check(GroupBox3, "成交明细由下至上显示");
    XPCheckBox10 = Check(GroupBox3, "按下回车键时在报价、走势、K线间循环");
    XPCheckListBox1 = new QListWidget(GroupBox3);
    XPCheckListBox1->setFixedHeight(84);
    XPCheckListBox1->setMinimumWidth(330);
    XPCheckListBox1->setFlow(QListView::TopToBottom);
    // Items run down a column and wrap into the next one; at 18 pixels a row, the 84-pixel height
    // holds four rows.
    XPCheckListBox1->setWrapping(true);
    XPCheckListBox1->setGridSize(QSize(80, 18));
    XPCheckListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    XPButton3 = new QPushButton(QStringLiteral("上移"), GroupBox3);
    XPButton3->setMinimumWidth(66);
    XPButton4 = new QPushButton(QStringLiteral("下移"), GroupBox3);
    XPButton4->setMinimumWidth(66);
    auto* info = Tight(new QGridLayout(GroupBox3));
    info->setHorizontalSpacing(12);
    info->addWidget(XPCheckBox2, 0, 0);
    info->addWidget(XPCheckBox3, 0, 1, 1, 2);
    info->addWidget(XPCheckBox7, 1, 0);
    info->addWidget(XPCheckBox10, 1, 1, 1, 2);
    info->addWidget(XPCheckListBox1, 2, 0, 1, 2);
    auto* moves = new QVBoxLayout;
    moves->addWidget(XPButton3);
    moves->addWidget(XPButton4);
    moves->addStretch();
    info->addLayout(moves, 2, 2);
    info->setColumnStretch(1, 1);

    GroupBox2 = new QGroupBox(QStringLiteral("走势图"), Panel1);
    XPCheckBox5 = Check(GroupBox2, "分时图以昨收为中线");
    XPCheckBox11 = Check(GroupBox2, "闪电图中显示均线");
    auto* trend = Tight(new QHBoxLayout(GroupBox2));
    trend->setSpacing(24);
    trend->addWidget(XPCheckBox5);
    trend->addWidget(XPCheckBox11);
    trend->addStretch();

    GroupBox1 = new QGroupBox(QStringLiteral("K 线图"), Panel1);
    XPCheckBox1 = Check(GroupBox1, "分钟线只显示当日数据");
    XPCheckBox6 = Check(GroupBox1, "不显示坐标");
    XPCheckBox4 = Check(GroupBox1, "坐标置于右侧");
    XPCheckBox8 = Check(GroupBox1, "空心 K 线");
    XPCheckBox9 = Check(GroupBox1, "曲线平滑");
    QLabel* mainLabel = Label(GroupBox1, "主图指标:");
    XPEdit1 = new QLineEdit(GroupBox1);
    QLabel* subLabel = Label(GroupBox1, "副图指标:");
    XPEdit2 = new QLineEdit(GroupBox1);
    QLabel* periodLabel = Label(GroupBox1, "默认周期:");
    XPComboBox1 = new QComboBox(GroupBox1);
    for (const char* p : {"日线", "周线", "月线", "季线", "1分钟", "3分钟", "5分钟", "15分钟", "30分钟", "60分钟",
                          "120分钟", "240分钟"})
        XPComboBox1->addItem(QString::fromUtf8(p));
    QLabel* widthLabel = Label(GroupBox1, "K 线宽窄:");
    XPComboBox3 = new QComboBox(GroupBox1);
    // Row i - 1 carries label i, and the row number is what gets stored: label 17, the default, is
    // ZoomLevel 16.
    for (int i = 1; i <= 29; ++i) {
        QString label = QStringLiteral("%1").arg(i, 2);
        if (i == 1)
            label += QStringLiteral("(最窄)");
        else if (i == 17)
            label += QStringLiteral("(默认)");
        else if (i == 29)
            label += QStringLiteral("(最宽)");
        XPComboBox3->addItem(label);
    }
    // Columns: label, field, label, field; the check boxes of a row share the field columns.
    auto* chart = Tight(new QGridLayout(GroupBox1));
    chart->setHorizontalSpacing(8);
    chart->addWidget(XPCheckBox1, 0, 0, 1, 2);
    auto* axis = new QHBoxLayout;
    axis->addWidget(XPCheckBox6);
    axis->addWidget(XPCheckBox4);
    axis->addStretch();
    chart->addLayout(axis, 0, 2, 1, 2);
    chart->addWidget(XPCheckBox8, 1, 0, 1, 2);
    chart->addWidget(XPCheckBox9, 1, 2, 1, 2);
    chart->addWidget(mainLabel, 2, 0);
    chart->addWidget(XPEdit1, 2, 1);
    chart->addWidget(subLabel, 2, 2);
    chart->addWidget(XPEdit2, 2, 3);
    chart->addWidget(periodLabel, 3, 0);
    chart->addWidget(XPComboBox1, 3, 1);
    chart->addWidget(widthLabel, 3, 2);
    chart->addWidget(XPComboBox3, 3, 3);
    chart->setColumnStretch(1, 1);
    chart->setColumnStretch(3, 1);
    XPCheckBox100 = Check(Panel1, "将以上设置保存为默认参数");

    auto* page1 = new QVBoxLayout(Panel1);
    page1->setContentsMargins(0, 0, 0, 0);
    page1->setSpacing(6);
    page1->addWidget(GroupBox3);
    page1->addWidget(GroupBox2);
    page1->addWidget(GroupBox1);
    page1->addWidget(XPCheckBox100);
    page1->addStretch();

    Panel2 = new QWidget(this);
    QLabel* wheelLabel = Label(Panel2, "滚动鼠标滚轮时:");
    XPComboBox2 = new QComboBox(Panel2);
    XPComboBox2->setMinimumWidth(150);
    for (const char* p : {"滚动一行", "滚动一页", "滚动至下一品种"})
        XPComboBox2->addItem(QString::fromUtf8(p));
    auto* page2 = new QGridLayout(Panel2);
    page2->setContentsMargins(0, 0, 0, 0);
    page2->addWidget(wheelLabel, 0, 0);
    page2->addWidget(XPComboBox2, 0, 1);
    page2->setColumnStretch(2, 1);
    page2->setRowStretch(1, 1);

    XPButton5 = new QPushButton(QStringLiteral("恢复为初始值"), this);
    XPButton6 = new QPushButton(QStringLiteral("颜色和字体"), this);
    XPButton1 = new QPushButton(QStringLiteral("确定"), this);
    XPButton1->setDefault(true);
    XPButton2 = new QPushButton(QStringLiteral("取消"), this);
    for (QPushButton* b : {XPButton5, XPButton6})
        b->setMinimumWidth(100);
    for (QPushButton* b : {XPButton1, XPButton2})
        b->setMinimumWidth(80);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(XPButton5);
    buttons->addWidget(XPButton6);
    buttons->addStretch();
    buttons->addWidget(XPButton1);
    buttons->addWidget(XPButton2);

    // The two pages share one place; the page list hides in view mode and the page moves left.
    auto* root = new QGridLayout(this);
    root->setContentsMargins(8, 8, 8, 8);
    root->setHorizontalSpacing(8);
    root->addWidget(XPListBox1, 0, 0);
    root->addWidget(Panel1, 0, 1);
    // Same cell as Panel1, so one of the two must be hidden at a time; XPListBox1Click takes care
    // of that when the row changes.
    root->addWidget(Panel2, 0, 1);
    root->addLayout(buttons, 1, 1);
    root->setColumnStretch(1, 1);
    // Sized while every control still counts, so that showing "save as default" later fits.
    setFixedSize(sizeHint().expandedTo(QSize(564, 421)));
    XPCheckBox100->hide();
    Panel2->hide();

    // The dialog closes only after a successful save; a rejected indicator list keeps it open with
    // the input intact.
    connect(XPButton1, &QPushButton::clicked, this, [this] {
        if (XPButton1Click())
            accept();
    });
    connect(XPButton2, &QPushButton::clicked, this, &QDialog::reject);
    connect(XPButton3, &QPushButton::clicked, this, [this] { XPButton3Click(); });
    connect(XPButton4, &QPushButton::clicked, this, [this] { XPButton4Click(); });
    connect(XPButton5, &QPushButton::clicked, this, [this] { XPButton5Click(); });
    connect(XPButton6, &QPushButton::clicked, this, [this] { XPButton6Click(); });

    // Must come after the controls are built, as it sets them. It also gives LoadFromSettings a
    // filled item list to fall back on when none is stored.
    XPButton5Click();
}

// A combo box without a selection reports -1, which maps to 8 like other rows outside the table.
// Row 6 (5分钟) gives 4.
int TQuoteOptionDlg::PeriodCodeOfIndex(int comboIndex)
{
    return comboIndex >= 0 && comboIndex < int(std::size(kPeriodCodes)) ? kPeriodCodes[comboIndex] : 8;
}

// Reverse of PeriodCodeOfIndex by linear search. A code not in the table selects row 0, which
// stands for code 8, so an unusable stored value ends at the same default in both directions.
int TQuoteOptionDlg::IndexOfPeriodCode(int periodCode)
{
    for (size_t i = 0; i < std::size(kPeriodCodes); ++i) {
        if (kPeriodCodes[i] == periodCode)
            return int(i);
    }
    return 0;
}

// Renames the items in place, keeping their order and check marks. The code kept in UserRole
// identifies an item, because the captions of codes 11 and 12 depend on m_futures.
void TQuoteOptionDlg::SetFuturesItems(bool futures)
{
    m_futures = futures;
    for (int i = 0; i < XPCheckListBox1->count(); ++i) {
        QListWidgetItem* item = XPCheckListBox1->item(i);
        item->setText(DataItemText(item->data(Qt::UserRole).toInt()));
    }
}

// An empty result means that no such item exists, and FillDataItems uses it as the validity test.
// Valid codes are 1 to 21 and 27 to 31.
QString TQuoteOptionDlg::DataItemText(int code) const
{
    // The blanks at 11 and 12 keep the index equal to the code; those two are answered below,
    // according to m_futures.
    static const char* const kNames[] = {"",     "最新", "均价", "涨跌", "昨收", "幅度", "开盘", "总手",
                                         "最高", "现手", "最低", "",     "",     "外盘", "内盘", "委比",
                                         "委差", "买一", "买二", "买三", "买四", "买五"};
    static const char* const kAsks[] = {"卖一", "卖二", "卖三", "卖四", "卖五"};
    if (code == 11)
        return m_futures ? QStringLiteral("持仓") : QStringLiteral("金额");
    if (code == 12)
        return m_futures ? QStringLiteral("仓差") : QStringLiteral("量比");
    if (code >= 1 && code <= 21)
        return QString::fromUtf8(kNames[code]);
    // Code 27 is the first ask and 31 the fifth, hence the offset: 31 - 27 = 4 picks 卖五.
    if (code >= 27 && code <= 31)
        return QString::fromUtf8(kAsks[code - 27]);
    return {};
}

// Rebuilds the list with the given codes first, checked and in their order, then the remaining
// valid codes unchecked and ascending. "3,1,3,99" gives 3 and 1 checked, followed by 2, 4, 5 and
// so on; the repeated 3 and the unknown 99 are dropped.
void TQuoteOptionDlg::FillDataItems(const std::string& detailItems)
{
    XPCheckListBox1->clear();
    std::vector<int> checked;
    size_t start = 0;
    while (start < detailItems.size() && int(checked.size()) < kMaxDetailItems) {
        const size_t comma = detailItems.find(',', start);
        const std::string piece = detailItems.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // atoi turns text that is not a number into 0, which has no caption and is therefore
        // dropped by the next test.
        const int code = std::atoi(piece.c_str());
        if (!DataItemText(code).isEmpty() && std::find(checked.begin(), checked.end(), code) == checked.end())
            checked.push_back(code);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    auto add = [this](int code, bool on) {
        // Constructing the item with the list as parent appends it and gives the list ownership.
        auto* item = new QListWidgetItem(DataItemText(code), XPCheckListBox1);
        item->setData(Qt::UserRole, code);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    };
    for (int code : checked)
        add(code, true);
    for (int code = 1; code <= 31; ++code) {
        if (!DataItemText(code).isEmpty() && std::find(checked.begin(), checked.end(), code) == checked.end())
            add(code, false);
    }
}

void TQuoteOptionDlg::XPListBox1Click()
{
    // No selection (-1) counts as the first page, so one of the two panels is shown in either
    // case.
    const bool first = XPListBox1->currentRow() != 1;
    Panel1->setVisible(first);
    Panel2->setVisible(!first);
}

// The row order matters beyond display: XPButton1Click saves the checked codes from top to bottom.
void TQuoteOptionDlg::XPButton3Click() { MoveSelectedListItems(XPCheckListBox1, -1); }
void TQuoteOptionDlg::XPButton4Click() { MoveSelectedListItems(XPCheckListBox1, 1); }

// Changes the controls and writes nothing; stored settings stay as they are until OK.
void TQuoteOptionDlg::XPButton5Click()
{
    std::string items;
    for (int code : kDefaultItems)
        items += std::to_string(code) + ",";
    // The trailing comma left by the loop is harmless, because FillDataItems stops when its start
    // position reaches the end of the text.
    FillDataItems(items);
    XPCheckBox2->setChecked(true);
    XPCheckBox3->setChecked(false);
    XPCheckBox7->setChecked(false);
    XPCheckBox10->setChecked(true);
    XPCheckBox5->setChecked(true);
    XPCheckBox1->setChecked(false);
    XPCheckBox6->setChecked(false);
    XPCheckBox4->setChecked(false);
    XPCheckBox8->setChecked(true);
    XPCheckBox9->setChecked(true);
    XPComboBox1->setCurrentIndex(0);
    XPComboBox3->setCurrentIndex(16);
    XPComboBox2->setCurrentIndex(0);
    XPEdit1->setText(QStringLiteral("K,MA"));
    XPEdit2->setText(QStringLiteral("VOL,MACD"));
}

void TQuoteOptionDlg::XPButton6Click()
{
    // Without a settings object the button does nothing.
    if (TUtilData* settings = UtilData()) {
        TColorFontDlg dlg(*settings, m_mainWindow, this);
        dlg.exec();
    }
}

uint32_t TQuoteOptionDlg::ReadProperty() const { return GetPrivateProfileInt("UI", "Property", 0, DefUi()); }

// Replaces the whole number, so a caller must start from ReadProperty and change its own bits, or
// the other options in it are lost.
void TQuoteOptionDlg::WriteProperty(uint32_t property) const
{
    WritePrivateProfileString("UI", "Property", std::to_string(property).c_str(), DefUi());
}

// Expects the constructor's initial values to be in place: the item list is replaced only when a
// stored one exists.
void TQuoteOptionDlg::LoadFromSettings()
{
    char buf[512];
    const uint32_t property = ReadProperty();
    GetPrivateProfileString("UI", "DetailItem", "", buf, sizeof buf, DefUi());
    if (buf[0])
        FillDataItems(buf);
    XPCheckBox2->setChecked(GetPrivateProfileInt("UI", "InfoVisible", 1, DefUi()) != 0);
    XPCheckBox3->setChecked(property & kPropInfoLeft);
    XPCheckBox7->setChecked(property & kPropTradesBottomUp);
    XPCheckBox10->setChecked(!(property & kPropNoEnterCycle));
    XPCheckBox5->setChecked(!(property & kPropNoPrevCloseAxis));
    XPCheckBox11->setChecked(!(property & kPropNoTickAverage));
    XPCheckBox1->setChecked(GetPrivateProfileInt("UI", "TodayMinOnly", 0, DefUi()) != 0);
    XPCheckBox6->setChecked(property & kPropNoAxis);
    XPCheckBox4->setChecked(property & kPropAxisRight);
    XPCheckBox8->setChecked(GetPrivateProfileInt("Parameter", "KLineMode", 1, Setting()) != 0);
    XPCheckBox9->setChecked(GetPrivateProfileInt("Parameter", "AntiAlias", 1, Setting()) != 0);
    // buf is reused from here on; the item list read into it above has already been consumed by
    // FillDataItems.
    GetPrivateProfileString("UI", "MainGraph", "K,MA", buf, sizeof buf, DefUi());
    XPEdit1->setText(GbkToQString(buf));
    GetPrivateProfileString("UI", "SubGraph", "VOL,MACD", buf, sizeof buf, DefUi());
    XPEdit2->setText(GbkToQString(buf));
    XPComboBox1->setCurrentIndex(IndexOfPeriodCode(int(GetPrivateProfileInt("UI", "DefCycle", 8, DefUi()))));
    // Limits a stored value to the 29 rows: 40 selects row 28, -3 selects row 0.
    XPComboBox3->setCurrentIndex(std::clamp(int(GetPrivateProfileInt("Parameter", "ZoomLevel", 16, Setting())), 0, 28));
    // Should both wheel bits be set in the file, 256 wins and row 2 is selected.
    XPComboBox2->setCurrentIndex((property & kPropWheelNext) ? 2 : (property & kPropWheelPage) ? 1 : 0);
}

// The first name must be of kind 2 and the following ones of kind 1: for "K,MA", K has to be a
// main-chart indicator and MA an overlay. The first failure fills error and ends the check.
bool TQuoteOptionDlg::CheckMainChart(std::string& error) const
{
    const std::vector<std::string> pieces = Pieces(QStringToGbk(XPEdit1->text()));
    if (pieces[0].empty()) {
        error = "主图指标不能为空。  ";
        return false;
    }
    for (size_t i = 0; i < pieces.size(); ++i) {
        // Empty pieces after the first are tolerated, so "K,,MA" and a trailing comma pass.
        if (i > 0 && pieces[i].empty())
            continue;
        const int kind = m_indicatorKind ? m_indicatorKind(pieces[i]) : -1;
        if (kind < 0) {
            error = Format(i == 0 ? "主图指标 %s 不存在。  " : "主图叠加指标 %s 不存在。  ", pieces[i]);
            return false;
        }
        if (kind != (i == 0 ? 2 : 1)) {
            error = Format(i == 0 ? "%s 不是主图指标。  " : "%s 不是主图叠加指标。  ", pieces[i]);
            return false;
        }
    }
    return true;
}

// Names here must be of kind 0. Empty pieces are skipped and, unlike the main chart, an entirely
// empty list is accepted.
bool TQuoteOptionDlg::CheckSubChart(std::string& error) const
{
    for (const std::string& piece : Pieces(QStringToGbk(XPEdit2->text()))) {
        if (piece.empty())
            continue;
        const int kind = m_indicatorKind ? m_indicatorKind(piece) : -1;
        if (kind < 0) {
            error = Format("副图指标 %s 不存在。  ", piece);
            return false;
        }
        if (kind != 0) {
            error = Format("%s 不是副图指标。  ", piece);
            return false;
        }
    }
    return true;
}

// Saves the options and returns true, or reports the first indicator error and returns false with
// nothing written.
bool TQuoteOptionDlg::XPButton1Click()
{
    // isHidden() looks at the control's own state, not its parent's. Switching to the second page
    // hides Panel1 but not GroupBox1, so the chart options are still saved from there.
    const bool chartVisible = !GroupBox1->isHidden();
    const bool mainVisible = chartVisible && !XPEdit1->isHidden();
    const bool subVisible = chartVisible && !XPEdit2->isHidden();
    // Both lists are checked before either is written.
    std::string error;
    if ((mainVisible && !CheckMainChart(error)) || (subVisible && !CheckSubChart(error))) {
        MessageBox(0, error, "错误", MB_OK | MB_ICONERROR);
        return false;
    }
    if (mainVisible)
        WritePrivateProfileString("UI", "MainGraph", QStringToGbk(XPEdit1->text()).c_str(), DefUi());
    if (subVisible)
        WritePrivateProfileString("UI", "SubGraph", QStringToGbk(XPEdit2->text()).c_str(), DefUi());
    if (!XPComboBox1->isHidden() && chartVisible)
        WritePrivateProfileString("UI", "DefCycle", std::to_string(PeriodCodeOfIndex(XPComboBox1->currentIndex())).c_str(),
                                  DefUi());
    if (!XPComboBox3->isHidden() && chartVisible) {
        // Without a selection the default row 16 is stored, not -1.
        const int zoom = XPComboBox3->currentIndex() < 0 ? 16 : XPComboBox3->currentIndex();
        WritePrivateProfileString("Parameter", "ZoomLevel", std::to_string(zoom).c_str(), Setting());
        // Posted after the value is written, so a receiver that reads the profile again finds the
        // new value. The last argument names the option that changed; the two blocks below work
        // the same way.
        PostMessage(m_mainWindow, frame::kMsgOptionsChanged, 0, frame::kOptionsZoomLevel);
    }
    if (!XPCheckBox8->isHidden() && chartVisible) {
        WritePrivateProfileString("Parameter", "KLineMode", XPCheckBox8->isChecked() ? "1" : "0", Setting());
        PostMessage(m_mainWindow, frame::kMsgOptionsChanged, 0, frame::kOptionsKLineMode);
    }
    if (!XPCheckBox9->isHidden() && chartVisible) {
        WritePrivateProfileString("Parameter", "AntiAlias", XPCheckBox9->isChecked() ? "1" : "0", Setting());
        PostMessage(m_mainWindow, frame::kMsgOptionsChanged, 0, frame::kOptionsAntiAlias);
    }
    // The page list is hidden in view mode, so its state tells the two modes apart. In view mode
    // the block below runs only when "save as default" is ticked.
    const bool fullMode = !XPListBox1->isHidden();
    if (fullMode || XPCheckBox100->isChecked()) {
        // Starts from the stored number, so the wheel bits and the bits of hidden groups survive
        // the write below.
        uint32_t property = ReadProperty();
        if (chartVisible) {
            WritePrivateProfileString("UI", "TodayMinOnly", XPCheckBox1->isChecked() ? "1" : "0", DefUi());
            property = SetBit(property, kPropNoAxis, XPCheckBox6->isChecked());
            property = SetBit(property, kPropAxisRight, XPCheckBox4->isChecked());
        }
        if (!GroupBox2->isHidden()) {
            // This bit and the next are stored inverted: a ticked box clears its bit.
            property = SetBit(property, kPropNoPrevCloseAxis, !XPCheckBox5->isChecked());
            property = SetBit(property, kPropNoTickAverage, !XPCheckBox11->isChecked());
        }
        property = SetBit(property, kPropTradesBottomUp, XPCheckBox7->isChecked());
        property = SetBit(property, kPropNoEnterCycle, !XPCheckBox10->isChecked());
        property = SetBit(property, kPropInfoLeft, XPCheckBox3->isChecked());
        WriteProperty(property);
        WritePrivateProfileString("UI", "InfoVisible", XPCheckBox2->isChecked() ? "1" : "0", DefUi());
        std::string items;
        int written = 0;
        // Codes are joined in list order: with 31 and 30 checked on top, "31,30," is built and the
        // last comma is removed below. Unchecked items are not stored; FillDataItems adds them
        // again on loading.
        for (int i = 0; i < XPCheckListBox1->count() && written < kMaxDetailItems; ++i) {
            QListWidgetItem* item = XPCheckListBox1->item(i);
            if (item->checkState() != Qt::Checked)
                continue;
            items += std::to_string(item->data(Qt::UserRole).toInt()) + ",";
            ++written;
        }
        if (!items.empty())
            items.pop_back();
        WritePrivateProfileString("UI", "DetailItem", items.c_str(), DefUi());
    }
    if (fullMode || !Panel2->isHidden()) {
        // Read again because the block above may just have written Property; continuing from an
        // older copy would undo its bits.
        uint32_t property = ReadProperty();
        const int wheel = XPComboBox2->currentIndex();
        // Both bits are set from the same row, so choosing one clears the other, and row 0 clears
        // both.
        property = SetBit(property, kPropWheelPage, wheel == 1);
        property = SetBit(property, kPropWheelNext, wheel == 2);
        WriteProperty(property);
    }
    if (fullMode)
        MessageBox(0,
                   "修改仅对新创建的窗口有效。要修改已有窗口的属性，请在相应窗口中点击鼠标右键并选择“属性”。  ",
                   "提示", MB_OK | MB_ICONINFORMATION);
    return true;
}
