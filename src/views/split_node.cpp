/*
 * Works out one node's rectangle from its parent's, so a tree must be placed from the root down.
 */
#include "views/split_node.h"

namespace views {

void PlaceNode(SplitNode* node)
{
    const SplitNode* p = node ? node->parent : nullptr;
    if (!p)
        return;
    const double s = node->share;
    switch (node->placement) {
    case 2:
        // The part is measured from the far edge: a parent 101 wide with share 0.5 gives width 51,
        // starting 50 from the parent's left.
        node->width = int32_t(p->width * s + 0.5);
        node->left = p->left + p->width - node->width;
        node->top = p->top;
        node->height = p->height;
        break;
    case 3:
        node->height = int32_t(p->height * s + 0.5);
        node->top = p->top;
        node->left = p->left;
        node->width = p->width;
        break;
    case 4:
        node->height = int32_t(p->height * s + 0.5);
        node->top = p->top + p->height - node->height;
        node->left = p->left;
        node->width = p->width;
        break;
    // Takes placement 1 and any unknown value as the left part.
    default:
        node->left = p->left;
        node->width = int32_t(p->width * s + 0.5);
        node->top = p->top;
        node->height = p->height;
        break;
    }
}

}  // namespace views
