#include "shell/unbuilt_services.h"

const std::vector<UnbuiltService>& UnbuiltServices()
{
    static const std::vector<UnbuiltService> list = {
        {"trading::SetOrderContractHandler (the order entry's side), scripted orders", "trading",
         "a chart does not choose the order contract; no scripted order task runs"},
        {"EMenuBar", "controls", "the main menu shows as the window's own menu bar"},
        {"message 2564 (the messenger's login request), 2531", "shell",
         "not answered: the messenger program is not part of this build"},
        {"the K-line chart's drawing-tool palette and its remaining line kinds, overlays and indicator commands (hot keys 28-31, "
         "66-73, 77-80; the \"分析\" menu, the drawing-tool and information-window buttons)", "chart",
         "shown for a K-line pane, disabled"},
    };
    return list;
}
