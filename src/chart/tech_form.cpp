/*
 * Feeds and steers the chart: it fills each pane with a chain of indicators, builds the menus, and
 * turns menu choices, host notifications and agent messages into changes of the chart's state. A
 * change that affects the data runs through LoadBars, RecalcIndicators, PaintChart and
 * PresentChart in that order, because each step works on the result of the one before. A change of
 * appearance alone, such as zoom, scrolling, coordinates or inversion, needs just the last two.
 * m_attr holds the instrument, period and indicator names these steps share, so it is written
 * before they run.
 */
#include "chart/tech_form.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <strings.h>

#include <QActionGroup>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>

#include "chart/chart_style.h"
#include "formula/vm_index.h"
#include "info/info_link_dlg.h"
#include "formula/vm_index_manager.h"
#include "market/data_agent.h"
#include "platform/profile.h"
#include "views/multi_view_main.h"
#include "views/report_fields.h"
#include "views/report_hotkeys.h"
#include "views/view_colors.h"

namespace {

// The hook is a function-local static, so it exists from its first use whatever the order of
// initialisation. It is returned by reference because SetChartQuestion assigns through it; an
// empty function means the message box is used.
chart::ChartQuestion& QuestionHook()
{
    static chart::ChartQuestion question;
    return question;
}

bool AskChartQuestion(const QString& caption, const QString& text)
{
    if (QuestionHook())
        return QuestionHook()(caption, text);
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    return box.exec() == QMessageBox::Yes;
}

constexpr UINT kMsgIndicatorChanged = 2125;
constexpr UINT kMsgIndicatorParams = 2126;

// A period item: its code, its name, the form's caption, the caption with the configured hot key
// of its command (number in the hot-key table).
struct PeriodItem {
    uint8_t code;
    const char* name;
    const char* caption;
    const char* hotKeyFormat;
    int hotKey;
};
// The order of the rows is the order of the menu, and UpdateMenuHotkeys pairs rows with
// m_periodItems by index, so a row may move but the two must be filled alike. The codes do not
// follow the menu order: code 3 stands ninth. Each code must stay unique, since SyncPeriodMenus
// checks items by it.
constexpr PeriodItem kPeriodItems[] = {
    {1, "N16", "1分钟       1", "1分钟     %s", 2},       {2, "N31", "3分钟", "3分钟     %s", 3},
    {4, "N51", "5分钟       2", "5分钟     %s", 4},       {5, "N151", "15分钟      3", "15分钟    %s", 5},
    {6, "N301", "30分钟      4", "30分钟    %s", 6},      {7, "N601", "60分钟      5", "60分钟    %s", 7},
    {13, "N1201", "120分钟", "120分钟   %s", 8},          {14, "N2401", "240分钟", "240分钟   %s", 9},
    {3, "N22", "任意分      M", "任意分    %s", 14},      {8, "N12", "日线        6", "日线      %s", 10},
    {9, "N13", "周线        7", "周线      %s", 11},      {10, "N14", "月线        8", "月线      %s", 12},
    {11, "N17", "季线        9", "季线      %s", 13},     {12, "N21", "任意天      D", "任意天    %s", 15},
};
static_assert(std::size(kPeriodItems) == 14);

// Commands of the hot-key table behind the chart's own items.
constexpr int kHotKeyForward = 70;
constexpr int kHotKeyBackward = 71;
constexpr int kHotKeyInversion = 73;

// Compares at most 16 bytes and ignores case, so a name that fills its 16-byte field without a
// terminating zero is still compared within bounds.
bool SameName(const char* a, const char* b) { return ::strncasecmp(a, b, 16) == 0; }

}  // namespace

// Order matters here: the pane count from LoadPaneIndicators is needed for the shares, the menus
// must exist before their captions are rewritten, and ApplyColors comes last because it colours
// the loaded indicators. No bars are loaded yet; AfterCreate does that.
TTechForm::TTechForm(QWidget*, TMultiViewMain* host, const VIEW_ATTR_12* record, std::shared_ptr<MVCDATA_12> layout,
                     std::shared_ptr<TViewHistory> history, SplitNode* node)
    : TDrawView(host, record, std::move(layout), std::move(history), node)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);  // the crosshair and the lines under the mouse follow moves without a button
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_zoomLevel = chartstyle::ReadZoomLevel();
    chartstyle::ReadOnce();
    if (m_attr.word336 < 1)
        m_attr.word336 = 1;
    RefreshInstrumentRecord();
    LoadPaneIndicators();
    // Without a layout the five values stay zero, and DefaultShares receives those zeros.
    float stored[5] = {};
    if (const MVCDATA_12* d = Layout().get())
        std::memcpy(stored, d->layoutValues, sizeof stored);
    chartgeo::DefaultShares(m_paneCount, stored, m_paneShares);
    // The last pane starts out selected, for example index 2 of 3; with a single pane it is the
    // main pane, index 0.
    m_selectedPane = m_paneCount < 2 ? 0 : m_paneCount - 1;
    BuildChartMenus();
    UpdateMenuHotkeys();
    ApplyColors();
}

