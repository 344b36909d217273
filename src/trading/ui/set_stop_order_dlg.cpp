/*
 * Edits the stop entries of one position. The inputs are checked against the last price and the
 * position's volume, packed into a StopEntry and given to the desk, and the list is rebuilt from
 * what the desk holds. SetPosition has to come before an add, and the up/down buttons work only
 * once SetPriceTick has given a positive tick. m_editing joins two clicks: the edit button loads
 * an entry and notes its id, and the next add takes that entry off the desk and stores the inputs
 * in its place.
 */
#include "trading/ui/set_stop_order_dlg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "market/market_data.h"
#include "market/market_slots.h"
#include "platform/message_box.h"
#include "views/report_fields.h"

namespace {

constexpr int kMaxVolume = 32767;
int g_lastValidity = 0;  // the validity box's last choice in this run

// Stop volume and take-profit volume of entries.
void AddVolumes(const StopEntry& e, int& stop, int& profit)
{
    // An entry with both prices counts on both sides: 3 lots with a stop and a take-profit add 3
    // to each sum. The sums are therefore compared with the position separately and not added
    // together.
    if (trading::PriceSet(e.stopPrice))
        stop += e.volume;
    if (trading::PriceSet(e.profitPrice))
        profit += e.volume;
}

double ReadNumber(const QLineEdit* edit)
{
    bool ok = false;
    const double v = edit->text().trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

// Unpacks a time held in bit fields: minute from bit 6, hour from 12, day from 17, month from 22
// and years since 2000 from 26; the low six bits are not shown. For example 1625200512 gives
// 2024-03-15 09:30.
QString TimeText(uint32_t t)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%u-%02u-%02u %02u:%02u", (t >> 26) + 2000, (t >> 22) & 15, (t >> 17) & 31,
                  (t >> 12) & 31, (t >> 6) & 63);
    return QString::fromLatin1(buf);
}

// A price edit with its up/down (range -1..1: each press is one step).
QLineEdit* PriceRow(QWidget* parent, QGridLayout* grid, int row, const char* caption, const char* upDownName,
                    TSetStopOrderDlg* dialog)
{
    grid->addWidget(new QLabel(QString::fromUtf8(caption), parent), row, 0);
    auto* edit = new QLineEdit(parent);
    edit->setMaxLength(16);
    grid->addWidget(edit, row, 1);
    auto* upDown = new QWidget(parent);
    upDown->setObjectName(QString::fromLatin1(upDownName));
    auto* column = new QVBoxLayout(upDown);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const int delta : {1, -1}) {
        auto* b = new QToolButton(upDown);
        b->setArrowType(delta > 0 ? Qt::UpArrow : Qt::DownArrow);
        b->setFixedSize(16, 11);
        b->setObjectName(QString::fromLatin1(delta > 0 ? "up" : "down"));
        // The pointers are captured by value because this function has returned long before a
        // click. With the dialog as context object, the connection ends when the dialog is
        // destroyed.
        QObject::connect(b, &QToolButton::clicked, dialog, [dialog, edit, delta] { dialog->StepPrice(edit, delta); });
        column->addWidget(b);
    }
    grid->addWidget(upDown, row, 2);
    return edit;
}

}  // namespace

