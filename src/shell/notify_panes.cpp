/*
 * Walks a pane list from its end and forwards a notification to the placed panes.
 */
#include "shell/notify_panes.h"

#include "views/multi_view_child.h"

namespace frame {

void NotifyPanes(const std::vector<TMultiViewChild*>& panes, int code, STKPTR stock, int param, const void* data)
{
    for (size_t i = panes.size(); i > 0; --i) {
        // Panes removed during a call can leave i beyond the new size.
        if (i > panes.size())
            continue;
        TMultiViewChild* pane = panes[i - 1];
        if (pane->IsPlaced())
            pane->Notify(code, stock, param, data);
    }
}

}  // namespace frame
