/*
 * Shows the engine's whole alarm list and lets the user change it. Grid row i is alarm i of the
 * engine, so the handlers use the current row directly as a list index and check it against Count
 * first. Adding and modifying go through EditAlarm, which runs the condition dialog on a copy; the
 * engine's list changes only after OK. After a change the handlers rebuild the grid and then tell
 * the host through PushListChanged, so a new handler that alters the list has to do both.
 */
#include "alarms/ui/alartfm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "alarms/alarm.h"
#include "alarms/ui/alarm_host.h"
#include "alarms/ui/instrument_text.h"
#include "alarms/ui/modify_alert.h"
#include "platform/message_box.h"

namespace {

// The column count sizes the header, the grid and the cell array in RefreshGrid; the status column
// is the last index, so both change together.
constexpr int kColumns = 8;
constexpr int kStatusColumn = 7;

// The status images: a fired alarm (0) and an armed one (1).
QIcon StatusIcon(bool fired)
{
    QPixmap image(12, 12);
    // A new pixmap has undefined content, so it is cleared before drawing. The 10-pixel circle
    // leaves one pixel on each side for its smoothed edge.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fired ? QColor(220, 40, 40) : QColor(40, 170, 60));
    p.drawEllipse(1, 1, 10, 10);
    return QIcon(image);
}

}  // namespace