TSetStopOrderDlg::TSetStopOrderDlg(TStopOrderDesk& desk, QWidget* parent) : QDialog(parent), m_desk(desk)
{
    setWindowTitle(QStringLiteral("止损止盈设置"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    layout->addWidget(Label1);

    auto* grid = new QGridLayout;
    XPPriceEdit1 = PriceRow(this, grid, 0, "止损价", "XPUpDown1", this);
    XPPriceEdit2 = PriceRow(this, grid, 1, "浮动止损", "XPUpDown2", this);
    XPPriceEdit3 = PriceRow(this, grid, 2, "止盈价", "XPUpDown3", this);
    grid->addWidget(new QLabel(QStringLiteral("数量"), this), 3, 0);
    XPEdit1 = new QSpinBox(this);
    XPEdit1->setRange(1, kMaxVolume);
    grid->addWidget(XPEdit1, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("有效期"), this), 4, 0);
    XPComboBox1 = new QComboBox(this);
    XPComboBox1->addItems({QStringLiteral("永久有效"), QStringLiteral("当日有效")});
    XPComboBox1->setCurrentIndex(g_lastValidity);
    grid->addWidget(XPComboBox1, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("浮动止损: 价格每向有利方向变动该幅度，止损价随之移动。"), this), 5, 0, 1, 3);
    layout->addLayout(grid);

    XPListView1 = new QTreeWidget(this);
    XPListView1->setRootIsDecorated(false);
    XPListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    XPListView1->setHeaderLabels({QStringLiteral("设置时间"), QStringLiteral("数量"), QStringLiteral("止损价"),
                                  QStringLiteral("浮动止损"), QStringLiteral("止盈价"), QStringLiteral("有效")});
    XPListView1->header()->setStretchLastSection(false);
    for (int c = 0; c < 6; ++c)
        XPListView1->setColumnWidth(c, c == 0 ? 120 : c == 1 || c == 5 ? 48 : 80);
    layout->addWidget(XPListView1, 1);
    Label11 = new QLabel(this);
    layout->addWidget(Label11);

    auto* buttons = new QHBoxLayout;
    XPButton3 = new QPushButton(QStringLiteral("添加"), this);
    XPButton4 = new QPushButton(QStringLiteral("修改"), this);
    XPButton5 = new QPushButton(QStringLiteral("删除"), this);
    XPButton2 = new QPushButton(QStringLiteral("关闭"), this);
    for (QPushButton* b : {XPButton3, XPButton4, XPButton5, XPButton2}) {
        // Push buttons in a QDialog are auto-default, so without this Enter in a price edit would
        // press one of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(XPButton3, &QPushButton::clicked, this, [this] { XPButton3Click(); });
    connect(XPButton4, &QPushButton::clicked, this, [this] { XPButton4Click(); });
    connect(XPButton5, &QPushButton::clicked, this, [this] { XPButton5Click(); });
    connect(XPButton2, &QPushButton::clicked, this, &QDialog::reject);
    // Connected after the stored choice was restored above. An index of -1 (no item) is kept as 0,
    // so the next dialog still starts with a valid choice.
    connect(XPComboBox1, &QComboBox::currentIndexChanged, this, [](int index) { g_lastValidity = std::max(index, 0); });

    m_desk.SetChangeHandler(this, [this](const std::string& code, char direction, char hedge) {
        RefreshIfShown(code, direction, hedge);
    });
    resize(520, 420);
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

// The handler holds this pointer, so it must be gone from the desk before the dialog is. The desk
// is kept by reference and has to outlive the dialog.
TSetStopOrderDlg::~TSetStopOrderDlg() { m_desk.DropChangeHandler(this); }

// Ends an edit begun for the previous position; with the old id kept, the next add would remove
// that position's entry. The key and m_editing are set before ResetInputs, which counts its
// default volume from them.
void TSetStopOrderDlg::SetPosition(const StopPosition& position)
{
    m_position = position;
    m_hasPosition = true;
    m_editing = 0;
    const QString text = QStringLiteral("为 %1 （%2,%3）设置止损止盈价。如填 0 则表示不使用该功能。")
                             .arg(QString::fromStdString(position.code),
                                  position.direction == '2' ? QStringLiteral("买入") : QStringLiteral("卖出"),
                                  position.hedge == '1' ? QStringLiteral("投机") : QStringLiteral("保值"));
    Label1->setText(text);
    Refresh();
    ResetInputs();
}

void TSetStopOrderDlg::RefreshIfShown(const std::string& code, char direction, char hedge)
{
    if (m_hasPosition && code == m_position.code && direction == m_position.direction && hedge == m_position.hedge)
        Refresh();
}

// Leaving out the entry under edit frees its lots for the new version: with a position of 5 and
// stops of 3 (under edit) and 2, the stop sum is 2, so 3 lots still fit.
TSetStopOrderDlg::Volumes TSetStopOrderDlg::CountVolumes() const
{
    Volumes v;
    for (const TStopOrderDesk::StopRow& row : m_desk.Stops(m_position.code, m_position.direction, m_position.hedge))
        if (row.id != m_editing)
            AddVolumes(row.entry, v.stop, v.profit);
    v.position = m_desk.PositionVolume(m_position.code, m_position.direction, m_position.hedge);
    return v;
}

// The last price is the stored number over the instrument's divisor, so 35120 with divisor 10 is
// 3512. A result of 0 means no price is known, and the add step then skips its price checks.
double TSetStopOrderDlg::LastPrice() const
{
    const TMarketData* store = market::StoreAt(m_position.stock.market);
    const NAMETBL* name = store ? store->Name(m_position.stock.index) : nullptr;
    if (!name || !store->Real() || name->divisor == 0)
        return 0;
    return double(store->Real()[m_position.stock.index].last) / double(name->divisor);
}

// Two decimals are the fallback when the market store or the instrument is not found.
int TSetStopOrderDlg::Decimals() const
{
    const TMarketData* store = market::StoreAt(m_position.stock.market);
    const NAMETBL* name = store ? store->Name(m_position.stock.index) : nullptr;
    return name ? report::DecimalsOfDivisor(name->divisor) : 2;
}

QString TSetStopOrderDlg::PriceText(double price) const { return QString::number(price, 'f', Decimals()); }

// Clearing the list drops the user's selection, while the inputs and m_editing stay as they are.
// The totals include an entry under edit, unlike CountVolumes, because the desk still holds it.
void TSetStopOrderDlg::Refresh()
{
    XPListView1->clear();
    int stop = 0, profit = 0;
    for (const TStopOrderDesk::StopRow& row : m_desk.Stops(m_position.code, m_position.direction, m_position.hedge)) {
        const StopEntry& e = row.entry;
        AddVolumes(e, stop, profit);
        const bool hasStop = trading::PriceSet(e.stopPrice);
        auto* item = new QTreeWidgetItem(XPListView1);
        item->setText(0, TimeText(e.created));
        item->setText(1, QString::number(e.volume));
        item->setText(2, hasStop ? PriceText(e.stopPrice) : QString());
        // A trailing distance is shown only beside a stop price, the same condition under which
        // the add step stores one.
        item->setText(3, hasStop && trading::PriceSet(e.trailing) ? PriceText(e.trailing) : QString());
        item->setText(4, trading::PriceSet(e.profitPrice) ? PriceText(e.profitPrice) : QString());
        item->setText(5, e.validDay ? QStringLiteral("当日") : QStringLiteral("永久"));
        // The edit and delete buttons find the entry again by this id, so they do not depend on
        // row order.
        item->setData(0, Qt::UserRole, row.id);
    }
    const int position = m_desk.PositionVolume(m_position.code, m_position.direction, m_position.hedge);
    Label11->setText(QStringLiteral("止损：%1，止盈：%2，持仓：%3").arg(stop).arg(profit).arg(position));
}

void TSetStopOrderDlg::ResetInputs()
{
    XPPriceEdit1->clear();
    XPPriceEdit2->clear();
    XPPriceEdit3->clear();
    const Volumes v = CountVolumes();
    // Suggests the lots not yet covered on the fuller side: a position of 10 with stops of 4 and
    // take-profits of 6 gives 4. A fully covered position would give 0 or less, which becomes 1.
    XPEdit1->setValue(std::clamp(v.position - std::max(v.stop, v.profit), 1, kMaxVolume));
}

void TSetStopOrderDlg::StepPrice(QLineEdit* edit, int delta)
{
    if (!(m_tick > 0))
        return;
    const double price = ReadNumber(edit) + delta * m_tick;
    // Cutting to whole ticks puts an off-grid price on the grid: with tick 0.2, one step up from
    // 3512.3 is 3512.5, or 17562.5 ticks, and becomes 3512.4. The small addend keeps a quotient
    // just under a whole number from losing a tick. Results below zero become 0.
    const double ticks = std::trunc(price / m_tick + 0.000001);
    edit->setFocus();
    edit->setText(PriceText(std::max(ticks, 0.0) * m_tick + 0.00001));
}

void TSetStopOrderDlg::XPButton3Click()
{
    if (!m_hasPosition)
        return;
    const auto warn = [](const char* text) { MessageBox(0, text, "警告", MB_OK | MB_ICONWARNING | MB_TOPMOST); };
    const double stop = ReadNumber(XPPriceEdit1), trailing = ReadNumber(XPPriceEdit2), profit = ReadNumber(XPPriceEdit3);
    const double last = LastPrice();
    const bool isLong = m_position.direction == '2';
    if (last != 0) {
        // A long position needs its stop below the last price and its take-profit above it; a
        // short one the reverse. Equality is refused too. The "<=" tests need the extra check for
        // 0, since an unused input would otherwise fail them against a positive price.
        if (isLong && stop >= last)
            return warn("止损价必须低于该合约的最新价。  ");
        if (isLong && profit != 0 && profit <= last)
            return warn("止盈价必须高于该合约的最新价。  ");
        if (!isLong && stop != 0 && stop <= last)
            return warn("止损价必须高于该合约的最新价。  ");
        if (!isLong && profit >= last)
            return warn("止盈价必须低于该合约的最新价。  ");
    }
    const bool hasStop = trading::PriceSet(stop), hasProfit = trading::PriceSet(profit);
    // A trailing distance alone does not make an entry.
    if (!hasStop && !hasProfit)
        return warn("请正确设置止损或止盈价。  ");
    const int volume = XPEdit1->value();
    if (volume < 1)
        return warn("数量应大于或等于 1。  ");
    const Volumes v = CountVolumes();
    // Each side is tested only if this entry uses it. With a position of 5, stops of 3 and 3 new
    // lots, 5 < 6 brings the question. Cancelling leaves the inputs, the desk and a running edit
    // untouched.
    if ((hasStop && v.position < v.stop + volume) || (hasProfit && v.position < v.profit + volume)) {
        const int answer = MessageBox(0,
                                      "添加此止损止盈单后，总的止损止盈数量将超过持仓数量。程序将对此状况进行自动调整：\n\n"
                                      "·与现价最接近的止损止盈单的数量将被下调。\n\n如需手工调整，请点击“取消”。  ",
                                      "警告", MB_OKCANCEL | MB_ICONWARNING | MB_TOPMOST);
        if (answer != IDOK)
            return;
    }
    StopEntry e;
    e.volume = volume;
    e.stopPrice = hasStop ? stop : 0;
    e.trailing = hasStop && trading::PriceSet(trailing) ? trailing : 0;
    e.profitPrice = hasProfit ? profit : 0;
    e.reference = last;
    // validDay holds the desk's trade date number for a day entry, not a plain flag; 0 means the
    // entry has no end.
    e.validDay = XPComboBox1->currentIndex() == 1 ? m_desk.TradeDateNumber() : 0;
    // The replaced entry goes only after the last early return, so refused input leaves it on the
    // desk, and before the add, so both versions are not held together.
    if (m_editing != 0)
        m_desk.RemoveStop(m_editing);
    m_editing = 0;
    if (m_desk.AddStop(m_position.code, m_position.direction, m_position.hedge, e) != 0)
        m_desk.Arrange(m_position.code, m_position.direction, m_position.hedge);
    Refresh();
    // Runs after m_editing is cleared and the desk is updated, so the suggested volume counts what
    // the desk holds now.
    ResetInputs();
}

void TSetStopOrderDlg::XPButton4Click()
{
    const QList<QTreeWidgetItem*> selected = XPListView1->selectedItems();
    if (selected.isEmpty()) {
        if (XPListView1->topLevelItemCount() > 0)
            MessageBox(0, "请先选中需要修改的止损止盈单。  ", "提示", MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
        return;
    }
    // With several rows selected, only the first is loaded.
    const int id = selected.front()->data(0, Qt::UserRole).toInt();
    // The values come from the desk, not from the row's texts. If the id is no longer there, the
    // inputs and m_editing stay as they were.
    for (const TStopOrderDesk::StopRow& row : m_desk.Stops(m_position.code, m_position.direction, m_position.hedge)) {
        if (row.id != id)
            continue;
        const StopEntry& e = row.entry;
        const bool hasStop = trading::PriceSet(e.stopPrice);
        XPEdit1->setValue(std::clamp(e.volume, 1, kMaxVolume));
        XPPriceEdit1->setText(hasStop ? PriceText(e.stopPrice) : QString());
        XPPriceEdit2->setText(hasStop && trading::PriceSet(e.trailing) ? PriceText(e.trailing) : QString());
        XPPriceEdit3->setText(trading::PriceSet(e.profitPrice) ? PriceText(e.profitPrice) : QString());
        // A change of index here also runs the validity handler, so loading an entry can change
        // the choice the next dialog starts with.
        XPComboBox1->setCurrentIndex(e.validDay ? 1 : 0);
        m_editing = id;
        return;
    }
}

void TSetStopOrderDlg::XPButton5Click()
{
    const QList<QTreeWidgetItem*> selected = XPListView1->selectedItems();
    if (selected.isEmpty()) {
        if (XPListView1->topLevelItemCount() > 0)
            MessageBox(0, "请先选中需要删除的止损止盈单。按住 Ctrl 键可进行多选。  ", "提示",
                       MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
        return;
    }
    // Ids are collected before anything is removed: a refresh through the change handler during
    // RemoveStop would delete the items these pointers refer to.
    std::vector<int> ids;
    for (const QTreeWidgetItem* item : selected)
        ids.push_back(item->data(0, Qt::UserRole).toInt());
    for (const int id : ids) {
        m_desk.RemoveStop(id);
        // Deleting the entry under edit ends the edit. The inputs keep their text, so a following
        // add stores a new entry.
        if (id == m_editing)
            m_editing = 0;
    }
    Refresh();
}
