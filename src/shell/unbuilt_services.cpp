#include "shell/unbuilt_services.h"

const std::vector<UnbuiltService>& UnbuiltServices()
{
    static const std::vector<UnbuiltService> list = {
        {"TTechForm (K-line chart), TDrawView::RecalcAndRedraw, TTechForm::SetZoomLevel", "chart",
         "a K-line pane is the bare pane; refresh and zoom do nothing"},
        {"TRendForm (intraday chart), TRendForm::N16Click", "trend", "an intraday pane is the bare pane"},
        {"trading::LoadTradingOptions, OnTradeReply, CheckStopOrders, SetOrderContract", "trading",
         "no broker library is loaded; no stop or conditional order is checked"},
        {"TTradePanel (LoadTradeSettings, RefreshOrderPrice, MenuItem142Click, OwnerDrawPanel1Exit)", "tradepanel",
         "the trading panel stays closed"},
        {"TTextForm::LoadSection, TMsgForm::ShowInfoFile, TZQNote::LoadNoteList", "info",
         "F10, news and notes panes are bare panes"},
        {"TInfoLinkDlg, TSysMsgDlg, TQQMsgDlg", "info",
         "no information-link, system-message or pop-up window opens"},
        {"TAlarm (CheckQuote, Load, Save), TAlarmWin, TAlartfm", "alarms", "no alarm is kept or raised"},
        {"EMenuBar", "controls", "the main menu shows as the window's own menu bar"},
        {"message 2564 (the messenger's login request), 2531", "shell",
         "not answered: the messenger program is not part of this build"},
        {"the hot-key captions of menus and tool buttons, the hint handler", "shell",
         "menu captions carry no hot-key text; tool hints show as Qt's tool tips"},
        {"hot-key actions on charts, the ranking, quote-table sorts and commands, frame commands", "shell",
         "the keys are caught and do nothing (periods, blocks, views, close pane and trading work)"},
        {"TMFrame::SetToolState, the password-change road, the block editor dialogs", "shell",
         "not offered in the menus"},
    };
    return list;
}
