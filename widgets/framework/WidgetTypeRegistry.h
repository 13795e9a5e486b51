#pragma once
// Every render id of the model's type table as a WidgetType, with the family it belongs
// to. A family becomes built when it registers its types (factory and views); until
// then its widgets draw label and icon in the common frame and open no detail.
//
//   registry.registerFamily(WidgetFamily::SwitchingLighting, {
//       {"SwitchWidget", makeWidgetBehavior<SwitchBehavior>},            // default views
//       {"DimmerWidget", makeWidgetBehavior<DimmerBehavior>, "cells/DimmerCell.qml"},
//   });
#include "model/tree/UserInterface.h"
#include "widgets/framework/WidgetType.h"

#include <QString>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace veltra {

struct WidgetTypeBinding {
    std::string renderId;
    WidgetBehaviorFactory factory;  // empty: the plain WidgetBehavior
    QString cellView;               // empty: defaultCellView(renderId)
    QString detailView;             // empty: defaultDetailView(detail render id), none without one
};

class WidgetTypeRegistry {
public:
    // Built from the model's table; every family starts unbuilt.
    WidgetTypeRegistry();
    // The application's registry.
    static WidgetTypeRegistry& global();

    const WidgetType* find(std::string_view renderId) const;
    const std::vector<const WidgetType*>& all() const { return m_ordered; }
    // The render ids in order (type filters).
    std::vector<std::string> renderIds() const;
    // The family of a render id of the table (Display for ids the table does not know).
    static WidgetFamily familyOf(std::string_view renderId);

    // Marks the family built and binds its types. A binding whose render id is not in
    // the table or not of this family is refused (returns false, logs one line); the
    // others are taken. Registering a family again replaces its bindings.
    bool registerFamily(WidgetFamily family, const std::vector<WidgetTypeBinding>& bindings);
    bool isFamilyBuilt(WidgetFamily family) const;

    // Creates the behaviour for a node of `renderId`: the family's class when its family
    // is built and bound it, else the plain WidgetBehavior; null for types without one.
    std::unique_ptr<Behaviour> makeBehavior(std::string_view renderId, BehaviourContext context,
                                            const json::object& initialiser) const;
    // The factory a UserInterface uses (the registry must outlive it).
    UserInterface::BehaviourFactory behaviourFactory() const;

private:
    std::map<std::string, WidgetType, std::less<>> m_types;
    std::vector<const WidgetType*> m_ordered;
    std::vector<WidgetFamily> m_built;
};

}  // namespace veltra
