#pragma once
// The widget state timers of the interface: per widget a total time, a state value and,
// while running, a remaining time that a one-second countdown lowers by 1000 ms until 0.
#include "core/Clock.h"
#include "core/Json.h"

#include <QObject>

#include <map>
#include <memory>
#include <string>

namespace veltra {

class ServerService;

class WidgetStateTimers : public QObject {
    Q_OBJECT
public:
    struct State {
        std::string widgetId;
        std::string componentId;
        std::int64_t totalTime = 0;
        json::value value;
        bool running = false;
        std::int64_t remainingTime = 0;
    };

    explicit WidgetStateTimers(ServerService* server = nullptr, QObject* parent = nullptr);
    ~WidgetStateTimers() override;

    // A record from the server sets the timer without sending it back. A record without
    // widgetId or componentId fails with WidgetTimerArgumentError.
    void applyServerRecord(const json::value& record);
    // A timer event: as applyServerRecord, an unusable record logged and skipped.
    void applyServerEvent(const json::value& record);
    // A list answer or list event (a list of records, or {timers: [...]}): the new list,
    // so a timer it no longer holds is dropped with its countdown.
    void applyServerList(const json::value& list);
    // From the user: set stores the timer, stopped with its whole time left, and sends it;
    // play and stop send their request and then start or stop the local countdown.
    void set(const std::string& widgetId, const std::string& componentId, std::int64_t totalTime, json::value value);
    void play(const std::string& widgetId, const std::string& componentId);
    void stop(const std::string& widgetId, const std::string& componentId);
    // Logout: every countdown stops.
    void stopAll();

    const State* timer(const std::string& widgetId) const;

Q_SIGNALS:
    void timerChanged(const QString& widgetId);

private:
    void startCountdown(const std::string& widgetId);
    void tick(const std::string& widgetId);

    ServerService* m_server;
    std::map<std::string, State> m_timers;
    std::map<std::string, std::unique_ptr<Timer>> m_countdowns;
};

}  // namespace veltra
