/*
 * Builds a link entry from a record and gives it a behaviour taken from the widget it points at.
 * The constructor reads the record's fields, then looks the linked widget up by id. If it is
 * absent, a given fallback node or a placeholder WidgetNode stands in, and a pending-link callback
 * later applies the real node's behaviour and removes the placeholder. applyBehaviour either
 * shares the node's behaviour or has virtualizeWidgetBehavior build a separate one marked
 * virtualized.
 */
#include "model/tree/VirtualWidgetNode.h"

#include "core/DeepMerge.h"
#include "core/Ulid.h"
#include "core/log/Log.h"
#include "model/component/Behaviour.h"
#include "model/tree/UserInterface.h"
#include "model/tree/WidgetNode.h"

#include <QCoreApplication>

namespace veltra {
namespace {

std::string stringOf(const json::object& o, std::string_view key) {
    auto* v = o.if_contains(key);
    return v && v->is_string() ? std::string(asView(v->as_string())) : "";
}

const json::object* componentOf(const std::optional<json::object>& behaviour) {
    if (!behaviour) return nullptr;
    auto* c = behaviour->if_contains("component");
    return c && c->is_object() ? &c->as_object() : nullptr;
}

// The last owner calls deinit, then deletes the behaviour. It uses deleteLater when a
// QCoreApplication exists, so deletion waits for the event loop, and deletes directly otherwise,
// since no loop would run a deferred delete.
std::shared_ptr<Behaviour> own(std::unique_ptr<Behaviour> b) {
    return std::shared_ptr<Behaviour>(b.release(), [](Behaviour* p) {
        p->deinit();
        if (QCoreApplication::instance())
            p->deleteLater();
        else
            delete p;
    });
}

}  // namespace

VirtualWidgetNode::VirtualWidgetNode(UserInterface* ui, const json::object& record, QObject* parent,
                                     WidgetNode* fallback, bool virtualizeDefault, std::string_view id)
    : TreeItem(ui, id.empty() ? stringOf(record, "id") : std::string(id), parent) {
    if (m_id.empty()) m_id = ulid();
    m_linkedNodeId = stringOf(record, "linkedNodeId");
    m_timer = stringOf(record, "type") == TimerType;
    if (auto* a = record.if_contains("active"); a && a->is_bool()) m_active = a->as_bool();
    if (auto* v = record.if_contains("virtualizeBehavior"); v && v->is_bool())
        m_virtualize = v->as_bool();
    else
        m_virtualize = virtualizeDefault;
    if (auto* d = record.if_contains("duration"); d && d->is_number()) m_duration = d->to_number<std::int64_t>();
    if (auto* s = record.if_contains("size"); s && s->is_object()) m_size = makeRecord(s->as_object());
    if (auto* b = record.if_contains("behavior"); b && b->is_object()) m_ownBehaviourJson = b->as_object();
    // A link with no linked id (a pause), or with no UserInterface, gets no behaviour and
    // registers no pending link.
    if (m_linkedNodeId.empty() || !m_ui) return;

    if (WidgetNode* node = m_ui->getWidget(m_linkedNodeId)) {
        applyBehaviour(node);
        return;
    }
    // The pending link below is registered in this branch too, so a fallback is superseded once
    // the real node appears.
    if (fallback) {
        m_fallbackNodeId = fallback->id();
        applyBehaviour(fallback);
    } else {
        Log::trace("virtual:component:virtualize:enqueue", json::object{{"linkedNodeId", m_linkedNodeId}});
        // With neither a node nor a fallback, a placeholder is built only when the record's own
        // behaviour has a component object; otherwise the entry stays without behaviour until the
        // link completes.
        if (const json::object* component = componentOf(m_ownBehaviourJson)) {
            json::object status{{"componentId", component->contains("componentId") ? component->at("componentId") : json::value()},
                                {"hidden", false},
                                {"password", nullptr}};
            if (auto* d = component->if_contains("data")) status["data"] = *d;
            json::object placeholder{
                {"widgetConfig", {{"renderId", WidgetTypes::kPlaceholder}}},
                {"detailConfig", {{"renderId", "DefaultPlaceholderDetail"}}},
                {"config",
                 {{"label", m_ui->translate("Unknown device", "widget")},
                  {"icons", {{"DEFAULT", {{"id", "widget-icon:DefaultPlaceholderWidget"}}},
                             {"0", {{"id", "widget-icon:DefaultPlaceholderWidget"}}}}},
                  {"defaultIconStatus", "0"}}},
                {"status", std::move(status)}};
            // The placeholder is a QObject child of this entry and, not being a dummy, registers
            // with the UserInterface; its id becomes the fallback id so linkedNode() finds it.
            m_placeholder = new WidgetNode(m_ui, placeholder, this);
            m_fallbackNodeId = m_placeholder->id();
            applyBehaviour(m_placeholder);
        }
    }
    // The callback holds a QPointer, so it does nothing if this entry is destroyed before the
    // linked node appears.
    QPointer<VirtualWidgetNode> self(this);
    m_ui->addPendingLink(m_linkedNodeId, self, [self](WidgetNode* node) {
        if (!self) return;
        Log::trace("virtual:component:virtualize:dequeue", json::object{{"linkedNodeId", self->m_linkedNodeId}});
        self->applyBehaviour(node);
        // Only a placeholder is removed. A caller-supplied fallback node is left in place and its
        // id is kept.
        if (self->m_placeholder) {
            self->m_placeholder->remove();
            self->m_fallbackNodeId.clear();
        }
        Q_EMIT self->changed();
    });
}

VirtualWidgetNode::~VirtualWidgetNode() = default;

// Without virtualization the entry holds the node's own shared_ptr, so both use one Behaviour
// object. With it, the record's behaviour is preferred as the source, else the node's exported
// behaviour.
void VirtualWidgetNode::applyBehaviour(WidgetNode* node) {
    if (!node) return;
    if (!m_virtualize) {
        m_behavior = node->behavior();
        Q_EMIT changed();
        return;
    }
    virtualizeWidgetBehavior(node, m_ownBehaviourJson ? &*m_ownBehaviourJson : nullptr);
}

// m_behavior is cleared first, so every failure leaves the entry without behaviour. The early
// returns below skip the changed signal.
Behaviour* VirtualWidgetNode::virtualizeWidgetBehavior(WidgetNode* node, const json::object* behaviourJson) {
    m_behavior.reset();
    if (!node || !m_ui || !node->widgetType() || !node->widgetType()->hasBehaviour) return nullptr;
    try {
        json::object initialiser;
        if (behaviourJson) {
            if (auto* c = behaviourJson->if_contains("component"); c && c->is_object()) initialiser = c->as_object();
        } else if (node->behavior()) {
            auto exported = node->behavior()->toJson(true);
            if (auto* c = exported.if_contains("component"); c && c->is_object()) initialiser = c->as_object();
        }
        // A missing or null componentId takes the node's. For example, a component {data:{...}} on
        // a node with componentId "c1" becomes {data, componentId:"c1", virtualized:true}. If the
        // node has no componentId either, the value is empty and the next check stops.
        if (!initialiser.contains("componentId") || initialiser.at("componentId").is_null())
            initialiser["componentId"] = node->componentId();
        if (initialiser.at("componentId").is_string() && initialiser.at("componentId").as_string().empty())
            return nullptr;
        initialiser["virtualized"] = true;
        auto made = m_ui->makeBehaviour(*node->widgetType(), initialiser);
        // A null result is turned into an exception so the handler below logs it and clears the
        // behaviour.
        if (!made) throw std::runtime_error("no behaviour for the widget type");
        m_behavior = own(std::move(made));
    } catch (const std::exception& e) {
        Log::error("virtual:component:virtualize:error",
                   json::object{{"renderId", node->renderId()},
                                {"error", e.what()},
                                {"behavior", behaviourJson ? json::value(*behaviourJson) : json::value()}});
        m_behavior.reset();
    }
    Q_EMIT changed();
    return m_behavior.get();
}

void VirtualWidgetNode::setActive(bool active) {
    m_active = active;
    Q_EMIT changed();
}

void VirtualWidgetNode::setDuration(std::int64_t ms) {
    m_duration = ms;
    Q_EMIT changed();
}

void VirtualWidgetNode::setSize(std::optional<json::object> size) {
    m_size = size ? makeRecord(std::move(*size)) : SharedRecord();
    Q_EMIT changed();
}

// The linked id is looked up on every call, so a node registered later wins over the placeholder
// or the fallback.
WidgetNode* VirtualWidgetNode::linkedNode() const {
    if (!m_ui) return nullptr;
    if (!m_linkedNodeId.empty())
        if (WidgetNode* n = m_ui->getWidget(m_linkedNodeId)) return n;
    if (m_placeholder) return m_placeholder;
    return m_fallbackNodeId.empty() ? nullptr : m_ui->getWidget(m_fallbackNodeId);
}

// The roots are searched in the order ambients, functions, orphans. The first entry of the first
// root with a match wins; the placeholder and the fallback are not consulted.
WidgetNode* VirtualWidgetNode::linkedComponentWidget() const {
    if (!m_ui) return nullptr;
    if (WidgetNode* n = m_linkedNodeId.empty() ? nullptr : m_ui->getWidget(m_linkedNodeId)) return n;
    if (!m_behavior) return nullptr;
    for (std::string_view root : {"ambients", "functions", "orphans"}) {
        auto entries = m_ui->getWidgetsByComponentId(m_behavior->componentId(), root);
        if (!entries.empty()) return static_cast<WidgetNode*>(entries.front().node);
    }
    return nullptr;
}

bool VirtualWidgetNode::isHidden() const {
    WidgetNode* n = linkedNode();
    return n && n->isHidden();
}

// type becomes "Timer" when there is no linked id. Link members appear only with a linked id or a
// behaviour; duration is left out at zero and size when unset.
json::object VirtualWidgetNode::toJSON(bool exportData, bool) const {
    json::object out{{"id", m_id}, {"type", type()}, {"active", m_active}};
    if (!m_linkedNodeId.empty() || m_behavior) {
        out["linkedNodeId"] = m_linkedNodeId;
        out["virtualizeBehavior"] = m_virtualize;
        out["behavior"] = m_behavior ? json::value(m_behavior->toJson(exportData)) : json::value();
    }
    if (m_duration != 0) out["duration"] = m_duration;
    if (m_size) out["size"] = *m_size;
    return out;
}

}  // namespace veltra
