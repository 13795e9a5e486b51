/*
 * Counts each step that succeeds in a Counters record that several loaders can share. It also
 * passes the component ids from the interface step to the behaviours step through a shared array,
 * so loadInterface must settle before loadBehaviors runs, or the read asks for an empty list. Each
 * continuation captures copies of both shared pointers, which keeps them alive while a request is
 * open.
 */
#pragma once
// A login loader for tests and benchmarks that runs the loading steps as plain requests
// on the session: it downloads the interface document with userInterface, reads every
// component the document names with one componentReadAll, and reads serverInfo as the
// additional data. It checks the answers, so a broken step fails the login.
#include "services/accounts/AccountErrors.h"
#include "services/lifecycle/LoginLoader.h"
#include "services/lifecycle/UserSession.h"
#include "session/protocol/Commands.h"

#include <memory>

namespace veltra::test {

class WireLoginLoader final : public LoginLoader {
public:
    // A tally rises only after its answer passes the checks. components is overwritten with the
    // size of the latest componentReadAll answer, not added to.
    struct Counters {
        int interfaceDownloads = 0;
        int componentReads = 0;
        int additionalLoads = 0;
        std::size_t components = 0;
    };
    explicit WireLoginLoader(std::shared_ptr<Counters> counters = std::make_shared<Counters>())
        : m_counters(std::move(counters)) {}

    // Reports progress 25 to 35 before sending, and 60 to 70 once the document passes. A throw
    // inside the continuation fails this step.
    PCancelable<void> loadInterface(const LoginLoadContext& context) override {
        context.progress(25, 35, loginstep::downloadingUser);
        auto counters = m_counters;
        auto ids = m_componentIds;
        return context.session->requestData(cmd::userInterface).then([counters, ids, context](const json::value& doc) {
            const json::object* record = doc.if_object();
            if (!record || record->empty()) throw UserInterfaceEmptyError("Missing user interface!");
            if (!record->contains("widgetNodes") || !record->contains("assets"))
                throw UserInterfaceEmptyError("Missing user interface content!");
            // Clearing first makes a second download replace the ids instead of appending to them.
            ids->clear();
            // Takes status.componentId only when it is a string. {"status":{"componentId":"c1"}}
            // adds "c1"; a node with no status, or with a numeric id, adds nothing.
            auto collect = [&](const json::value& node) {
                const json::object* n = node.if_object();
                const json::value* status = n ? n->if_contains("status") : nullptr;
                const json::value* id = status && status->is_object() ? status->get_object().if_contains("componentId") : nullptr;
                if (id && id->is_string()) ids->push_back(*id);
            };
            // widgetNodes may be a record of nodes or a list. Any other kind collects no ids and
            // the step still succeeds.
            const json::value& nodes = record->at("widgetNodes");
            if (nodes.is_object())
                for (const auto& member : nodes.get_object()) collect(member.value());
            else if (nodes.is_array())
                for (const json::value& node : nodes.get_array()) collect(node);
            ++counters->interfaceDownloads;
            context.progress(60, 70, loginstep::loadingAssets);
        });
    }
    // Sends the id list as it stands when this is called.
    PCancelable<void> loadBehaviors(const LoginLoadContext& context) override {
        auto counters = m_counters;
        return context.session->requestData(cmd::componentReadAll, json::object{{"components", *m_componentIds}})
            .then([counters](const json::value& states) {
                if (!states.is_object() && !states.is_array()) throw UserInterfaceError("Invalid component states");
                ++counters->componentReads;
                counters->components = states.is_object() ? states.get_object().size() : states.get_array().size();
            });
    }
    PCancelable<void> loadAdditionalData(const LoginLoadContext& context) override {
        auto counters = m_counters;
        return context.session->requestData(cmd::serverInfo).then([counters](const json::value&) {
            ++counters->additionalLoads;
        });
    }

private:
    std::shared_ptr<Counters> m_counters;
    std::shared_ptr<json::array> m_componentIds = std::make_shared<json::array>();
};

}  // namespace veltra::test
