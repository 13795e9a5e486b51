#pragma once
// Components on the session: reads, writes, event subscriptions and history lists.
//
// Events reach subscribers through one message listener on the active node, which
// routes each componentEvent by its component id to every behaviour subscribed to that
// component; a component stays routed while at least one behaviour follows it. The
// listener follows the active node: it is registered on the node of each login, once.
#include "core/Json.h"
#include "core/PCancelable.h"
#include "model/component/ComponentServices.h"
#include "session/protocol/Message.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace veltra {

class NodeEventRouter;
class SessionContext;

class ComponentService final : public ComponentServices {
public:
    ComponentService(SessionContext& context, NodeEventRouter& router);
    ~ComponentService() override;
    ComponentService(const ComponentService&) = delete;
    ComponentService& operator=(const ComponentService&) = delete;

    // componentReadAll: component id → parsed state; an empty entry reads as null (no
    // state), an unparsable one is logged as "component:read:invalid" and left out.
    PCancelable<json::object> readComponentList(const std::vector<std::string>& ids);

    // ComponentServices
    PCancelable<bool> listenComponent(const std::string& componentId, const std::string& behaviourId,
                                      ComponentSubscriber subscriber) override;
    void unlistenComponent(const std::string& componentId, const std::string& behaviourId) override;
    PCancelable<json::value> componentRead(const std::string& componentId) override;
    PCancelable<ComponentAnswer> componentWrite(const std::string& componentId, json::object fields,
                                                std::optional<QByteArray> blob = std::nullopt) override;
    std::string nextMessageId() override;
    bool hasFeature(std::string_view name) const override;
    bool isDemo() const override;
    std::string userName() const override;
    void recordActivity(const json::object& entry) override;
    void showErrorNotice(const std::string& key, const std::string& title, const std::string& text) override;

    // Behaviours subscribed to a component (0 when it is not routed).
    std::size_t subscriberCount(const std::string& componentId) const;
    // Routes one message as the node's listener does (componentEvent only).
    void handleMessage(const Message& message);
    // The connection went away: waiting command calls end; subscriptions stay.
    void connectionLost();

    // History (with the server feature componentHistory).
    PCancelable<json::value> readComponentHistory(std::int64_t fromMs, std::int64_t toMs, json::array keys);
    PCancelable<json::value> readSupportedComponentsHistory();
    PCancelable<json::value> readEnabledComponentsHistory();
    PCancelable<bool> writeEnabledComponentsHistory(const std::string& componentId, bool active);
    using RecordListener = std::function<void(const json::value&)>;
    // Follows componentsHistorySupportedEvent / componentsHistoryEnabledEvent (records).
    void listenSupportedComponentsHistory(RecordListener listener);
    void listenEnabledComponentsHistory(RecordListener listener);

private:
    using SubscriberList = std::vector<std::pair<std::string, std::shared_ptr<ComponentSubscriber>>>;

    void followRecords(std::string_view cmd, RecordListener listener);

    SessionContext& m_context;
    NodeEventRouter& m_router;
    std::unordered_map<std::string, SubscriberList> m_routes;
    std::uint64_t m_messageCounter = 0;
    std::string m_key;
};

}  // namespace veltra
