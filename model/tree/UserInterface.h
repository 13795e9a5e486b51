#pragma once
// The live model of one user's interface document: a forest of widget nodes (one tree
// per built-in root), the indexes by node id and component id, the behaviours shared by
// the nodes of a component, and the interface-wide state (favourites, palettes, granted
// passwords, grid scenarios, widget timers, the scenario being recorded).
#include "core/Clock.h"
#include "core/Json.h"
#include "core/PCancelable.h"
#include "core/events/EventHub.h"
#include "model/component/Behaviour.h"
#include "model/tree/VirtualWidgetNode.h"
#include "model/tree/WidgetNode.h"
#include "model/tree/WidgetStateTimerList.h"
#include "model/ui/InterfaceDocument.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <set>
#include <unordered_map>

namespace veltra {

class ComponentServices;
class VirtualWidgetNodeList;

// The unit of every flattened list of nodes.
struct TreeListEntry {
    TreeItem* node = nullptr;
    std::vector<std::string> path;
    bool differentParent = false;
    bool isParent = false;
};

// Options of the filtered lists: render ids to keep (empty: every node), whether to skip
// nodes with children, and whether hidden nodes stay (the theme's showHiddenWidgets also
// keeps them).
struct TreeListFilter {
    std::vector<std::string> types;
    bool ignoreParent = false;
    bool showHidden = false;
};

// One entry of the main navigation. `icon` is an application icon key (text) for the
// fixed entries and the node's default icon entry (object) for grids.
struct NavigationEntry {
    std::string id;
    std::string path;
    std::string label;
    json::value icon;
};

// The user record's choices that shape the main navigation.
struct NavigationChoices {
    bool hideAppAmbients = false;
    bool hideAppFunctions = false;
    bool hideAppHome = false;
    bool hideAppSchedules = false;
    bool hideAppActivity = false;
    std::string firstAmbientGridId;
};

struct UserScenarioRecording {
    QPointer<WidgetNode> sourceNode;
    QPointer<WidgetNode> parentNode;
    bool active = false;
    std::vector<std::string> blacklistIds{"schedule", "activities"};
    std::shared_ptr<VirtualWidgetNodeList> selectedNodes;
    std::size_t existingCount = 0;  // entries taken from the source's own list
};

class UserInterface : public QObject {
    Q_OBJECT
public:
    // Builds the behaviour of a widget type for a node or a virtualized copy.
    using BehaviourFactory = std::function<std::unique_ptr<Behaviour>(
        const WidgetTypeInfo& type, BehaviourContext context, const json::object& initialiser)>;
    // Translates a dictionary key in a context ("widget"); identity by default.
    using Translate = std::function<std::string(std::string_view text, std::string_view context)>;
    // Writes one key of the user's storage (a demo user never saves).
    using SaveStorage = std::function<void(const std::string& key, const json::value& value)>;

    explicit UserInterface(QObject* parent = nullptr);
    ~UserInterface() override;

    // --- surroundings ---
    void setServices(ComponentServices* services) { m_services = services; }
    ComponentServices* services() const { return m_services; }
    void setBehaviourFactory(BehaviourFactory factory) { m_factory = std::move(factory); }
    void setTranslate(Translate translate) { m_translate = std::move(translate); }
    std::string translate(std::string_view text, std::string_view context = "widget") const;
    void setWidgetLanguage(std::string locale) { m_widgetLanguage = std::move(locale); }
    const std::string& widgetLanguage() const { return m_widgetLanguage; }
    void setDemo(bool demo) { m_demo = demo; }
    bool isDemo() const { return m_demo; }
    // The user's storage record (widgetLabels, widgetStyles, gridScenariosColumns,
    // widgetDefaultGridId, backgroundGridId, userFavorites, ...) and how to save a key.
    void setUserStorage(json::object storage);
    const json::object& userStorage() const { return m_storage; }
    void setSaveStorage(SaveStorage save) { m_save = std::move(save); }
    // Changes one key of the storage record and saves it (storageChanged follows).
    void writeStorage(const std::string& key, json::value value);
    // The active theme: defaultWidgetConfig, defaultGridConfig, defaultDetailConfig,
    // defaultWidgetViewMode, overrideGridColumns, overrideListColumns, showHiddenWidgets.
    void setTheme(json::object theme);
    const json::object& theme() const { return m_theme; }
    EventHub& events() { return m_events; }
    WidgetStateTimerList& widgetTimers() { return m_timers; }

    // --- document ---
    // Reads a document and replaces the whole tree. A document whose checksum equals
    // the one of the tree in memory is not read again (returns false).
    // The document is kept as received (moved in, not copied) for the export.
    bool loadDocument(const json::value& document, DocumentSource source, const std::string& checksum = {});
    bool loadDocument(json::value&& document, DocumentSource source, const std::string& checksum = {});
    bool loadDocument(std::shared_ptr<const json::value> document, DocumentSource source,
                      const std::string& checksum = {});
    InterfaceDocument& document() { return m_document; }
    const json::object& config() const { return m_document.config(); }
    // {config, widgetNodes}: the node map as received; a demo user's map is
    // re-serialised from the live tree.
    json::object toJSON() const;

