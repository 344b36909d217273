/*
 * Keeps the table in a function-local static that the first call fills; later calls return the
 * same const vector, so the reference stays valid until the program ends.
 */
#include "shell/unbuilt_services.h"

const std::vector<UnbuiltService>& UnbuiltServices()
{
    static const std::vector<UnbuiltService> list = {
        {"EMenuBar", "controls", "the main menu shows as the window's own menu bar"},
        {"message 2564 (the messenger's login request), 2531", "shell",
         "not answered: the messenger program is not part of this build"},
        {"the K-line chart's overlays, spread analysis and indicator commands (hot keys 28-31, 66-68, 72, 73, 77-80; "
         "the \"分析\" menu's other items and the information-window button)", "chart",
         "shown for a K-line pane, disabled"},
    };
    return list;
}