// A negative m_agentId means there is no subscription to give back.
TTechForm::~TTechForm()
{
    if (m_agentId >= 0)
        CDataAgent::Unsubscribe(m_agentId, uintptr_t(Handle()), 0);
    m_agentId = -1;
}

// Copies the library's definition of the name into index, then loads the parameter values for the
// current period, so m_attr.periodCode must already be set. False means there is no library or it
// could not supply the name; the caller then decides on a substitute or drops the index.
bool TTechForm::FillIndicator(CVmIndex& index, const char* name)
{
    const CVmIndexManager* library = VmIndexManager();
    if (!library) {
        index.SetError("指标未定义", 0, 0);
        return false;
    }
    // One byte more than the longest name, all zero, so that a name using all 16 bytes still ends
    // in a zero.
    char key[17] = {};
    std::memcpy(key, name, ::strnlen(name, 16));
    if (!library->CopyIndex(key, &index))
        return false;
    index.LoadParamValues(m_attr.periodCode);
    return true;
}

// Gives each pane a head indicator owned by m_panes; overlays hang behind the main pane's head
// through the raw next pointers. The names and the count actually used are written back to m_attr,
// which therefore describes the panes even after a fallback.
void TTechForm::LoadPaneIndicators()
{
    const MVCDATA_12* layout = Layout().get();
    // A page's layout names the panes; a pane made without one takes the view record's.
    if (layout && layout->chartWindows != 0) {
        m_paneCount = chartgeo::ClampPaneCount(layout->chartWindows);
        std::memcpy(m_attr.indicatorNames, layout->indicatorNames, sizeof m_attr.indicatorNames);
    } else {
        m_paneCount = chartgeo::ClampPaneCount(m_attr.indicatorCount);
    }
    m_attr.indicatorCount = m_paneCount;
    for (uint32_t i = 0; i < m_paneCount; ++i) {
        m_panes[i] = std::make_unique<CVmIndex>();
        char* name = m_attr.indicatorNames[i];
        // An indicator that cannot be filled is replaced by K in the main pane or VOL in a
        // sub-pane, in a fresh object so nothing of the failed attempt remains. Should the
        // substitute fail too, the pane still holds an object, so the pointer is never null for
        // the panes counted.
        if (!FillIndicator(*m_panes[i], name)) {
            std::memset(name, 0, 16);
            std::strcpy(name, i == 0 ? "K" : "VOL");
            m_panes[i] = std::make_unique<CVmIndex>();
            FillIndicator(*m_panes[i], name);
        }
    }
    CVmIndex* head = m_panes[0].get();
    head->refLineCount = 0;
    CVmIndex* tail = head;
    // The overlay names are used only when the first byte of overlayKeys is 255. The loop ends at
    // the first empty name, while a name that cannot be filled is skipped and the chain goes on
    // with the next.
    const bool overlays = layout && layout->overlayKeys[0][0] != 255;
    for (int k = 0; layout && !overlays && k < 8 && layout->overlayNames[k][0]; ++k) {
        auto extra = std::make_unique<CVmIndex>();
        if (FillIndicator(*extra, layout->overlayNames[k])) {
            tail->next = extra.release();
            tail = tail->next;
        }
    }
    // MA is added behind the last overlay only if the main pane shows K and the chain has no MA
    // already; otherwise the average would be drawn twice.
    if (chartstyle::Settings().maOnK && SameName(m_attr.indicatorNames[0], "K")) {
        bool shown = false;
        for (const CVmIndex* n = head->next; n; n = n->next)
            shown = shown || SameName(n->name, "MA");
        auto ma = std::make_unique<CVmIndex>();
        if (!shown && FillIndicator(*ma, "MA"))
            tail->next = ma.release();
    }
}

