#pragma once

#include <cstdint>

class TMultiViewChild;

// One node of a page's split tree, owned by the page host. A leaf holds a pane; a leaf without
// pane exists only while a page border is dragged open.
struct SplitNode {
    SplitNode* parent = nullptr;
    SplitNode* first = nullptr;   // left or top part
    SplitNode* second = nullptr;  // right or bottom part
    TMultiViewChild* pane = nullptr;
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t placement = 1;  // 1 left, 2 right, 3 top, 4 bottom part of the parent
    float share = 1.0f;     // of the parent's width (1, 2) or height (3, 4)
};

namespace views {
// The node's rectangle from its parent's, its placement and share (products rounded by adding
// 0.5 and truncating). A node without parent keeps its rectangle.
void PlaceNode(SplitNode* node);
}  // namespace views
