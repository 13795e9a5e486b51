#pragma once
// Where a tap on a linked grid leads: the page of its first child when that child is a
// page of its own (a linked grid or a map, which stands for the node), else the node's
// own page. Grid-scenario entries are buttons the client adds, never such a page.
namespace veltra {

class WidgetNode;

WidgetNode* linkedGridTarget(WidgetNode* node);

}  // namespace veltra