// The window has no parent, so whoever creates it has to delete it. showTriggered must hold a
// callable, because both record actions call it without a test; engine and host may be null.
TAlartfm::TAlartfm(TAlarm* engine, TAlarmHost* host, TAlarmPlayer* player, std::function<void()> showTriggered)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint),
      m_engine(engine), m_host(host), m_player(player), m_showTriggered(std::move(showTriggered))
{
    setWindowTitle(QStringLiteral("预警设置"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(12);
    setFont(f);

    MainMenu = new QMenuBar(this);
    QMenu* control = MainMenu->addMenu(QStringLiteral("控制(&C)"));
    QAction* records = control->addAction(QStringLiteral("报警记录(&W)"));
    control->addSeparator();
    QAction* addRow = control->addAction(QStringLiteral("添加行(&A)"));
    QAction* deleteRow = control->addAction(QStringLiteral("删除行(&D)"));
    QAction* emptyList = control->addAction(QStringLiteral("清空列表(&E)"));
    control->addSeparator();
    QAction* closeItem = control->addAction(QStringLiteral("关闭(&C)"));
    QMenu* view = MainMenu->addMenu(QStringLiteral("显示(&V)"));
    N8 = view->addAction(QStringLiteral("工具栏(&T)"));
    N8->setCheckable(true);
    N8->setChecked(true);

    BaseGrid = new QTableWidget(this);
    BaseGrid->setObjectName(QStringLiteral("BaseGrid"));
    BaseGrid->setColumnCount(kColumns);
    BaseGrid->setHorizontalHeaderLabels({QStringLiteral("代码"), QStringLiteral("名称"), QStringLiteral("价格上限"),
                                         QStringLiteral("价格下限"), QStringLiteral("现手上限"),
                                         QStringLiteral("成交量上限"), QStringLiteral("持仓（金额）上限"),
                                         QStringLiteral("状态")});
    BaseGrid->verticalHeader()->hide();
    BaseGrid->setShowGrid(false);
    BaseGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    BaseGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    BaseGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    BAdd = ToolBar1->addAction(QStringLiteral("添加"));
    BModify = ToolBar1->addAction(QStringLiteral("修改"));
    BEraise = ToolBar1->addAction(QStringLiteral("删除"));
    ToolBar1->addSeparator();
    BRemoveAll = ToolBar1->addAction(QStringLiteral("清空列表"));
    tbToolBar1 = ToolBar1->addAction(QStringLiteral("报警记录"));

    CBSound = new QCheckBox(QStringLiteral("预警时播放声音"), this);
    CBPopWin = new QCheckBox(QStringLiteral("预警时弹出提示窗口"), this);
    // An explicitly hidden child stays hidden when its window is shown, so this option is not
    // offered to the user although it is loaded and connected like the other.
    CBPopWin->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->setSpacing(2);
    layout->setMenuBar(MainMenu);
    layout->addWidget(BaseGrid, 1);
    layout->addWidget(ToolBar1);
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(6, 0, 6, 0);
    bottom->addWidget(CBSound);
    bottom->addWidget(CBPopWin);
    bottom->addStretch(1);
    layout->addLayout(bottom);

    connect(BAdd, &QAction::triggered, this, &TAlartfm::BAddClick);
    connect(addRow, &QAction::triggered, this, &TAlartfm::BAddClick);
    connect(BModify, &QAction::triggered, this, &TAlartfm::BModifyClick);
    // The lambda drops the row and column of the signal; the double click has already made that
    // row current, and BModifyClick reads it from there.
    connect(BaseGrid, &QTableWidget::cellDoubleClicked, this, [this] { BModifyClick(); });
    connect(BEraise, &QAction::triggered, this, &TAlartfm::BEraiseClick);
    connect(deleteRow, &QAction::triggered, this, &TAlartfm::BEraiseClick);
    connect(BRemoveAll, &QAction::triggered, this, &TAlartfm::BRemoveAllClick);
    connect(emptyList, &QAction::triggered, this, &TAlartfm::BRemoveAllClick);
    connect(tbToolBar1, &QAction::triggered, this, [this] { m_showTriggered(); });
    connect(records, &QAction::triggered, this, [this] { m_showTriggered(); });
    connect(closeItem, &QAction::triggered, this, &QWidget::hide);
    // A checkable action flips its state before it emits triggered, so isChecked is already the
    // new state here.
    connect(N8, &QAction::triggered, this, [this] { ToolBar1->setVisible(N8->isChecked()); });
    // Connected to clicked, which setChecked does not emit: loading the options in FormCreate
    // therefore does not write them back to the engine.
    connect(CBSound, &QCheckBox::clicked, this, [this] {
        if (m_engine)
            m_engine->SetSoundOn(CBSound->isChecked());
    });
    connect(CBPopWin, &QCheckBox::clicked, this, [this] {
        if (m_engine)
            m_engine->SetPopupOn(CBPopWin->isChecked());
    });
    // Comes last because it sizes and fills the widgets created above.
    FormCreate();
}

void TAlartfm::FormCreate()
{
    const QFontMetrics fm(BaseGrid->font());
    const int w = fm.horizontalAdvance(QStringLiteral("商"));
    const int h = fm.height();
    for (int c = 0; c < 5; ++c)
        BaseGrid->setColumnWidth(c, 4 * w + 10);
    BaseGrid->setColumnWidth(5, 5 * w + 10);
    BaseGrid->setColumnWidth(6, 8 * w + 10);
    BaseGrid->setColumnWidth(kStatusColumn, 28);
    BaseGrid->verticalHeader()->setDefaultSectionSize(h + 4);
    // The columns add up to 33 * w + 98, so 20 pixels remain for frame and scroll bar: with w = 12
    // the columns take 494 of 514 pixels.
    resize(33 * w + 118, 316);
    if (m_engine) {
        CBSound->setChecked(m_engine->SoundOn());
        CBPopWin->setChecked(m_engine->PopupOn());
    }
    RefreshGrid();
}

void TAlartfm::RefreshGrid()
{
    // Removing all rows also drops the current row, so a caller that wants a selection has to set
    // it again afterwards.
    BaseGrid->setRowCount(0);
    const int count = m_engine ? m_engine->Count() : 0;
    for (int i = 0; i < count; ++i) {
        const AlarmData& a = m_engine->At(i);
        const int decimals = alarms::InstrumentDecimals(a.stock);
        // The order has to match the header labels. The price limits use the instrument's
        // decimals, the volume and amount limits none. The status text is only blanks, as the icon
        // set below carries the state.
        const QString cells[kColumns] = {alarms::InstrumentCode(a.stock),
                                         alarms::InstrumentName(a.stock),
                                         alarms::ThresholdText(a.priceUpper, decimals),
                                         alarms::ThresholdText(a.priceLower, decimals),
                                         alarms::ThresholdText(a.lastVolumeUpper, 0),
                                         alarms::ThresholdText(a.volumeUpper, 0),
                                         alarms::ThresholdText(a.amountUpper, 0),
                                         a.triggerFlags ? QStringLiteral("  ") : QStringLiteral(" ")};
        BaseGrid->insertRow(i);
        for (int c = 0; c < kColumns; ++c)
            BaseGrid->setItem(i, c, new QTableWidgetItem(cells[c]));
        BaseGrid->item(i, kStatusColumn)->setIcon(StatusIcon(a.triggerFlags != 0));
    }
    // An empty list still shows one blank row. Choosing it does nothing, since row 0 is not below
    // a Count of 0.
    if (count == 0)
        BaseGrid->setRowCount(1);
    BaseGrid->viewport()->update();
}

bool TAlartfm::EditAlarm(AlarmData& alarm)
{
    TModifyAlert dlg(this, alarm, m_player);
    // The dialog creates this label without text, so the caption is set here before exec.
    dlg.Label5->setText(alarms::InstrumentCaption(alarm.stock));
    if (m_host)
        m_host->SetModalDialog(true);
    const int result = dlg.exec();
    // Reset before the result is looked at, so that Cancel clears the host's modal state as well
    // as OK.
    if (m_host)
        m_host->SetModalDialog(false);
    if (result != QDialog::Accepted)
        return false;
    alarm = dlg.Alarm();
    return true;
}

void TAlartfm::BAddClick()
{
    if (!m_engine)
        return;
    // Tested before anything is asked, so the user does not pick an instrument and fill in
    // conditions for a list that is already full.
    if (m_engine->Count() >= m_engine->MaxCount()) {
        MessageBox(0, "报警项目个数已达到上限，无法添加。  ", "错误", MB_ICONERROR | MB_TOPMOST);
        return;
    }
    STKPTR stock;
    // Past this line m_host is known to be set, which is why PushListChanged below is called
    // without a test.
    if (!m_host || !m_host->PickInstrument(this, stock) || stock.IsNone())
        return;
    AlarmData alarm = alarms::NewAlarm(stock);
    // Add runs only after OK. A negative result means the alarm was not taken, and the method ends
    // without refreshing or notifying.
    if (!EditAlarm(alarm) || m_engine->Add(alarm) < 0)
        return;
    RefreshGrid();
    m_host->PushListChanged();
}

// The alarm stays in the list while its dialog is open; OK moves the edited alarm, armed again, to the
// end of the list, Cancel leaves the list as it was.
void TAlartfm::BModifyClick()
{
    const int r = BaseGrid->currentRow();
    if (!m_engine || r < 0 || r >= m_engine->Count())
        return;
    // A copy, not a reference: the engine's list can change while the dialog runs.
    AlarmData alarm = m_engine->At(r);
    if (!EditAlarm(alarm))
        return;
    // The list may have been reloaded while the dialog ran: take out the same alarm only.
    if (r < m_engine->Count() && m_engine->At(r).stock == alarm.stock)
        m_engine->Remove(r);
    // Editing alarm 1 of 4 leaves three after the removal, so the edited one returns as index 3.
    // RefreshGrid loses the selection, and the returned index puts it back on the moved row.
    const int at = m_engine->Add(alarm);
    RefreshGrid();
    if (at >= 0)
        BaseGrid->setCurrentCell(at, 0);
    if (m_host)
        m_host->PushListChanged();
}

void TAlartfm::BEraiseClick()
{
    // currentRow is -1 when nothing is selected; that and the blank row of an empty list both end
    // here without a question.
    const int r = BaseGrid->currentRow();
    if (!m_engine || r < 0 || r >= m_engine->Count())
        return;
    const std::string text = "删除 " + alarms::InstrumentName(m_engine->At(r).stock).toStdString() + " ？  ";
    if (MessageBox(0, text, "确认", MB_ICONQUESTION | MB_YESNO | MB_TOPMOST) != IDYES)
        return;
    m_engine->Remove(r);
    RefreshGrid();
    if (m_host)
        m_host->PushListChanged();
}

void TAlartfm::BRemoveAllClick()
{
    // An empty list is left alone without asking for confirmation.
    if (!m_engine || m_engine->Count() == 0)
        return;
    if (MessageBox(0, "删除全部项目？  ", "确认", MB_ICONQUESTION | MB_YESNO | MB_TOPMOST) != IDYES)
        return;
    m_engine->Clear();
    RefreshGrid();
    if (m_host)
        m_host->PushListChanged();
}

void TAlartfm::closeEvent(QCloseEvent* event)
{
    // The window is refused its close and only hidden, so it keeps its state until it is shown
    // again.
    event->ignore();
    hide();
}

void TAlartfm::keyPressEvent(QKeyEvent* event)
{
    // A plain QWidget window does not react to Escape as a QDialog does, so the key is handled
    // here; other keys take the default path.
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}
