#pragma once
// A real node of the widget tree: a page (grid or map) or a widget, optionally bound to
// a component through a behaviour shared by every node of that component.
#include "model/tree/TreeItem.h"
#include "model/ui/DocumentParser.h"
#include "model/ui/NodeRecords.h"
#include "model/ui/WidgetTypes.h"

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace veltra {

class Behaviour;
class VirtualWidgetNode;

struct PasswordLevel {
    std::string id;
    std::string password;
    bool granted = false;
};

class WidgetNode : public TreeItem {
    Q_OBJECT
public:
    static constexpr std::string_view Type = "Widget";
    static constexpr std::string_view DummyType = "Dummy";

    // Builds the node from a nested record; unless dummy, registers it with ui, builds
    // its children and completes the links that were waiting for its id.
    // parentId, when given, replaces the record's.
    WidgetNode(UserInterface* ui, const json::object& record, QObject* parent = nullptr, bool dummy = false,
               std::string parentId = {});
    // Builds the node and its subtree from a parsed document tree (the records are read
    // in place; equal records are shared through the interner when one is given).
    WidgetNode(UserInterface* ui, const ParsedNode& parsed, QObject* parent, std::string parentId = {},
               RecordInterner* interner = nullptr);
    ~WidgetNode() override;

    bool isVirtual() const override { return false; }
    bool isDummy() const { return m_dummy; }
    std::string_view type() const { return m_dummy ? DummyType : Type; }
    const std::string& parentId() const { return m_parentId; }
    const json::value& origin() const { return m_origin; }
    std::optional<std::int64_t> authoredColumns() const { return m_authoredColumns; }
    const WidgetTypeInfo* widgetType() const { return m_widgetType; }
    std::string renderId() const;

    const json::object& config() const { return *m_config; }
    const json::object& status() const { return *m_status; }
    const json::object& widgetConfig() const { return *m_widgetConfig; }
    const json::object& detailConfig() const { return *m_detailConfig; }
    const json::object& size() const { return *m_size; }
    const json::object& gridConfig() const { return *m_gridConfig; }
    const json::object& data() const { return *m_data; }
    const SharedRecord& configRecord() const { return m_config; }
    const SharedRecord& statusRecord() const { return m_status; }

    const std::shared_ptr<Behaviour>& behavior() const { return m_behavior; }
    const std::vector<TreeItem*>& children() const { return m_children; }
    std::string componentId() const;

    // Each deep-merges over the current record and replaces it.
    void setConfig(const json::object& source);
    void setStatus(const json::object& source);
    void setWidgetConfig(const json::object& source);
    void setDetailConfig(const json::object& source);
    void setGridConfig(const json::object& source);
    void setSize(const json::object& source);
    void setData(const json::object& source);

    // Replaces the children: the current real children are unregistered and dropped.
    void setChildren(const json::array& records);
    // Inserts an existing item (reparented) at index (end when out of range).
    TreeItem* appendChild(TreeItem* child, std::ptrdiff_t index = -1);
    // Builds an item from a record and appends it.
    TreeItem* appendChildRecord(const json::object& record, std::ptrdiff_t index = -1);
    bool removeChild(TreeItem* child);
    bool removeChildAt(std::size_t index);
    bool moveChildTo(TreeItem* child, std::size_t index);
    // Unregisters the node (and its subtree), detaches it from its parent and deletes it later.
    void remove();

    // --- derived ---
    WidgetNode* parent() const;
    std::vector<std::string> path() const;
    std::vector<std::string> pathLabels() const;
    std::vector<WidgetNode*> allParents() const;
    WidgetNode* ancestor() const;
    std::vector<WidgetNode*> descendants() const;
    std::ptrdiff_t parentIndex() const;
    WidgetNode* nextNode() const;
    bool isRoot() const;
    bool isHidden() const;
    std::string label() const;
    std::optional<std::string> localeLabel() const;
    std::string localizedConfigLabel() const;
    json::value defaultIcon() const;
    static json::object typeIcon();
    bool statusHide() const;
    bool statusBlink() const;
    bool statusDisable() const;
    bool isReadonlyWidget() const;
    bool isFullRenderWidget() const;

    bool isLinkedGridWidget() const;
    WidgetNode* linkedGridSourceWidget() const;
    bool is4thLevelGrid() const;
    bool is4thLevelParent() const;
    bool isGridNode() const;
    bool isMap() const;
    bool isInsideMap() const;
    bool isGridScenarioNode() const;
    WidgetNode* innerFirstChild() const;
    bool hasMapChildren() const;
    bool hasClassicChildren() const;

    json::value themeWidgetViewMode() const;
    json::value widgetRenderMode() const;
    json::object mergedWidgetConfig() const;
    json::object mergedGridConfig() const;
    json::object mergedDetailConfig() const;

    json::value themeGridColumns() const;
    bool hasThemeGridColumns() const;
    json::value settingColumns() const;
    json::value appSettingColumns() const;
    json::value scenarioSettingColumns() const;
    json::value pickedColumns() const;
    json::value defaultColumns() const;
    bool autoColumns() const;
    std::int64_t autoResolvedColumns() const;
    json::value resolvedColumns() const;
    json::value listColumns() const;
    bool themeReshapesList() const;

    bool hasPassword() const;
    std::vector<PasswordLevel> parentPasswords() const;
    std::vector<PasswordLevel> requiredPasswords() const;
    bool requiredParentsPassword() const;
    std::vector<std::string> grantedPasswordsPath() const;

    json::object toJSON(bool exportData = false, bool childrenIds = false) const override;

Q_SIGNALS:
    void childrenChanged();

private:
    friend class UserInterface;
    bool statusCondition(std::string_view member) const;
    // The ancestors from the tree root down to the parent (a cycle ends the climb).
    std::vector<WidgetNode*> allParentsWithRoot() const;
    void takeRecords(NodeRecords r, std::string parentId);
    void bindBehaviour(const json::object& record);
    void appendParsedChildren(const ParsedNode& parsed, RecordInterner* interner);
    void replace(SharedRecord& slot, json::object next);
    void dropChild(TreeItem* child);

    std::string m_parentId;
    json::value m_origin;
    bool m_dummy = false;
    bool m_registered = false;
    SharedRecord m_status, m_widgetConfig, m_detailConfig, m_config, m_size, m_gridConfig, m_data;
    std::optional<std::int64_t> m_authoredColumns;
    const WidgetTypeInfo* m_widgetType = nullptr;
    std::shared_ptr<Behaviour> m_behavior;
    std::vector<TreeItem*> m_children;
};

}  // namespace veltra
