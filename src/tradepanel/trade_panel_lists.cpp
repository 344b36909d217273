// The order page of the trading panel: the order entry, the order, trade and position lists and
// their actions (cancel, cancel all, modify, quick close, refresh).
#include <QComboBox>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include "platform/gbk.h"
#include "platform/message_box.h"
#include "tradepanel/modify_order_dlg.h"
#include "tradepanel/order_actions.h"
#include "tradepanel/order_entry.h"
#include "tradepanel/order_task_page.h"
#include "tradepanel/order_list_model.h"
#include "tradepanel/position_list_model.h"
#include "tradepanel/trade_list_model.h"
#include "tradepanel/trade_row_delegate.h"
#include "tradepanel/trade_panel.h"
#include "trading/trade_arrays.h"
#include "trading/trade_engine.h"
#include "trading/trade_texts.h"
#include "trading/trading_engine.h"
#include "trading/ui/edit_position_stops.h"
#include "views/report_fields.h"

namespace {

// Builds one of the panel's tables on a model that must already exist with its columns. The view
// belongs to the parent widget. The three lists share it, so a change of row height, font or
// selection mode here reaches all of them. Selection is by whole rows and several at once, which
// is what lets the action buttons work on more than one record.
template <class Model>
QTableView* MakeList(QWidget* parent, Model* model, const char* name)
{
    auto* view = new QTableView(parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setModel(model);
    // A view does not own the delegate set on it, so the delegate gets the view as its parent and
    // is destroyed with it.
    view->setItemDelegate(new TTradeRowDelegate(view));
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(18);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);  // a new row shifts no measured heights
    view->setShowGrid(false);
    view->setWordWrap(false);
    view->horizontalHeader()->setHighlightSections(false);
    QFont font = view->font();
    font.setPixelSize(13);
    view->setFont(font);
    // The model decides the columns: a width of 0 means the column stays in the model but is
    // hidden, so column numbers are the same whether or not a column is shown.
    for (int c = 0; c < model->columnCount(); ++c) {
        view->setColumnWidth(c, model->ColumnWidth(c));
        view->setColumnHidden(c, model->ColumnWidth(c) == 0);
    }
    return view;
}

QLabel* TipLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setStyleSheet(QStringLiteral("color: blue"));
    return label;
}

// Appends a captioned button to the row and returns it, so that the caller can name and connect
// it. The order of the calls is therefore the order of the buttons on screen.
QPushButton* Button(QWidget* parent, QHBoxLayout* row, const char* caption)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    row->addWidget(b);
    return b;
}

}  // namespace

