#pragma once
// The simulator in virtual time with an account list logged in to it over loopback:
// the rig of the account session tests.
#include "core/Config.h"
#include "core/events/EventBus.h"
#include "services/accounts/User.h"
#include "services/accounts/Users.h"
#include "services/lifecycle/UserSession.h"
#include "services/support/WireLoginLoader.h"
#include "sim/support/SimRig.h"

#include <QTest>

#include <memory>

namespace veltra::test {

inline constexpr const char* kTestDeviceId = "01HZTESTDEVICE0000000000AA";

struct SessionRig {
    SimRig sim;
    EventBus bus;
    std::shared_ptr<WireLoginLoader::Counters> counters = std::make_shared<WireLoginLoader::Counters>();
    std::unique_ptr<Users> users;
    bool relay = false;

    explicit SessionRig(bool overRelay = false, sim::SimulatorOptions options = {})
        : sim(withRelay(std::move(options), overRelay)), relay(overRelay) {
        if (relay) {
            // The relay is the only candidate: no local discovery names are ever looked up.
            Config::overrideForTesting(json::object{{"wsCloudAddress", sim.simulator->relay()->baseUrl().toStdString()}});
        }
        users = std::make_unique<Users>(bus, DeviceIdentity{kTestDeviceId, "Test PC"});
        CandidateInput input;
        input.mdnsNetwork = false;
        input.cloudNetwork = relay;
        users->setCandidateInput(input);
        users->setLoginLoaderFactory([c = counters](User&) { return std::make_shared<WireLoginLoader>(c); });
    }
    ~SessionRig() {
        users.reset();
        if (relay) Config::resetForTesting();
    }

    static sim::SimulatorOptions withRelay(sim::SimulatorOptions options, bool relay) {
        if (relay) options.relayPort = 0;
        return options;
    }

    // The record of an account of the sample house.
    json::object record(const std::string& user) const {
        json::object r{{"qrCode", sim.simulator->loginCode(user)}, {"label", user}};
        if (!relay) r["staticAddress"] = sim.simulator->local()->baseUrl().toStdString();
        return r;
    }

    // Registers and logs in; the registration's result.
    PCancelable<User*> registerAndLogin(const std::string& user) { return users->registerUser(record(user), true); }

    bool waitFor(const std::function<bool()>& done, int ms = kSimWait) { return QTest::qWaitFor(done, ms); }
    // Moves virtual time in steps, letting sockets deliver in between.
    void advance(std::int64_t ms, std::int64_t step = 500) {
        for (std::int64_t passed = 0; passed < ms; passed += step) sim.advance(std::min(step, ms - passed), 20);
    }
};

}  // namespace veltra::test
