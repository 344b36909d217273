/*
 * Builds the main window's menu bar and carries out the commands of its generated items.
 * BuildMainMenu must run first: it creates the fixed items and the empty menus that the other
 * builders fill from blocks, settings files and the time zone table. Those builders first remove
 * what they added before, so they can run again when their data changes. A generated item keeps a
 * number, its tag or list position, and its handler passes that number on when clicked. View
 * options go through SaveViewOption, which depends on the shared m_viewOptionsRead flag.
 */
#include "shell/mframe.h"

#include <cstdio>
#include <cstring>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include "core/util_data.h"
#include "market/block_group.h"
#include "market/market_env.h"
#include "market/market_time.h"
#include "platform/gbk.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "shell/color_font_dlg.h"
#include "shell/quote_strip.h"
#include "shell/frame_hotkey_host.h"
#include "shell/sector_menu.h"
#include "shell/trading_menu.h"
#include "shell/version_notice.h"
#include "shell/web_links.h"
#include "tradepanel/trade_panel.h"
#include "views/multi_view_child.h"
#include "views/multi_view_main.h"
#include "views/page_index.h"
#include "views/report.h"
#include "views/view_attr.h"

namespace {

constexpr const char* kTradingIni = "..\\CFG\\TRADING.INI";

// The item comes back unchecked and unconnected, and the caller picks the signal. In Qt toggled
// also fires when code calls setChecked, while triggered fires only when the item is activated, so
// the choice decides whether a change made by code runs the handler.
QAction* Checkable(QMenu* menu, const QString& caption, const char* name)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    a->setCheckable(true);
    return a;
}

}  // namespace