// Builds the order entry on the left and a vertical splitter with the orders above the positions.
// Each list's model is created before its view, and the connections to a selection model come last
// because they need the finished views. m_panel is the context object of the connections, so Qt
// drops them when it is destroyed.
QWidget* TTradePanel::BuildListsPage()
{
    auto* page = new QWidget(Pages);
    page->setObjectName(QStringLiteral("Panel4"));
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    Entry = new TOrderEntry(page);
    Entry->setMaximumWidth(287);
    Entry->setMinimumWidth(240);
    row->addWidget(Entry);
    XPButton48 = new QPushButton(QStringLiteral("<"), page);
    XPButton48->setFixedWidth(12);
    // A push button does not grow in height by default; the expanding policy makes this 12 pixel
    // strip run the full height of the page.
    XPButton48->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    row->addWidget(XPButton48);
    // The fold state is kept as a property on the button itself. An unset property reads as false,
    // so the first click stores true and the second false again; LayOut runs after each change.
    QObject::connect(XPButton48, &QPushButton::clicked, m_panel, [this] {
        XPButton48->setProperty("hidden", !XPButton48->property("hidden").toBool());
        LayOut();
    });
    QObject::connect(Entry, &TOrderEntry::CancelAllClicked, m_panel, [this] { OnOrderCancelAllClick(); });
    QObject::connect(Entry, &TOrderEntry::OrderSent, m_panel, [this] {
        // With resetUI set, sending an order from another page brings the order page back. The
        // order page and the orders page are left as they are.
        if (m_settings.resetUI && m_state != kOrderPage && m_state != kOrdersPage)
            SetState(kOrderPage);
    });

    auto* split = new QSplitter(Qt::Vertical, page);
    row->addWidget(split, 1);

    OrderBox = new QWidget(split);
    auto* orderLayout = new QVBoxLayout(OrderBox);
    orderLayout->setContentsMargins(0, 0, 0, 0);
    orderLayout->setSpacing(1);
    OrderButtons = new QWidget(OrderBox);
    auto* orderRow = new QHBoxLayout(OrderButtons);
    orderRow->setContentsMargins(0, 0, 0, 0);
    // Radio buttons with the same parent exclude each other, so these two need no button group as
    // long as both stay children of OrderButtons.
    XPRadioButton1 = new QRadioButton(QStringLiteral("全部"), OrderButtons);
    XPRadioButton2 = new QRadioButton(QStringLiteral("可撤单"), OrderButtons);
    XPRadioButton1->setChecked(true);
    orderRow->addWidget(XPRadioButton1);
    orderRow->addWidget(XPRadioButton2);
    QPushButton* refresh = Button(OrderButtons, orderRow, "刷新");
    QPushButton* cancel = Button(OrderButtons, orderRow, "撤单");
    QPushButton* cancelAll = Button(OrderButtons, orderRow, "全部撤单");
    QPushButton* modify = Button(OrderButtons, orderRow, "改单");
    cancel->setObjectName(QStringLiteral("XPButton1"));
    cancelAll->setObjectName(QStringLiteral("XPButton3"));
    modify->setObjectName(QStringLiteral("XPButton30"));
    refresh->setObjectName(QStringLiteral("XPButton4"));
    QPushButton* quickClose = Button(OrderButtons, orderRow, "快捷平仓");
    QPushButton* quickReverse = Button(OrderButtons, orderRow, "快捷反手");
    QPushButton* quickLock = Button(OrderButtons, orderRow, "快捷锁仓");
    quickClose->setObjectName(QStringLiteral("XPButton40"));
    quickReverse->setObjectName(QStringLiteral("XPButton26"));
    quickLock->setObjectName(QStringLiteral("XPButton41"));
    QObject::connect(quickClose, &QPushButton::clicked, m_panel, [this] { XPButton40Click(); });
    QObject::connect(quickReverse, &QPushButton::clicked, m_panel, [this] { XPButton26Click(); });
    QObject::connect(quickLock, &QPushButton::clicked, m_panel, [this] { XPButton41Click(); });
    orderRow->addStretch();
    orderLayout->addWidget(OrderButtons);
    Label13 = TipLabel(OrderBox);
    orderLayout->addWidget(Label13);
    Orders = new TOrderListModel(OrderBox);
    XPListView1 = MakeList(OrderBox, Orders, "XPListView1");
    orderLayout->addWidget(XPListView1, 1);
    // The signal is clicked and not toggled: it fires for the user's click but not for setChecked,
    // so setting a button from code neither rewrites orderTag nor changes the filter.
    QObject::connect(XPRadioButton1, &QRadioButton::clicked, m_panel, [this] { OnOrderRadioClick(); });
    QObject::connect(XPRadioButton2, &QRadioButton::clicked, m_panel, [this] { OnOrderRadioClick(); });
    QObject::connect(refresh, &QPushButton::clicked, m_panel, [this] { XPButton4Click(); });
    QObject::connect(cancel, &QPushButton::clicked, m_panel, [this] { OnOrderCancelClick(); });
    QObject::connect(cancelAll, &QPushButton::clicked, m_panel, [this] { OnOrderCancelAllClick(); });
    QObject::connect(modify, &QPushButton::clicked, m_panel, [this] { XPButton30Click(); });
    QObject::connect(XPListView1, &QTableView::doubleClicked, m_panel,
                     [this](const QModelIndex& at) { XPListView1DblClick(at.row()); });

    PositionBox = new QWidget(split);
    auto* posLayout = new QVBoxLayout(PositionBox);
    posLayout->setContentsMargins(0, 0, 0, 0);
    posLayout->setSpacing(1);
    PositionButtons = new QWidget(PositionBox);
    auto* posRow = new QHBoxLayout(PositionButtons);
    posRow->setContentsMargins(0, 0, 0, 0);
    QPushButton* posRefresh = Button(PositionButtons, posRow, "刷新");
    QPushButton* close = Button(PositionButtons, posRow, "快捷平仓");
    QPushButton* reverse = Button(PositionButtons, posRow, "快捷反手");
    QPushButton* lock = Button(PositionButtons, posRow, "快捷锁仓");
    posRefresh->setObjectName(QStringLiteral("XPButton21"));
    close->setObjectName(QStringLiteral("XPButton22"));
    reverse->setObjectName(QStringLiteral("XPButton23"));
    lock->setObjectName(QStringLiteral("XPButton24"));
    QObject::connect(reverse, &QPushButton::clicked, m_panel, [this] { OnPositionReverseClick(); });
    QObject::connect(lock, &QPushButton::clicked, m_panel, [this] { OnPositionLockClick(); });
    QPushButton* stops = Button(PositionButtons, posRow, "止损止盈");
    stops->setObjectName(QStringLiteral("XPButton31"));
    QObject::connect(stops, &QPushButton::clicked, m_panel, [this] {
        // The program's stops go with the program's engine only. When the panel shows another
        // engine, nullptr is passed, so that engine's positions are never matched with stops that
        // are not its own.
        if (m_engine)
            trading::EditSelectedPositionStops(trading::ProgramEngine() == m_engine ? trading::ProgramStops() : nullptr,
                                               *m_engine, SelectedRecords(XPListView3), Positions->rowCount(), m_panel);
    });
    posRow->addStretch();
    posLayout->addWidget(PositionButtons);
    Label14 = TipLabel(PositionBox);
    posLayout->addWidget(Label14);
    Positions = new TPositionListModel(PositionBox);
    XPListView3 = MakeList(PositionBox, Positions, "XPListView3");
    posLayout->addWidget(XPListView3, 1);
    QObject::connect(posRefresh, &QPushButton::clicked, m_panel, [this] { XPButton4Click(); });
    QObject::connect(close, &QPushButton::clicked, m_panel, [this] { OnPositionCloseClick(); });
    QObject::connect(XPListView3, &QTableView::doubleClicked, m_panel,
                     [this](const QModelIndex& at) { XPListView3DblClick(at.row()); });
    // Choosing a row of any list picks its contract in the order entry.
    for (QTableView* view : {XPListView1, XPListView3}) {
        // The selection model is the one created when MakeList set the model. Setting another
        // model on the view later would create a new selection model, and this connection would
        // stay with the old one.
        QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, m_panel,
                         [this, view](const QModelIndex& at) {
                             // The contract code is in column 1 of the orders and column 0 of the
                             // positions, so moving either column in its model means changing this
                             // line too. When the current row disappears the index is invalid, its
                             // text is empty and the order entry keeps its contract.
                             const QString code = view->model()->index(at.row(), view == XPListView1 ? 1 : 0).data().toString();
                             if (!code.isEmpty() && m_state == kOrderPage) {
                                 // Setting the text from code moves no focus, so the exit handler
                                 // is called by hand for the entry to take up the new contract.
                                 Entry->ComboBox1001->setEditText(code);
                                 Entry->ComboBox1001Exit(false);
                             }
                         });
    }
    return page;
}

