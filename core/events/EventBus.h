#pragma once
// The application model's event bus: an event hub whose publish also writes a log entry
// tagged with the topic, and whose listeners may finish their work later. publish()
// completes once every listener's result has completed.
//
// A listener takes (data) or (data, topic) and returns void or PCancelable<void>.
#include "core/Errors.h"
#include "core/Json.h"
#include "core/PCancelable.h"
#include "core/events/EventHub.h"
#include "core/log/Log.h"

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace veltra {

using BusListener = std::function<PCancelable<void>(const json::value& data, std::string_view topic)>;

struct PublishOptions {
    std::string key;  // only the listeners under this key receive the event
    LogLvl logLevel = LogLvl::INFO;
    std::string style;
};

struct TopicKey {
    std::string topic;
    std::string key;  // empty: the key of the subscribeAll call
};

namespace detail {
template <typename T>
struct IsStdFunction : std::false_type {};
template <typename R, typename... A>
struct IsStdFunction<std::function<R(A...)>> : std::true_type {};
}  // namespace detail

// Wraps any supported listener form as a BusListener; throws InvalidEventListenerError
// for an empty function object.
template <typename F>
BusListener toBusListener(F&& listener) {
    using Fn = std::decay_t<F>;
    if constexpr (std::is_pointer_v<Fn> || detail::IsStdFunction<Fn>::value) {
        if (!listener) throw InvalidEventListenerError("Invalid event listener!");
    }
    if constexpr (std::is_invocable_v<Fn&, const json::value&, std::string_view>) {
        using R = std::invoke_result_t<Fn&, const json::value&, std::string_view>;
        static_assert(std::is_void_v<R> || std::is_convertible_v<R, PCancelable<void>>,
                      "an event listener returns void or PCancelable<void>");
        return [fn = Fn(std::forward<F>(listener))](const json::value& data, std::string_view topic) mutable {
            if constexpr (std::is_void_v<R>) {
                fn(data, topic);
                return PCancelable<void>::resolved();
            } else {
                return PCancelable<void>(fn(data, topic));
            }
        };
    } else {
        static_assert(std::is_invocable_v<Fn&, const json::value&>,
                      "an event listener takes (data) or (data, topic)");
        using R = std::invoke_result_t<Fn&, const json::value&>;
        static_assert(std::is_void_v<R> || std::is_convertible_v<R, PCancelable<void>>,
                      "an event listener returns void or PCancelable<void>");
        return [fn = Fn(std::forward<F>(listener))](const json::value& data, std::string_view) mutable {
            if constexpr (std::is_void_v<R>) {
                fn(data);
                return PCancelable<void>::resolved();
            } else {
                return PCancelable<void>(fn(data));
            }
        };
    }
}

class EventBus {
public:
    EventBus() = default;
    EventBus(const EventBus&) = delete;
    EventBus& operator=(const EventBus&) = delete;

    PCancelable<void> publish(std::string_view topic, const json::value& data = nullptr,
                              const PublishOptions& options = {});
    // Also keeps data as the topic's retained value (for options.key, or the whole topic).
    PCancelable<void> publishRetained(std::string_view topic, const json::value& data = nullptr,
                                      const PublishOptions& options = {});

    // Each returns the listener's key (key, or a fresh one).
    template <typename F>
    std::string subscribe(std::string_view topic, F&& listener, std::string key = {}) {
        return subscribeListener(Mode::Every, topic, toBusListener(std::forward<F>(listener)), std::move(key));
    }
    template <typename F>
    std::string subscribeRetained(std::string_view topic, F&& listener, std::string key = {}) {
        return subscribeListener(Mode::EveryRetained, topic, toBusListener(std::forward<F>(listener)), std::move(key));
    }
    template <typename F>
    std::string subscribeOnce(std::string_view topic, F&& listener, std::string key = {}) {
        return subscribeListener(Mode::Once, topic, toBusListener(std::forward<F>(listener)), std::move(key));
    }
    template <typename F>
    std::string subscribeOnceRetained(std::string_view topic, F&& listener, std::string key = {}) {
        return subscribeListener(Mode::OnceRetained, topic, toBusListener(std::forward<F>(listener)), std::move(key));
    }

    // One listener for several topics; it receives (data, topic). Returns the key
    // shared by the topics that name none.
    template <typename F>
    std::string subscribeAll(const std::vector<TopicKey>& topics, F&& listener, std::string key = {}) {
        return subscribeAllListener(topics, toBusListener(std::forward<F>(listener)), std::move(key));
    }
    template <typename F>
    std::string subscribeAll(const std::vector<std::string>& topics, F&& listener, std::string key = {}) {
        std::vector<TopicKey> items;
        items.reserve(topics.size());
        for (const auto& t : topics) items.push_back({t, {}});
        return subscribeAll(items, std::forward<F>(listener), std::move(key));
    }

    // Removes the listener under key, or every listener of topic without a key.
    void unsubscribe(std::string_view topic, std::string_view key = {});

    EventHub& hub() { return m_hub; }
    const EventHub& hub() const { return m_hub; }

private:
    enum class Mode { Every, EveryRetained, Once, OnceRetained };

    std::string subscribeListener(Mode mode, std::string_view topic, BusListener listener, std::string key);
    std::string subscribeAllListener(const std::vector<TopicKey>& topics, BusListener listener, std::string key);
    EventListener hubListener(std::string topic, BusListener listener);
    PCancelable<void> deliver(std::string_view topic, const json::value& data, const PublishOptions& options,
                              bool retain);

    EventHub m_hub;
    // Results of the listeners served by the publish in progress (nullptr outside one).
    std::vector<PCancelable<void>>* m_results = nullptr;
};

}  // namespace veltra
