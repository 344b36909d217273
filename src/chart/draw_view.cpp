/*
 * Common base of the chart views: it supplies the context menu, broker-queue requests, printing
 * and the view's entry in the list of visible instruments. The constructor builds the menu once
 * and then fills in the hot-key captions; its commands go to the host as messages or to methods,
 * some of which derived charts override. A quote notice for the shown instrument may send a
 * broker-queue request through one requester shared by all views. A gate in each view holds back
 * further requests, and RepaintChartArea reports the answer to it.
 */
#include "chart/draw_view.h"

#include <QContextMenuEvent>
#include <QDate>
#include <QMenu>
#include <QPainter>

#ifdef VEMO_HAVE_PRINT_SUPPORT
#include <QPrintDialog>
#include <QPrinter>
#endif

#include "market/data_agent.h"
#include "platform/message_box.h"
#include "platform/tick.h"
#include "views/report_hotkeys.h"
#include "views/report_host.h"
#include "views/multi_view_main.h"
#include "views/report_fields.h"
#include "views/view_colors.h"

namespace chart {
namespace {
// A function-local static is built on first use, so the requester can be installed at any point of
// start-up. Until then it is an empty function, which RequestBrokerQueue tests for.
BrokerQueueRequester& Requester()
{
    static BrokerQueueRequester requester;
    return requester;
}
}  // namespace

void SetBrokerQueueRequester(BrokerQueueRequester requester) { Requester() = std::move(requester); }
}  // namespace chart

namespace {
constexpr int kBrokerQueueMarketKind = 6;

// Commands of the hot-key table behind the menu items.
constexpr int kHotKeyTick = 1;
constexpr int kHotKeyDetail = 28;
constexpr int kHotKeyDistribution = 30;
constexpr int kHotKeyChartSwitch = 36;
constexpr int kHotKeyNews = 44;
constexpr int kHotKeyFavourites = 65;
constexpr int kHotKeyInfoWindow = 66;
constexpr int kHotKeyAlarm = 81;
}  // namespace

TDrawView::TDrawView(TMultiViewMain* host, const VIEW_ATTR_12* record, std::shared_ptr<MVCDATA_12> layout,
                     std::shared_ptr<TViewHistory> history, SplitNode* node)
    : TChildView(host, record, std::move(layout), std::move(history), node)
{
    BuildPopupMenu();
    // The menu must exist by now, since this sets texts on its actions. The qualified name shows
    // that an override in a derived chart does not run during construction.
    TDrawView::UpdateMenuHotkeys();
}

TDrawView::~TDrawView()
{
    // An id below 0 means no subscription. Looping over the addresses lets each member be reset to
    // -1 once it is released.
    for (int32_t* id : {&MinuteAgentId, &TradeAgentId, &TickAgentId}) {
        if (*id >= 0)
            CDataAgent::Unsubscribe(*id, uintptr_t(Handle()), 0);
        *id = -1;
    }
}