// Within a pane, the number returned for one indicator is the starting number for the next, so
// overlays continue the colour sequence of the head. Each pane starts again at 3.
void TTechForm::ApplyDefaultColours()
{
    for (uint32_t i = 0; i < m_paneCount; ++i) {
        int n = 3;
        for (CVmIndex* index = m_panes[i].get(); index; index = index->next)
            n = index->SetDefaultColors(n, m_scheme);
    }
}

// The settings are reread first and m_scheme is filled before ApplyDefaultColours, which picks
// from it. Theme colours count from 1, the scheme from 0: m_scheme[0] takes colour 1 and
// m_scheme[63] colour 64.
void TTechForm::ApplyColors()
{
    chartstyle::Reread();
    TDrawView::ApplyColors();
    for (int i = 0; i < 64; ++i)
        m_scheme[i] = views::ThemeColor(i + 1);
    m_paneFont = chartstyle::SchemeFont(6, 12);
    m_axisFont = chartstyle::SchemeFont(7, 12);
    m_titleFont = chartstyle::SchemeFont(16, 14);
    m_boxFont = chartstyle::SchemeFont(10, 12);
    StyleCursor();
    ApplyDefaultColours();
    FormResize();
}

// The handlers hang on triggered, which Qt emits for a user's choice but not for setChecked. The
// setters can therefore set the check marks themselves without being called again.
void TTechForm::BuildChartMenus()
{
    N1 = new QMenu(QStringLiteral("变换周期(&C)"), PopupMenu1);
    N1->setObjectName(QStringLiteral("N1"));
    auto* periods = new QActionGroup(N1);
    for (const PeriodItem& item : kPeriodItems) {
        QAction* a = N1->addAction(QString::fromUtf8(item.caption));
        a->setObjectName(QString::fromLatin1(item.name));
        a->setCheckable(true);
        a->setData(int(item.code));
        periods->addAction(a);
        m_periodItems.push_back(a);
        const uint8_t code = item.code;
        connect(a, &QAction::triggered, this, [this, code] {
            int32_t length = m_attr.word336;
            // Codes 3 and 12 are the periods of N minutes and N days, so they ask for N first,
            // offering the present length. The other periods pass the present length on unchanged.
            if (code == 3 || code == 12) {
                bool ok = false;
                length = QInputDialog::getInt(this, code == 3 ? QStringLiteral("任意分") : QStringLiteral("任意天"),
                                              QStringLiteral("周期长度"), std::max(m_attr.word336, 1), 1, 1000, 1, &ok);
                // The click has already moved the check mark to this item; on cancel it is put
                // back to the period still in force.
                if (!ok) {
                    SyncPeriodMenus();
                    return;
                }
            }
            SetPeriod(code, length);
        });
    }
    NWeight = new QMenu(QStringLiteral("除权状态(&W)"), PopupMenu1);
    NWeight->setObjectName(QStringLiteral("NWeight"));
    auto* weights = new QActionGroup(NWeight);
    const std::pair<const char*, const char*> items[] = {
        {"N25", "不除权(&R)"}, {"N27", "前复权      Ctrl+V"}, {"N28", "后复权      Ctrl+B"}};
    QAction* created[3] = {};
    for (int i = 0; i < 3; ++i) {
        QAction* a = NWeight->addAction(QString::fromUtf8(items[i].second));
        a->setObjectName(QString::fromLatin1(items[i].first));
        a->setCheckable(true);
        weights->addAction(a);
        // The index is the mode itself: 0 none, 1 forward, 2 backward. The rows above and the
        // array in SetExRightsMode must keep this order.
        connect(a, &QAction::triggered, this, [this, i] { SetExRightsMode(i); });
        created[i] = a;
    }
    N25 = created[0];
    N27 = created[1];
    N28 = created[2];
    N25->setChecked(true);
    PopupMenu1->insertMenu(N4, N1);
    PopupMenu1->insertMenu(N4, NWeight);

    Nanaly = new QMenu(QStringLiteral("技术分析(&R)"), PopupMenu1);
    Nanaly->setObjectName(QStringLiteral("Nanaly"));
    C1 = Nanaly->addMenu(QStringLiteral("主图坐标(&C)"));
    C1->setObjectName(QStringLiteral("C1"));
    auto* coordinates = new QActionGroup(C1);
    const std::pair<const char*, const char*> coordinateItems[] = {
        {"V1", "数值坐标(&V)"}, {"P1", "百分比坐标(&P)"}, {"L1", "对数坐标(&L)"}};
    QAction* coordinateActions[3] = {};
    for (int i = 0; i < 3; ++i) {
        QAction* a = C1->addAction(QString::fromUtf8(coordinateItems[i].second));
        a->setObjectName(QString::fromLatin1(coordinateItems[i].first));
        a->setCheckable(true);
        coordinates->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] { SetCoordinateMode(i); });
        coordinateActions[i] = a;
    }
    V1 = coordinateActions[0];
    P1 = coordinateActions[1];
    L1 = coordinateActions[2];
    L1->setVisible(false);
    V1->setChecked(true);
    N36 = Nanaly->addMenu(QStringLiteral("坐标反转(&E)"));
    N36->setObjectName(QStringLiteral("N36"));
    N37 = N36->addAction(QStringLiteral("启用          Ctrl+R"));
    N37->setObjectName(QStringLiteral("N37"));
    N37->setCheckable(true);
    connect(N37, &QAction::triggered, this, [this] { ToggleInversion(); });
    N39 = N36->addAction(QStringLiteral("反转副图(&S)"));
    N39->setObjectName(QStringLiteral("N39"));
    N39->setCheckable(true);
    N39->setChecked(chartstyle::Settings().reverseSub);
    connect(N39, &QAction::triggered, this, [this] { ToggleReverseSub(); });
    // The setting is not a member of this form, so it can change without this menu item noticing;
    // the mark is refreshed each time the menu opens.
    connect(N36, &QMenu::aboutToShow, this, [this] { N39->setChecked(chartstyle::Settings().reverseSub); });
    PopupMenu1->insertMenu(N6->menuAction(), Nanaly);
    for (QAction* a : {N7, N8, N9, N10})
        a->setVisible(false);  // pane counts are set by the page
    SyncPeriodMenus();
}

