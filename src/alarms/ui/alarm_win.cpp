/*
 * Lists the engine's fired alarms in a four-column grid and passes the buttons on to the host and
 * the engine. RefreshGrid rebuilds the rows from the engine's list and fills m_instruments
 * alongside, so a data row's number is also its index in that vector; the chart button depends on
 * this pairing. The cell texts are read from the market store during the rebuild, so a price shown
 * is that of the last refresh.
 */
#include "alarms/ui/alarm_win.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "alarms/alarm.h"
#include "alarms/ui/alarm_host.h"
#include "alarms/ui/instrument_text.h"
#include "market/market_data.h"
#include "market/market_slots.h"
#include "market/market_time.h"

namespace alarms {

const char* TriggerReason(uint32_t flags)
{
    // The tests run in order of precedence: an alarm with both the volume and the amount bit set
    // shows the volume reason. The texts are static UTF-8 literals, so the caller does not free
    // them and has to decode them as UTF-8.
    if (flags & kFiredPriceUpper)
        return "超过价格上限";
    if (flags & kFiredPriceLower)
        return "低于价格下限";
    if (flags & kFiredLastVolume)
        return "高出单笔上限";
    if (flags & kFiredVolume)
        return "成交量上限";
    if (flags & kFiredAmount)
        return "金额/持仓上限";
    return "";
}

}  // namespace alarms

namespace {

// The trigger time in the market's own zone, through its packed date-time word.
QString TriggerTimeText(STKPTR stock, const SYSTEMTIME& t)
{
    // The word holds year, month, day, hour and minute from the top bits down, the last four in 4,
    // 5, 5 and 6 bits: 0x7E837A5E prints as 2024-03-15 09:30.
    const uint32_t w = PackTimeFields(TimeZones(), stock.market, stock.Class(), t);
    return QString::asprintf("%04u-%02u-%02u %02u:%02u", w >> 20, (w >> 16) & 0xF, (w >> 11) & 0x1F, (w >> 6) & 0x1F,
                             w & 0x3F);
}

QString CurrentPriceText(STKPTR stock)
{
    const TMarketData* store = market::StoreAt(stock.market);
    const NAMETBL* name = store ? store->Name(stock.index) : nullptr;
    // A missing store leaves name null, so the first test guards the store calls after it; the
    // index is checked against Count before it is used on Real().
    if (!name || !store->Real() || stock.index >= store->Count())
        return QString();
    // The stored price is a scaled number: 12345 with divisor 100 gives 123.45. A divisor of 0
    // counts as 1, which avoids dividing by zero.
    const double divisor = name->divisor ? double(name->divisor) : 1.0;
    return QString::number(double(store->Real()[stock.index].last) / divisor, 'f', alarms::InstrumentDecimals(stock));
}

}  // namespace