    // --- trees and index ---
    std::vector<WidgetNode*> setTrees(const ParsedTrees& roots, bool clear = true);
    std::vector<WidgetNode*> setTrees(const ParsedForest& forest, bool clear = true);
    const std::vector<std::pair<std::string, WidgetNode*>>& trees() const { return m_trees; }
    WidgetNode* tree(std::string_view rootId) const;
    // The top-level tree with this id, else the tracked node.
    WidgetNode* gridById(std::string_view id) const;
    WidgetNode* getWidget(std::string_view id) const;
    bool hasWidget(std::string_view id) const { return getWidget(id) != nullptr; }
    bool removeWidget(std::string_view id);
    std::string defaultGridId() const;
    std::string backgroundGridId() const;

    std::vector<TreeListEntry> getWidgetRootsAsList(const std::vector<std::string>& rootIds = {
        "ambients", "functions", "favorites", "schedule", "activities"}) const;
    std::vector<TreeListEntry> getWidgetTreeAsList(WidgetNode* start) const;
    std::vector<TreeListEntry> getWidgetListByGridId(std::string_view rootId = "ambients") const;
    std::vector<TreeListEntry> getAnyWidgetTreeAsList(WidgetNode* start) const;
    std::vector<TreeListEntry> getAnyWidgetListByGridId(std::string_view rootId) const;
    std::vector<WidgetNode*> getAllParentWidgetsByRoot(WidgetNode* start) const;
    std::vector<WidgetNode*> getWidgetsByType(WidgetNode* start, const std::vector<std::string>& renderIds) const;
    std::vector<WidgetNode*> getWidgetsByName(std::string_view text) const;
    // Matches under `ambients` and `sip-clients`, the first node per component (a node
    // without component counts by its own id).
    std::vector<WidgetNode*> getSoundWidgets(const std::vector<std::string>& renderIds) const;

    // --- lists for display ---
    // getWidgetTreeAsList below the root, filtered, regrouped by parent path.
    std::vector<TreeListEntry> getFilteredWidgetTreeList(std::string_view rootId, const TreeListFilter& filter) const;
    // getAnyWidgetTreeAsList below the root (virtual entries matched through their linked
    // node), filtered, then sortAnyWidgetNodeBundles.
    std::vector<TreeListEntry> getFilteredAnyWidgetTreeList(std::string_view rootId,
                                                            const TreeListFilter& filter) const;

    // --- navigation ---
    // The settings entry, then the roots ambients, functions, favorites, schedule and
    // activities with the grids below the first two, as the choices allow.
    std::vector<NavigationEntry> mainNavigationEntries(const NavigationChoices& choices) const;
    // The grid the home entry opens when the theme has openFirstAmbient (empty: none).
    std::string firstAmbientGridId() const;
    // Whether a node is shown where hidden nodes are left out (status and condition),
    // unless the theme shows hidden widgets.
    bool isShownInNavigation(const WidgetNode* node) const;

    // --- components ---
    Behaviour* getWidgetBehaviorByComponentId(std::string_view componentId) const;
    std::shared_ptr<Behaviour> sharedBehaviour(std::string_view componentId) const;
    std::vector<Behaviour*> getWidgetBehaviors() const;
    std::vector<std::string> getWidgetVoskComponentIds() const;
    std::vector<TreeListEntry> getWidgetsByComponentId(std::string_view componentId, std::string_view rootId) const;
    WidgetNode* getWidgetByComponentId(std::string_view componentId) const;
    std::vector<WidgetNode*> getAllWidgetsWithBehaviors(WidgetNode* root) const;
    PCancelable<void> initBehaviors();
    std::unique_ptr<Behaviour> makeBehaviour(const WidgetTypeInfo& type, const json::object& initialiser);

    // --- favourites ---
    void toggleFavoriteWidgetNode(WidgetNode* node, bool save = true);
    bool isFavoriteWidgetNode(const WidgetNode* node) const;
    bool hasFavoriteWidgetNodes() const;
    // Replaces the favourites with the stored list (userFavorites): the server's list wins.
    void readFavoriteWidgetList();
    void updateFavoriteWidgetList(bool save = true);

    // --- palettes ---
    void addColorToSharedColorPalette(json::object color, std::ptrdiff_t index, bool temperature = false);
    void setColorToSharedColorPalette(std::ptrdiff_t index, json::object color, bool temperature = false);
    void removeColorFromSharedColorPalette(std::ptrdiff_t index, bool temperature = false);
    const json::array& sharedPalette(bool temperature) const { return temperature ? m_temperaturePalette : m_hsvPalette; }