// Replaces the fixed captions given in BuildChartMenus, so it must run after that: N27, N28 and
// N37 are used without a null check.
void TTechForm::UpdateMenuHotkeys()
{
    N37->setText(HotKeyCaption("启用          %s", kHotKeyInversion));
    N27->setText(HotKeyCaption("前复权      %s", kHotKeyForward));
    N28->setText(HotKeyCaption("后复权      %s", kHotKeyBackward));
    for (size_t i = 0; i < m_periodItems.size() && i < std::size(kPeriodItems); ++i)
        m_periodItems[i]->setText(HotKeyCaption(kPeriodItems[i].hotKeyFormat, kPeriodItems[i].hotKey));
    TDrawView::UpdateMenuHotkeys();
}

void TTechForm::SyncPeriodMenus()
{
    for (QAction* a : m_periodItems)
        a->setChecked(a->data().toInt() == m_attr.periodCode);
}

void TTechForm::AfterCreate()
{
    TDrawView::AfterCreate();
    ReadExRights();
    SubscribeAgents(0);
    LoadBars(true, true, 0);
    RecalcIndicators(nullptr, false);
    m_created = true;
    FormResize();
    PaintChart();
    PresentChart(false);
}

// Stores the shares of all panes but the last: with three panes shares[0] and shares[1] are set
// and the rest stay zero. Five floats are thus enough for six panes. The constructor reads the
// same field back through DefaultShares.
void TTechForm::CollectOwnData(MVCDATA_12* data)
{
    if (!data)
        return;
    data->chartWindows = m_paneCount;
    float shares[5] = {};
    for (uint32_t i = 0; i + 1 < m_paneCount && i < 5; ++i)
        shares[i] = float(m_paneShares[i]);
    std::memcpy(data->layoutValues, shares, sizeof shares);
}

