/*
 * Gives every pane of a multi-view page its common behaviour: registration with the host, the
 * button box, the context menu and empty versions of the hooks that derived views override. The
 * constructor registers the pane and shows it; the later kMsgPanePlaced message triggers
 * AfterCreate. User commands are not carried out here but posted to the host with the pane's
 * pointer, and the host decides what happens. Host and button box can both be null, so they are
 * tested before use.
 */
#include "views/multi_view_child.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "views/multi_view_main.h"
#include "views/mv_cmd_box.h"
#include "views/split_node.h"
#include "views/view_colors.h"

namespace views {
namespace {
int32_t g_nextPaneId = 1;
}

int32_t NextPaneId()
{
    const int32_t id = g_nextPaneId;
    // Ids run 1, 17, 33 and so on. The counter has no lock, which relies on widgets being created
    // on the GUI thread.
    g_nextPaneId += 16;
    return id;
}
}  // namespace views

TMultiViewChild::TMultiViewChild(TMultiViewMain* host, std::shared_ptr<MVCDATA_12> layout,
                                 std::shared_ptr<TViewHistory> history, SplitNode* node)
    : QWidget(host), m_node(node), m_host(host)
{
    // Qt no longer clears the background with this attribute, so a paintEvent must fill the whole
    // rectangle, as the one below does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    setFont(f);
    // A history passed in is shared with its other holders; otherwise the pane starts its own.
    m_history = history ? std::move(history) : std::make_shared<TViewHistory>(kHistoryCapacity);
    m_paneId = views::NextPaneId();
    // From here on m_layout is not null, which the read of its linked field right after relies on.
    if (!layout) {
        layout = std::make_shared<MVCDATA_12>();
        MVCDATA_12::InitNewPane(layout.get());
    }
    m_layout = std::move(layout);
    m_linked = m_layout->linked != 0;
    m_attr.kind = kViewEmpty;
    m_hwnd = RegisterMessageTarget(this);
    // The derived part does not exist yet, so a virtual call on the pane from within AddPane would
    // reach this class's version.
    if (m_host)
        m_host->AddPane(this);
    BuildMenu();
    // The box starts with the single button kind 1; SetZoomedFlag swaps it for 2 while the pane is
    // zoomed.
    const int32_t kinds[1] = {1};
    m_cmdBox = new TMVCmdBox(this, kinds, 1);
    m_cmdBox->SetBackground(views::ThemeColor(views::kColorBackground));
    m_cmdBox->Refresh();
    // Qt keeps a child added to an already visible parent hidden until it is shown explicitly.
    show();
}

TMultiViewChild::~TMultiViewChild()
{
    UnregisterMessageTarget(m_hwnd);
    // The derived part is already destroyed here, so RemovePane can count on no more than this
    // base class.
    if (m_host)
        m_host->RemovePane(this);
}

int TMultiViewChild::Notify(int, STKPTR, int, const void*) { return 0; }
void TMultiViewChild::Print() {}
void TMultiViewChild::AfterCreate() {}

void TMultiViewChild::SetPageTabNames(std::vector<std::string>) {}

void TMultiViewChild::ApplyColors()
{
    if (m_cmdBox) {
        m_cmdBox->SetBackground(views::ThemeColor(views::kColorBackground));
        m_cmdBox->Refresh();
    }
    update();
}

void TMultiViewChild::CollectVisibleStocks(EArray<STKMS>*) {}
void TMultiViewChild::OnPaneActivate() {}
void TMultiViewChild::OnPaneDeactivate() {}
void TMultiViewChild::UpdateMenuHotkeys() {}
void TMultiViewChild::CollectOwnData(MVCDATA_12*) {}

void TMultiViewChild::ToggleTickMode()
{
    m_attr.viewFlags ^= kViewFlagTickMode;
    update();
}

void TMultiViewChild::StepKey(int) {}
void TMultiViewChild::AddHistoryDay(uint32_t) {}

void TMultiViewChild::SetZoomedFlag(bool on)
{
    m_zoomed = on;
    // Touches the first button only if it is one of the zoom pair, so a box that begins with
    // another kind keeps it.
    if (m_cmdBox && m_cmdBox->Count() > 0 && (m_cmdBox->Kind(0) == 1 || m_cmdBox->Kind(0) == 2)) {
        m_cmdBox->SetKind(0, on ? 2 : 1);
        m_cmdBox->Refresh();
    }
}

void TMultiViewChild::Activate()
{
    if (!m_host)
        return;
    // The first click only makes the pane active; the focus and PaneActivated steps below are for
    // a pane that already was.
    if (!m_active) {
        m_host->SetActivePane(this);  // the host tells the main window
        return;
    }
    // The trend, K-line and ranking views take the keyboard on a second click.
    if (Kind() == kViewTrend || Kind() == kViewKLine || Kind() == kViewRanking)
        setFocus();
    m_host->PaneActivated(this, true);
}

LRESULT TMultiViewChild::WindowProc(UINT msg, WPARAM, LPARAM)
{
    if (msg == kMsgPanePlaced) {
        // A repeated message must not run AfterCreate again. The flag is set before the call, so a
        // nested one returns here too.
        if (m_placed)
            return 0;
        m_placed = true;
        if (m_host) {
            m_host->update();
            for (TMultiViewChild* p : m_host->Panes())
                if (p != this)
                    p->update();
        }
        ++m_afterCreateCount;
        AfterCreate();
        if (m_host && m_host->MainWindow())
            PostMessage(m_host->MainWindow(), kMsgRebuildPushList, 0, 0);
        return 0;
    }
    // Drops only the button box; the pane itself lives on until its owner deletes it.
    if (msg == WM_CLOSE) {
        DestroyCmdBox();
        return 0;
    }
    return 0;
}

