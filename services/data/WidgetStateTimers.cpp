/*
 * Holds one State per widget id, filled from server records and lists or from user actions, and
 * runs a per-widget one-second Timer while a timer is running. Server records change only local
 * state; set, play and stop go to ServerService when one was given. play and stop change local
 * state only after their request resolves, or at once without a server. Every change of one timer
 * emits timerChanged with its widget id.
 */
#include "services/data/WidgetStateTimers.h"

#include "core/log/Log.h"
#include "services/data/DataErrors.h"
#include "services/data/ServerService.h"

#include <set>

namespace veltra {

namespace {

// A missing or non-text field reads as an empty text, which the callers treat as absent.
std::string textOf(const json::object& o, std::string_view key) {
    const auto* v = o.if_contains(key);
    return v && v->is_string() ? std::string(asView(v->get_string())) : std::string();
}

// A missing or non-number field reads as 0.
std::int64_t numberOf(const json::object& o, std::string_view key) {
    const auto* v = o.if_contains(key);
    return v && v->is_number() ? v->to_number<std::int64_t>() : 0;
}

}  // namespace

WidgetStateTimers::WidgetStateTimers(ServerService* server, QObject* parent) : QObject(parent), m_server(server) {}

WidgetStateTimers::~WidgetStateTimers() = default;

void WidgetStateTimers::applyServerRecord(const json::value& record) {
    const json::object* o = record.if_object();
    const std::string widgetId = o ? textOf(*o, "widgetId") : "";
    const std::string componentId = o ? textOf(*o, "componentId") : "";
    // Thrown before anything is changed, so an unusable record leaves m_timers as it was.
    if (widgetId.empty() || componentId.empty()) throw WidgetTimerArgumentError("Missing widgetId or componentId!");
    // Creates the timer when new; every field is then overwritten from the record.
    State& s = m_timers[widgetId];
    s.widgetId = widgetId;
    s.componentId = componentId;
    s.totalTime = numberOf(*o, "totalTime");
    s.value = o->contains("value") ? o->at("value") : json::value(nullptr);
    const auto* running = o->if_contains("isRunning");
    s.running = running && running->is_bool() && running->get_bool();
    s.remainingTime = numberOf(*o, "remainingTime");
    // remainingTime is taken from the record as given; a running record (re)arms the countdown, a
    // stopped one removes it.
    if (s.running)
        startCountdown(widgetId);
    else
        m_countdowns.erase(widgetId);
    Q_EMIT timerChanged(QString::fromStdString(widgetId));
}

void WidgetStateTimers::applyServerEvent(const json::value& record) {
    try {
        // Only WidgetTimerArgumentError is caught; any other exception passes to the caller.
        applyServerRecord(record);
    } catch (const WidgetTimerArgumentError& e) {
        Log::warn("user:widget:timer:invalid", json::object{{"record", record}, {"error", e.message()}});
    }
}

void WidgetStateTimers::applyServerList(const json::value& list) {
    const json::value* items = &list;
    if (list.is_object())
        if (const auto* t = list.get_object().if_contains("timers")) items = t;
    // Neither an array nor an object holding one: ignored, and no timer is dropped.
    if (!items->is_array()) return;
    std::set<std::string> listed;
    for (const auto& record : items->get_array()) {
        applyServerEvent(record);
        // The same test applyServerRecord makes, so a rejected record does not keep an existing
        // timer of that widget alive.
        if (const auto* o = record.if_object(); o && !textOf(*o, "widgetId").empty() && !textOf(*o, "componentId").empty())
            listed.insert(textOf(*o, "widgetId"));
    }
    // An empty list drops every timer. erase returns the next iterator, so the loop goes on
    // safely.
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        if (listed.contains(it->first)) {
            ++it;
            continue;
        }
        // The id is copied before erase because the signal is emitted afterwards.
        const QString id = QString::fromStdString(it->first);
        m_countdowns.erase(it->first);
        it = m_timers.erase(it);
        Q_EMIT timerChanged(id);
    }
}

void WidgetStateTimers::set(const std::string& widgetId, const std::string& componentId, std::int64_t totalTime,
                            json::value value) {
    State& s = m_timers[widgetId];
    s.widgetId = widgetId;
    s.componentId = componentId;
    s.totalTime = totalTime;
    s.value = value;
    // A set timer always starts stopped with its whole time left: total 60000 gives remainingTime
    // 60000.
    s.running = false;
    s.remainingTime = totalTime;
    m_countdowns.erase(widgetId);
    Q_EMIT timerChanged(QString::fromStdString(widgetId));
    // Sent after the local change; the local timer does not wait for the server's answer.
    if (m_server) m_server->addWidgetStateTimer(widgetId, componentId, totalTime, std::move(value));
}

void WidgetStateTimers::play(const std::string& widgetId, const std::string& componentId) {
    auto start = [this, widgetId] {
        auto it = m_timers.find(widgetId);
        if (it == m_timers.end()) return;
        it->second.running = true;
        // A timer that ran out starts over from its total time.
        if (it->second.remainingTime <= 0) it->second.remainingTime = it->second.totalTime;
        startCountdown(widgetId);
        Q_EMIT timerChanged(QString::fromStdString(widgetId));
    };
    if (!m_server) return start();
    // On a rejected request the local timer stays as it was.
    m_server->playWidgetStateTimer(widgetId, componentId).then([start](bool) { start(); });
}

void WidgetStateTimers::stop(const std::string& widgetId, const std::string& componentId) {
    auto halt = [this, widgetId] {
        m_countdowns.erase(widgetId);
        if (auto it = m_timers.find(widgetId); it != m_timers.end()) it->second.running = false;
        // Emitted even for an unknown widget id.
        Q_EMIT timerChanged(QString::fromStdString(widgetId));
    };
    if (!m_server) return halt();
    m_server->stopWidgetStateTimer(widgetId, componentId).then([halt](bool) { halt(); });
}

void WidgetStateTimers::stopAll() {
    // Timers are kept but no signal is emitted.
    m_countdowns.clear();
    for (auto& [id, s] : m_timers) s.running = false;
}

const WidgetStateTimers::State* WidgetStateTimers::timer(const std::string& widgetId) const {
    auto it = m_timers.find(widgetId);
    return it == m_timers.end() ? nullptr : &it->second;
}

void WidgetStateTimers::startCountdown(const std::string& widgetId) {
    auto& t = m_countdowns[widgetId];
    if (!t) t = std::make_unique<Timer>();
    // One step at a time: tick arms it again while time is left.
    t->start(1000, [this, widgetId] { tick(widgetId); });
}

void WidgetStateTimers::tick(const std::string& widgetId) {
    auto it = m_timers.find(widgetId);
    if (it == m_timers.end() || !it->second.running) return;
    // Clamped at 0: from 2500 the ticks give 1500, 500 and then 0, which stops the timer.
    it->second.remainingTime = std::max<std::int64_t>(0, it->second.remainingTime - 1000);
    if (it->second.remainingTime == 0) {
        it->second.running = false;
    } else {
        startCountdown(widgetId);
    }
    Q_EMIT timerChanged(QString::fromStdString(widgetId));
}

}  // namespace veltra