LRESULT TTechForm::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_AGENT_DATA:
        OnAgentData(wParam, lParam);
        return 0;
    case kMsgIndicatorChanged:
    case kMsgIndicatorParams: {
        // A parameter change is skipped by the chart that sent it and by charts of another period.
        // For example, lParam 8 is ignored by a chart with period code 5, while lParam 0 concerns
        // every period.
        if (msg == kMsgIndicatorParams && (wParam == WPARAM(this) || (lParam != 0 && lParam != m_attr.periodCode)))
            return 0;
        // wParam is a pointer to the name here, so the message must be sent, not posted, or the
        // text must outlive its handling. A null pointer leaves changed null, and then every
        // indicator just reloads its parameters.
        const char* changed = msg == kMsgIndicatorChanged ? reinterpret_cast<const char*>(wParam) : nullptr;
        bool any = false;
        for (uint32_t i = 0; i < m_paneCount; ++i)
            for (CVmIndex* index = m_panes[i].get(); index; index = index->next) {
                if (changed && !SameName(index->name, changed))
                    continue;
                // The rest of the chain is unhooked while this one indicator is refilled and
                // hooked on again before the loop moves on, so the overlays behind it are kept.
                // The name is copied out first because the refill writes to the very object that
                // holds it.
                CVmIndex* rest = index->next;
                index->next = nullptr;
                char name[17] = {};
                std::memcpy(name, index->name, ::strnlen(index->name, 16));
                if (changed)
                    FillIndicator(*index, name);
                else
                    index->LoadParamValues(m_attr.periodCode);
                index->next = rest;
                any = true;
            }
        if (any) {
            ApplyDefaultColours();
            RecalcIndicators(nullptr, false);
            PaintChart();
            PresentChart(false);
        }
        return 0;
    }
    default:
        return TDrawView::WindowProc(msg, wParam, lParam);
    }
}

// wParam 0 is a quote and kRebuilt a finished rebuild; other values are loading progress, capped
// at 100, and end here without touching the bars.
void TTechForm::OnAgentData(WPARAM wParam, LPARAM agent)
{
    if (wParam != 0 && wParam != CDataAgent::kRebuilt) {
        m_loadPercent = uint32_t(std::min<WPARAM>(wParam, 100));
        return;
    }
    m_loadPercent = 100;
    if (agent != m_agentId)
        return;  // the info window's agents: the info window is not part of this chart
    const bool quote = wParam == 0;
    // A quote asks for the deferred calculations; a rebuild leaves a request that is already
    // pending in place.
    m_deferredCalc = m_deferredCalc || quote;
    m_deferredFlagCalc = m_deferredFlagCalc || quote;
    // A quote loads in append-only mode and recalculates incrementally, while a rebuild does both
    // in full.
    LoadBars(false, false, 2, quote);
    const STKPTR key = m_attr.Key();
    RecalcIndicators(&key, quote);
    if (quote) {
        // Quotes may come faster than frames: the chart is painted once for the next frame.
        PrintState |= kRepaintPending;
        PresentChart(false);
        return;
    }
    PaintChart();
    PresentChart(false);
}

int TTechForm::Notify(int code, STKPTR stock, int param, const void* data)
{
    const bool mine = stock == m_attr.Key();
    switch (code) {
    case 0:
        return TDrawView::Notify(code, stock, param, data);
    case 1:
        // The chart's own instrument and market 255 are ignored, which spares a needless reload.
        if (!mine && stock.market != 255)
            SwitchInstrument(stock, param);
        return 0;
    case 8:
        if (param == 3)
            DeferredPass();
        return 0;
    case 14:
    case 16:
        if (mine) {
            PaintChart();
            PresentChart(false);
        }
        return 0;
    case 18:
        if (mine) {
            ReadExRights();
            LoadBars(false, false, 2);
            RecalcIndicators(nullptr, false);
            PaintChart();
            PresentChart(false);
        }
        return 0;
    case 20:
        // The information-link window on the chart's instrument, kind 2, owned by the main window.
        if (TInfoLinkDlg* dlg = OpenInfoLinkDialog(window(), 2, m_attr.Key(), -1)) {
            dlg->activateWindow();
            dlg->setFocus();
        }
        return 0;
    default:
        return 0;
    }
}

// m_attr is written first because none of the following steps is handed the key.
void TTechForm::SwitchInstrument(STKPTR key, int block)
{
    m_attr.SetKey(key);
    m_attr.blockId = uint32_t(block);
    RefreshInstrumentRecord();
    ReadExRights();
    SubscribeAgents(0);
    LoadBars(true, true, 0);
    RecalcIndicators(nullptr, false);
    PaintChart();
    PresentChart(false);
    if (Host() && Host()->MainWindow()) {
        // The message that carries this form's pointer is sent, so it is handled while the form
        // certainly exists. The posted one is handled later and carries no pointer.
        SendMessage(Host()->MainWindow(), 2550, 0, LPARAM(this));
        PostMessage(Host()->MainWindow(), kMsgRebuildPushList, 0, 0);
    }
}

