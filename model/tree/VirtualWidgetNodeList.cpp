/*
 * Keeps an ordered list of link entries that it owns through raw pointers. Entries are built from
 * records by addNode and placed by insert, which counts positions as "after index". Move, clone
 * and delete keep the order. deleteNode also clears the open-menu entry and defers deletion.
 * toJSON wraps each entry's record in {list}.
 */
#include "model/tree/VirtualWidgetNodeList.h"

#include "core/Ulid.h"
#include "model/component/Behaviour.h"
#include "model/tree/UserInterface.h"
#include "model/tree/VirtualWidgetNode.h"
#include "model/ui/NodeLinkList.h"

#include <algorithm>

namespace veltra {

VirtualWidgetNodeList::~VirtualWidgetNodeList() {
    // Entries removed by deleteNode are already out of m_list, so only the remaining ones are
    // deleted here.
    for (VirtualWidgetNode* e : m_list) delete e;
}

json::array VirtualWidgetNodeList::fromVoskWidgetList(const json::value& list) { return NodeLinkList::fromWire(list); }
json::array VirtualWidgetNodeList::toVoskWidgetList(const json::value& list) { return NodeLinkList::toWire(list); }

std::unique_ptr<VirtualWidgetNodeList> VirtualWidgetNodeList::fromRecords(UserInterface* ui, const json::array& records,
                                                                          bool restore) {
    auto list = std::make_unique<VirtualWidgetNodeList>(ui);
    list->addNodes(records, std::nullopt, restore);
    return list;
}

std::ptrdiff_t VirtualWidgetNodeList::indexOf(const VirtualWidgetNode* entry) const {
    auto it = std::find(m_list.begin(), m_list.end(), entry);
    return it == m_list.end() ? -1 : it - m_list.begin();
}

VirtualWidgetNode* VirtualWidgetNodeList::insert(VirtualWidgetNode* entry, std::optional<std::size_t> after) {
    // The new entry goes after position after. For example, with 3 entries, after=1 inserts at 2;
    // after=2 or more, or no value, appends.
    if (!after || *after + 1 >= m_list.size())
        m_list.push_back(entry);
    else
        m_list.insert(m_list.begin() + static_cast<std::ptrdiff_t>(*after + 1), entry);
    return entry;
}

VirtualWidgetNode* VirtualWidgetNodeList::addNode(const json::object& record, std::optional<std::size_t> index,
                                                  bool virtualizeDefault, bool restore) {
    WidgetNode* fallback = nullptr;
    // With restore, a fallback is looked up first by the linked id, then by
    // behavior.component.componentId. A fallback found by linked id duplicates the constructor's
    // own lookup; a component match is what makes a difference.
    if (restore && m_ui) {
        auto* linked = record.if_contains("linkedNodeId");
        if (linked && linked->is_string()) fallback = m_ui->getWidget(asView(linked->as_string()));
        if (!fallback)
            if (auto* b = record.if_contains("behavior"); b && b->is_object())
                if (auto* c = b->as_object().if_contains("component"); c && c->is_object())
                    if (auto* id = c->as_object().if_contains("componentId"); id && id->is_string())
                        fallback = m_ui->getWidgetByComponentId(asView(id->as_string()));
    }
    // The entry gets no QObject parent; the list owns it.
    return insert(new VirtualWidgetNode(m_ui, record, nullptr, fallback, virtualizeDefault), index);
}

VirtualWidgetNode* VirtualWidgetNodeList::addNode(VirtualWidgetNode* entry, std::optional<std::size_t> index) {
    if (!entry) return nullptr;
    // Detaching the QObject parent stops a former parent from deleting an entry the list now owns.
    entry->setParent(nullptr);
    return insert(entry, index);
}

std::vector<VirtualWidgetNode*> VirtualWidgetNodeList::addNodes(const json::array& records,
                                                                std::optional<std::size_t> index, bool restore) {
    std::vector<VirtualWidgetNode*> added;
    for (const auto& r : records) {
        if (!r.is_object()) continue;
        added.push_back(addNode(r.as_object(), index, true, restore));
        // The index advances so the records keep their order. For example, index 2 puts the first
        // record at 3 and the next at 4. Skipped non-objects do not advance it.
        if (index) ++*index;
    }
    return added;
}

VirtualWidgetNode* VirtualWidgetNodeList::cloneNode(VirtualWidgetNode* entry, std::optional<std::size_t> index) {
    if (indexOf(entry) < 0) return nullptr;
    // Exported with data, and given a new id so the clone does not carry over the source's id. By
    // default it lands right after the source.
    json::object record = entry->toJSON(true);
    record["id"] = ulid();
    return addNode(record, index ? index : std::optional<std::size_t>(static_cast<std::size_t>(indexOf(entry))),
                   entry->virtualizeBehavior());
}

VirtualWidgetNode* VirtualWidgetNodeList::moveNode(VirtualWidgetNode* entry, std::size_t index) {
    const std::ptrdiff_t at = indexOf(entry);
    if (at < 0) return nullptr;
    m_list.erase(m_list.begin() + at);
    // The index is clamped after the erase. For example, in 4 entries, moving entry 1 to 10 leaves
    // 3 entries, and min(10,3)=3 appends it.
    m_list.insert(m_list.begin() + static_cast<std::ptrdiff_t>(std::min(index, m_list.size())), entry);
    return entry;
}

VirtualWidgetNode* VirtualWidgetNodeList::moveNodeUp(VirtualWidgetNode* entry) {
    const std::ptrdiff_t at = indexOf(entry);
    if (at < 0) return nullptr;
    return at == 0 ? entry : moveNode(entry, static_cast<std::size_t>(at - 1));
}

VirtualWidgetNode* VirtualWidgetNodeList::moveNodeDown(VirtualWidgetNode* entry) {
    const std::ptrdiff_t at = indexOf(entry);
    if (at < 0) return nullptr;
    return static_cast<std::size_t>(at) + 1 >= m_list.size() ? entry : moveNode(entry, static_cast<std::size_t>(at + 1));
}

bool VirtualWidgetNodeList::deleteNode(VirtualWidgetNode* entry) {
    const std::ptrdiff_t at = indexOf(entry);
    if (at < 0) return false;
    m_list.erase(m_list.begin() + at);
    // deleteLater keeps the object alive until the event loop runs, so the QPointer would not
    // clear yet; it is reset here.
    if (m_activeMenu == entry) m_activeMenu = nullptr;
    entry->deleteLater();
    return true;
}

std::vector<VirtualWidgetNode*> VirtualWidgetNodeList::getVirtualWidgetNodesByWidgetNode(const WidgetNode* node) const {
    std::vector<VirtualWidgetNode*> out;
    for (VirtualWidgetNode* e : m_list)
        if (node && e->linkedNodeId() == node->id()) out.push_back(e);
    return out;
}

bool VirtualWidgetNodeList::hasPlaceholderWidgets() const {
    return std::any_of(m_list.begin(), m_list.end(), [](VirtualWidgetNode* e) {
        WidgetNode* n = e->linkedNode();
        return n && n->renderId() == WidgetTypes::kPlaceholder;
    });
}

void VirtualWidgetNodeList::removePlaceholderWidgets() {
    // Matches are gathered first because deleteNode erases from m_list, which would invalidate an
    // iteration over it.
    std::vector<VirtualWidgetNode*> doomed;
    for (VirtualWidgetNode* e : m_list) {
        WidgetNode* n = e->linkedNode();
        if (n && n->renderId() == WidgetTypes::kPlaceholder) doomed.push_back(e);
    }
    for (VirtualWidgetNode* e : doomed) deleteNode(e);
}

json::object VirtualWidgetNodeList::toJSON(bool exportData) const {
    json::array list;
    for (VirtualWidgetNode* e : m_list) list.emplace_back(e->toJSON(exportData));
    return {{"list", std::move(list)}};
}

}  // namespace veltra
