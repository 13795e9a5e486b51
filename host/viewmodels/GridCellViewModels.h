#pragma once
// The view model a cell of the lighting family draws from, created for a node by its
// render id over the node's shared behaviour; null for types without one (generic cell).
#include <QObject>

#include <memory>

namespace veltra {

class WidgetNode;

std::unique_ptr<QObject> makeCellViewModel(WidgetNode* node, bool containerReadonly = false);

}  // namespace veltra
