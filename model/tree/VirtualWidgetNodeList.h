#pragma once
// An ordered list of node links (scenario steps, schedule event components, form list
// nodes, a recording) with the entry whose menu is open.
#include "core/Json.h"

#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

namespace veltra {

class UserInterface;
class VirtualWidgetNode;
class WidgetNode;

class VirtualWidgetNodeList {
public:
    explicit VirtualWidgetNodeList(UserInterface* ui) : m_ui(ui) {}
    ~VirtualWidgetNodeList();
    VirtualWidgetNodeList(const VirtualWidgetNodeList&) = delete;
    VirtualWidgetNodeList& operator=(const VirtualWidgetNodeList&) = delete;

    // Builds a list from records; with restore, a link whose node is missing falls back to
    // the node found by its linked id, else by its component id.
    static std::unique_ptr<VirtualWidgetNodeList> fromRecords(UserInterface* ui, const json::array& records,
                                                              bool restore = false);
    static json::array fromVoskWidgetList(const json::value& list);
    static json::array toVoskWidgetList(const json::value& list);

    std::size_t length() const { return m_list.size(); }
    const std::vector<VirtualWidgetNode*>& list() const { return m_list; }
    VirtualWidgetNode* activeMenu() const { return m_activeMenu; }

    // Inserts after position index (default: at the end).
    VirtualWidgetNode* addNode(const json::object& record, std::optional<std::size_t> index = std::nullopt,
                               bool virtualizeDefault = true, bool restore = false);
    VirtualWidgetNode* addNode(VirtualWidgetNode* entry, std::optional<std::size_t> index = std::nullopt);
    std::vector<VirtualWidgetNode*> addNodes(const json::array& records, std::optional<std::size_t> index = std::nullopt,
                                             bool restore = false);
    VirtualWidgetNode* cloneNode(VirtualWidgetNode* entry, std::optional<std::size_t> index = std::nullopt);
    VirtualWidgetNode* moveNode(VirtualWidgetNode* entry, std::size_t index);
    VirtualWidgetNode* moveNodeUp(VirtualWidgetNode* entry);
    VirtualWidgetNode* moveNodeDown(VirtualWidgetNode* entry);
    bool deleteNode(VirtualWidgetNode* entry);
    void setActiveMenuByNode(VirtualWidgetNode* entry) { m_activeMenu = entry; }
    std::vector<VirtualWidgetNode*> getVirtualWidgetNodesByWidgetNode(const WidgetNode* node) const;
    bool hasPlaceholderWidgets() const;
    void removePlaceholderWidgets();

    // {list: [...]}
    json::object toJSON(bool exportData = false) const;

private:
    std::ptrdiff_t indexOf(const VirtualWidgetNode* entry) const;
    VirtualWidgetNode* insert(VirtualWidgetNode* entry, std::optional<std::size_t> after);

    UserInterface* m_ui;
    std::vector<VirtualWidgetNode*> m_list;
    QPointer<VirtualWidgetNode> m_activeMenu;
};

}  // namespace veltra
