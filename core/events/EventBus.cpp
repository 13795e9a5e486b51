/*
 * Adapts bus listeners to the hub and collects their results for each publish. deliver() points
 * m_results at a local vector through ResultsScope. The hub then calls each wrapped listener
 * synchronously, and each wrapper appends its PCancelable to that vector; after the hub returns,
 * allSettled combines the vector. Subscribing sets m_results to nullptr, so a retained value
 * delivered during subscription is not counted toward an outer publish. Each wrapper logs a
 * rejection that is not a cancellation under events:listener:error.
 */
#include "core/events/EventBus.h"

#include <memory>

namespace veltra {

namespace {

// Points results at the given list for the guard's lifetime (nested publishes stack).
class ResultsScope {
public:
    // The current slot value is saved before it is overwritten, so the destructor restores an
    // outer publish's vector when a listener publishes again during delivery.
    ResultsScope(std::vector<PCancelable<void>>*& slot, std::vector<PCancelable<void>>* now)
        : m_slot(slot), m_before(slot) {
        m_slot = now;
    }
    ~ResultsScope() { m_slot = m_before; }
    ResultsScope(const ResultsScope&) = delete;
    ResultsScope& operator=(const ResultsScope&) = delete;

private:
    std::vector<PCancelable<void>>*& m_slot;
    std::vector<PCancelable<void>>* m_before;
};

}  // namespace

// Captures this, which stays valid while the hub, a member of this bus, holds the function. The
// topic is captured too, because hub listeners receive only the data.
EventListener EventBus::hubListener(std::string topic, BusListener listener) {
    return [this, topic = std::move(topic), listener = std::move(listener)](const json::value& data) {
        PCancelable<void> result = listener(data, topic);
        result.onSettled([topic](const PCancelable<void>& r) {
            // Only rejections that are not cancellations are logged; a cancelled listener result
            // stays quiet.
            if (r.isRejected() && !isCancelError(r.error())) {
                Log::error("events:listener:error", [&] {
                    return json::object{{"topic", topic}, {"error", errorToJSON(r.error())}};
                });
            }
        });
        // Outside a publish (nullptr) the result is dropped, but its rejection logging is already
        // attached.
        if (m_results) m_results->push_back(std::move(result));
    };
}

std::string EventBus::subscribeListener(Mode mode, std::string_view topic, BusListener listener, std::string key) {
    if (!listener) throw InvalidEventListenerError("Invalid event listener!");
    // A retained value delivered at once belongs to no publish in progress.
    ResultsScope scope(m_results, nullptr);
    EventListener forHub = hubListener(std::string(topic), std::move(listener));
    switch (mode) {
    case Mode::Every:
        return m_hub.on(topic, std::move(forHub), std::move(key));
    case Mode::EveryRetained:
        return m_hub.onRetained(topic, std::move(forHub), std::move(key));
    case Mode::Once:
        return m_hub.once(topic, std::move(forHub), std::move(key));
    case Mode::OnceRetained:
        return m_hub.onceRetained(topic, std::move(forHub), std::move(key));
    }
    // Reached only for a mode value outside the enumerators.
    return {};
}

std::string EventBus::subscribeAllListener(const std::vector<TopicKey>& topics, BusListener listener,
                                           std::string key) {
    if (!listener) throw InvalidEventListenerError("Invalid event listener!");
    // Every topic is checked before any is subscribed, so an empty topic leaves nothing half
    // subscribed.
    for (const auto& item : topics)
        if (item.topic.empty()) throw InvalidEventIdError("Invalid event id!");
    for (const auto& item : topics) {
        // Each topic gets its own wrapper that carries its name, which tells the shared listener
        // which topic fired.
        const std::string used = m_hub.on(item.topic, hubListener(item.topic, listener), item.key.empty() ? key : item.key);
        // Without a caller key, the first fresh key from the hub becomes the key for all later
        // keyless topics; for example, topics a and b with no keys: a gets listener:N, and b is
        // added under listener:N as well.
        if (key.empty() && item.key.empty()) key = used;
    }
    return key;
}

PCancelable<void> EventBus::deliver(std::string_view topic, const json::value& data, const PublishOptions& options,
                                    bool retain) {
    if (topic.empty()) throw InvalidEventIdError("Invalid event id!");
    Log::publishLog(options.logLevel, topic, data, options.style);
    std::vector<PCancelable<void>> results;
    {
        // The scope holds only while the hub emits, so results gathers only the listeners called
        // synchronously by this publish.
        ResultsScope scope(m_results, &results);
        if (retain)
            m_hub.emitRetained(topic, data, options.key);
        else
            m_hub.emit(topic, data, options.key);
    }
    return allSettled(results);
}

PCancelable<void> EventBus::publish(std::string_view topic, const json::value& data, const PublishOptions& options) {
    return deliver(topic, data, options, false);
}

PCancelable<void> EventBus::publishRetained(std::string_view topic, const json::value& data,
                                            const PublishOptions& options) {
    return deliver(topic, data, options, true);
}

void EventBus::unsubscribe(std::string_view topic, std::string_view key) { m_hub.off(topic, key); }

}  // namespace veltra
