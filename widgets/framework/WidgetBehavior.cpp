/*
 * Puts a typed layer on top of Behaviour. Each stateChanged re-derives the typed copy through
 * refreshTypedView and then emits changed; sync status changes are forwarded to changed, and
 * command events come out as commandReceived. refreshTypedView sets the neutral flags and calls
 * the family hooks, logging each kind of unreadable data once until a readable value re-arms the
 * log. The drag methods keep the value from before the drag and the last previewed value, so
 * previews write only locally and endDrag or cancelDrag makes the one final write.
 */
#include "widgets/framework/WidgetBehavior.h"

#include "core/log/Log.h"
#include "widgets/framework/JsonVariant.h"

namespace veltra {

WidgetBehavior::WidgetBehavior(BehaviourContext context, const json::object& initialiser, QObject* parent)
    : Behaviour(context, initialiser, parent) {
    // Connected first, so the typed copy is current before any view hears stateChanged.
    connect(this, &Behaviour::stateChanged, this, &WidgetBehavior::onViewChanged);
    connect(this, &Behaviour::syncStatusChanged, this, &WidgetBehavior::changed);
    connect(this, &Behaviour::eventReceived, this, &WidgetBehavior::onEvent);
}

WidgetBehavior::~WidgetBehavior() = default;

std::string WidgetBehavior::className() const { return metaObject()->className(); }

// The base accepts any wire form, so it leaves the neutral state whenever data is present.
bool WidgetBehavior::convertValue(const json::value&) { return true; }
bool WidgetBehavior::convertConfig(const json::value&) { return true; }

void WidgetBehavior::refreshTypedView() {
    // Missing data is only worth a log line once the server has spoken for the component.
    const bool serverSpoke = record().remoteValue().has_value() || record().remoteConfig().has_value() ||
                             record().remoteTimestamp() > 0;
    if (value().is_null()) {
        m_valueNeutral = true;
        resetTypedValue();
        // A null value is neutral, and it is logged only once the server has spoken.
        if (serverSpoke) logOnce(m_valueLogArmed, "widget:behavior:value:missing", "value");
    } else if (convertValue(value())) {
        m_valueNeutral = false;
        // Re-arms the log, so a later missing or invalid value logs again.
        m_valueLogArmed = true;
    } else {
        m_valueNeutral = true;
        resetTypedValue();
        logOnce(m_valueLogArmed, "widget:behavior:value:invalid", "value");
    }

    // A null config is neutral and is never logged.
    if (config().is_null()) {
        m_configNeutral = true;
        resetTypedConfig();
    } else if (convertConfig(config())) {
        m_configNeutral = false;
        m_configLogArmed = true;
    } else {
        m_configNeutral = true;
        resetTypedConfig();
        logOnce(m_configLogArmed, "widget:behavior:config:invalid", "config");
    }
}

void WidgetBehavior::logOnce(bool& armed, std::string_view tag, std::string_view what) {
    // Logs once per armed period: the flag drops here, and only a successful conversion raises it
    // again.
    if (!armed) return;
    armed = false;
    // The payload is built inside the lambda, and what serves both as the member key and to pick
    // the config or the value view.
    Log::warn(tag, [&] {
        const json::value& data = what == "config" ? config() : value();
        return json::value(json::object{{"componentId", componentId()},
                                        {"behavior", className()},
                                        {what, data}});
    });
}

void WidgetBehavior::onViewChanged() {
    refreshTypedView();
    Q_EMIT changed();
}

void WidgetBehavior::onEvent(const StateRecord& members) {
    // An event whose command is not an object, or whose cmd is not a string, is ignored; the whole
    // command goes out with its cmd.
    if (!members.command || !members.command->is_object()) return;
    const json::value* cmd = members.command->as_object().if_contains("cmd");
    if (!cmd || !cmd->is_string()) return;
    Q_EMIT commandReceived(QString::fromUtf8(cmd->as_string().data(), qsizetype(cmd->as_string().size())),
                           *members.command);
}

void WidgetBehavior::beginDrag() {
    // A second beginDrag keeps the first start value.
    if (m_dragging) return;
    m_dragging = true;
    m_dragStart = value();
    m_dragLast.reset();
    Q_EMIT changed();
}

void WidgetBehavior::preview(json::value wireValue) {
    // A preview with no drag running starts one, so the value from before this move becomes the
    // restore point.
    if (!m_dragging) beginDrag();
    m_dragLast = wireValue;
    // send is false: the move merges locally and no message leaves.
    writeValue(std::move(wireValue), false);
}

PCancelable<WriteResult> WidgetBehavior::endDrag() {
    // The drag state is cleared before the write, so changed fires with dragging already false.
    const bool was = m_dragging;
    m_dragging = false;
    std::optional<json::value> last = std::move(m_dragLast);
    m_dragLast.reset();
    m_dragStart.reset();
    if (was) Q_EMIT changed();
    // With no preview there is nothing to send, so it resolves at once with a default WriteResult
    // and no write.
    if (!last) return PCancelable<WriteResult>::resolved(WriteResult{});
    return writeValue(std::move(*last), true);
}

void WidgetBehavior::cancelDrag() {
    if (!m_dragging) return;
    m_dragging = false;
    std::optional<json::value> start = std::move(m_dragStart);
    m_dragStart.reset();
    m_dragLast.reset();
    // Restores the start value locally only; the previews were written with send false, so nothing
    // went out that needs undoing.
    if (start) writeValue(std::move(*start), false);
    Q_EMIT changed();
}

QVariant WidgetBehavior::valueVariant() const { return jsonToVariant(value()); }
QVariant WidgetBehavior::configVariant() const { return jsonToVariant(config()); }

void WidgetBehavior::writeValueVariant(const QVariant& v, bool send) { writeValue(variantToJson(v), send); }
void WidgetBehavior::writeConfigVariant(const QVariant& c, bool send) { writeConfig(variantToJson(c), send); }
void WidgetBehavior::previewVariant(const QVariant& v) { preview(variantToJson(v)); }
void WidgetBehavior::sendCommandVariant(const QString& cmd, const QVariant& params) {
    sendCommand(cmd.toStdString(), variantToJson(params));
}

}  // namespace veltra
