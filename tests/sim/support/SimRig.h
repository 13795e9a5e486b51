#pragma once
// A simulator on loopback in virtual time, and the client's own ConnectionNode to talk
// to it: the rig of the end-to-end simulator tests.
//
// The clock is installed before the simulator exists and outlives it, so every
// simulated behaviour (travel, drift, delays) waits for clock.advance(). Sockets still
// run on the real event loop; the helpers spin it until an answer or event arrives.
#include "core/Clock.h"
#include "session/protocol/Commands.h"
#include "session/transport/ConnectionNode.h"
#include "sim/Simulator.h"
#include "sim/net/SignalingEndpoint.h"

#include <QTest>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veltra::test {

inline constexpr int kSimWait = 5000;

// The messages a node receives that are not answers to its requests.
struct EventLog {
    std::vector<Message> messages;

    std::vector<Message> named(std::string_view cmd) const {
        std::vector<Message> out;
        for (const Message& m : messages)
            if (m.cmd == cmd) out.push_back(m);
        return out;
    }
    // componentEvents of one component.
    std::vector<json::object> componentEvents(std::string_view component) const {
        std::vector<json::object> out;
        for (const Message& m : messages)
            if (m.cmd == cmd::componentEvent && m.data.is_object() && m.data.get_object().contains("component") &&
                m.data.get_object().at("component") == json::value(component))
                out.push_back(m.data.get_object());
        return out;
    }
    void clear() { messages.clear(); }
};

struct SimRig {
    // Virtual time unless the rig is made with realTime (WebRTC runs on real time).
    std::optional<ScopedVirtualClock> virtualClock;
    std::unique_ptr<sim::Simulator> simulator;
    std::vector<std::unique_ptr<ConnectionNode>> nodes;
    std::vector<std::unique_ptr<EventLog>> logs;

    explicit SimRig(sim::SimulatorOptions options = {}, bool realTime = false) {
        if (!realTime) virtualClock.emplace();
        if (options.localPort == 5947) options.localPort = 0;  // never the real port in tests
        simulator = std::make_unique<sim::Simulator>(std::move(options));
        QString error;
        started = simulator->start(&error);
        startError = error;
    }
    ~SimRig() {
        for (auto& n : nodes) n->disconnect();
        nodes.clear();
        simulator.reset();  // before the clock goes
    }

    bool started = false;
    QString startError;

    sim::SimServer& server() { return simulator->server(); }
    std::string project() { return server().project(); }

    // A node on the local endpoint (or the relay), connected; nullptr when it failed.
    ConnectionNode* connect(bool relay = false, std::optional<bool>* serverConnected = nullptr) {
        const QString address = relay ? simulator->relay()->baseUrl() : simulator->local()->baseUrl();
        auto node = std::make_unique<ConnectionNode>(address, QString::fromStdString(project()));
        auto log = std::make_unique<EventLog>();
        EventLog* raw = log.get();
        node->listenMessage("rig", [raw](const Message& m) {
            if (!m.cmd.ends_with("Response")) raw->messages.push_back(m);
        });
        auto task = node->connect();
        if (!QTest::qWaitFor([&] { return task.isSettled(); }, kSimWait) || !task.isResolved()) return nullptr;
        if (serverConnected) *serverConnected = task.value();
        nodes.push_back(std::move(node));
        logs.push_back(std::move(log));
        return nodes.back().get();
    }
    EventLog& events(ConnectionNode* node) {
        for (std::size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i].get() == node) return *logs[i];
        throw std::out_of_range("not a node of the rig");
    }

    // Sends a request and waits for its reply (nullopt when none came in time).
    static std::optional<Reply> request(ConnectionNode* node, std::string_view cmd, json::value payload = json::object{},
                                        int waitMs = kSimWait) {
        auto pending = node->sendCommand(std::string(cmd), Payload(std::move(payload)));
        if (!QTest::qWaitFor([&] { return pending.isSettled(); }, waitMs) || !pending.isResolved()) return std::nullopt;
        return pending.value();
    }
    static json::object loginPayload(const std::string& user, const std::string& deviceId) {
        return json::object{{"deviceId", deviceId},     {"deviceName", "Test PC"},  {"username", user},
                            {"platform", "desktop"},    {"version", "1.25.2"},      {"userAgent", "veltra-test"},
                            {"capabilities", json::array{"sipCallEndedPush"}}};
    }
    // Logs a node in; the login answer's data (null when none came).
    static json::value login(ConnectionNode* node, const std::string& user, const std::string& deviceId) {
        auto reply = request(node, cmd::login, loginPayload(user, deviceId));
        return reply && !reply->isError() ? reply->data() : json::value(nullptr);
    }
    // A node logged in as user; nullptr when anything failed.
    ConnectionNode* loggedIn(const std::string& user, const std::string& deviceId, bool relay = false) {
        ConnectionNode* node = connect(relay);
        if (!node) return nullptr;
        const json::value answer = login(node, user, deviceId);
        if (!answer.is_object() || answer.get_object().at("token").get_string().empty()) return nullptr;
        return node;
    }

    // Moves virtual time, letting sockets deliver what that caused.
    void advance(std::int64_t ms, int settleMs = 50) {
        virtualClock->clock.advance(ms);
        QTest::qWait(settleMs);
    }

    // The id of the first component of a kind.
    std::string componentOfKind(std::string_view kind) {
        for (const auto& c : server().components().all())
            if (c->kind() == kind) return c->id();
        return {};
    }
    std::string componentNamed(std::string_view name) {
        for (const auto& c : server().components().all())
            if (c->name() == name) return c->id();
        return {};
    }
};

}  // namespace veltra::test
