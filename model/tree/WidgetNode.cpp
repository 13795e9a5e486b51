/*
 * Builds the widget tree's real nodes from nested records or from parsed document trees.
 * takeRecords moves normalized records into members. bindBehaviour attaches a behaviour, reused
 * from the UserInterface for a known component or newly made. Non-dummy nodes then register, build
 * their children (Virtual and Timer records become VirtualWidgetNode), and complete the pending
 * links waiting for their id, after the subtree exists. Record setters deep-merge and emit
 * changed; child edits keep m_children and the parent ids in step and emit childrenChanged.
 */
#include "model/tree/WidgetNode.h"

#include "core/DeepMerge.h"
#include "core/log/Log.h"
#include "model/component/Behaviour.h"
#include "model/tree/UserInterface.h"
#include "model/tree/VirtualWidgetNode.h"
#include "model/ui/NodeRecords.h"

#include <QCoreApplication>

#include <algorithm>

namespace veltra {

namespace {
std::string stringOf(const json::value* v) { return v && v->is_string() ? std::string(asView(v->as_string())) : ""; }

// Link records, "Virtual" or "Timer", become VirtualWidgetNode children instead of widgets.
bool isLinkType(const json::object& record) {
    auto* t = record.if_contains("type");
    return t && t->is_string() && (t->as_string() == VirtualWidgetNode::Type || t->as_string() == VirtualWidgetNode::TimerType);
}
}  // namespace

WidgetNode::WidgetNode(UserInterface* ui, const json::object& record, QObject* parent, bool dummy,
                       std::string parentId)
    : TreeItem(ui, {}, parent), m_dummy(dummy) {
    takeRecords(fillNodeRecords(record), std::move(parentId));
    bindBehaviour(record);
    // Dummy nodes are never registered, ignore their children records and complete no pending
    // links.
    if (m_dummy || !m_ui) return;
    m_ui->registerNode(this);
    if (auto* c = record.if_contains("children"); c && c->is_array()) setChildren(c->as_array());
    m_ui->completePendingLinks(this);
}

WidgetNode::WidgetNode(UserInterface* ui, const ParsedNode& parsed, QObject* parent, std::string parentId,
                       RecordInterner* interner)
    : TreeItem(ui, {}, parent) {
    takeRecords(fillNodeRecords(*parsed.record, interner, parsed.id), std::move(parentId));
    bindBehaviour(*parsed.record);
    if (!m_ui) return;
    m_ui->registerNode(this);
    appendParsedChildren(parsed, interner);
    m_ui->completePendingLinks(this);
}

void WidgetNode::takeRecords(NodeRecords r, std::string parentId) {
    m_id = std::move(r.id);
    // A non-empty parentId argument wins; the record's parentId is used only when it is a string.
    if (!parentId.empty())
        m_parentId = std::move(parentId);
    else if (r.parentId.is_string())
        m_parentId = std::string(asView(r.parentId.as_string()));
    m_origin = std::move(r.origin);
    m_status = std::move(r.status);
    m_widgetConfig = std::move(r.widgetConfig);
    m_detailConfig = std::move(r.detailConfig);
    m_size = std::move(r.size);
    m_gridConfig = std::move(r.gridConfig);
    m_config = std::move(r.config);
    m_data = std::move(r.data);
    m_authoredColumns = r.authoredColumns;
    m_widgetType = r.widgetType;
}

void WidgetNode::appendParsedChildren(const ParsedNode& parsed, RecordInterner* interner) {
    m_children.reserve(parsed.children.size());
    for (const ParsedNode& child : parsed.children) {
        TreeItem* item = nullptr;
        // A child's parsed id overrides its record's id. These children are built during
        // construction, so no childrenChanged is emitted.
        if (isLinkType(*child.record))
            item = new VirtualWidgetNode(m_ui, *child.record, this, nullptr, true, child.id);
        else
            item = new WidgetNode(m_ui, child, this, m_id, interner);
        m_children.push_back(item);
    }
}

WidgetNode::~WidgetNode() {
    // Only nodes marked registered are forgotten, so a dummy node's destruction leaves the
    // UserInterface alone.
    if (m_ui && m_registered) m_ui->forgetNode(this);
}

void WidgetNode::bindBehaviour(const json::object& record) {
    // A behaviour needs a widget type that supports one and a non-empty string componentId in the
    // status.
    if (!m_ui || !m_widgetType || !m_widgetType->hasBehaviour) return;
    const json::value* id = status().if_contains("componentId");
    if (!id || !id->is_string() || id->as_string().empty()) return;
    // Every node of a component known to the UserInterface shares one behaviour object.
    if (auto shared = m_ui->sharedBehaviour(asView(id->as_string()))) {
        m_behavior = std::move(shared);
        return;
    }
    // Members of an exported behaviour other than its component seed the new one: its
    // data, unless the status brings its own (a copy is made only then).
    const json::value* exportedData = nullptr;
    if (auto* b = record.if_contains("behavior"); b && b->is_object())
        if (auto* c = b->as_object().if_contains("component"); c && c->is_object())
            if (auto* d = c->as_object().if_contains("data"); d && !status().contains("data")) exportedData = d;
    // Without exported data the status is passed as it is, with no copy.
    json::object seeded;
    if (exportedData) {
        seeded = status();
        seeded["data"] = *exportedData;
    }
    const json::object& initialiser = exportedData ? seeded : status();
    std::unique_ptr<Behaviour> made = m_ui->makeBehaviour(*m_widgetType, initialiser);
    if (!made) return;
    // The deleter calls deinit, then defers deletion while a QCoreApplication exists and deletes
    // directly otherwise.
    m_behavior = std::shared_ptr<Behaviour>(made.release(), [](Behaviour* b) {
        b->deinit();
        if (QCoreApplication::instance())
            b->deleteLater();
        else
            delete b;
    });
}

std::string WidgetNode::renderId() const { return stringOf(widgetConfig().if_contains("renderId")); }
std::string WidgetNode::componentId() const { return stringOf(status().if_contains("componentId")); }

void WidgetNode::replace(SharedRecord& slot, json::object next) {
    slot = makeRecord(std::move(next));
    Q_EMIT changed();
}

void WidgetNode::setConfig(const json::object& s) { replace(m_config, deepMerge(config(), s)); }
void WidgetNode::setStatus(const json::object& s) { replace(m_status, deepMerge(status(), s)); }
void WidgetNode::setWidgetConfig(const json::object& s) {
    replace(m_widgetConfig, deepMerge(widgetConfig(), s));
    // The widget type follows renderId, so it is refreshed after the merge. The behaviour is not
    // rebound.
    m_widgetType = WidgetTypes::find(renderId());
}
void WidgetNode::setDetailConfig(const json::object& s) { replace(m_detailConfig, deepMerge(detailConfig(), s)); }
void WidgetNode::setGridConfig(const json::object& s) { replace(m_gridConfig, deepMerge(gridConfig(), s)); }
void WidgetNode::setSize(const json::object& s) { replace(m_size, deepMerge(size(), s)); }
void WidgetNode::setData(const json::object& s) { replace(m_data, deepMerge(data(), s)); }

void WidgetNode::setChildren(const json::array& records) {
    const std::size_t oldCount = m_children.size();
    // The old children are moved out before deletion, and each real child is unregistered so
    // lookups stop finding it. Their deletion is deferred.
    std::vector<TreeItem*> old = std::move(m_children);
    m_children.clear();
    for (TreeItem* item : old) {
        if (auto* n = qobject_cast<WidgetNode*>(item); n && m_ui) m_ui->unregisterNode(n);
        item->deleteLater();
    }
    if (oldCount > 0) Log::debug("node:children:set", json::object{{"id", m_id}, {"old", oldCount}, {"new", records.size()}});
    m_children.reserve(records.size());
    for (const auto& r : records) {
        // Non-object records are skipped. Each append emits childrenChanged, and one more signal
        // follows the loop.
        if (!r.is_object()) continue;
        appendChildRecord(r.as_object());
    }
    Q_EMIT childrenChanged();
}

TreeItem* WidgetNode::appendChildRecord(const json::object& record, std::ptrdiff_t index) {
    TreeItem* item = nullptr;
    if (isLinkType(record)) {
        item = new VirtualWidgetNode(m_ui, record, this);
    } else {
        item = new WidgetNode(m_ui, record, this, false, m_id);
    }
    return appendChild(item, index);
}

TreeItem* WidgetNode::appendChild(TreeItem* child, std::ptrdiff_t index) {
    if (!child) return nullptr;
    if (auto* n = qobject_cast<WidgetNode*>(child)) {
        // A widget child is first taken out of another parent's list, and its parentId is set to
        // this node.
        if (WidgetNode* p = n->parent(); p && p != this) p->dropChild(n);
        n->m_parentId = m_id;
    }
    // An existing occurrence is erased first, so re-adding moves rather than duplicates. The index
    // then applies to the shortened list: in [a,b,c], appendChild(a,1) gives [b,a,c]. A negative
    // or too-large index appends.
    auto pos = std::find(m_children.begin(), m_children.end(), child);
    if (pos != m_children.end()) m_children.erase(pos);
    child->setParent(this);
    if (index < 0 || static_cast<std::size_t>(index) >= m_children.size())
        m_children.push_back(child);
    else
        m_children.insert(m_children.begin() + index, child);
    Q_EMIT childrenChanged();
    return child;
}

void WidgetNode::dropChild(TreeItem* child) {
    auto pos = std::find(m_children.begin(), m_children.end(), child);
    if (pos == m_children.end()) return;
    m_children.erase(pos);
    Q_EMIT childrenChanged();
}

bool WidgetNode::removeChild(TreeItem* child) {
    auto pos = std::find(m_children.begin(), m_children.end(), child);
    if (pos == m_children.end()) return false;
    m_children.erase(pos);
    // Reparenting to the forest keeps the child from being deleted with this node. Its
    // registration is left unchanged.
    if (m_ui) child->setParent(m_ui->forest());
    Q_EMIT childrenChanged();
    return true;
}

bool WidgetNode::removeChildAt(std::size_t index) {
    return index < m_children.size() && removeChild(m_children[index]);
}

bool WidgetNode::moveChildTo(TreeItem* child, std::size_t index) {
    auto pos = std::find(m_children.begin(), m_children.end(), child);
    if (pos == m_children.end()) return false;
    m_children.erase(pos);
    // The index is clamped after the erase, so an index past the end moves the child to the end.
    m_children.insert(m_children.begin() + static_cast<std::ptrdiff_t>(std::min(index, m_children.size())), child);
    Q_EMIT childrenChanged();
    return true;
}

void WidgetNode::remove() {
    if (m_ui) {
        m_ui->unregisterNode(this);
        // Each descendant is unregistered before the deferred deletion, so registry lookups stop
        // finding the subtree at once.
        for (WidgetNode* d : descendants()) m_ui->unregisterNode(d);
    }
    if (WidgetNode* p = parent()) p->dropChild(this);
    Log::debug("node:remove", json::object{{"id", m_id}});
    deleteLater();
}

json::object WidgetNode::toJSON(bool exportData, bool childrenIds) const {
    json::array children;
    for (TreeItem* c : m_children) {
        // With childrenIds, only direct children's ids are listed. Nested exports always expand
        // their children.
        if (childrenIds)
            children.emplace_back(c->id());
        else
            children.emplace_back(c->toJSON(exportData, false));
    }
    json::value behaviour;
    if (m_behavior) behaviour = m_behavior->toJson(exportData);
    return {{"id", m_id},
            {"type", Type},
            {"parentId", m_parentId.empty() ? json::value() : json::value(m_parentId)},
            {"origin", m_origin},
            {"config", config()},
            {"status", status()},
            {"widgetConfig", widgetConfig()},
            {"detailConfig", detailConfig()},
            {"size", size()},
            {"gridConfig", gridConfig()},
            {"behavior", std::move(behaviour)},
            {"children", std::move(children)}};
}

}  // namespace veltra