    // --- passwords ---
    void setGrantedPassword(WidgetNode* node);
    void setGrantedPasswordTarget(const std::string& nodeId);
    bool isGranted(std::string_view nodeId) const { return m_granted.count(std::string(nodeId)) > 0; }
    const std::set<std::string>& grantedPasswordTargets() const { return m_granted; }
    // A click, touch, key press or wheel turn in the window: keeps the grants alive.
    void noteUserInteraction();

    // --- user scenario recording ---
    bool enableUserScenarioRecording(WidgetNode* source, WidgetNode* parent, bool startFromSource = false);
    bool disableUserScenarioRecording(WidgetNode* node, bool save = true);
    VirtualWidgetNode* addWidgetNodeToUserScenarioRecording(WidgetNode* node);
    void removeWidgetNodeFromUserScenarioRecording(VirtualWidgetNode* entry);
    std::vector<VirtualWidgetNode*> getUserScenarioRecordingWidgetNodes(const WidgetNode* node) const;
    const UserScenarioRecording& userScenarioRecording() const { return m_recording; }

    // --- grid scenarios ---
    static constexpr std::string_view gridScenarioOrigin = "GridScenarioGroupWidget";
    // Applies the server's map grid id -> scenario node records to the live tree.
    void applyGridScenarioList(const json::object& byGridId);
    void clearGridScenarios();
    const std::set<std::string>& gridScenarioRoots() const { return m_gridScenarioRoots; }
    static json::object gridScenarioNodeRecord(const json::object& record);

    // --- map pictures ---
    void setGridMapScreenshot(const std::string& mapId, json::value picture, std::size_t keep = 5);
    const std::vector<std::pair<std::string, json::value>>& gridMapScreenshots() const { return m_screenshots; }

    static std::vector<std::string> getNodePath(const WidgetNode* node);

Q_SIGNALS:
    void treesChanged();
    void favoritesChanged();
    // A key of the user's storage record changed (empty: the whole record was replaced).
    void storageChanged(const QString& key);
    void grantedPasswordsChanged();
    // A widget's state timer was set, started, stopped or ticked.
    void widgetTimerChanged(const QString& widgetId);

private:
    friend class WidgetNode;
    friend class VirtualWidgetNode;
    void registerNode(WidgetNode* node);
    void unregisterNode(WidgetNode* node);
    void forgetNode(WidgetNode* node);
    void addPendingLink(const std::string& id, QPointer<VirtualWidgetNode> entry, std::function<void(WidgetNode*)> fn);
    void completePendingLinks(WidgetNode* node);
    QObject* forest() const { return m_forest; }
    void saveKey(const std::string& key, const json::value& value);
    void clearTrees();
    struct ComponentEntry;
    std::vector<const ComponentEntry*> componentsInOrder() const;
    void addTree(const std::string& rootId, WidgetNode* node);
    void finishTrees();
    void restartGrantTimer();
    void savePalette(bool temperature);
    WidgetNode* buildGridScenarioGroup(WidgetNode* grid, const json::array& records);

    InterfaceDocument m_document;
    std::string m_checksum;
    EventHub m_events;
    WidgetStateTimerList m_timers;
    ComponentServices* m_services = nullptr;
    BehaviourFactory m_factory;
    Translate m_translate;
    std::string m_widgetLanguage;
    bool m_demo = false;
    json::object m_storage;
    SaveStorage m_save;
    json::object m_theme;

    QObject* m_forest = nullptr;
    std::vector<std::pair<std::string, WidgetNode*>> m_trees;
    // Keyed by a view of the node's own id (it never changes while the node is indexed).
    std::unordered_map<std::string_view, WidgetNode*> m_nodes;
    // Per component: the nodes using it and its behaviours in registration order. One
    // entry holds both indexes so each component costs one key.
    struct ComponentEntry {
        std::vector<WidgetNode*> nodes;
        std::vector<std::shared_ptr<Behaviour>> behaviours;
        std::uint64_t order = 0;  // when its first behaviour was registered
    };
    // Looked up by string view without making a string.
    struct IdHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view id) const { return std::hash<std::string_view>{}(id); }
    };
    std::unordered_map<std::string, ComponentEntry, IdHash, std::equal_to<>> m_components;
    std::uint64_t m_nextComponentOrder = 0;
    std::unordered_map<std::string, std::vector<std::function<void(WidgetNode*)>>> m_pendingLinks;
    std::set<std::string> m_gridScenarioRoots;

    std::set<std::string> m_granted;
    Timer m_grantDebounce;
    Timer m_grantExpiry;

    json::array m_hsvPalette;
    json::array m_temperaturePalette;
    UserScenarioRecording m_recording;
    std::vector<std::pair<std::string, json::value>> m_screenshots;
};

}  // namespace veltra
