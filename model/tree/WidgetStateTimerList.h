#pragma once
// Per-widget count-downs that the server runs for timed widget states: the total time
// and value per widget and a ticking remainder while a timer runs.
#include "core/Clock.h"
#include "core/Json.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace veltra {

class WidgetStateTimerList {
public:
    static constexpr std::int64_t kTickMs = 1000;
    // Sends a timer record to the server (setTimer with send).
    using Sender = std::function<void(const json::object& record)>;
    using Changed = std::function<void(const std::string& widgetId)>;

    WidgetStateTimerList();
    void setSender(Sender sender) { m_send = std::move(sender); }
    void setChangedListener(Changed listener) { m_changed = std::move(listener); }

    // A record {widgetId, componentId, totalTime, value, isRunning, remainingTime} from
    // the server. InvalidArgumentError without widgetId or componentId.
    void onRemoteTimer(const json::object& record);
    // A list of records (the list read at login, or a list event).
    void onRemoteTimers(const json::array& records);
    void setTimer(const std::string& widgetId, const std::string& componentId, std::int64_t totalMs,
                  const json::value& value, bool send = true);
    void playSetTimer(const std::string& widgetId, const std::string& componentId);
    void stopSetTimer(const std::string& widgetId, const std::string& componentId);
    // Starts the count-down (after stopping a running one of the same widget) from
    // remaining, or from the stored total time.
    void startTimer(const std::string& widgetId, std::optional<std::int64_t> remainingMs = std::nullopt);
    void stopTimer(const std::string& widgetId);
    void stopAllTimers();

    // 0 when the widget has no running count-down.
    std::int64_t getRemainingTime(const std::string& widgetId) const;
    bool isRunning(const std::string& widgetId) const;
    std::optional<std::int64_t> totalTime(const std::string& widgetId) const;
    json::value value(const std::string& widgetId) const;

private:
    struct Countdown {
        std::int64_t remaining = 0;
        std::unique_ptr<Timer> timer;
    };
    void tick(const std::string& widgetId);
    void notify(const std::string& widgetId) {
        if (m_changed) m_changed(widgetId);
    }

    std::map<std::string, std::int64_t> m_totals;
    std::map<std::string, json::value> m_values;
    std::map<std::string, Countdown> m_running;
    Sender m_send;
    Changed m_changed;
};

}  // namespace veltra
