// The main navigation built from the trees, the first room opened at start and the
// nodes that play sounds.
#include "model/tree/UserInterface.h"

#include <set>

namespace veltra {
namespace {

// Only a JSON true counts: a missing key, a non-boolean such as the string "true", or false all
// give false.
bool themeFlag(const json::object& theme, std::string_view key) {
    auto* v = theme.if_contains(key);
    return v && v->is_bool() && v->as_bool();
}

// A node counts as protected when it has its own password or still needs a parent's; protected
// nodes get no navigation entry and are never opened as the first ambient.
bool isProtected(const WidgetNode* node) { return node->hasPassword() || node->requiredParentsPassword(); }

}  // namespace

// The theme flag showHiddenWidgets overrides both the node's own hidden flag and its status hide;
// a null node is never shown.
bool UserInterface::isShownInNavigation(const WidgetNode* node) const {
    if (!node) return false;
    if (themeFlag(m_theme, "showHiddenWidgets")) return true;
    return !node->isHidden() && !node->statusHide();
}

// Gives an empty id unless the theme sets openFirstAmbient. Only the first shown, non-scenario
// grid among the ambients tree's direct children is considered, so when that grid is protected the
// result is empty rather than the next grid.
std::string UserInterface::firstAmbientGridId() const {
    if (!themeFlag(m_theme, "openFirstAmbient")) return {};
    WidgetNode* ambients = tree("ambients");
    if (!ambients) return {};
    WidgetNode* first = nullptr;
    for (TreeItem* item : ambients->children()) {
        auto* n = qobject_cast<WidgetNode*>(item);
        if (n && n->isGridNode() && !n->isGridScenarioNode() && isShownInNavigation(n)) {
            first = n;
            break;
        }
    }
    if (!first || isProtected(first)) return {};
    // A linked grid whose first inner child is a map opens on the map's id instead of its own.
    if (first->isLinkedGridWidget())
        if (WidgetNode* inner = first->innerFirstChild(); inner && inner->isMap()) return inner->id();
    return first->id();
}

// Settings always comes first, then ambients, functions, home, schedule and activities, each only
// when its tree exists and its hide choice is off.
std::vector<NavigationEntry> UserInterface::mainNavigationEntries(const NavigationChoices& choices) const {
    std::vector<NavigationEntry> out;
    out.push_back({"app-settings", "/app-settings", translate("Settings", "app"), "icon:settings:clog"});

    auto gridsBelow = [&](WidgetNode* root) {
        for (WidgetNode* n : getAllParentWidgetsByRoot(root)) {
            // Only linked grids that are not scenario grids are listed, and only among nodes that
            // have children.
            if (!n->isLinkedGridWidget() || n->isGridScenarioNode()) continue;
            if (!n->isMap() && n->hasMapChildren()) continue;  // the map below stands for it
            if (!isShownInNavigation(n) || isProtected(n)) continue;
            out.push_back({n->id(), "/" + n->id(), n->label(), n->defaultIcon()});
        }
    };

    if (WidgetNode* ambients = tree("ambients")) {
        const bool firstSet = !choices.firstAmbientGridId.empty();
        // Ambients are skipped only when hideAppAmbients is set and no first ambient grid is
        // chosen. With a chosen grid its grids still appear, but the "ambients" entry itself is
        // left out: hideAppAmbients true with firstAmbientGridId "g1" lists the grids without the
        // "ambients" entry.
        if (!(choices.hideAppAmbients && !firstSet)) {
            if (!firstSet) out.push_back({"ambients", "/ambients", ambients->label(), "icon:ambients"});
            gridsBelow(ambients);
        }
    }
    if (WidgetNode* functions = tree("functions"); functions && !choices.hideAppFunctions) {
        out.push_back({"functions", "/functions", functions->label(), "icon:functions"});
        gridsBelow(functions);
    }
    if (WidgetNode* favorites = tree("favorites"); favorites && !choices.hideAppHome)
        out.push_back({"favorites", "/home", favorites->label(), "icon:home"});
    if (WidgetNode* schedule = tree("schedule"); schedule && !choices.hideAppSchedules)
        out.push_back({"schedule", "/schedule/schedulePrograms", schedule->label(), "icon:plans"});
    if (WidgetNode* activities = tree("activities"); activities && !choices.hideAppActivity)
        out.push_back({"activities", "/activities", activities->label(), "icon:activities"});
    return out;
}

// Ambients are searched before sip-clients. A node is dropped when an earlier node has the same
// component id, or the same node id when it has no component, so each component is listed through
// one widget only.
std::vector<WidgetNode*> UserInterface::getSoundWidgets(const std::vector<std::string>& renderIds) const {
    std::vector<WidgetNode*> out;
    std::set<std::string> seen;
    for (std::string_view rootId : {"ambients", "sip-clients"}) {
        for (WidgetNode* n : getWidgetsByType(tree(rootId), renderIds)) {
            const std::string component = n->componentId();
            if (seen.insert(component.empty() ? n->id() : component).second) out.push_back(n);
        }
    }
    return out;
}

}  // namespace veltra
