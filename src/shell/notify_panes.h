#pragma once

#include <vector>

#include "market/stkptr.h"

class TMultiViewChild;

namespace frame {

// Every placed pane gets Notify(code, stock, param, data), the last pane first. A pane may leave the list
// while it is notified: the index is checked against the list each time, so nothing is skipped twice or
// read past the end. Allocates nothing.
void NotifyPanes(const std::vector<TMultiViewChild*>& panes, int code, STKPTR stock, int param, const void* data);

}  // namespace frame