// Meant to run once: nothing is cleared here, so a second call would append a second set of menus.
// The handlers read members such as m_pageHost when they fire, not now, so the menus can be built
// before those objects exist.
void TMFrame::BuildMainMenu()
{
    QMenuBar* bar = menuBar();

    QMenu* system = bar->addMenu(QStringLiteral("系统(&S)"));
    ConnectItem = system->addAction(QStringLiteral("连接服务器(&C)"));
    connect(ConnectItem, &QAction::triggered, this, [this] { ConnectCommand(); });
    QAction* refresh = system->addAction(QStringLiteral("数据刷新"));
    refresh->setProperty(TFrameHotkeyHost::kCommandProperty, 62);
    connect(refresh, &QAction::triggered, this, [this] { ToolButton9Click(); });
    system->addSeparator();
    QAction* exit = system->addAction(QStringLiteral("退出(&X)"));
    exit->setProperty(TFrameHotkeyHost::kCommandProperty, 76);
    connect(exit, &QAction::triggered, this, [this] { close(); });  // the close query still runs

    QMenu* page = bar->addMenu(QStringLiteral("页面(&P)"));
    page->setObjectName(QStringLiteral("PageMenu"));
    PageMenu = page;
    N17 = Checkable(page, QStringLiteral("自动保存页面(&A)"), "N17");
    connect(N17, &QAction::toggled, this, [this](bool on) {
        if (m_pageHost)
            m_pageHost->SetAutoSave(on);
        SaveViewOption("AutoSavePage", on);
    });
    page->addSeparator();
    connect(page->addAction(QStringLiteral("保存页面(&S)")), &QAction::triggered, this, [this] {
        if (m_pageHost)
            m_pageHost->SavePage(0);
    });
    connect(page->addAction(QStringLiteral("页面另存为(&E)...")), &QAction::triggered, this, [this] {
        if (m_pageHost)
            m_pageHost->SavePage(1);
    });
    connect(page->addAction(QStringLiteral("页面管理(&M)")), &QAction::triggered, this, [this] { OpenPageManager(); });
    page->addSeparator();
    // Separators count as actions, so the value is 6 here: four items and two separators. The page
    // menu removes everything from this index on at each opening, so a fixed item has to be added
    // above this line.
    m_pageMenuFixed = int(page->actions().size());
    connect(page, &QMenu::aboutToShow, this, [this, page] {
        // The saved pages after the fixed items.
        const QList<QAction*> actions = page->actions();
        // The loop walks a copy of the action list taken before the first removal, so the indexes
        // stay valid while the menu shrinks.
        for (int i = m_pageMenuFixed; i < actions.size(); ++i) {
            page->removeAction(actions[i]);
            delete actions[i];
        }
        for (int i = 0; i < PageCount(); ++i) {
            const CPageData& entry = PageList()[i];
            QAction* a = page->addAction(GbkToQString(std::string_view(entry.name, strnlen(entry.name, sizeof entry.name))));
            // The path is copied into the handler because the page index can change before the
            // click. strnlen stops at the field's end, so a path that fills the whole field
            // without a closing zero is still read correctly.
            const std::string path(entry.path, strnlen(entry.path, sizeof entry.path));
            connect(a, &QAction::triggered, this, [this, path] {
                if (m_pageHost)
                    m_pageHost->OpenPage(path, TMultiViewMain::kPageKindFile);
            });
        }
    });

    N2 = bar->addMenu(QStringLiteral("板块(&B)"));
    N2->setObjectName(QStringLiteral("N2"));

    QMenu* analysis = bar->addMenu(QStringLiteral("行情(&Q)"));
    MenuItem94 = Checkable(analysis, QStringLiteral("走势图优先(&M)"), "MenuItem94");
    T1 = Checkable(analysis, QStringLiteral("闪电图优先(&T)"), "T1");
    // What Enter opens first: the minute chart, the tick chart, or (neither checked) the K-line chart.
    auto* chartFirst = new QActionGroup(analysis);
    // ExclusiveOptional lets the user click the checked item off again. With Qt's default
    // exclusive policy one of the two would stay checked once chosen, and the K-line chart could
    // not be picked again from here.
    chartFirst->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    chartFirst->addAction(MenuItem94);
    chartFirst->addAction(T1);
    analysis->addSeparator();
    QMenu* ranking = analysis->addMenu(QStringLiteral("综合排名(&R)"));
    ranking->setObjectName(QStringLiteral("RankingMenu"));
    // Filled at each opening, so the list follows the blocks that exist at that moment.
    connect(ranking, &QMenu::aboutToShow, this, [this, ranking] { BuildRankingMenu(ranking); });

    BuildAnalysisMenu();

    QMenu* show = bar->addMenu(QStringLiteral("显示(&V)"));
    N33 = show->addMenu(QStringLiteral("显示风格(&S)"));
    N33->setObjectName(QStringLiteral("N33"));
    N49 = show->addMenu(QStringLiteral("时区设定(&Z)"));
    N49->setObjectName(QStringLiteral("N49"));
    show->addSeparator();
    MenuItem100 = Checkable(show, QStringLiteral("工具栏(&T)"), "MenuItem100");
    connect(MenuItem100, &QAction::toggled, this, [this](bool on) {
        if (ToolBar1)
            ToolBar1->setVisible(on);
        SaveViewOption("ToolBar", on);
    });
    MenuItem103 = Checkable(show, QStringLiteral("状态栏(&B)"), "MenuItem103");
    connect(MenuItem103, &QAction::toggled, this, [this](bool on) {
        statusBar()->setVisible(on);
        SaveViewOption("StatusBar", on);
    });
    Q1 = Checkable(show, QStringLiteral("报价牌(&Q)"), "Q1");
    // The strip is shown or hidden before the push list is rebuilt, because UpdatePushList takes
    // the strip's visibility as one of its sources. The other order would work from the old state.
    // Unlike the tool bar and status bar, this choice is not passed to SaveViewOption.
    connect(Q1, &QAction::toggled, this, [this](bool on) {
        if (ToolButton21)
            ToolButton21->setChecked(on);
        DrawGrid1->setVisible(on);
        RebuildPushList();
    });
    N51 = Checkable(show, QStringLiteral("表格线(&G)"), "N51");
    // Only the quote tables among the open panes are changed. Panes of other kinds fail the cast
    // and are skipped.
    connect(N51, &QAction::toggled, this, [this](bool on) {
        SaveViewOption("ReportGridding", on);
        for (TMultiViewChild* pane : PanesLastFirst())
            if (auto* table = dynamic_cast<TReport*>(pane))
                table->SetGridLines(on);
    });
    N55 = Checkable(show, QStringLiteral("循环报价"), "N55");
    N55->setProperty(TFrameHotkeyHost::kCommandProperty, 58);
    // Connected to triggered because N55Click itself calls setChecked to show whether the timer
    // runs. With toggled that call could enter the handler again and switch the cycle back.
    connect(N55, &QAction::triggered, this, [this] { N55Click(); });
    show->addSeparator();
    QAction* fullScreen = Checkable(show, QStringLiteral("全屏显示"), "MenuItem95");
    fullScreen->setProperty(TFrameHotkeyHost::kCommandProperty, 59);
    connect(fullScreen, &QAction::triggered, this, [this, fullScreen] {
        // Qt has already flipped the check mark when this runs. It is set again from what
        // ToggleFullScreen returns, and without a hotkey host it goes back to unchecked.
        fullScreen->setChecked(m_hotkeyHost && m_hotkeyHost->ToggleFullScreen());
    });

    MenuItem142 = bar->addMenu(QStringLiteral("交易(&T)"));
    MenuItem142->setObjectName(QStringLiteral("MenuItem142"));
    QAction* tradingPanel = MenuItem142->addAction(QStringLiteral("交易面板(&P)"));
    tradingPanel->setProperty(TFrameHotkeyHost::kCommandProperty, 48);
    connect(tradingPanel, &QAction::triggered, this, [this] { ToggleTradingPanel(); });
    MenuItem142->addSeparator();

    N25 = bar->addMenu(QStringLiteral("网站"));
    N25->setObjectName(QStringLiteral("N25"));

    QMenu* tools = bar->addMenu(QStringLiteral("工具(&O)"));
    AlarmSwitch = Checkable(tools, QStringLiteral("预警开关(&O)"), "AlarmSwitch");
    // Alarms start switched on, so S1Click and L1Click ask nothing until the user turns this off.
    AlarmSwitch->setChecked(true);
    QAction* alarmSettings = tools->addAction(QStringLiteral("预警设置(&S)"));
    alarmSettings->setObjectName(QStringLiteral("S1"));
    alarmSettings->setProperty(TFrameHotkeyHost::kCommandProperty, 81);
    connect(alarmSettings, &QAction::triggered, this, [this] { S1Click(); });
    QAction* alarmList = tools->addAction(QStringLiteral("预警列表(&L)"));
    alarmList->setObjectName(QStringLiteral("L1"));
    connect(alarmList, &QAction::triggered, this, [this] { L1Click(); });
    N37 = Checkable(tools, QStringLiteral("买卖确认(&C)"), "N37");
    N50 = tools->addAction(QStringLiteral("手机行情"));
    N50->setObjectName(QStringLiteral("N50"));
    tools->addSeparator();
    connect(tools->addAction(QStringLiteral("参数设置")), &QAction::triggered, this, [this] { OpenQuoteOptions(); });
    connect(tools->addAction(QStringLiteral("周期循环次序")), &QAction::triggered, this, [this] { OpenCycleOrder(); });
    connect(tools->addAction(QStringLiteral("热键定义(&H)")), &QAction::triggered, this, [this] { N35Click(); });
    tools->addSeparator();
    ChangePasswordItem = tools->addAction(QStringLiteral("更改登录密码(&W)"));
    ChangePasswordItem->setObjectName(QStringLiteral("ChangePasswordItem"));
    connect(ChangePasswordItem, &QAction::triggered, this, [this] { ChangePassword(); });
    // The state is worked out only when the menu opens. The connection can change afterwards, so
    // ChangePassword tests it again and also requires the client to be asynchronous.
    connect(tools, &QMenu::aboutToShow, this, [this] { ChangePasswordItem->setEnabled(m_loggedIn && m_requestClient); });

    QMenu* help = bar->addMenu(QStringLiteral("帮助(&H)"));
    connect(help->addAction(QStringLiteral("快捷键说明")), &QAction::triggered, this, [this] { OpenHotkeyHelp(); });
    connect(help->addAction(QStringLiteral("用户信息")), &QAction::triggered, this, [this] { ShowUserInfo(); });
    help->addSeparator();
    QAction* sysMsg = help->addAction(QStringLiteral("系统消息(&S)"));
    sysMsg->setObjectName(QStringLiteral("SysMsgItem"));
    connect(sysMsg, &QAction::triggered, this, [this] { ShowSystemMessage(".\\sysmsg.txt", "系统消息"); });
    QAction* disclaimer = help->addAction(QStringLiteral("免责条款(&N)"));
    disclaimer->setObjectName(QStringLiteral("N63"));
    connect(disclaimer, &QAction::triggered, this, [this] { ShowSystemMessage(".\\notice.txt", "免责公告"); });
    help->addSeparator();
    connect(help->addAction(QStringLiteral("关于")), &QAction::triggered, this, [this] { ShowAboutBox(); });
}

