/*
 * Keeps per-widget timer state mirrored from server records: a total time, a value and a locally
 * ticking count-down. onRemoteTimer is the single place that updates totals and values and starts
 * or stops a count-down; setTimer routes local changes through it and can send the same record
 * through the sender, while play and stop send an isRunning record and act locally. Each running
 * count-down owns a Timer that tick() re-arms once per second until the remainder reaches zero.
 * State changes are reported to the changed listener by widget id.
 */
#include "model/tree/WidgetStateTimerList.h"

#include "core/log/Log.h"
#include "model/ui/UiErrors.h"

namespace veltra {
namespace {

// Empty when the key is missing or not a string.
std::string stringMember(const json::object& o, std::string_view key) {
    auto* v = o.if_contains(key);
    return v && v->is_string() ? std::string(asView(v->as_string())) : std::string();
}

// Missing or non-numeric values give 0; doubles are truncated toward zero, so 1500.9 gives 1500.
std::int64_t msMember(const json::object& o, std::string_view key) {
    auto* v = o.if_contains(key);
    if (!v) return 0;
    if (v->is_int64()) return v->as_int64();
    if (v->is_uint64()) return static_cast<std::int64_t>(v->as_uint64());
    if (v->is_double()) return static_cast<std::int64_t>(v->as_double());
    return 0;
}

}  // namespace

WidgetStateTimerList::WidgetStateTimerList() { Log::trace("init:WidgetStateTimerList"); }

void WidgetStateTimerList::onRemoteTimer(const json::object& record) {
    const std::string widgetId = stringMember(record, "widgetId");
    const std::string componentId = stringMember(record, "componentId");
    if (widgetId.empty() || componentId.empty())
        throw InvalidArgumentError("Missing widgetId or componentId!", {{"timer", record}});
    const std::int64_t total = msMember(record, "totalTime");
    // A missing or non-positive total removes the stored total, so a later startTimer without a
    // remainder does nothing.
    if (total > 0)
        m_totals[widgetId] = total;
    else
        m_totals.erase(widgetId);
    auto* value = record.if_contains("value");
    // A null or numeric-zero value is removed rather than stored, and value() then returns null.
    if (value && !value->is_null() && !(value->is_number() && value->to_number<double>() == 0))
        m_values[widgetId] = *value;
    else
        m_values.erase(widgetId);
    auto* running = record.if_contains("isRunning");
    // Only a literal true starts a count-down. A running record without remainingTime passes 0, so
    // the timer is stopped and not restarted.
    if (running && running->is_bool() && running->as_bool())
        startTimer(widgetId, msMember(record, "remainingTime"));
    else
        stopTimer(widgetId);
    // Called even when nothing changed, and startTimer or stopTimer may already have notified, so
    // the listener can run more than once per record.
    notify(widgetId);
}

// Invalid records are logged and skipped so that one bad record does not block the rest;
// non-object entries are ignored silently.
void WidgetStateTimerList::onRemoteTimers(const json::array& records) {
    for (const auto& r : records) {
        if (!r.is_object()) continue;
        try {
            onRemoteTimer(r.as_object());
        } catch (const InvalidArgumentError& e) {
            Log::warn("user:interface:timers:invalid", e.toJSON());
        }
    }
}

void WidgetStateTimerList::setTimer(const std::string& widgetId, const std::string& componentId,
                                    std::int64_t totalMs, const json::value& value, bool send) {
    // The record is applied locally first and carries no isRunning, so any running count-down for
    // the widget stops. Empty ids throw here, before anything is sent.
    onRemoteTimer({{"widgetId", widgetId}, {"componentId", componentId}, {"totalTime", totalMs}, {"value", value}});
    if (send && m_send)
        m_send({{"widgetId", widgetId}, {"componentId", componentId}, {"totalTime", totalMs}, {"value", value}});
}

void WidgetStateTimerList::playSetTimer(const std::string& widgetId, const std::string& componentId) {
    // Starts from the stored total time, not from any earlier remainder.
    if (m_send) m_send({{"widgetId", widgetId}, {"componentId", componentId}, {"isRunning", true}});
    startTimer(widgetId);
}

void WidgetStateTimerList::stopSetTimer(const std::string& widgetId, const std::string& componentId) {
    if (m_send) m_send({{"widgetId", widgetId}, {"componentId", componentId}, {"isRunning", false}});
    stopTimer(widgetId);
}

void WidgetStateTimerList::startTimer(const std::string& widgetId, std::optional<std::int64_t> remainingMs) {
    stopTimer(widgetId);
    std::int64_t remaining = remainingMs ? *remainingMs : totalTime(widgetId).value_or(0);
    // With no positive remainder or stored total, the widget stays stopped; stopTimer has already
    // notified if it was running.
    if (remaining <= 0) return;
    Countdown& c = m_running[widgetId];
    c.remaining = remaining;
    c.timer = std::make_unique<Timer>();
    // The callback captures the widget id, not the entry; tick() looks the entry up again and
    // ignores it once it is gone.
    c.timer->start(kTickMs, [this, widgetId] { tick(widgetId); });
    notify(widgetId);
}

void WidgetStateTimerList::tick(const std::string& widgetId) {
    auto it = m_running.find(widgetId);
    if (it == m_running.end()) return;
    // Example: 2500 becomes 1500, then 500, then -500, which ends it, so a count-down lasts
    // ceil(remaining / 1000) ticks.
    const std::int64_t next = it->second.remaining - kTickMs;
    if (next <= 0) {
        m_running.erase(it);
    } else {
        it->second.remaining = next;
        it->second.timer->start(kTickMs, [this, widgetId] { tick(widgetId); });
    }
    notify(widgetId);
}

void WidgetStateTimerList::stopTimer(const std::string& widgetId) {
    // Notifies only when a count-down was actually removed.
    if (m_running.erase(widgetId)) notify(widgetId);
}

void WidgetStateTimerList::stopAllTimers() {
    // The running entries are moved out first, so listeners called below already see no running
    // timers.
    auto running = std::move(m_running);
    m_running.clear();
    for (const auto& [id, c] : running) notify(id);
}

std::int64_t WidgetStateTimerList::getRemainingTime(const std::string& widgetId) const {
    auto it = m_running.find(widgetId);
    return it == m_running.end() ? 0 : it->second.remaining;
}

bool WidgetStateTimerList::isRunning(const std::string& widgetId) const { return m_running.count(widgetId) > 0; }

std::optional<std::int64_t> WidgetStateTimerList::totalTime(const std::string& widgetId) const {
    auto it = m_totals.find(widgetId);
    return it == m_totals.end() ? std::nullopt : std::optional(it->second);
}

json::value WidgetStateTimerList::value(const std::string& widgetId) const {
    auto it = m_values.find(widgetId);
    return it == m_values.end() ? json::value() : it->second;
}

}  // namespace veltra
