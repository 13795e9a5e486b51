/*
 * Builds one WidgetType for each render id in the model's WidgetTypes table and gives it a family
 * from a fixed table. Every type starts unbuilt, with the generic cell view and no detail view.
 * registerFamily then marks a whole family built, gives each of its types view names by
 * convention, and applies the bindings' factories and view overrides. makeBehavior and
 * behaviourFactory use that state to create component behaviours, falling back to the plain
 * WidgetBehavior. global() hands out one function-local static instance, built on first use.
 */
#include "widgets/framework/WidgetTypeRegistry.h"

#include "core/Config.h"
#include "core/log/Log.h"
#include "widgets/framework/WidgetBehavior.h"

#include <algorithm>
#include <utility>

namespace veltra {
namespace {

// Render ids by family; every id absent here is a display type of the framework itself.
const std::pair<std::string_view, WidgetFamily> kFamilies[] = {
    {"DimmerWidget", WidgetFamily::SwitchingLighting},
    {"PulseWidget", WidgetFamily::SwitchingLighting},
    {"RakoRoomWidget", WidgetFamily::SwitchingLighting},
    {"RgbLightWidget", WidgetFamily::SwitchingLighting},
    {"SwitchWidget", WidgetFamily::SwitchingLighting},
    {"WhiteLightWidget", WidgetFamily::SwitchingLighting},

    {"ChangeableValueWidget", WidgetFamily::MotionValue},
    {"ComboWidget", WidgetFamily::MotionValue},
    {"FormListWidget", WidgetFamily::MotionValue},
    {"GotoWidget", WidgetFamily::MotionValue},
    {"InfoColorWidget", WidgetFamily::MotionValue},
    {"InfoTextWidget", WidgetFamily::MotionValue},
    {"InfoWidget", WidgetFamily::MotionValue},
    {"KeypadWidget", WidgetFamily::MotionValue},
    {"LockWidget", WidgetFamily::MotionValue},
    {"PinPadWidget", WidgetFamily::MotionValue},
    {"SeekerWidget", WidgetFamily::MotionValue},
    {"SetPointWidget", WidgetFamily::MotionValue},
    {"ShutterWidget", WidgetFamily::MotionValue},
    {"SliderWidget", WidgetFamily::MotionValue},
    {"TextEntryWidget", WidgetFamily::MotionValue},
    {"TriggerWidget", WidgetFamily::MotionValue},

    {"ArtecoRaffrescatoreWidget", WidgetFamily::Climate},
    {"ClimaBasicWidget", WidgetFamily::Climate},
    {"ClimaThermostatWidget", WidgetFamily::Climate},
    {"IrHvacWidget", WidgetFamily::Climate},
    {"IrrigationWidget", WidgetFamily::Climate},
    {"TimedThermostatWidget", WidgetFamily::Climate},

    {"GridScenarioGroupWidget", WidgetFamily::Scenario},
    {"GridScenarioWidget", WidgetFamily::Scenario},
    {"ScenarioWidget", WidgetFamily::Scenario},
    {"UserScenarioWidget", WidgetFamily::Scenario},

    {"AccessControlPadWidget", WidgetFamily::Security},
    {"AccessControlUserWidget", WidgetFamily::Security},
    {"AlarmIntrusionWidget", WidgetFamily::Security},
    {"AlarmSensorWidget", WidgetFamily::Security},
    {"AvsWidget", WidgetFamily::Security},
    {"KseniaAlarmWidget", WidgetFamily::Security},
    {"SatelIntegraWidget", WidgetFamily::Security},

    {"AccessControlDealerWidget", WidgetFamily::AccessControl},
    {"AccessControlGuestWidget", WidgetFamily::AccessControl},

    {"BarGraphWidget", WidgetFamily::Charts},
    {"ChartRealtimeWidget", WidgetFamily::Charts},
    {"ChartWidget", WidgetFamily::Charts},

    {"DenonPlayerWidget", WidgetFamily::MediaPlayers},
    {"MarantzPlayerWidget", WidgetFamily::MediaPlayers},
    {"NavigationPadWidget", WidgetFamily::MediaPlayers},
    {"RemoteControlWidget", WidgetFamily::MediaPlayers},
    {"SonosWidget", WidgetFamily::MediaPlayers},
    {"WiimPlayerWidget", WidgetFamily::MediaPlayers},

    {"DoorbellWidget", WidgetFamily::CameraDoorbell},
    {"IpCameraEventsWidget", WidgetFamily::CameraDoorbell},
    {"IpCameraImageWidget", WidgetFamily::CameraDoorbell},
    {"IpCameraWidget", WidgetFamily::CameraDoorbell},

    {"EnergyOverviewWidget", WidgetFamily::Energy},
    {"LoadControlWidget", WidgetFamily::Energy},
    {"LoadWidget", WidgetFamily::Energy},

    {"TvAppleWidget", WidgetFamily::Televisions},
    {"TvLgWidget", WidgetFamily::Televisions},
    {"TvSamsungWidget", WidgetFamily::Televisions},
    {"TvSonyWidget", WidgetFamily::Televisions},

    {"SipClientWidget", WidgetFamily::Intercom},
    {"SipContactCallWidget", WidgetFamily::Intercom},
    {"SipContactsWidget", WidgetFamily::Intercom},
    {"SipGroupWidget", WidgetFamily::Intercom},

    {"ShareTargetWidget", WidgetFamily::Sharing},
    {"SharingInterfaceWidget", WidgetFamily::Sharing},
};

// Strips the suffix only when the id is longer than it. ("SwitchWidget", "Widget") gives "Switch",
// but "Widget" itself stays "Widget".
std::string_view stem(std::string_view id, std::string_view suffix) {
    if (id.size() > suffix.size() && id.substr(id.size() - suffix.size()) == suffix)
        id.remove_suffix(suffix.size());
    return id;
}

// Passes the length explicitly because a string_view need not be null-terminated.
QString qs(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

}  // namespace

std::string_view widgetFamilyName(WidgetFamily family) {
    switch (family) {
    case WidgetFamily::SwitchingLighting: return "switchingLighting";
    case WidgetFamily::MotionValue: return "motionValue";
    case WidgetFamily::Climate: return "climate";
    case WidgetFamily::Scenario: return "scenario";
    case WidgetFamily::Security: return "security";
    case WidgetFamily::Charts: return "charts";
    case WidgetFamily::MediaPlayers: return "mediaPlayers";
    case WidgetFamily::CameraDoorbell: return "cameraDoorbell";
    case WidgetFamily::Energy: return "energy";
    case WidgetFamily::Televisions: return "televisions";
    case WidgetFamily::AccessControl: return "accessControl";
    case WidgetFamily::Intercom: return "intercom";
    case WidgetFamily::Sharing: return "sharing";
    case WidgetFamily::Display: return "display";
    }
    // Reached only for a value outside the enumerators, which is then named like the Display
    // family.
    return "display";
}

QString defaultCellView(std::string_view renderId) {
    // "DimmerWidget" gives "cells/DimmerCell.qml". An id without the suffix keeps its full name,
    // so "Foo" gives "cells/FooCell.qml".
    return QStringLiteral("cells/") + qs(stem(renderId, "Widget")) + QStringLiteral("Cell.qml");
}

QString defaultDetailView(std::string_view detailRenderId) {
    // An empty detail id gives an empty view, which keeps opensDetail false for the type.
    if (detailRenderId.empty()) return {};
    return QStringLiteral("details/") + qs(detailRenderId) + QStringLiteral(".qml");
}

// Linear scan over kFamilies; any id not listed falls into Display.
WidgetFamily WidgetTypeRegistry::familyOf(std::string_view renderId) {
    for (const auto& [id, family] : kFamilies)
        if (id == renderId) return family;
    return WidgetFamily::Display;
}

// detailView stays empty and familyBuilt false here, so no type opens a detail until its family is
// registered.
WidgetTypeRegistry::WidgetTypeRegistry() {
    for (const WidgetTypeInfo& info : WidgetTypes::all()) {
        WidgetType t;
        t.renderId = info.renderId;
        t.detailRenderId = info.detailRenderId;
        t.family = familyOf(info.renderId);
        t.info = &info;
        // CONFIG's readOnlyWidgetTypes list is scanned once per type, and non-string entries are
        // ignored.
        for (const auto& v : CONFIG.list("readOnlyWidgetTypes"))
            if (v.is_string() && v.as_string() == info.renderId) t.readOnly = true;
        t.cellView = kGenericCellView;
        // The key is a separate copy, so the map key and the stored type each keep the id when
        // both are moved into emplace.
        std::string key = t.renderId;
        m_types.emplace(std::move(key), std::move(t));
    }
    // The order of renderIds() follows m_types' own iteration order.
    for (const auto& [id, type] : m_types) m_ordered.push_back(&type);
}

WidgetTypeRegistry& WidgetTypeRegistry::global() {
    static WidgetTypeRegistry registry;
    return registry;
}

const WidgetType* WidgetTypeRegistry::find(std::string_view renderId) const {
    auto it = m_types.find(renderId);
    return it == m_types.end() ? nullptr : &it->second;
}

std::vector<std::string> WidgetTypeRegistry::renderIds() const {
    std::vector<std::string> ids;
    ids.reserve(m_ordered.size());
    for (const WidgetType* t : m_ordered) ids.push_back(t->renderId);
    return ids;
}

bool WidgetTypeRegistry::isFamilyBuilt(WidgetFamily family) const {
    return std::find(m_built.begin(), m_built.end(), family) != m_built.end();
}

// Returns false when any binding names an unknown id or an id of another family. Those bindings
// are logged and skipped, but the family is still marked built and its other types are still
// bound.
bool WidgetTypeRegistry::registerFamily(WidgetFamily family, const std::vector<WidgetTypeBinding>& bindings) {
    bool allTaken = true;
    for (const WidgetTypeBinding& b : bindings) {
        auto it = m_types.find(b.renderId);
        if (it == m_types.end() || it->second.family != family) {
            Log::error("widget:registry:register:failed",
                       json::object{{"renderId", b.renderId}, {"family", widgetFamilyName(family)}});
            allTaken = false;
        }
    }
    // Re-registration replaces: the family's types go back to unbound first.
    for (auto& [id, type] : m_types) {
        if (type.family != family) continue;
        type.familyBuilt = true;
        type.factory = {};
        // id is the map key, which equals the type's renderId.
        type.cellView = defaultCellView(id);
        // Recomputed from detailRenderId, so a type with no detail render id keeps an empty detail
        // view.
        type.detailView = defaultDetailView(type.detailRenderId);
    }
    for (const WidgetTypeBinding& b : bindings) {
        auto it = m_types.find(b.renderId);
        if (it == m_types.end() || it->second.family != family) continue;
        WidgetType& t = it->second;
        // A binding without a factory leaves it empty, so makeBehavior falls back to the plain
        // WidgetBehavior.
        t.factory = b.factory;
        // Empty overrides keep the conventional names. A detail view override is ignored for a
        // type without detailRenderId, so opensDetail stays false for it.
        if (!b.cellView.isEmpty()) t.cellView = b.cellView;
        if (!b.detailView.isEmpty() && !t.detailRenderId.empty()) t.detailView = b.detailView;
    }
    // Keeps m_built free of duplicates when a family registers again.
    if (!isFamilyBuilt(family)) m_built.push_back(family);
    return allTaken;
}

std::unique_ptr<Behaviour> WidgetTypeRegistry::makeBehavior(std::string_view renderId, BehaviourContext context,
                                                            const json::object& initialiser) const {
    const WidgetType* t = find(renderId);
    // Gives null for unknown ids and for types without a behaviour. The registered factory is used
    // only when the family is built and the binding supplied one.
    if (!t || !t->hasBehaviour()) return nullptr;
    if (t->familyBuilt && t->factory) return t->factory(context, initialiser);
    return makeWidgetBehavior<WidgetBehavior>(context, initialiser);
}

UserInterface::BehaviourFactory WidgetTypeRegistry::behaviourFactory() const {
    // The lambda captures this, so the registry must outlive the returned factory; the instance
    // from global() lives until program exit.
    return [this](const WidgetTypeInfo& type, BehaviourContext context, const json::object& initialiser) {
        std::unique_ptr<Behaviour> b = makeBehavior(type.renderId, context, initialiser);
        // Virtualized copies and types the model binds but the registry does not.
        if (!b) b = makeWidgetBehavior<WidgetBehavior>(context, initialiser);
        return b;
    };
}

}  // namespace veltra