// The toggled handlers come here for changes made by code as well. Until m_viewOptionsRead is set
// such a change still takes effect on screen, but nothing is written.
void TMFrame::SaveViewOption(const char* key, bool on)
{
    // Only the user's own change is written: the start-up's reading of the options is not.
    if (m_viewOptionsRead)
        WritePrivateProfileString("Parameter", key, on ? "1" : "0", UserSettingFile());
}

// Entries are added in list order, and a submenu is filled completely before the next entry
// follows. Nothing is cleared, so callers that rebuild must empty the menu themselves.
void TMFrame::FillMenu(QMenu* menu, const std::vector<sector::MenuEntry>& entries)
{
    for (const sector::MenuEntry& e : entries) {
        switch (e.kind) {
        case sector::MenuEntry::Kind::Separator:
            menu->addSeparator();
            break;
        case sector::MenuEntry::Kind::Submenu:
            FillMenu(menu->addMenu(GbkToQString(e.captionGbk)), e.children);
            break;
        case sector::MenuEntry::Kind::Item: {
            QAction* a = menu->addAction(GbkToQString(e.captionGbk));
            a->setData(e.tag);
            // The tag is copied because the entry belongs to the caller's list, which is gone by
            // the time the item is clicked.
            const int tag = e.tag;
            connect(a, &QAction::triggered, this, [this, tag] { NClick(tag); });
            break;
        }
        }
    }
}

