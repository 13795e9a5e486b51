/*
 * Stands in for ComponentServices with no server. listenComponent keeps one subscriber per
 * behaviour id, and listening again with the same id replaces the earlier subscriber. push sends a
 * test-built event to every current subscriber. componentWrite appends the write, shows it to
 * onWrite and, while autoAnswer is set, resolves at once; otherwise the returned answer is left
 * unsettled. Reads resolve to null, no feature is present, and the user is always "admin".
 */
#pragma once
// Component services without a server: writes are recorded (and answered at once unless
// told otherwise), events are pushed by the test to every subscriber.
#include "model/component/ComponentServices.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace veltra::test {

class FakeComponentServices : public ComponentServices {
public:
    struct Write {
        std::string id;
        json::object fields;
    };
    std::vector<Write> writes;
    std::map<std::string, ComponentSubscriber> subscribers;  // by behaviour id
    bool autoAnswer = true;
    // nextMessageId increments before converting, so the first id is "1".
    int counter = 0;
    std::function<void(const Write&)> onWrite;  // sees each write as it leaves

    PCancelable<bool> listenComponent(const std::string&, const std::string& behaviourId,
                                      ComponentSubscriber s) override {
        subscribers[behaviourId] = std::move(s);
        return PCancelable<bool>::resolved(true);
    }
    void unlistenComponent(const std::string&, const std::string& behaviourId) override {
        subscribers.erase(behaviourId);
    }
    PCancelable<json::value> componentRead(const std::string&) override {
        return PCancelable<json::value>::resolved(nullptr);
    }
    PCancelable<ComponentAnswer> componentWrite(const std::string& id, json::object fields,
                                                std::optional<QByteArray>) override {
        writes.push_back({id, std::move(fields)});
        // The write is recorded before onWrite runs, so the callback already sees it in writes.
        if (onWrite) onWrite(writes.back());
        PCancelable<ComponentAnswer> answer;
        // When autoAnswer is false this class never settles the answer itself.
        if (autoAnswer) answer.resolve(ComponentAnswer{true, {}, false, true});
        return answer;
    }
    std::string nextMessageId() override { return std::to_string(++counter); }
    bool hasFeature(std::string_view) const override { return false; }
    bool isDemo() const override { return false; }
    std::string userName() const override { return "admin"; }
    void recordActivity(const json::object&) override {}
    void showErrorNotice(const std::string&, const std::string&, const std::string&) override {}

    void push(const json::object& data) {
        // Iterates over a copy, so a subscriber that listens or unlistens inside onEvent cannot
        // invalidate the loop.
        auto copy = subscribers;
        for (auto& [id, s] : copy) s.onEvent(ComponentEvent{data, std::nullopt});
    }
};

}  // namespace veltra::test