TAlarmWin::TAlarmWin(TAlarm* engine, TAlarmHost* host)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint), m_engine(engine),
      m_host(host)
{
    setWindowTitle(QStringLiteral("预警系统"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(12);
    setFont(f);
    m_instruments.reserve(100);

    AlarmGrid = new QTableWidget(this);
    AlarmGrid->setObjectName(QStringLiteral("AlarmGrid"));
    AlarmGrid->setColumnCount(4);
    AlarmGrid->setHorizontalHeaderLabels({QStringLiteral("商品名称"), QStringLiteral("报警时间"),
                                          QStringLiteral("当前价格"), QStringLiteral("报警原因")});
    AlarmGrid->verticalHeader()->hide();
    AlarmGrid->setShowGrid(false);
    AlarmGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    AlarmGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    AlarmGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);

    HintLabel = new QLabel(
        QStringLiteral("提示: 已经报警过的项目，不会继续报警。          除非再次对其进行设置。"), this);
    HintLabel->setWordWrap(true);
    XPButton4 = new QPushButton(QStringLiteral("中止声音"), this);
    XPButton1 = new QPushButton(QStringLiteral("查看走势"), this);
    XPButton2 = new QPushButton(QStringLiteral("设置"), this);
    XPButton3 = new QPushButton(QStringLiteral("关闭"), this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(AlarmGrid, 1);
    layout->addWidget(HintLabel);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(XPButton4);
    buttons->addStretch(1);
    buttons->addWidget(XPButton1);
    buttons->addWidget(XPButton2);
    buttons->addWidget(XPButton3);
    layout->addLayout(buttons);

    const QFontMetrics fm(AlarmGrid->font());
    const int widths[] = {fm.horizontalAdvance(QStringLiteral("商品代码")),
                          fm.horizontalAdvance(QStringLiteral("0000-00-00 00:00")),
                          fm.horizontalAdvance(QStringLiteral("00000.00")),
                          fm.horizontalAdvance(QStringLiteral("超过价格上限"))};
    // Padding per column, 70 pixels together; the 100 added in resize covers it and leaves 30 for
    // margins and frame.
    const int extra[] = {10, 30, 20, 10};
    for (int c = 0; c < 4; ++c)
        AlarmGrid->setColumnWidth(c, widths[c] + extra[c]);
    AlarmGrid->verticalHeader()->setDefaultSectionSize(fm.height() + 4);
    resize(widths[0] + widths[1] + widths[2] + widths[3] + 100, 231);

    connect(XPButton1, &QPushButton::clicked, this, &TAlarmWin::XPButton1Click);
    connect(XPButton2, &QPushButton::clicked, this, &TAlarmWin::XPButton2Click);
    connect(XPButton3, &QPushButton::clicked, this, &QWidget::hide);
    connect(XPButton4, &QPushButton::clicked, this, &TAlarmWin::XPButton4Click);
    RefreshGrid();
}

void TAlarmWin::RefreshGrid()
{
    AlarmGrid->setRowCount(0);
    m_instruments.clear();
    // Walks the list backwards: with alarms 1 and 3 of 0 to 4 fired, row 0 shows alarm 3 and row 1
    // alarm 1. Without an engine the index starts at -1 and no row is added.
    for (int i = m_engine ? m_engine->Count() - 1 : -1; i >= 0; --i) {
        const AlarmData& a = m_engine->At(i);
        if (!a.triggerFlags)
            continue;
        const int row = AlarmGrid->rowCount();
        AlarmGrid->insertRow(row);
        AlarmGrid->setItem(row, 0, new QTableWidgetItem(alarms::InstrumentName(a.stock)));
        AlarmGrid->setItem(row, 1, new QTableWidgetItem(TriggerTimeText(a.stock, a.triggerTime)));
        AlarmGrid->setItem(row, 2, new QTableWidgetItem(CurrentPriceText(a.stock)));
        AlarmGrid->setItem(row, 3, new QTableWidgetItem(QString::fromUtf8(alarms::TriggerReason(a.triggerFlags))));
        m_instruments.push_back(a.stock);
    }
    // A blank row stands in for an empty list; m_instruments stays empty, which is how
    // XPButton1Click tells it from a data row.
    if (m_instruments.empty())
        AlarmGrid->setRowCount(1);
}

void TAlarmWin::XPButton1Click()
{
    const int r = AlarmGrid->currentRow();
    if (r < 0 || size_t(r) >= m_instruments.size())
        return;
    const STKPTR stock = m_instruments[size_t(r)];
    const TMarketData* store = market::StoreAt(stock.market);
    // The instrument may have left the store since the last refresh; the window then stays open.
    if (!store || !store->Name(stock.index))
        return;
    if (m_host)
        m_host->ShowIntraday(stock);
    hide();
}

void TAlarmWin::XPButton2Click()
{
    // Hidden before the host is called, so that this stay-on-top window does not cover what the
    // host opens.
    hide();
    if (m_host)
        m_host->OpenAlarmSettings();
}

void TAlarmWin::XPButton4Click()
{
    if (m_engine)
        m_engine->StopAllSounds();
}

void TAlarmWin::closeEvent(QCloseEvent* event)
{
    // Refusing the close keeps the widget and its grid for the next show.
    event->ignore();
    hide();
}