// Without a market directory the market list stays empty and the count 0, but the menu is still
// finished with the settings item and the user blocks.
void TMFrame::BuildSectorMenu()
{
    N2->clear();
    int marketCount = 0;
    std::vector<sector::SectorMarket> markets;
    if (const blocks::IMarketDirectory* dir = blocks::MarketDirectory())
        markets = sector::MarketsOf(*dir, marketCount, m_blocks.get());
    std::vector<sector::MenuEntry> entries = sector::BuildSectorMenu(markets, marketCount, m_blocks.get());
    // The user-block submenu is BuildUserBlockMenu's.
    if (!entries.empty() && entries.back().kind == sector::MenuEntry::Kind::Submenu &&
        entries.back().captionGbk == Utf8ToGbk(sector::UserBlockCaption()))
        entries.pop_back();
    FillMenu(N2, entries);
    AddBlockSettingsItem();  // before the user-block submenu, which stays the menu's last item
    BuildUserBlockMenu();
}

// Replaces only the user-block submenu, so BlocksEdited can call it without rebuilding the sector
// entries.
void TMFrame::BuildUserBlockMenu()
{
    const QString caption = QString::fromUtf8(sector::UserBlockCaption());
    const QList<QAction*> actions = N2->actions();
    // The old submenu is recognised by being last and by its caption. An item appended to N2 after
    // it would hide it from this test, and a second copy would be added.
    if (!actions.isEmpty() && actions.back()->menu() && actions.back()->text() == caption) {
        QMenu* old = actions.back()->menu();
        N2->removeAction(actions.back());
        // A submenu owns its own menu action, so deleting the menu frees both. The action must not
        // be deleted separately.
        delete old;
    }
    const sector::MenuEntry user = sector::BuildUserBlockMenu(m_blocks.get());
    if (user.kind == sector::MenuEntry::Kind::Submenu)
        FillMenu(N2, {user});
}

void TMFrame::BuildTradingMenu()
{
    const QList<QAction*> actions = MenuItem142->actions();
    // Index 2 skips the panel item and the separator added by BuildMainMenu. With five actions
    // present, those at 2, 3 and 4 are removed. Another fixed item in that menu means raising this
    // number.
    for (int i = 2; i < actions.size(); ++i) {
        MenuItem142->removeAction(actions[i]);
        delete actions[i];
    }
    for (const trading_menu::Entry& e : trading_menu::ReadEntries(kTradingIni)) {
        QAction* a = MenuItem142->addAction(GbkToQString(e.nameGbk));
        a->setData(e.tag);
        const int tag = e.tag;
        connect(a, &QAction::triggered, this, [this, tag] { m_tradePanel->MenuItem142Click(tag); });
    }
}

void TMFrame::BuildWebMenu()
{
    N25->clear();
    // The title from the settings replaces the one BuildMainMenu gave the menu.
    N25->setTitle(GbkToQString(web::ReadWebMenuName(kProgramSetting)));
    for (const web::WebLink& link : web::ReadWebLinks(kProgramSetting)) {
        QAction* a = N25->addAction(GbkToQString(link.nameGbk));
        a->setData(link.tag);
        const int tag = link.tag;
        connect(a, &QAction::triggered, this, [this, tag] { WebClick(tag); });
    }
    // Without a Web%d entry the menu would open empty.
    N25->menuAction()->setVisible(!N25->isEmpty());
}

