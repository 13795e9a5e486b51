/*
 * Returns the first inner child when it is a linked grid or map, otherwise the node; null gives
 * null.
 */
#include "widgets/framework/LinkedGridTarget.h"

#include "model/tree/WidgetNode.h"

namespace veltra {

WidgetNode* linkedGridTarget(WidgetNode* node) {
    if (!node) return nullptr;
    WidgetNode* first = node->innerFirstChild();
    if (first && (first->isLinkedGridWidget() || first->isMap())) return first;
    return node;
}

}  // namespace veltra