// The menu is a child of the view and is deleted with it. Captions that name a hot key are only
// initial texts here; UpdateMenuHotkeys replaces them.
void TDrawView::BuildPopupMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto add = [this](QMenu* menu, const char* name, const QString& caption) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    auto post = [this](QAction* a, UINT msg) { connect(a, &QAction::triggered, this, [this, msg] { PostToHost(msg); }); };
    Back = add(PopupMenu1, "Back", QStringLiteral("后退          ESC"));
    connect(Back, &QAction::triggered, this, [this] { PostToHost(kMsgGoBack); });
    Changeform = PopupMenu1->addMenu(QStringLiteral("变换画面(&G)"));
    Changeform->setObjectName(QStringLiteral("Changeform"));
    Repfm = add(Changeform, "Repfm", QStringLiteral("报价画面(&P)"));
    post(Repfm, kMsgShowReport);
    Tickfm = add(Changeform, "Tickfm", QStringLiteral("闪电图        0"));
    post(Tickfm, kMsgShowTick);
    Minfm = add(Changeform, "Minfm", QStringLiteral("分时图(&M)"));
    post(Minfm, kMsgShowMinute);
    Keckfm = add(Changeform, "Keckfm", QStringLiteral("K线图         F5"));
    post(Keckfm, kMsgShowKLine);
    Newsfm = add(Changeform, "Newsfm", QStringLiteral("新闻资讯      F9"));
    post(Newsfm, kMsgShowNews);
    Changeform->addSeparator();
    Detailfm = add(Changeform, "Detailfm", QStringLiteral("成交报表      F1"));
    // ShowSubView is virtual and empty in this class, so the command acts only in a chart that
    // overrides it.
    connect(Detailfm, &QAction::triggered, this, [this] { ShowSubView(28); });
    Barfm = add(Changeform, "Barfm", QStringLiteral("价量分布      F2"));
    connect(Barfm, &QAction::triggered, this, [this] { ShowSubView(30); });
    AddBk = add(PopupMenu1, "AddBk", QStringLiteral("加入自选      Ctrl+Z"));
    connect(AddBk, &QAction::triggered, this, [this] { ChooseBlockDialog(this, m_attr.Key()); });
    A2 = add(PopupMenu1, "A2", QStringLiteral("加入预警(&A)"));
    A2->setEnabled(false);  // no alarm engine in this build
    PopupMenu1->addSeparator();
    N6 = PopupMenu1->addMenu(QStringLiteral("视图组合(&N)"));
    N6->setObjectName(QStringLiteral("N6"));
    N7 = add(N6, "N7", QStringLiteral("一图组合(&1)"));
    N8 = add(N6, "N8", QStringLiteral("二图组合(&2)"));
    N9 = add(N6, "N9", QStringLiteral("三图组合(&3)"));
    N10 = add(N6, "N10", QStringLiteral("四图组合(&4)"));
    for (QAction* a : {N7, N8, N9, N10})
        a->setCheckable(true);
    PopupMenu1->addSeparator();
    N5 = add(PopupMenu1, "N5", QStringLiteral("信息窗口      Ctrl+L"));
    N5->setCheckable(true);
    N5->setEnabled(false);  // the info window is not part of this build
    N4 = PopupMenu1->addSeparator();
    NSync = add(PopupMenu1, "NSync", QStringLiteral("联动(&S)"));
    NSync->setCheckable(true);
    // Qt emits triggered for a user's choice but not for setChecked, so PopupMenu1Popup can
    // refresh the tick without calling SetLinked again.
    connect(NSync, &QAction::triggered, this, [this](bool on) { SetLinked(on); });
    prt = add(PopupMenu1, "prt", QStringLiteral("打印(&P)"));
    connect(prt, &QAction::triggered, this, [this] { Print(); });
    // The page's own pane commands (zoom, split, close) stay reachable from a chart pane.
    if (QMenu* pane = PaneMenu()) {
        PopupMenu1->addSeparator();
        pane->setTitle(QStringLiteral("窗口(&W)"));
        PopupMenu1->addMenu(pane);
    }
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { PopupMenu1Popup(); });
    // The former pane menu has to be fetched and nested above before this call puts PopupMenu1 in
    // its place.
    SetPaneMenu(PopupMenu1);
}

void TDrawView::PopupMenu1Popup()
{
    NSync->setChecked(IsLinked());
    Minfm->setVisible(true);
}

// popup returns at once instead of waiting for a choice; the position is in global screen
// coordinates.
void TDrawView::ShowPopupMenu(int screenX, int screenY) { PopupMenu1->popup(QPoint(screenX, screenY)); }

void TDrawView::contextMenuEvent(QContextMenuEvent* event)
{
    Activate();
    ShowPopupMenu(event->globalPos().x(), event->globalPos().y());
}

void TDrawView::UpdateMenuHotkeys()
{
    Tickfm->setText(HotKeyCaption("闪电图        %s", kHotKeyTick));
    Keckfm->setText(HotKeyCaption("K线图         %s", kHotKeyChartSwitch));
    Newsfm->setText(HotKeyCaption("新闻资讯      %s", kHotKeyNews));
    Detailfm->setText(HotKeyCaption("成交报表      %s", kHotKeyDetail));
    Barfm->setText(HotKeyCaption("价量分布      %s", kHotKeyDistribution));
    AddBk->setText(HotKeyCaption("加入自选      %s", kHotKeyFavourites));
    // Without a hot key the caption falls back to the plain text with its mnemonic, rather than
    // leaving an empty key column.
    A2->setText(HasHotKeyText(kHotKeyAlarm) ? HotKeyCaption("加入预警      %s", kHotKeyAlarm) : QStringLiteral("加入预警(&A)"));
    N5->setText(HotKeyCaption("信息窗口      %s", kHotKeyInfoWindow));
    TChildView::UpdateMenuHotkeys();
}

