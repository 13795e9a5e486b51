#pragma once
// The session as the data services see it, on a simulator rig: one node of the rig,
// logged in, under a small SessionContext whose features, demo flag and notices a test
// can set and read.
#include "core/events/EventHub.h"
#include "services/data/DataServices.h"
#include "services/data/SessionContext.h"
#include "sim/support/SimRig.h"

#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace veltra::test {

class FakeContext : public SessionContext {
public:
    ConnectionNode* node = nullptr;
    std::string user = "admin";
    std::string project;
    bool demo = false;
    json::object features;
    EventHub hub;
    std::vector<std::string> notices;

    ConnectionNode* activeNode() const override { return node; }
    std::string projectId() const override { return project; }
    std::string userName() const override { return user; }
    std::string interfaceId() const override { return {}; }
    bool isDemo() const override { return demo; }
    const json::object& serverFeatures() const override { return features; }
    void setServerFeatures(json::object f) override { features = std::move(f); }
    EventHub& events() override { return hub; }
    void showErrorNotice(const std::string& key, const std::string&, const std::string&) override { notices.push_back(key); }
    void recordActivity(const json::object&) override {}
};

struct Session {
    SimRig rig;
    FakeContext context;
    std::unique_ptr<DataServices> data;

    // Logs user in on a new node, builds the data services on it and reads the features.
    bool start(const std::string& user = "admin") {
        context.user = user;
        context.project = rig.project();
        context.node = rig.loggedIn(user, "device-" + user);
        if (!context.node) return false;
        data = std::make_unique<DataServices>(context);
        context.hub.emit("login", json::object{});
        return refreshFeatures();
    }
    // Reads the server's features again (after a test changed them on the simulator).
    bool refreshFeatures() {
        auto features = data->server().fetchServerFeatures();
        return settle(features) && features.isResolved();
    }
    template <typename T>
    static bool settle(const PCancelable<T>& p) {
        return QTest::qWaitFor([&] { return p.isSettled(); }, kSimWait);
    }
};

}  // namespace veltra::test
