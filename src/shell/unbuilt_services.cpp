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
        {"EMenuBar", "controls", "the main menu shows as the window's own menu bar"},
        {"message 2564 (the messenger's login request), 2531", "shell",
         "not answered: the messenger program is not part of this build"},
        {"TTechForm's commands and tools (hot keys 28-31, 66-73, 77-80; the \"分析\" menu, the drawing-tool and "
         "information-window buttons)", "chart", "shown for a K-line pane, disabled"},
        {"the login keypad of message 2567", "tradepanel",
         "nothing happens"},
    };
    return list;
}