// Only notice code 0 for this view's own instrument leads to a request; the result is 1 in every
// case.
int TDrawView::Notify(int code, STKPTR stock, int param, const void* data)
{
    if (code == 0 && stock == m_attr.Key() && report::FactsOf(stock).marketKind == kBrokerQueueMarketKind)
        RequestBrokerQueue();
    (void)param;
    (void)data;
    return 1;
}

void TDrawView::RequestBrokerQueue()
{
    const chart::BrokerQueueRequester& requester = chart::Requester();
    // The requester is tested first: opening the gate with nobody to send the request would mark
    // one as outstanding that no reply can end.
    if (requester && BrokerQueueGate.TryOpen(GetTickCount()))
        requester(m_attr.Key());
}

// An override has to call this or report the answer to the gate itself, otherwise the gate is
// never told that the request was answered.
void TDrawView::RepaintChartArea()
{
    BrokerQueueGate.Answered();
    update();
}

void TDrawView::Print()
{
#ifdef VEMO_HAVE_PRINT_SUPPORT
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Both bits are set while grab renders the view, so paint code can tell that it draws for the
    // printer. Afterwards only the repaint bit remains, so the next presentation draws the screen
    // picture afresh. A cancelled dialog leaves the state untouched.
    PrintState = 3;
    // Format_RGB32 stores four bytes per pixel, which the QRgb row pointer below relies on.
    QImage picture = grab().toImage().convertToFormat(QImage::Format_RGB32);
    PrintState = 2;
    if (picture.isNull()) {
        MessageBox(Handle(), "系统资源不足，打印失败。  ", "错误", MB_OK | MB_ICONERROR | MB_TOPMOST);
        return;
    }
    // Background colours become white, everything else black.
    const QRgb backgrounds[] = {views::ToQColor(views::ThemeColor(1)).rgb(), views::ToQColor(views::ThemeColor(17)).rgb(),
                                views::ToQColor(views::ThemeColor(34)).rgb(), views::ToQColor(views::ThemeColor(63)).rgb(),
                                views::ToQColor(views::ThemeColor(64)).rgb()};
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            bool back = false;
            // The mask drops the top byte, so only red, green and blue are compared. The match is
            // exact: a shade even one step away from a background turns black.
            for (QRgb b : backgrounds)
                back = back || (row[x] & 0xFFFFFF) == (b & 0xFFFFFF);
            row[x] = back ? 0xFFFFFFFF : 0xFF000000;
        }
    }
    QPainter p(&printer);
    const QRect page = p.viewport();
    const bool pageWide = page.width() > page.height();
    // Turned when page and picture differ in orientation: a 1000x800 picture on a 2000x3000 page
    // becomes 800x1000.
    if (pageWide != (picture.width() > picture.height()))
        picture = picture.transformed(QTransform().rotate(90));
    const int mx = page.width() / 20;
    const int my = page.height() / 20;
    const QRect area(mx, my, page.width() - 2 * mx, page.height() - 2 * my);
    // The smaller ratio keeps the proportions and fits both sides. In that example the margins are
    // 100 and 150, the area is 1800x2700 and the ratios are 2.25 and 2.7, so the picture is drawn
    // 1799x2249.
    const double f = std::min(double(area.width()) / picture.width(), double(area.height()) / picture.height());
    QFont heading(QStringLiteral("宋体"));
    heading.setPixelSize(48);
    p.setFont(heading);
    p.setPen(Qt::black);
    // The y given to drawText is the baseline; at least 48 leaves room for the 48-pixel letters
    // when the margin is small.
    p.drawText(mx, std::max(my - 56, 48), QStringLiteral("%1年").arg(QDate::currentDate().year()));
    p.drawImage(QRect(area.left(), area.top(), int(picture.width() * f) - 1, int(picture.height() * f) - 1), picture);
    p.end();
    update();
#else
    MessageBox(Handle(), "准备打印时出现错误。  ", "错误", MB_OK | MB_ICONERROR | MB_TOPMOST);
#endif
}

void TDrawView::CollectVisibleStocks(EArray<STKMS>* list)
{
    // A list that already holds 256 entries is left as it is, and this view's instrument is then
    // not included.
    if (!list || list->Count() >= 256)
        return;
    const STKPTR key = m_attr.Key();
    if (key.market == 255 || !report::ReportHost()->HasMarketRight(key.market, key.cls))
        return;
    // Entries carry only market and index; the class is needed just for the rights check.
    // Comparing them keeps an instrument shown in two panes from being listed twice.
    const STKMS ms {key.market, key.index};
    for (int i = 0; i < list->Count(); ++i)
        if ((*list)[i] == ms)
            return;
    list->Add(ms);
}