void TMFrame::BuildThemeMenu()
{
    N33->clear();
    auto* group = new QActionGroup(N33);
    // Falls back to theme 0 when there are no settings. A stored number beyond the list leaves
    // every item unchecked.
    const int current = UtilData() ? UtilData()->LastTheme() : 0;
    const std::vector<std::string> names = ReadThemeNames(UserSettingFile());
    // The position in the list is the theme number itself: it is compared with LastTheme and
    // passed to ColorClick for saving. Sorting or skipping names here would select the wrong
    // theme.
    for (int i = 0; i < int(names.size()); ++i) {
        QAction* a = N33->addAction(GbkToQString(names[size_t(i)]));
        a->setCheckable(true);
        a->setChecked(i == current);
        a->setData(i);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] { ColorClick(i); });
    }
    // No named theme: nothing to choose.
    N33->menuAction()->setEnabled(!N33->isEmpty());
}

void TMFrame::BuildTimeZoneMenu()
{
    N49->clear();
    auto* group = new QActionGroup(N49);
    const TTimeZoneTable& zones = TimeZones();
    // The second bound cuts a zone count above kMaxZones down to that limit.
    for (int z = 0; z < zones.zoneCount && z < market::kMaxZones; ++z) {
        const TZoneRecord& zone = zones.zones[z];
        QAction* a = N49->addAction(GbkToQString(market::FieldText(zone.name, sizeof zone.name)));
        a->setCheckable(true);
        a->setChecked(z == zones.currentZone);
        a->setData(z);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, z] { ReferZoneClick(z); });
    }
}

void TMFrame::NClick(int tag)
{
    if (m_hotkeyHost)
        m_hotkeyHost->ShowBlock(tag, false);
    else
        ShowBlockInQuoteTable(tag);
}

// setChecked does not count as a click, so the handler is called by hand, after the button has its
// new state.
void TMFrame::ToggleTradingPanel()
{
    ToolButton17->setChecked(!ToolButton17->isChecked());
    TradingButtonClick();
}

void TMFrame::ShowBlockInQuoteTable(int tag)
{
    if (!m_pageHost)
        return;
    // A quote table already on the page is reused: it is brought forward and told to show the
    // block. Only when none is found does the code below describe a new view.
    if (TMultiViewChild* report = m_pageHost->FindViewOfKind(kViewReport, true)) {
        report->Activate();
        report->Notify(1, STKPTR::None(), tag & 0xFFFF, nullptr);
        return;
    }
    VIEW_ATTR_12 record;
    // The record is initialised first and the block fields are set afterwards, so the initial
    // values cannot replace them.
    InitViewAttr(kViewReport, &record);
    record.blockCount = 1;
    // The list entry holds 16 bits while blockId keeps the whole tag: 65541 is stored as 5 here
    // and as 65541 there.
    record.blockIds[0] = int16_t(tag);
    record.blockId = uint32_t(tag);
    m_pageHost->ShowInstrument(&record, true);
}

void TMFrame::WebClick(int tag)
{
    char key[16];
    // Tags count from 0 and the keys from 1, so tag 0 reads Web1. The entry is read again at the
    // click instead of being kept with the menu item.
    std::snprintf(key, sizeof key, "Web%d", tag + 1);
    const auto link = web::ParseWebEntry(ReadProfileString("WEB", key, "", kProgramSetting), tag);
    // A missing entry, one that cannot be parsed and an address that is not openable share this
    // message. Testing link first keeps the address from being read when there is none.
    if (!link || !web::IsOpenableUrl(link->address))
        MessageBox(m_hwnd, "只能打开以 http:// 或 https:// 开头的网址。  ", "提示", MB_OK | MB_ICONINFORMATION);
    else if (!web::OpenWebAddress(link->address))
        MessageBox(m_hwnd, "无法启动浏览器。  ", "错误", MB_OK | MB_ICONERROR | MB_TOPMOST);
}

void TMFrame::ColorClick(int theme)
{
    // The theme is saved before the message goes out, because the message says only that the theme
    // changed, not which one is new. SendMessage returns after the window has handled it.
    if (TUtilData* data = UtilData())
        SaveLastTheme(*data, theme);
    // Mode 0 reads the theme's colours and fonts before the views repaint.
    SendMessage(m_hwnd, frame::kMsgOptionsChanged, 0, frame::kOptionsTheme);
}

void TMFrame::ReferZoneClick(int zone)
{
    // The zone is saved before the repaint is requested. update() only schedules painting, and the
    // menu is not rebuilt, since its exclusive group has already moved the check mark.
    SaveTimeZone(TimeZones(), zone, UserSettingFile());
    if (m_pageHost)
        m_pageHost->update();
}
