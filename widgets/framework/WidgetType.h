#pragma once
// What the framework knows of one render id: its family, whether that family's views and
// behaviour are built, the behaviour class factory and the views a page shell loads.
// Defaults (config, view state, detail render id) stay in the model's WidgetTypes table.
#include "core/Json.h"
#include "model/component/Behaviour.h"
#include "model/ui/WidgetTypes.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace veltra {

enum class WidgetFamily {
    SwitchingLighting,
    MotionValue,
    Climate,
    Scenario,
    Security,
    Charts,
    MediaPlayers,
    CameraDoorbell,
    Energy,
    Televisions,
    AccessControl,
    Intercom,
    Sharing,
    Display,
};
std::string_view widgetFamilyName(WidgetFamily family);

// Creates the behaviour of a node's component (the first node bound decides the class).
using WidgetBehaviorFactory =
    std::function<std::unique_ptr<Behaviour>(BehaviourContext context, const json::object& initialiser)>;

struct WidgetType {
    std::string renderId;
    std::string detailRenderId;  // empty: the type has no detail view at all
    WidgetFamily family = WidgetFamily::Display;
    const WidgetTypeInfo* info = nullptr;  // the model's record (defaults, hasBehaviour)
    bool readOnly = false;                 // one of readOnlyWidgetTypes
    bool familyBuilt = false;
    // Empty: nodes with a component get the plain WidgetBehavior (common members only).
    WidgetBehaviorFactory factory;
    // View names relative to the widgets' QML module ("cells/SwitchCell.qml"). A type of
    // a family not built yet draws the generic cell and has no detail view.
    QString cellView;
    QString detailView;

    bool hasBehaviour() const { return info && info->hasBehaviour; }
    // A tap, long press or context-menu click may open a detail for nodes of this type.
    bool opensDetail() const { return familyBuilt && !detailRenderId.empty() && !detailView.isEmpty(); }
};

// "SwitchWidget" -> "cells/SwitchCell.qml"; "SwitchDetail" -> "details/SwitchDetail.qml".
QString defaultCellView(std::string_view renderId);
QString defaultDetailView(std::string_view detailRenderId);
inline const QString kGenericCellView = QStringLiteral("cells/GenericCell.qml");

}  // namespace veltra
