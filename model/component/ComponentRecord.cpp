/*
 * Keeps one component's state as a local copy and a remote copy, each with its own time, and sends
 * writes and widget commands through ComponentServices. Writes and server events go through
 * apply(), which stores the members, updates the times and the grace timer, emits to the UI hub
 * and reports a changed sync status. Command calls that expect a response wait in m_waits until
 * deliverCommand matches an event, a timer expires, the call is cancelled or the connection ends.
 * Callbacks that can outlive the record hold a weak copy of m_self, which the destructor resets
 * first.
 */
#include "model/component/ComponentRecord.h"

#include "core/Config.h"
#include "core/DeepMerge.h"
#include "core/Errors.h"
#include "core/IsoTime.h"
#include "core/Ulid.h"
#include "core/events/EventHub.h"
#include "core/log/Log.h"
#include "model/component/ComponentErrors.h"

#include <algorithm>

namespace veltra {

namespace {

// ISO text is parsed, while integers and doubles are taken as milliseconds. A double is truncated,
// so 1.5e12 becomes 1500000000000. Any other type yields nullopt, which StateRecord::fromJson
// reports as an invalid time.
std::optional<std::int64_t> readTime(const json::value& v) {
    if (v.is_string()) return parseIsoTime(asView(v.get_string()));
    if (v.is_int64()) return v.get_int64();
    if (v.is_uint64()) return static_cast<std::int64_t>(v.get_uint64());
    if (v.is_double()) return static_cast<std::int64_t>(v.get_double());
    return std::nullopt;
}

// The error text of a command response or write answer: a non-empty string, or a
// non-empty list joined with ". ".
std::string errorTextOf(const json::value& v) {
    // An empty result means "no error" to every caller. An empty string or an empty list therefore
    // counts as success.
    if (!v.is_object()) return {};
    const auto* e = v.get_object().if_contains("error");
    if (!e) return {};
    if (e->is_string()) return std::string(asView(e->get_string()));
    if (e->is_array() && !e->get_array().empty()) {
        std::string out;
        for (const auto& item : e->get_array()) {
            if (!out.empty()) out += ". ";
            // Non-string items are serialized, so ["busy", 42] gives "busy. 42".
            out += item.is_string() ? std::string(asView(item.get_string())) : json::serialize(item);
        }
        return out;
    }
    return {};
}

// Only a literal true asks for a notice. A missing member or a non-bool value counts as false.
bool showMessageOf(const json::value& v) {
    if (!v.is_object()) return false;
    const auto* s = v.get_object().if_contains("showMessage");
    return s && s->is_bool() && s->get_bool();
}

// Two objects are combined by mergeInto, so stored {a:1} and incoming {b:2} merge instead of
// replacing. Any other pair, including a first value or a null, replaces the stored value.
void mergeValue(std::optional<json::value>& stored, const json::value& incoming) {
    if (stored && stored->is_object() && incoming.is_object())
        mergeInto(stored->get_object(), incoming.get_object());
    else
        stored = incoming;
}

}  // namespace

std::string_view syncStatusName(SyncStatus status) {
    switch (status) {
    case SyncStatus::NOREMOTE: return "NOREMOTE";
    case SyncStatus::SYNCING: return "SYNCING";
    case SyncStatus::SYNCED: return "SYNCED";
    }
    // Reached only for a value outside the enum.
    return "NOREMOTE";
}

StateRecord StateRecord::fromJson(const json::object& record, bool* timeValid) {
    StateRecord s;
    if (const auto* v = record.if_contains("value")) s.value = *v;
    if (const auto* v = record.if_contains("config")) s.config = *v;
    if (const auto* v = record.if_contains("command")) s.command = *v;
    bool valid = true;
    // A null timestamp counts as absent, not invalid, so timeValid stays true.
    if (const auto* t = record.if_contains("timestamp"); t && !t->is_null()) {
        s.timestamp = readTime(*t);
        valid = s.timestamp.has_value();
    }
    if (timeValid) *timeValid = valid;
    return s;
}

json::object StateRecord::toJson() const {
    json::object o;
    if (value) o["value"] = *value;
    if (config) o["config"] = *config;
    if (command) {
        // The command is copied, so the stored command never gains the blob summary. The summary
        // is added only when the command is an object.
        json::value c = *command;
        if (blob && c.is_object()) c.get_object()["blob"] = json::object{{"size", blob->size()}};
        o["command"] = std::move(c);
    }
    if (timestamp) o["timestamp"] = *timestamp;
    return o;
}

ComponentRecordInit ComponentRecordInit::fromJson(const json::object& record) {
    ComponentRecordInit init;
    // Members of the wrong type are skipped, and the defaults of ComponentRecordInit (120 and 500)
    // stay in place.
    if (const auto* v = record.if_contains("componentId"); v && v->is_string())
        init.componentId = std::string(asView(v->get_string()));
    if (const auto* v = record.if_contains("virtualized"); v && v->is_bool()) init.virtualized = v->get_bool();
    if (const auto* v = record.if_contains("readDelay"); v && v->is_number()) init.readDelay = v->to_number<std::int64_t>();
    if (const auto* v = record.if_contains("writeDelay"); v && v->is_number())
        init.writeDelay = v->to_number<std::int64_t>();
    if (const auto* v = record.if_contains("data"); v && v->is_object()) init.data = v->get_object();
    return init;
}

ComponentRecord::ComponentRecord(ComponentServices* services, const json::object& initialiser, EventHub* uiEvents)
    : ComponentRecord(services, ComponentRecordInit::fromJson(initialiser), uiEvents) {}

ComponentRecord::ComponentRecord(ComponentServices* services, const ComponentRecordInit& init, EventHub* uiEvents)
    : m_services(services), m_uiEvents(uiEvents), m_self(std::make_shared<ComponentRecord*>(this)) {
    this->init(init);
}

void ComponentRecord::init(const ComponentRecordInit& init) {
    // Each init draws a fresh behaviour id, under which listenEvent subscribes.
    m_behaviourId = ulid();
    m_componentId = init.componentId;
    m_virtualized = init.virtualized;
    m_readDelay = init.readDelay;
    m_writeDelay = init.writeDelay;
    if (init.data) {
        // Initial data is confirmed state: both copies, stamped with the creation time.
        const StateRecord s = StateRecord::fromJson(*init.data);
        const std::int64_t now = clock().nowMs();
        if (s.value) m_localValue = m_remoteValue = *s.value;
        if (s.config) m_localConfig = m_remoteConfig = *s.config;
        if (s.command) m_localCommand = *s.command;
        // Equal non-zero times make syncStatus SYNCED from the start. Without data,
        // m_remoteTimestamp stays 0, so the record starts as NOREMOTE.
        m_localTimestamp = m_remoteTimestamp = now;
    }
    // Seeded here so that the first notifyStatus reports only a real change.
    m_lastStatus = syncStatus();
}

ComponentRecord::~ComponentRecord() {
    // Unsubscribes with the same id pair that listenEvent registered.
    if (m_listening && m_services) m_services->unlistenComponent(m_componentId, m_behaviourId);
    // Reset before the waits are cancelled, so their onCancel handlers and any timers find the
    // weak pointer expired and do not touch m_waits.
    m_self.reset();
    auto waits = std::move(m_waits);
    m_waits.clear();
    for (auto& w : waits) w.result.cancel();
}

SyncStatus ComponentRecord::syncStatus() const {
    // A running grace period or a demo account hides the difference between the copies. For
    // example, local 1000 against remote 900 reports SYNCING only after the grace period ends.
    if (m_grace.isActive() || (m_services && m_services->isDemo())) return SyncStatus::SYNCED;
    if (m_remoteTimestamp == 0) return SyncStatus::NOREMOTE;
    if (m_localTimestamp > m_remoteTimestamp) return SyncStatus::SYNCING;
    return SyncStatus::SYNCED;
}

void ComponentRecord::notifyStatus() {
    const SyncStatus now = syncStatus();
    // Listeners hear only transitions, not every write.
    if (now == m_lastStatus) return;
    m_lastStatus = now;
    if (m_statusListener) m_statusListener(now);
}

void ComponentRecord::startGrace() {
    // When the period ends, the status is recomputed and can fall back to SYNCING if the server
    // has not confirmed the write.
    m_grace.start(m_writeDelay, [this] { notifyStatus(); });
}

void ComponentRecord::emitUi(const StateRecord& state) {
    // Emits only when the UI hub has a handler for this component id.
    if (!m_uiEvents || m_componentId.empty() || !m_uiEvents->has(m_componentId)) return;
    m_uiEvents->emit(m_componentId, state.toJson());
}

void ComponentRecord::apply(const StateRecord& state, bool local) {
    std::optional<json::value>& value = local ? m_localValue : m_remoteValue;
    std::optional<json::value>& config = local ? m_localConfig : m_remoteConfig;
    // Config is replaced outright, while value goes through mergeValue.
    if (state.config) config = *state.config;
    if (state.value) mergeValue(value, *state.value);
    if (local) {
        // Command and blob are stored together, so a state without a command keeps the earlier
        // command and its blob.
        if (state.command) {
            m_localCommand = *state.command;
            m_localBlob = state.blob;
        }
        // Any earlier grace period ends. A new one starts only when the state carries its own
        // time; a state without a time is stamped now and gets no grace.
        m_grace.stop();
        if (state.timestamp) {
            m_localTimestamp = *state.timestamp;
            startGrace();
        } else {
            m_localTimestamp = clock().nowMs();
        }
    } else {
        // A remote state without a time counts as received now.
        m_remoteTimestamp = state.timestamp ? *state.timestamp : clock().nowMs();
    }
    emitUi(state);
    notifyStatus();
}

void ComponentRecord::setLocalData(const StateRecord& state) { apply(state, true); }
void ComponentRecord::setRemoteData(const StateRecord& state) { apply(state, false); }

PCancelable<bool> ComponentRecord::listenEvent(EventCallback callback) {
    // With no services, or when virtualized, nothing is subscribed and m_listening stays false,
    // yet the call still resolves true.
    if (!m_services || m_virtualized) return PCancelable<bool>::resolved(true);
    std::weak_ptr<ComponentRecord*> weak = m_self;
    ComponentSubscriber subscriber;
    subscriber.onEvent = [weak, callback = std::move(callback)](const ComponentEvent& event) {
        if (auto self = weak.lock(); self && *self) (*self)->onEvent(event, callback);
    };
    subscriber.connectionLost = [weak] {
        if (auto self = weak.lock(); self && *self) (*self)->endCommandWaits("Connection closed before response");
    };
    // Set before the subscription settles. The error handler below clears it again if the
    // subscription fails.
    m_listening = true;
    return m_services->listenComponent(m_componentId, m_behaviourId, std::move(subscriber))
        .catchError([weak, id = m_componentId, behaviourId = m_behaviourId](std::exception_ptr e) -> bool {
            Log::error("user:component:event:error",
                       json::object{{"id", id}, {"behaviorId", behaviourId}, {"error", errorToJSON(e)}});
            if (auto self = weak.lock(); self && *self) (*self)->m_listening = false;
            // Rethrown so that the returned promise still rejects after the error has been logged.
            std::rethrow_exception(e);
        });
}

void ComponentRecord::removeListenEvent() {
    // Calling it again, or without a subscription, does nothing.
    if (!m_listening) return;
    m_listening = false;
    if (m_services) m_services->unlistenComponent(m_componentId, m_behaviourId);
}

void ComponentRecord::onEvent(const ComponentEvent& event, const EventCallback& callback) {
    bool timeValid = true;
    StateRecord members = StateRecord::fromJson(event.data, &timeValid);
    // A missing time and an unreadable time are both stamped now; only the unreadable one is
    // logged.
    if (!timeValid || !members.timestamp) {
        if (!timeValid) Log::warn("user:component:event:time:invalid", json::object{{"id", m_componentId}});
        members.timestamp = clock().nowMs();
    }
    if (members.command) {
        if (event.blob) members.blob = event.blob;
        std::string msgId;
        if (const auto* m = event.data.if_contains("msgId")) {
            if (m->is_string()) msgId = std::string(asView(m->get_string()));
            else if (m->is_number()) msgId = json::serialize(*m);
        }
        // Waiting calls are answered before the state is applied.
        deliverCommand(*members.command, msgId);
    }
    // Remote is applied first, so both times already match when the local copy is updated. The
    // reverse order would report SYNCING for a moment.
    setRemoteData(members);
    setLocalData(members);
    if (callback) {
        // The callback receives only the event's members, without its time.
        members.timestamp.reset();
        callback(members);
    }
}

PCancelable<json::value> ComponentRecord::readData() {
    // Without services, the call resolves to null and no read takes place.
    if (!m_services) return PCancelable<json::value>::resolved(nullptr);
    return m_services->componentRead(m_componentId);
}

void ComponentRecord::showError(const std::string& title, const std::string& text, bool asked) {
    // A notice appears only when the response asked for one; empty text is shown as "Unknown
    // error".
    if (asked && m_services) m_services->showErrorNotice(m_componentId, title, text.empty() ? "Unknown error" : text);
}

PCancelable<WriteResult> ComponentRecord::writeData(StateRecord state, bool send, bool fromServer) {
    if (m_virtualized || send) {
        // Only writes that are sent or virtualized are traced.
        Log::trace(m_virtualized ? "component:virtual:behavior:write" : "component:behavior:write", [&] {
            return json::value(json::object{{"id", m_componentId},
                                            {"json", state.toJson()},
                                            {"sendToRemote", send},
                                            {"fromRemote", fromServer},
                                            {"status", syncStatusName(syncStatus())}});
        });
    }
    if (!send && !state.timestamp) {
        // A local-only change without its own time keeps the record's time and starts
        // no grace period.
        const std::int64_t keep = m_localTimestamp;
        if (state.config) m_localConfig = *state.config;
        if (state.value) mergeValue(m_localValue, *state.value);
        if (state.command) {
            m_localCommand = *state.command;
            m_localBlob = state.blob;
        }
        m_localTimestamp = keep;
        emitUi(state);
        notifyStatus();
    } else {
        setLocalData(state);
    }
    if (m_events && m_events->has("writeData")) m_events->emit("writeData", state.toJson());

    if (fromServer || m_virtualized) {
        setRemoteData(state);
        return PCancelable<WriteResult>::resolved(WriteResult{});
    }
    // A write that is not sent, or a record without services, yields the default outcome Local.
    if (!send || !m_services) return PCancelable<WriteResult>::resolved(WriteResult{});
    if (m_services->isDemo()) {
        // A demo account has no server, so the state is confirmed locally and logged as an
        // activity without its time member.
        setRemoteData(state);
        json::object fields = state.toJson();
        fields.erase("timestamp");
        m_services->recordActivity(json::object{
            {"date", isoTime(state.timestamp ? *state.timestamp : clock().nowMs())},
            {"id", m_componentId},
            {"type", "component"},
            {"user", m_services->userName()},
            {"value", json::serialize(fields)},
        });
        WriteResult r;
        r.outcome = WriteResult::Outcome::Confirmed;
        r.answer = true;
        return PCancelable<WriteResult>::resolved(std::move(r));
    }
    // Only this path reaches the server.
    return sendWrite(state);
}

PCancelable<WriteResult> ComponentRecord::sendWrite(const StateRecord& state) {
    json::object fields;
    if (state.value) fields["value"] = *state.value;
    if (state.config) fields["config"] = *state.config;
    if (state.command) fields["command"] = *state.command;
    // A sent write always carries a time; when the state has none, it is stamped now.
    fields["timestamp"] = isoTime(state.timestamp ? *state.timestamp : clock().nowMs());
    std::weak_ptr<ComponentRecord*> weak = m_self;
    return m_services->componentWrite(m_componentId, std::move(fields), state.command ? state.blob : std::nullopt)
        .then([weak](const ComponentAnswer& answer) {
            WriteResult r;
            r.answer = answer.data;
            // A refusal resolves with outcome Refused; only a transport failure rejects. The
            // notice is shown only while the record still exists.
            if (answer.isError()) {
                r.outcome = WriteResult::Outcome::Refused;
                r.error = answer.error;
                r.showMessage = answer.showMessage;
                if (auto self = weak.lock(); self && *self) (*self)->showError("Error on write!", answer.error, answer.showMessage);
            } else {
                r.outcome = WriteResult::Outcome::Answered;
            }
            return r;
        });
}

PCancelable<WriteResult> ComponentRecord::writeValue(json::value value, bool send, bool fromServer,
                                                     std::optional<std::int64_t> timestamp) {
    StateRecord s;
    s.value = std::move(value);
    // Without sending and without a given time, the value carries no timestamp, so writeData keeps
    // the local time and starts no grace period.
    if (send || timestamp) s.timestamp = timestamp ? *timestamp : clock().nowMs();
    return writeData(std::move(s), send, fromServer);
}

PCancelable<WriteResult> ComponentRecord::writeConfig(json::value config, bool send, bool fromServer,
                                                      std::optional<std::int64_t> timestamp) {
    StateRecord s;
    s.config = std::move(config);
    // Config is always stamped. Even a local-only config write therefore goes through setLocalData
    // and starts a grace period.
    s.timestamp = timestamp ? *timestamp : clock().nowMs();
    return writeData(std::move(s), send, fromServer);
}

EventHub& ComponentRecord::events() {
    // Created on first use. writeData and deliverCommand check for null instead of calling this,
    // so emitting alone never creates the hub.
    if (!m_events) m_events = std::make_unique<EventHub>();
    return *m_events;
}

// Returns nullopt when the wait is already gone (answered, timed out, cancelled or ended), so each
// wait settles at most once.
std::optional<ComponentRecord::CommandWait> ComponentRecord::takeWait(std::uint64_t serial) {
    for (auto it = m_waits.begin(); it != m_waits.end(); ++it) {
        if (it->serial != serial) continue;
        CommandWait w = std::move(*it);
        m_waits.erase(it);
        // Its timer is stopped so a later timeout cannot fail a call that has already settled.
        if (w.timer) w.timer->stop();
        return w;
    }
    return std::nullopt;
}

void ComponentRecord::failWait(std::uint64_t serial, std::exception_ptr error) {
    if (auto w = takeWait(serial)) w->result.reject(std::move(error));
}

void ComponentRecord::endCommandWaits(const std::string& reason) {
    // The waits are moved out first, so anything run by a rejection that adds or removes waits
    // does not change the list being walked.
    auto waits = std::move(m_waits);
    m_waits.clear();
    for (auto& w : waits) {
        if (w.timer) w.timer->stop();
        w.result.reject(CommandResponseError(reason, json::object{{"id", m_componentId}, {"cmd", w.responseCmd}}));
    }
}

void ComponentRecord::deliverCommand(const json::value& command, const std::string& msgId) {
    // A command that is not an object, or that lacks a string cmd, is ignored.
    if (!command.is_object()) return;
    const auto* nameValue = command.get_object().if_contains("cmd");
    if (!nameValue || !nameValue->is_string()) return;
    const std::string name(asView(nameValue->get_string()));
    const bool unique = m_services && m_services->hasFeature("widgetCommandUniqueMessageId");

    // The msgId is passed as the key only when unique message ids are on; otherwise the key is
    // empty.
    if (m_events && m_events->has(name)) m_events->emit(name, command, unique ? std::string_view(msgId) : std::string_view());

    const std::string error = errorTextOf(command);
    const bool asked = showMessageOf(command);
    const json::value* resultPtr = command.get_object().if_contains("result");
    const json::value result = resultPtr ? *resultPtr : json::value(nullptr);

    // Which waiting calls this response answers.
    std::vector<std::uint64_t> answered;
    // With unique ids and a msgId, the first wait with the same name and msgId is answered. With
    // unique ids but no msgId, every wait of that name is answered. Without unique ids, only the
    // oldest is answered. For example, with waits 3 and 5 for "ack", only 3 is answered when
    // unique ids are off, and both are answered when unique ids are on but msgId is empty.
    for (const CommandWait& w : m_waits) {
        if (w.responseCmd != name) continue;
        if (unique && !msgId.empty()) {
            if (w.msgId != msgId) continue;
            answered.push_back(w.serial);
            break;
        }
        answered.push_back(w.serial);
        if (!unique) break;  // one response answers the oldest call of that name
    }
    // Serials are collected first because takeWait erases from m_waits, which must not happen
    // while the loop walks it.
    for (std::uint64_t serial : answered) {
        auto w = takeWait(serial);
        if (!w) continue;
        if (!error.empty()) {
            showError("Error on command response!", error, asked);
            w->result.reject(VoskCommandResponseError(error, json::object{{"id", m_componentId}, {"cmd", name}}));
        } else {
            w->result.resolve(result);
        }
    }
    if (!answered.empty()) return;  // the first response of a call is its result, not a later event
    // Walks a copy, so a callback that calls sendCommand and changes m_followers cannot break the
    // loop.
    for (const CommandFollower& f : std::vector<CommandFollower>(m_followers)) {
        if (f.responseCmd != name) continue;
        if (!error.empty())
            showError("Error on command event!", error, asked);
        else if (f.callback)
            f.callback(result);
    }
}

PCancelable<json::value> ComponentRecord::sendCommand(const std::string& cmd, json::value params,
                                                      std::optional<QByteArray> blob, const std::string& responseCmd,
                                                      std::optional<std::int64_t> timestamp,
                                                      CommandEventCallback eventCallback) {
    const std::int64_t time = timestamp ? *timestamp : clock().nowMs();
    json::object commandRecord{{"cmd", cmd}};
    // Params become JSON text, so {"a":1} is sent as the string "{\"a\":1}". Null params without a
    // blob become the text "null".
    if (blob && params.is_null())
        commandRecord["params"] = nullptr;
    else
        commandRecord["params"] = json::serialize(params);

    const bool offline = m_virtualized || !m_services || m_services->isDemo();
    // The command is stored as local state even when offline; offline calls then resolve null.
    m_localCommand = commandRecord;
    m_localBlob = blob;
    if (offline) return PCancelable<json::value>::resolved(nullptr);

    std::optional<std::uint64_t> waitSerial;
    PCancelable<json::value> waitResult;
    std::string msgId;
    if (!responseCmd.empty()) {
        if (m_services->hasFeature("widgetCommandUniqueMessageId")) msgId = m_services->nextMessageId();
        const std::uint64_t serial = m_nextWait++;
        waitSerial = serial;
        // The wait is registered before the write is sent, so a response event that arrives early
        // can already match it.
        CommandWait w{serial, responseCmd, msgId, waitResult, std::make_unique<Timer>()};
        std::weak_ptr<ComponentRecord*> weak = m_self;
        // On timeout, the wait is removed and rejected with a TimeoutError; if a response settles
        // it first, takeWait has already stopped this timer.
        w.timer->start(CONFIG.integer("messageResponseTimeout"), [weak, serial, responseCmd] {
            if (auto self = weak.lock(); self && *self)
                (*self)->failWait(serial, std::make_exception_ptr(TimeoutError(
                                              "Timeout waiting for " + responseCmd,
                                              json::object{{"id", (*self)->m_componentId}})));
        });
        // Cancelling the call drops its wait, so a later response goes to followers instead.
        waitResult.onCancel([weak, serial] {
            if (auto self = weak.lock(); self && *self) (*self)->takeWait(serial);
        });
        m_waits.push_back(std::move(w));
        if (eventCallback) {
            // One follower per response name: a later call's callback replaces the earlier.
            auto it = std::find_if(m_followers.begin(), m_followers.end(),
                                   [&](const CommandFollower& f) { return f.responseCmd == responseCmd; });
            if (it != m_followers.end())
                it->callback = std::move(eventCallback);
            else
                m_followers.push_back({responseCmd, std::move(eventCallback)});
        }
    }

    json::object fields;
    if (!msgId.empty()) fields["msgId"] = msgId;
    fields["command"] = commandRecord;
    fields["timestamp"] = isoTime(time);

    // With a wait, the response event settles the call. Without one, a fresh promise is settled by
    // the write's answer below.
    PCancelable<json::value> out = waitSerial ? waitResult : PCancelable<json::value>();
    std::weak_ptr<ComponentRecord*> weak = m_self;
    auto sent = m_services->componentWrite(m_componentId, std::move(fields), blob);
    sent.onSettled([weak, out, waitSerial, id = m_componentId](const PCancelable<ComponentAnswer>& r) {
        ComponentRecord* self = nullptr;
        if (auto s = weak.lock()) self = *s;
        std::exception_ptr failure;
        // A transport failure and an error answer both reject the call and drop its wait, so no
        // later response or timeout settles it again.
        if (r.isRejected()) {
            failure = r.error();
        } else if (r.value().isError()) {
            if (self) self->showError("Error on send command!", r.value().error, r.value().showMessage);
            failure = std::make_exception_ptr(VoskCommandResponseError(r.value().error, json::object{{"id", id}}));
        }
        if (failure) {
            if (waitSerial && self) self->takeWait(*waitSerial);
            out.reject(failure);
            return;
        }
        // With a wait, success leaves the call pending until the response event, the timeout or
        // endCommandWaits.
        if (!waitSerial) out.resolve(r.value().data);
    });
    // Cancelling the call also cancels the write in flight.
    out.onCancel([sent] { sent.cancel(); });
    return out;
}

json::object ComponentRecord::toJson(bool exportData) const {
    json::object o{{"componentId", m_componentId},
                   {"virtualized", m_virtualized},
                   {"readDelay", m_readDelay},
                   {"writeDelay", m_writeDelay}};
    // Only the local copies are exported, with no times. A record built from this output is
    // therefore stamped with its creation time in init.
    if (exportData) {
        json::object data;
        if (m_localValue) data["value"] = *m_localValue;
        if (m_localConfig) data["config"] = *m_localConfig;
        if (m_localCommand) data["command"] = *m_localCommand;
        o["data"] = std::move(data);
    }
    return o;
}

}  // namespace veltra
