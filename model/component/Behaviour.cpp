/*
 * Wraps one ComponentRecord and mirrors its value and configuration in m_value and m_config.
 * Writes update that mirror first and then pass to the record. Server events arrive through the
 * listener that init installs, update the mirror through applyMembers, and are re-announced as
 * signals. Replacing the record or the context keeps the subscription state: a behaviour that was
 * listening subscribes again.
 */
#include "model/component/Behaviour.h"

#include "core/DeepMerge.h"

namespace veltra {

Behaviour::Behaviour(BehaviourContext context, const json::object& initialiser, QObject* parent)
    : QObject(parent),
      m_context(context),
      m_record(std::make_unique<ComponentRecord>(context.services, initialiser, context.uiEvents)) {
    bindRecord();
    refreshViewFromRecord();
}

Behaviour::~Behaviour() = default;

void Behaviour::bindRecord() {
    // Every new record needs this listener, which is why both the constructor and replaceRecord
    // call bindRecord.
    m_record->setStatusListener([this](SyncStatus status) { Q_EMIT syncStatusChanged(status); });
}

void Behaviour::refreshViewFromRecord() {
    // Missing local state reads as JSON null, not as an empty object.
    m_value = m_record->localValue().value_or(json::value(nullptr));
    m_config = m_record->localConfig().value_or(json::value(nullptr));
}

void Behaviour::setContext(BehaviourContext context) {
    const bool wasListening = m_record->isListening();
    // Drops the subscription made through the old services before they are swapped; a new one is
    // made only if one existed.
    m_record->removeListenEvent();
    m_context = context;
    m_record->setServices(context.services);
    m_record->setUiEvents(context.uiEvents);
    // The PCancelable returned by init is not kept here.
    if (wasListening) init();
}

PCancelable<bool> Behaviour::init() {
    return m_record->listenEvent([this](const StateRecord& members) { onRecordEvent(members); });
}

void Behaviour::deinit() { m_record->removeListenEvent(); }

void Behaviour::onRecordEvent(const StateRecord& members) {
    applyMembers(members);
    Q_EMIT eventReceived(members);
    // eventReceived is always emitted, but stateChanged only when a value or configuration came
    // with the event.
    if (members.value || members.config) Q_EMIT stateChanged();
}

void Behaviour::applyMembers(const StateRecord& members) {
    if (members.value) {
        // Only object into object goes through mergeInto; any other pairing replaces the view, for
        // example a list delivered over an object.
        if (m_value.is_object() && members.value->is_object())
            mergeInto(m_value.get_object(), members.value->get_object());
        else
            m_value = *members.value;
    }
    // The configuration is always replaced whole, never merged.
    if (members.config) m_config = *members.config;
}

PCancelable<WriteResult> Behaviour::writeData(StateRecord state, bool send, bool fromServer) {
    // The view changes before the record handles the write, so the change shows at once whatever
    // the record later answers.
    applyMembers(state);
    if (state.value || state.config) Q_EMIT stateChanged();
    return m_record->writeData(std::move(state), send, fromServer);
}

PCancelable<WriteResult> Behaviour::writeValue(json::value value, bool send, bool fromServer,
                                               std::optional<std::int64_t> timestamp) {
    StateRecord s;
    s.value = std::move(value);
    // A value gets a timestamp only when it is sent or given one: writeValue(v, false) carries
    // none, while writeValue(v) is stamped with the current time.
    if (send || timestamp) s.timestamp = timestamp ? *timestamp : clock().nowMs();
    return writeData(std::move(s), send, fromServer);
}

PCancelable<WriteResult> Behaviour::writeConfig(json::value config, bool send, bool fromServer,
                                                std::optional<std::int64_t> timestamp) {
    StateRecord s;
    s.config = std::move(config);
    // A configuration write is always stamped, sent or not.
    s.timestamp = timestamp ? *timestamp : clock().nowMs();
    return writeData(std::move(s), send, fromServer);
}

PCancelable<json::value> Behaviour::sendCommand(const std::string& cmd, json::value params,
                                                std::optional<QByteArray> blob, const std::string& responseCmd,
                                                std::optional<std::int64_t> timestamp,
                                                ComponentRecord::CommandEventCallback eventCallback) {
    return m_record->sendCommand(cmd, std::move(params), std::move(blob), responseCmd, timestamp,
                                 std::move(eventCallback));
}

void Behaviour::replaceRecord(const json::object& initialiser) {
    json::object next = initialiser;
    // Keeps the old record's exported data when the initialiser brings none, so the confirmed
    // state survives the replacement.
    if (!next.contains("data")) {
        const json::object previous = m_record->toJson(true);
        if (const auto* data = previous.if_contains("data")) next["data"] = *data;
    }
    // Read before the assignment below destroys the old record.
    const bool wasListening = m_record->isListening();
    m_record = std::make_unique<ComponentRecord>(m_context.services, next, m_context.uiEvents);
    bindRecord();
    refreshViewFromRecord();
    // Always emitted, since the view was rebuilt from the new record.
    Q_EMIT stateChanged();
    if (wasListening) init();
}

std::unique_ptr<Behaviour> Behaviour::makeVirtualCopy(QObject* parent) const {
    json::object copy = m_record->toJson(true);
    // The empty BehaviourContext leaves both services and the event channel null.
    copy["virtualized"] = true;
    // A private copy: it never talks to the server and does not speak for the component
    // on the interface's channel.
    return std::make_unique<Behaviour>(BehaviourContext{}, copy, parent);
}

// The record's form is wrapped under the single key "component".
json::object Behaviour::toJson(bool exportData) const { return {{"component", m_record->toJson(exportData)}}; }

}  // namespace veltra
