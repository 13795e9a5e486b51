#pragma once
// The view model a cell of the lighting family draws from, created for a node by its
// render id over the behaviour the cell shows (the node's own, or the one a virtual list
// entry supplies); null for types without one (generic cell).
#include <QObject>

#include <memory>

namespace veltra {

class Behaviour;
class WidgetNode;

std::unique_ptr<QObject> makeCellViewModel(WidgetNode* node, Behaviour* behavior, bool containerReadonly = false,
                                           bool virtualEntry = false);
std::unique_ptr<QObject> makeCellViewModel(WidgetNode* node, bool containerReadonly = false);

}  // namespace veltra
