#pragma once
// Named topics with keyed listeners, one-time listeners and retained values.
//
// Each topic keeps its listeners in the order they were first added, under a caller's
// key or a fresh one; adding under a key that is taken replaces that listener in place.
// Delivery works on a snapshot, so listeners may add, remove or emit while being
// served; a listener removed meanwhile is not called. A listener that throws is logged
// ("events:listener:error") and the others still run.
#include "core/Json.h"
#include "core/PCancelable.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace veltra {

using EventListener = std::function<void(const json::value&)>;

class EventHub {
public:
    EventHub();
    ~EventHub();
    EventHub(const EventHub&) = delete;
    EventHub& operator=(const EventHub&) = delete;

    // Every call that names a topic throws InvalidEventIdError for an empty one; adding
    // an empty listener throws InvalidEventListenerError. An empty key means "none".

    // Adds (or replaces) the listener under key; returns the key used.
    std::string on(std::string_view topic, EventListener listener, std::string key = {});
    // Like on(), but the listener is removed before its first delivery.
    std::string once(std::string_view topic, EventListener listener, std::string key = {});
    // The next value of topic; cancelling it removes the listener.
    PCancelable<json::value> awaitOnce(std::string_view topic, std::string key = {});

    // Delivers value to the listeners under key, or to all of them without a key.
    void emit(std::string_view topic, const json::value& value, std::string_view key = {});
    // Also keeps value as the topic's retained value for key (or for the whole topic).
    void emitRetained(std::string_view topic, const json::value& value, std::string_view key = {});

    // Like on()/once(), delivering the retained value that applies to key at once. A
    // keyed listener gets the newer of the topic's value and its key's value.
    std::string onRetained(std::string_view topic, EventListener listener, std::string key = {});
    std::string onceRetained(std::string_view topic, EventListener listener, std::string key = {});

    // Removes the listener under key, or every listener of topic without a key.
    void off(std::string_view topic, std::string_view key = {});
    bool has(std::string_view topic, std::string_view key = {}) const;
    // The retained value that a listener under key would receive, or nullptr.
    const json::value* retained(std::string_view topic, std::string_view key = {}) const;

    // Forgets retained values: of topic, or of every topic without one.
    void resetRetained(std::string_view topic = {});
    // Removes every listener and retained value.
    void reset();

private:
    struct Listener {
        EventListener fn;
        bool once = false;
        bool removed = false;
    };
    struct Slot {
        std::string key;
        std::shared_ptr<Listener> listener;
    };
    struct Topic {
        std::map<std::uint64_t, Slot> byOrder;
        std::map<std::string, std::uint64_t, std::less<>> orderByKey;
    };
    struct Retained {
        json::value value;
        std::uint64_t sequence = 0;
    };

    std::string add(std::string_view topic, EventListener listener, std::string key, bool once);
    void remove(std::string_view topic, const std::shared_ptr<Listener>& listener);
    void deliver(std::string_view topic, const json::value& value, std::string_view key);
    std::string freshKey(const Topic* topic);

    std::map<std::string, Topic, std::less<>> m_topics;
    // topic → key ("" for the whole topic) → value
    std::map<std::string, std::map<std::string, Retained, std::less<>>, std::less<>> m_retained;
    std::uint64_t m_nextOrder = 1;
    std::uint64_t m_nextKey = 1;
    std::uint64_t m_nextRetained = 1;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

}  // namespace veltra
