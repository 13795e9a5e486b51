#pragma once
// A link to a node of the tree (function lists, favourites, scenario steps, schedule
// events) or a pause ("Timer"). It shares the linked node's behaviour, or holds a
// private virtualized copy that never writes to the server.
#include "model/tree/TreeItem.h"

#include <QPointer>

#include <optional>

namespace veltra {

class Behaviour;
class WidgetNode;

class VirtualWidgetNode : public TreeItem {
    Q_OBJECT
public:
    static constexpr std::string_view Type = "Virtual";
    static constexpr std::string_view TimerType = "Timer";

    // fallback: the node to show while the linked node is missing (lists restored from a
    // component value pass one). virtualizeDefault applies when the record has no
    // `virtualizeBehavior`.
    // id, when given, replaces the record's own.
    VirtualWidgetNode(UserInterface* ui, const json::object& record, QObject* parent = nullptr,
                      WidgetNode* fallback = nullptr, bool virtualizeDefault = true, std::string_view id = {});
    ~VirtualWidgetNode() override;

    bool isVirtual() const override { return true; }
    std::string_view type() const { return m_linkedNodeId.empty() ? TimerType : Type; }
    bool isTimer() const { return m_timer; }
    bool active() const { return m_active; }
    void setActive(bool active);
    const std::string& linkedNodeId() const { return m_linkedNodeId; }
    const std::string& fallbackNodeId() const { return m_fallbackNodeId; }
    bool virtualizeBehavior() const { return m_virtualize; }
    const std::shared_ptr<Behaviour>& behavior() const { return m_behavior; }
    std::int64_t duration() const { return m_duration; }
    void setDuration(std::int64_t ms);
    const SharedRecord& size() const { return m_size; }
    void setSize(std::optional<json::object> size);

    // The linked node, else the fallback node, else nullptr.
    WidgetNode* linkedNode() const;
    // The linked node; else the first node of the behaviour's component below
    // ambients, functions or orphans.
    WidgetNode* linkedComponentWidget() const;
    bool isHidden() const;

    // Takes node's behaviour (shared), or builds a virtualized copy from behaviourJson
    // (or from the node's behaviour and its data). nullptr when the copy fails.
    Behaviour* virtualizeWidgetBehavior(WidgetNode* node, const json::object* behaviourJson = nullptr);

    json::object toJSON(bool exportData = false, bool childrenIds = false) const override;

private:
    void applyBehaviour(WidgetNode* node);

    std::string m_linkedNodeId;
    std::string m_fallbackNodeId;
    bool m_timer = false;
    bool m_active = true;
    bool m_virtualize = true;
    std::int64_t m_duration = 0;
    SharedRecord m_size;
    std::optional<json::object> m_ownBehaviourJson;  // `behavior` of the record
    std::shared_ptr<Behaviour> m_behavior;
    QPointer<WidgetNode> m_placeholder;
};

}  // namespace veltra