void TTechForm::SetZoomLevel(int level)
{
    if (level < 0 || level > kMaxZoomLevel || level == m_zoomLevel)
        return;
    m_zoomLevel = level;
    PaintChart();
    PresentChart(false);
}

// Parameter values depend on the period, so every indicator in every chain reloads them before the
// recalculation; the definitions themselves stay. Unlike SwitchInstrument, this does not ask
// LoadBars to reset the positions.
void TTechForm::SetPeriod(uint8_t code, int32_t length)
{
    m_attr.periodCode = code;
    m_attr.word336 = std::max(length, 1);
    for (uint32_t i = 0; i < m_paneCount; ++i)
        for (CVmIndex* index = m_panes[i].get(); index; index = index->next)
            index->LoadParamValues(code);
    SyncPeriodMenus();
    SubscribeAgents(0);
    LoadBars(true, false, 0);
    RecalcIndicators(nullptr, false);
    PaintChart();
    PresentChart(false);
}

void TTechForm::SetExRightsMode(int mode)
{
    mode = std::clamp(mode, 0, 2);
    QAction* items[3] = {N25, N27, N28};
    // Checked before the early return, so the menu shows the right item even when the mode does
    // not change. A mode out of range is clamped, for example 5 to 2.
    items[mode]->setChecked(true);
    if (mode == m_exRightsMode)
        return;
    m_exRightsMode = mode;
    LoadBars(false, false, 2);
    RecalcIndicators(nullptr, false);
    PaintChart();
    PresentChart(false);
}

void TTechForm::SetCoordinateMode(int mode)
{
    m_coordinateMode = std::clamp(mode, 0, 2);
    QAction* items[3] = {V1, P1, L1};
    items[m_coordinateMode]->setChecked(true);
    PaintChart();
    PresentChart(false);
}

void TTechForm::ToggleInversion()
{
    m_inverted = !m_inverted;
    // A click has already toggled the item, but a call from elsewhere has not; setting it from
    // m_inverted makes both agree.
    N37->setChecked(m_inverted);
    PaintChart();
    PresentChart(false);
}

void TTechForm::ToggleReverseSub()
{
    chartstyle::ChartSettings& settings = chartstyle::Settings();
    settings.reverseSub = !settings.reverseSub;
    N39->setChecked(settings.reverseSub);
    WritePrivateProfileString("PARAMETER", "ReverseSub", settings.reverseSub ? "1" : "0",
                              chartstyle::SettingFile());
    // Sub-panes are turned over only together with the main inversion. Switching the setting on
    // without it therefore asks, and on Yes ToggleInversion does the painting. With the inversion
    // on, the chart is repainted; switching the setting off without it changes nothing visible, so
    // nothing is painted.
    if (!m_inverted && settings.reverseSub) {
        if (AskChartQuestion(QStringLiteral("提示"), QStringLiteral("坐标反转尚未启用。是否现在启用？  ")))
            ToggleInversion();
    } else if (m_inverted) {
        PaintChart();
        PresentChart(false);
    }
}

// Moves the first visible bar by delta, stopping at bar 0 on the left and returning to following
// the newest bar on the right.
void TTechForm::ScrollBars(int delta)
{
    const uint32_t first = FirstVisibleBar();
    const int32_t area = m_chartRect[2] - m_chartRect[0] - LeftInset() - RightInset();
    // Passing -1 asks where the view would start if it followed the newest bar.
    const uint32_t follow = chartgeo::FirstVisibleBar(-1, m_barTimeCount, area, m_zoomLevel);
    // Signed 64-bit arithmetic, because an unsigned sum would wrap below zero: first 10 with delta
    // -30 gives -20, which becomes 0.
    int64_t next = int64_t(first) + delta;
    if (next < 0)
        next = 0;
    // Reaching the follow position stores -1 instead of a fixed bar, so new bars keep scrolling
    // into view. With follow at 200 and first at 195, a delta of 3 fixes bar 198, while a delta of
    // 10 gives 205 and stores -1.
    m_firstBar = next >= int64_t(follow) ? -1 : int32_t(next);
    PaintChart();
    PresentChart(false);
}

namespace chart {
// Installing an empty function brings the message box back.
void SetChartQuestion(ChartQuestion question) { QuestionHook() = std::move(question); }
}  // namespace chart