// Grows with the pane up to a limit: width 100 gives 70, width 180 gives 150, and wider panes stay
// at 150.
int TMultiViewChild::HintRight(int clientWidth) { return clientWidth <= 180 ? clientWidth - 30 : 150; }

void TMultiViewChild::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const COLORREF bg = views::ThemeColor(views::kColorBackground);
    p.fillRect(rect(), views::ToQColor(bg));
    // Other kinds get only the background from this class.
    if (Kind() != kViewEmpty)
        return;
    const QColor inverse = views::ToQColor(bg ^ 0xFFFFFF);
    const QString hint = QStringLiteral("点击鼠标右键，在弹出的菜单中指定窗口内容。");
    const int right = HintRight(width());
    // At widths up to 45 no room is left right of the 15 pixel margin, so no hint is drawn.
    if (right <= 15)
        return;
    // The height of 1000 is just room for measuring the wrapped text; it is then cut to the used
    // height, so the frame fits closely around it.
    QRect box(15, 15, right - 15, 1000);
    const QRect used = p.fontMetrics().boundingRect(box, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, hint);
    box.setHeight(used.height());
    p.setPen(inverse);
    p.drawText(box, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, hint);
    p.setBrush(Qt::NoBrush);
    p.drawRect(box.adjusted(-5, -5, 5, 5));
}

void TMultiViewChild::resizeEvent(QResizeEvent*)
{
    MoveCmdBox();
    update();
}

void TMultiViewChild::moveEvent(QMoveEvent*) { MoveCmdBox(); }

void TMultiViewChild::MoveCmdBox()
{
    // Keeps the box at the right edge, 16 pixels per button plus 1: one button in a pane 400 wide
    // goes to x = 383.
    if (m_cmdBox)
        m_cmdBox->Move(width() - 16 * m_cmdBox->Count() - 1, 1);
}

void TMultiViewChild::DestroyCmdBox()
{
    delete m_cmdBox;
    // Cleared so that a second call, from WM_CLOSE and then closeEvent, deletes null and does
    // nothing, and the other methods see that the box is gone.
    m_cmdBox = nullptr;
}

void TMultiViewChild::mousePressEvent(QMouseEvent* event)
{
    // Only the left button activates; a right click leaves the active pane as it is.
    if (event->button() == Qt::LeftButton)
        Activate();
    QWidget::mousePressEvent(event);
}

void TMultiViewChild::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_menu)
        return;
    MenuPopup();
    m_menu->popup(event->globalPos());
}

void TMultiViewChild::closeEvent(QCloseEvent* event)
{
    DestroyCmdBox();
    QWidget::closeEvent(event);
}

void TMultiViewChild::PostToHost(UINT msg)
{
    // The message carries the raw pane pointer and is handled later, so the pane must still exist
    // by then, or the receiver must check it first.
    if (m_host)
        PostMessage(m_host->Handle(), msg, 0, reinterpret_cast<LPARAM>(this));
}

void TMultiViewChild::BuildMenu()
{
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("MVCPM1"));
    QMenu* shift = m_menu->addMenu(QStringLiteral("变换画面(&P)"));
    shift->setObjectName(QStringLiteral("NMVCShift"));
    // The message number is captured by value because the lambda outlives this call; passing this
    // as context ends the connection along with the pane.
    auto add = [this](QMenu* menu, const char* name, const QString& caption, UINT msg) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, msg] { PostToHost(msg); });
        return a;
    };
    add(shift, "NMVCReport", QStringLiteral("报价画面(&P)"), kMsgShowReport);
    shift->addSeparator();
    add(shift, "NMVCTick", QStringLiteral("闪电图(&T)"), kMsgShowTick);
    add(shift, "NMVCMin", QStringLiteral("分时图(&M)"), kMsgShowMinute);
    add(shift, "NMVCDay", QStringLiteral("K线图(&K)"), kMsgShowKLine);
    shift->addSeparator();
    add(shift, "NMVCBG", QStringLiteral("背景资料(&B)"), kMsgShowF10);
    add(shift, "NMVCNEWS", QStringLiteral("新闻画面(&N)"), kMsgShowNews);
    m_menu->addSeparator();
    m_zoomAction = m_menu->addAction(QStringLiteral("放大          F7"));
    m_zoomAction->setObjectName(QStringLiteral("NMVCZoom"));
    m_zoomAction->setVisible(false);
    // The message is chosen at the click, not when the menu is built, so it follows the current
    // zoom state just as the caption from MenuPopup does.
    connect(m_zoomAction, &QAction::triggered, this,
            [this] { PostToHost(m_zoomed ? kMsgRestorePane : kMsgZoomPane); });
    QMenu* split = m_menu->addMenu(QStringLiteral("切分窗口(&D)"));
    split->setObjectName(QStringLiteral("NMVCSplit"));
    add(split, "NHMVCSplit", QStringLiteral("横切(&H)"), kMsgSplitHorizontal);
    add(split, "NVMVCSplit", QStringLiteral("竖切(&V)"), kMsgSplitVertical);
    add(m_menu, "NMVCClose", QStringLiteral("关闭窗口      Ctrl+F4"), kMsgClosePane);
    // Also refreshes the caption when the menu is opened by some way other than contextMenuEvent;
    // running twice does no harm, as the text depends only on m_zoomed.
    connect(m_menu, &QMenu::aboutToShow, this, [this] { MenuPopup(); });
}

void TMultiViewChild::MenuPopup()
{
    if (m_zoomAction)
        m_zoomAction->setText(m_zoomed ? QStringLiteral("还原") : QStringLiteral("放大"));
}