// Builds the trade list with its three groupings. The radio buttons are all children of the page
// and so exclude each other; the first one, single trades, is checked at the start.
QWidget* TTradePanel::BuildTradesPage()
{
    auto* page = new QWidget(Pages);
    page->setObjectName(QStringLiteral("Panel14"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    XPRadioButton3 = new QRadioButton(QStringLiteral("成交明细"), page);
    XPRadioButton4 = new QRadioButton(QStringLiteral("按委托汇总"), page);
    XPRadioButton5 = new QRadioButton(QStringLiteral("按合约汇总"), page);
    XPRadioButton3->setChecked(true);
    for (QRadioButton* r : {XPRadioButton3, XPRadioButton4, XPRadioButton5}) {
        row->addWidget(r);
        QObject::connect(r, &QRadioButton::clicked, m_panel, [this] { OnTradeRadioClick(); });
    }
    QPushButton* refresh = Button(page, row, "刷新");
    refresh->setObjectName(QStringLiteral("XPButton20"));
    QObject::connect(refresh, &QPushButton::clicked, m_panel, [this] { XPButton4Click(); });
    row->addStretch();
    layout->addLayout(row);
    Label15 = TipLabel(page);
    layout->addWidget(Label15);
    Trades = new TTradeListModel(page);
    XPListView2 = MakeList(page, Trades, "XPListView2");
    layout->addWidget(XPListView2, 1);
    return page;
}

// Translates the selected rows of a list into indexes of the engine's arrays, which the order and
// position actions take. A view other than XPListView1 is looked up in the positions model. A row
// without a record gives a negative index and is left out, so the result can be shorter than the
// selection, or empty.
std::vector<int> TTradePanel::SelectedRecords(const QTableView* view) const
{
    std::vector<int> rows;
    for (const QModelIndex& at : view->selectionModel()->selectedRows())
        rows.push_back(at.row());
    // Qt returns selected rows in no fixed order. Sorting puts the records in screen order, so the
    // first one is the topmost selected row, the one XPButton30Click modifies.
    std::sort(rows.begin(), rows.end());
    std::vector<int> records;
    for (int row : rows) {
        const int i = view == XPListView1 ? Orders->RecordIndex(row) : Positions->RecordIndex(row);
        if (i >= 0)
            records.push_back(i);
    }
    return records;
}

// orderTag holds the filter of two pages in one number: the tens digit for the order page, the
// units digit for the orders page. With a tag of 1, choosing working orders on the order page
// gives 10 + 1 = 11; choosing all orders on the orders page then gives 11 / 10 * 10 + 0 = 10. In
// other states the list is filtered but the tag is unchanged.
void TTradePanel::OnOrderRadioClick()
{
    const bool workingOnly = XPRadioButton2->isChecked();
    const int tag = m_settings.orderTag;
    if (m_state == kOrderPage)
        m_settings.orderTag = (workingOnly ? 10 : 0) + tag % 10;
    else if (m_state == kOrdersPage)
        m_settings.orderTag = tag / 10 * 10 + (workingOnly ? 1 : 0);
    Orders->SetWorkingOnly(workingOnly);
}

// Single trades are the fallback: they apply when neither of the two summary buttons is checked,
// so XPRadioButton3 itself is not asked.
void TTradePanel::OnTradeRadioClick()
{
    Trades->SetGrouping(XPRadioButton4->isChecked()   ? TTradeListModel::kByOrder
                        : XPRadioButton5->isChecked() ? TTradeListModel::kByContract
                                                      : TTradeListModel::kDetail);
}

namespace {
// Shows the result of a cancel in the label first and then in message boxes. The callers pass true
// for boxOnFailure on the order page only, so elsewhere a failure code shows in the label alone.
// The text in out.box does not depend on that flag, so one outcome can bring up two boxes.
void ShowCancelOutcome(const tradepanel::CancelOutcome& out, QLabel* label, bool boxOnFailure)
{
    label->setStyleSheet(out.labelRed ? QStringLiteral("color: red") : QStringLiteral("color: blue"));
    label->setText(QString::fromStdString(out.label));
    if (out.failedCode != 0 && boxOnFailure)
        MessageBox(0, out.label, "错误", MB_OK | MB_ICONERROR | MB_TOPMOST);
    if (!out.box.empty())
        MessageBox(0, out.box, out.boxTitle, MB_OK | MB_ICONERROR | MB_TOPMOST);
}
}  // namespace

// Cancels all selected orders without asking first; the question belongs to the double click only.
void TTradePanel::OnOrderCancelClick()
{
    if (!m_engine)
        return;
    const std::vector<int> selected = SelectedRecords(XPListView1);
    if (selected.empty()) {
        MessageBox(0, "请先选择需要撤单的委托。  ", "提示", MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
        return;
    }
    ShowCancelOutcome(tradepanel::CancelOrders(m_engine->Dll(), m_engine->Orders(), selected), Label13,
                      m_state == kOrderPage);
}

// Serves both the list's button and the order entry's cancel-all signal. It takes the engine's
// whole order array, so neither the selection nor the list's filter matters.
void TTradePanel::OnOrderCancelAllClick()
{
    if (m_engine)
        ShowCancelOutcome(tradepanel::CancelAllOrders(m_engine->Dll(), m_engine->Orders()), Label13,
                          m_state == kOrderPage);
}

// A double click either loads a closing order into the entry or cancels the order, depending on
// its state and the clickOrderToClose setting. A row without a record does nothing.
void TTradePanel::XPListView1DblClick(int row)
{
    const CVemoOrderField* o = Orders->Record(row);
    if (!o || !m_engine)
        return;
    // One of the two numbers is enough to go on; only an order with neither is refused.
    if (!o->orderRef[0] && !o->orderSysId[0]) {
        MessageBox(0, "由于委托号为空，撤单失败。  ", "失败", MB_OK | MB_ICONERROR | MB_TOPMOST);
        return;
    }
    // An opening order counts as filled when it is fully traded, or when it was cancelled after a
    // partial fill. For example, an order for 5 lots cancelled after 2 were traded qualifies and
    // loads 2 lots to close.
    const bool filledOpen = o->openClose == '0' && (o->orderStatus == order_state::kAllTraded ||
                                                    (o->orderStatus == order_state::kCancelled && o->volumeTraded > 0));
    // This has to come before the check for a working order: a filled order is no longer working
    // and would be refused there as not cancellable.
    if (m_settings.clickOrderToClose && filledOpen) {
        const CContractInfo* c = trading::FindContract(m_engine->Contracts(), trading::FieldText(o->code));
        const bool today = c && m_engine->IsCloseTodayContract(c->exchange);
        // Closing takes the opposite side, so the side flag is true when the direction is not '0';
        // XPButton30Click, which repeats an order, passes true when it is '0'. The volume is what
        // was traded, not what was ordered.
        Entry->LoadOrder(std::string(trading::FieldText(o->code)), o->direction != '0',
                         today ? tradepanel::kCloseToday : tradepanel::kClose, o->hedge == '3', o->volumeTraded);
        return;
    }
    if (!trading::IsOrderWorking(*o)) {
        MessageBox(0, "撤单失败，委托处于不可撤状态。  ", "失败", MB_OK | MB_ICONERROR | MB_TOPMOST);
        return;
    }
    // With directCancelOrder set the question is skipped, and the double click cancels at once.
    if (!m_settings.directCancelOrder &&
        MessageBox(0, "撤销选中的委托吗？  ", "确认", MB_YESNO | MB_ICONQUESTION | MB_TOPMOST) != IDYES)
        return;
    ShowCancelOutcome(tradepanel::CancelOrders(m_engine->Dll(), m_engine->Orders(), {Orders->RecordIndex(row)}),
                      Label13, m_state == kOrderPage);
}

// Modifies the topmost selected order; further selected rows are ignored. A working order opens
// the dialog, and OK there leads to ModifyAccepted, which cancels the old order and leaves the new
// one to SendPendingModify.
void TTradePanel::XPButton30Click()
{
    // Without an engine the selection is taken as empty, so the return below also guards the later
    // uses of m_engine.
    const std::vector<int> selected = m_engine ? SelectedRecords(XPListView1) : std::vector<int>();
    if (selected.empty()) {
        MessageBox(0, "请先选择需要修改的委托。  ", "提示", MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
        return;
    }
    const CVemoOrderField order = m_engine->Orders()[selected.front()];
    if (!trading::IsOrderWorking(order)) {
        // A finished order is only loaded into the order entry.
        Entry->LoadOrder(std::string(trading::FieldText(order.code)), order.direction == '0',
                         order.openClose == '0' ? tradepanel::kOpen : order.openClose == '3' ? tradepanel::kCloseToday
                                                                                              : tradepanel::kClose,
                         order.hedge == '3', order.volume - order.volumeTraded);
        return;
    }
    const CContractInfo* c = trading::FindContract(m_engine->Contracts(), trading::FieldText(order.code));
    const int decimals = tradepanel::DecimalsOf(c);
    // Only one modify dialog exists at a time. ModifyDlg is a QPointer, so it is null again once a
    // closed dialog has deleted itself, and deleting null does nothing.
    delete ModifyDlg;
    ModifyDlg = new TModifyOrderDlg(m_panel, order, decimals);
    ModifyDlg->setAttribute(Qt::WA_DeleteOnClose);
    const std::string ref(trading::FieldText(order.orderRef));
    // The reference is captured by value instead of the array index, because open() returns at
    // once and the order array can change while the dialog is up.
    QObject::connect(ModifyDlg, &QDialog::accepted, m_panel, [this, ref] { ModifyAccepted(ref); });
    ModifyDlg->open();
}

// OK of "改单": the new order is checked first; the old one is cancelled and the new one goes out
// once the broker reports the cancel (a fill in between drops the new order).
void TTradePanel::ModifyAccepted(const std::string& orderRef)
{
    if (!m_engine || !ModifyDlg)
        return;
    // The dialog deletes itself on closing, but that deletion waits for the event loop, so it can
    // still be read here. The input is copied before anything else is done.
    const tradepanel::OrderInput input = ModifyDlg->Input();
    // The order is looked up again by its reference, since it may have been filled or cancelled
    // while the dialog was open.
    const int i = trading::FindOrderByRef(m_engine->Orders(), orderRef);
    if (i < 0 || !trading::IsOrderWorking(m_engine->Orders()[i])) {
        MessageBox(0, "需要修改的委托处于不可撤状态，改单取消。  ", "提示", MB_OK | MB_ICONWARNING | MB_TOPMOST);
        return;
    }
    // The dialog's text is UTF-8 while the engine's contract codes are GBK, so the code is
    // converted before the search.
    const CContractInfo* c = trading::FindContract(m_engine->Contracts(), Utf8ToGbk(input.contract));
    tradepanel::BookPrices book;
    book.decimals = tradepanel::DecimalsOf(c);
    const TTradeEngine* engine = m_engine;
    const tradepanel::OrderCheck check = tradepanel::CheckOrder(
        input, m_engine->Contracts(), book, [engine](const char* ex) { return engine->IsCloseTodayContract(ex); });
    // The check stands before the cancel on purpose: a refused new order must leave the old one
    // working.
    if (!check.ok) {
        MessageBox(0, check.refusal, "下单失败", MB_OK | MB_ICONWARNING | MB_TOPMOST);
        return;
    }
    // A return of 0 means only that the request went out. Whether the order was really cancelled
    // shows later in its status, which SendPendingModify reads.
    const int rc = m_engine->Dll().OrderAction(&m_engine->Orders()[i], Utf8ToGbk(tradepanel::kCancelReason).c_str());
    if (rc != 0) {
        MessageBox(0, "需要修改的委托撤单失败 (" + std::to_string(rc) + ") ，改单取消。  ", "错误",
                   MB_OK | MB_ICONERROR | MB_TOPMOST);
        return;
    }
    // The new order is stored only after the cancel request was accepted for sending, so a failed
    // request leaves nothing that could be sent later.
    m_pendingModify = {orderRef, check.request};
    Hint(kOrders, "正在改单: 等待原委托撤单...", false);
}

// Finishes a modify once the old order has reached its end. It can be called at any time: with
// nothing pending, or with the old order not found, still working or in an unknown state, it
// returns and keeps what is pending for the next call.
void TTradePanel::SendPendingModify()
{
    if (m_pendingModify.orderRef.empty() || !m_engine)
        return;
    const int i = trading::FindOrderByRef(m_engine->Orders(), m_pendingModify.orderRef);
    if (i < 0)
        return;
    const CVemoOrderField& o = m_engine->Orders()[i];
    if (trading::IsOrderWorking(o) || o.orderStatus == order_state::kUnknown)
        return;
    tradepanel::OrderRequest request = m_pendingModify.request;
    // The request is copied out first because this clears it. Clearing before the sending means
    // that another call finds an empty reference and cannot place the order a second time.
    m_pendingModify = {};
    // An order that ended in any state but cancelled drops the new order, which would otherwise
    // add to a position already taken.
    if (o.orderStatus != order_state::kCancelled) {
        Hint(kOrders, "原委托已全部成交，改单取消。", true);
        return;
    }
    // Only what the old order had left is placed again when it was partly filled meanwhile.
    const std::string text = tradepanel::SendOrders(m_engine->Dll(), {request});
    Hint(kOrders, text.empty() ? "改单已发出。" : "改单失败，" + text, !text.empty());
}

namespace {
void ShowFrozenPosition()
{
    MessageBox(0, "现有的平仓委托还未成交，持仓被冻结，不可平仓。", "提示", MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
}

// With positions in the list but none selected, asks the user to select those to act on.
void AskToSelectPositions(int positionRows, const char* action)
{
    // With an empty position list there is nothing to select, so the button stays silent.
    if (positionRows > 0)
        MessageBox(0, std::string("请先选中需要") + action + "的合约。按住 Ctrl 键可进行多选。  ", "提示",
                   MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
}
}  // namespace

// Closes the position of the row. With fastClosePosition the closing steps are queued and run at
// once; otherwise the order entry is only filled and the user sends the order.
void TTradePanel::XPListView3DblClick(int row)
{
    const InvestorPosition_Lite* p = Positions->Record(row);
    if (!p || !m_engine)
        return;
    // What counts is the volume still available, not the size of the position: lots held by
    // working close orders cannot be closed again, so at 0 the user is told that the position is
    // frozen.
    const int available = trading::AvailableVolume(*p);
    if (available <= 0) {
        ShowFrozenPosition();
        return;
    }
    if (p->direction != '2' && p->direction != '3')
        return;
    Hint(kPositions, "提示: 双击持仓合约即可平仓", false);
    if (m_settings.fastClosePosition) {
        // The steps work on the engine's array, so the row is translated to its record index; the
        // two differ as soon as the list shows the positions in another order.
        QueueTasks(tradepanel::QuickCloseSteps(m_engine->Positions(), {Positions->RecordIndex(row)}).steps);
        return;
    }
    // The side flag is true for direction '3' and false for '2', so the loaded order is opposite
    // to the position.
    Entry->LoadOrder(std::string(trading::FieldText(p->code)), p->direction == '3',
                     p->positionDate == 2 ? tradepanel::kCloseToday : tradepanel::kClose, p->hedge == '3', available);
}

void TTradePanel::OnPositionCloseClick()
{
    if (!m_engine)
        return;
    Hint(kPositions, "提示: 双击持仓合约即可平仓", false);
    const std::vector<int> selected = SelectedRecords(XPListView3);
    if (selected.empty()) {
        AskToSelectPositions(Positions->rowCount(), "平仓");
        return;
    }
    const tradepanel::QuickClose close = tradepanel::QuickCloseSteps(m_engine->Positions(), selected);
    // The frozen message comes up only when nothing at all was queued. With two positions selected
    // and one of them frozen, the other is closed and no box appears.
    if (!QueueTasks(close.steps) && close.frozen > 0)
        ShowFrozenPosition();
}

// Runs like OnPositionCloseClick but with the steps of a reversal, and it reports frozen positions
// under the same condition.
void TTradePanel::OnPositionReverseClick()
{
    if (!m_engine)
        return;
    Hint(kPositions, "提示: 双击持仓合约即可平仓", false);
    const std::vector<int> selected = SelectedRecords(XPListView3);
    if (selected.empty()) {
        AskToSelectPositions(Positions->rowCount(), "反手");
        return;
    }
    const tradepanel::QuickClose reverse = tradepanel::QuickReverseSteps(m_engine->Positions(), selected);
    if (!QueueTasks(reverse.steps) && reverse.frozen > 0)
        ShowFrozenPosition();
}

// Hands steps to the task page's runner. False means that no step was taken, whether there is no
// task page or runner, the list was empty or the runner refused every step; the callers use it to
// decide whether to show a message.
bool TTradePanel::QueueTasks(const std::vector<OrderScript>& steps)
{
    TOrderScriptRunner* runner = m_taskPage ? m_taskPage->Runner() : nullptr;
    if (!runner)
        return false;
    bool queued = false;
    // Add stands on the left of the || so that it is called for every step. The other way round,
    // the first success would skip all the steps after it.
    for (const OrderScript& step : steps)
        queued = runner->Add(step) || queued;  // a step the array cannot take is not queued
    // The runner is started once, after all the steps are in.
    if (queued)
        m_taskPage->Run();
    return queued;
}

void TTradePanel::OnPositionLockClick()
{
    if (!m_engine)
        return;
    Hint(kPositions, "提示: 双击持仓合约即可平仓", false);
    const std::vector<int> selected = SelectedRecords(XPListView3);
    if (selected.empty()) {
        AskToSelectPositions(Positions->rowCount(), "锁仓");
        return;
    }
    // Locking yields a plain list of steps without a count of frozen positions, so no frozen
    // message can follow here.
    QueueTasks(tradepanel::QuickLockSteps(m_engine->Positions(), selected));
}

void TTradePanel::XPButton40Click() { QuickOrderAction(tradepanel::QuickAction::Close, "平仓"); }
void TTradePanel::XPButton26Click() { QuickOrderAction(tradepanel::QuickAction::Reverse, "反手"); }
void TTradePanel::XPButton41Click() { QuickOrderAction(tradepanel::QuickAction::Lock, "锁仓"); }

// Common part of the three quick buttons above the order list. The steps come from the selected
// orders; if none can be queued, the user is asked to select filled opening orders. That one
// message covers both an empty selection and a selection without a usable order.
void TTradePanel::QuickOrderAction(tradepanel::QuickAction action, const char* verb)
{
    if (!m_engine)
        return;
    const TTradeEngine* engine = m_engine;
    // Tells the step builder whether a contract's exchange needs today's positions closed
    // separately. A code that is not among the engine's contracts counts as no.
    const auto closeToday = [engine](const char* code) {
        const CContractInfo* c = trading::FindContract(engine->Contracts(), code);
        return c && engine->IsCloseTodayContract(c->exchange);
    };
    if (!QueueTasks(tradepanel::QuickOrderSteps(m_engine->Orders(), SelectedRecords(XPListView1), action, closeToday)))
        MessageBox(0, std::string("请先选中需要") + verb + "的“已成交开仓委托”。按住 Ctrl 键可进行多选。  ", "提示",
                   MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
}

// All the refresh buttons, those of the orders, the positions and the trades, end here, and each
// starts with the query of the orders. Without a log-in the click does nothing.
void TTradePanel::XPButton4Click()
{
    if (!m_engine || !m_engine->LoggedIn())
        return;
    // Only one refresh runs at a time; a click during a running one gets this message and sends no
    // further query.
    if (m_refreshing) {
        MessageBox(0,
                   "前次查询尚未完成，请稍后重试。\r\n\r\n建议：当日委托、当日成交和持仓均为自动刷新，通常您无需手工刷新，"
                   "更不必频繁刷新。  ",
                   "提示", MB_OK | MB_ICONWARNING | MB_TOPMOST);
        return;
    }
    const int rc = m_engine->Dll().QueryOrder();
    if (rc != 0) {
        Hint(kOrders, "查询当日委托失败 (" + std::to_string(rc) + ") ", true);
        return;
    }
    // Set only after the query went out. Were it set before, a failed query would leave it on with
    // no reply coming, and the next click would be turned away.
    m_refreshing = true;
    Hint(kOrders, "正在查询当日委托...", false);
}
