/*
 * Raises full-screen alerts from widget behaviours. watchBehaviors connects to the stateChanged
 * signal of intrusion and sensor behaviours and to the commandReceived signal of doorbells,
 * keeping each connection so a later rewatch or the destructor can drop it. State changes go
 * through evaluateState, which raises only when an alerting state is entered; doorbell commands
 * raise or clear directly. raiseFor picks the first node of the component in the ambients tree,
 * then in the functions tree. setAlert checks the gates before it stores the alert and emits
 * alertChanged.
 */
#include "widgets/framework/WidgetAlerts.h"

#include "assets/settings/Settings.h"
#include "core/log/Log.h"
#include "model/tree/UserInterface.h"
#include "widgets/framework/WidgetBehavior.h"

namespace veltra {
namespace {

constexpr std::string_view kIntrusion = "AlarmIntrusionWidget";
constexpr std::string_view kSensor = "AlarmSensorWidget";
constexpr std::string_view kDoorbell = "DoorbellWidget";

// Reads the state member of an object value; anything else, or a state that is not a string, gives
// an empty string, which never alerts.
std::string stateOf(const json::value& value) {
    if (!value.is_object()) return {};
    const json::value* s = value.as_object().if_contains("state");
    return s && s->is_string() ? std::string(s->as_string()) : std::string();
}

// Only the two alarm types alert here; a doorbell alerts through its commands instead.
bool alerting(std::string_view renderId, const std::string& state) {
    if (renderId == kIntrusion) return state == "detected" || state == "alarm";
    if (renderId == kSensor) return state == "alarm";
    return false;
}

}  // namespace

json::object WidgetAlert::toJson() const {
    // Optional members are written only when set, so a plain alert logs just its widget id.
    json::object o{{"widgetId", widgetId}};
    if (popup) o["popup"] = true;
    if (hideOverlay) o["hideOverlay"] = true;
    if (!title.empty()) o["title"] = title;
    if (hideActions) o["hideActions"] = true;
    return o;
}

std::function<bool()> WidgetAlertGates::doNotDisturbOf(const Settings* settings) {
    // The setting is read on every call, so a change applies to the next alert; a null settings
    // pointer or any value but boolean true means off.
    return [settings] {
        if (!settings) return false;
        const json::value v = settings->getSetting("userDoNotDisturb");
        return v.is_bool() && v.as_bool();
    };
}

WidgetAlertCenter::WidgetAlertCenter(UserInterface* ui, WidgetAlertGates gates, QObject* parent)
    : QObject(parent), m_ui(ui), m_gates(std::move(gates)) {}

WidgetAlertCenter::~WidgetAlertCenter() {
    for (auto& c : m_connections) disconnect(c);
}

void WidgetAlertCenter::watchBehaviors() {
    for (auto& c : m_connections) disconnect(c);
    m_connections.clear();
    // Forgetting the old states makes the evaluation below treat any current alerting state as
    // newly entered, so it can raise an alert at once.
    m_lastState.clear();
    if (!m_ui) return;
    for (Behaviour* b : m_ui->getWidgetBehaviors()) {
        WidgetNode* node = m_ui->getWidgetByComponentId(b->componentId());
        if (!node) continue;
        const std::string renderId = node->renderId();
        const std::string componentId = b->componentId();
        if (renderId == kIntrusion || renderId == kSensor) {
            m_connections.push_back(connect(b, &Behaviour::stateChanged, this,
                                            [this, b, renderId] { evaluateState(b, renderId); }));
            // Evaluates the current value right away, so an alarm already active when watching
            // starts is raised.
            evaluateState(b, renderId);
        } else if (renderId == kDoorbell) {
            // Doorbell commands arrive only through WidgetBehavior, so a behaviour of another
            // class gets no connection.
            if (auto* w = qobject_cast<WidgetBehavior*>(b))
                m_connections.push_back(connect(w, &WidgetBehavior::commandReceived, this,
                                                [this, componentId](const QString& cmd, const json::value&) {
                                                    onCommand(componentId, cmd);
                                                }));
        }
    }
}

void WidgetAlertCenter::evaluateState(Behaviour* behavior, const std::string& renderId) {
    const std::string state = stateOf(behavior->value());
    // operator[] creates an empty entry the first time a component is seen.
    std::string& last = m_lastState[behavior->componentId()];
    // Raises only on a change into an alerting state: "idle" to "alarm" raises, "alarm" to "alarm"
    // does not, and for an intrusion alarm "detected" to "alarm" raises again.
    const bool entered = state != last && alerting(renderId, state);
    last = state;
    if (entered) raiseFor(behavior->componentId());
}

void WidgetAlertCenter::onCommand(const std::string& componentId, const QString& cmd) {
    if (cmd == QLatin1String("ringEvent")) {
        raiseFor(componentId);
    } else if (cmd == QLatin1String("dismissEvent")) {
        clearAlert();
    }
}

bool WidgetAlertCenter::raiseFor(const std::string& componentId) {
    if (!m_ui) return false;
    // The ambients tree is searched before functions; the first tree with entries decides, and its
    // first entry's node is used.
    for (std::string_view root : {"ambients", "functions"}) {
        const auto entries = m_ui->getWidgetsByComponentId(componentId, root);
        if (entries.empty()) continue;
        WidgetAlert alert;
        alert.widgetId = entries.front().node->id();
        return setAlert(std::move(alert));
    }
    return false;
}

bool WidgetAlertCenter::setAlert(WidgetAlert alert) {
    // An unset gate never blocks, and a refused alert leaves the current one in place.
    if ((m_gates.doNotDisturb && m_gates.doNotDisturb()) ||
        (m_gates.handlingClickedNotification && m_gates.handlingClickedNotification())) {
        Log::debug("widget:alert:suppressed", json::object{{"widgetId", alert.widgetId}});
        return false;
    }
    Log::info("widget:alert:set", alert.toJson());
    m_alert = std::move(alert);
    // The interaction timer is refreshed only for an accepted alert.
    if (m_gates.userInteraction) m_gates.userInteraction();
    Q_EMIT alertChanged();
    return true;
}

void WidgetAlertCenter::clearAlert() {
    // Clearing when no alert is held emits nothing.
    if (!m_alert) return;
    m_alert.reset();
    Q_EMIT alertChanged();
}

}  // namespace veltra
