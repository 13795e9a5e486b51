#pragma once
// The record of one behaviour's component: a local copy (what the user sees, including
// changes still travelling) and a remote copy (what the server last said), with their
// times, the write grace period and the derived synchronisation status. Reads and writes
// reach the server through ComponentServices; without services the record is local.
#include "core/Clock.h"
#include "core/Json.h"
#include "core/PCancelable.h"
#include "model/component/ComponentServices.h"

#include <QByteArray>

#include <cstdint>
#include <deque>
#include <list>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltra {

class EventHub;

enum class SyncStatus { NOREMOTE, SYNCING, SYNCED };
std::string_view syncStatusName(SyncStatus status);

// What flows through setLocalData, setRemoteData and writeData. Presence of a member
// matters, not its truthiness: a present null value replaces the stored value.
struct StateRecord {
    std::optional<json::value> value;
    std::optional<json::value> config;
    std::optional<json::value> command;     // {cmd, params, ...}
    std::optional<QByteArray> blob;         // bytes attached to the command
    std::optional<std::int64_t> timestamp;  // ms since the epoch

    bool hasMembers() const { return value || config || command; }
    // Reads value/config/command and a timestamp given as ISO text or ms. An unreadable
    // timestamp is left out and reported through timeValid (true when absent).
    static StateRecord fromJson(const json::object& record, bool* timeValid = nullptr);
    // {value, config, command, timestamp (ms)}: members only when present; the blob is
    // summarised as the command's `blob` size in bytes ({"blob": {"size": n}}).
    json::object toJson() const;
};

// What a write yields. A refusal by the server is a result the caller can test, not an
// exception; a transport failure or a missing connection rejects instead.
struct WriteResult {
    enum class Outcome {
        Local,      // applied here only: not to be sent, from the server, or virtualized
        Confirmed,  // a demo account: confirmed locally, recorded as an activity
        Answered,   // the server accepted it; answer holds its answer
        Refused,    // the server answered with an error (error, showMessage)
    };
    Outcome outcome = Outcome::Local;
    json::value answer;
    std::string error;
    bool showMessage = false;

    bool refused() const { return outcome == Outcome::Refused; }
};

// The initialiser: a node's `status` record or a record's exported form.
struct ComponentRecordInit {
    std::string componentId;
    bool virtualized = false;
    std::int64_t readDelay = 120;
    std::int64_t writeDelay = 500;
    std::optional<json::object> data;  // {value, config, command}: applied as confirmed state

    static ComponentRecordInit fromJson(const json::object& record);
};

class ComponentRecord {
public:
    // The members an event carried: value, config, command (with the event's blob).
    using EventCallback = std::function<void(const StateRecord& members)>;
    using CommandEventCallback = std::function<void(const json::value& result)>;

    // uiEvents: the user interface's event channel (may be null); every applied state
    // record is emitted there under the component id.
    ComponentRecord(ComponentServices* services, const json::object& initialiser, EventHub* uiEvents = nullptr);
    ComponentRecord(ComponentServices* services, const ComponentRecordInit& init, EventHub* uiEvents = nullptr);
    ~ComponentRecord();
    ComponentRecord(const ComponentRecord&) = delete;
    ComponentRecord& operator=(const ComponentRecord&) = delete;

    const std::string& behaviourId() const { return m_behaviourId; }
    const std::string& componentId() const { return m_componentId; }
    bool virtualized() const { return m_virtualized; }
    std::int64_t readDelay() const { return m_readDelay; }
    std::int64_t writeDelay() const { return m_writeDelay; }
    ComponentServices* services() const { return m_services; }
    void setServices(ComponentServices* services) { m_services = services; }
    void setUiEvents(EventHub* uiEvents) { m_uiEvents = uiEvents; }

    const std::optional<json::value>& localValue() const { return m_localValue; }
    const std::optional<json::value>& remoteValue() const { return m_remoteValue; }
    const std::optional<json::value>& localConfig() const { return m_localConfig; }
    const std::optional<json::value>& remoteConfig() const { return m_remoteConfig; }
    const std::optional<json::value>& localCommand() const { return m_localCommand; }
    std::int64_t localTimestamp() const { return m_localTimestamp; }
    std::int64_t remoteTimestamp() const { return m_remoteTimestamp; }
    bool graceRunning() const { return m_grace.isActive(); }

    SyncStatus syncStatus() const;
    bool isSyncing() const { return syncStatus() != SyncStatus::SYNCED; }
    bool noRemoteSyncing() const { return syncStatus() == SyncStatus::NOREMOTE; }
    // Called with the new status whenever it changes (writes, events, the grace timer).
    void setStatusListener(std::function<void(SyncStatus)> listener) { m_statusListener = std::move(listener); }

    void setLocalData(const StateRecord& state);
    void setRemoteData(const StateRecord& state);

    // Subscribes to the component's server events under behaviourId(); subscribing again
    // replaces the earlier subscription. Resolves true once subscribed.
    PCancelable<bool> listenEvent(EventCallback callback);
    void removeListenEvent();
    bool isListening() const { return m_listening; }
    // Applies one server event, then calls callback (may be empty) with its members.
    void onEvent(const ComponentEvent& event, const EventCallback& callback = {});

    // componentRead: the component's current state on the server.
    PCancelable<json::value> readData();

    PCancelable<WriteResult> writeData(StateRecord state, bool send = true, bool fromServer = false);
    // timestamp defaults to now; when not sending, the value is written without a time
    // (the local time is kept) unless a timestamp is given.
    PCancelable<WriteResult> writeValue(json::value value, bool send = true, bool fromServer = false,
                                        std::optional<std::int64_t> timestamp = std::nullopt);
    PCancelable<WriteResult> writeConfig(json::value config, bool send = true, bool fromServer = false,
                                         std::optional<std::int64_t> timestamp = std::nullopt);

    // Sends a widget command. params is written as JSON text; with a blob and null params
    // the command carries `params` null and the blob. With responseCmd the call completes
    // with the `result` of the matching response event (by `msgId` when the server has
    // widgetCommandUniqueMessageId, otherwise the oldest waiting call of that name), else
    // with the write's answer. eventCallback receives the result of every later response
    // of that name. Virtualized records and demo accounts store the command and yield null.
    PCancelable<json::value> sendCommand(const std::string& cmd, json::value params = nullptr,
                                         std::optional<QByteArray> blob = std::nullopt,
                                         const std::string& responseCmd = {},
                                         std::optional<std::int64_t> timestamp = std::nullopt,
                                         CommandEventCallback eventCallback = {});
    // Calls still waiting for a response event.
    std::size_t pendingCommandCount() const { return m_waits.size(); }
    // Fails every waiting command call (the connection went away).
    void endCommandWaits(const std::string& reason);

    // The record's own channel: command events under their name (keyed by `msgId` when
    // unique message ids are on), and "writeData" with each written state record.
    EventHub& events();

    // {componentId, virtualized, readDelay, writeDelay} and, with exportData, `data`
    // holding the local value, config and command (each only when present).
    json::object toJson(bool exportData = false) const;

private:
    struct CommandWait {
        std::uint64_t serial;
        std::string responseCmd;
        std::string msgId;  // empty: matched by name
        PCancelable<json::value> result;
        std::unique_ptr<Timer> timer;
    };
    struct CommandFollower {
        std::string responseCmd;
        CommandEventCallback callback;
    };

    void init(const ComponentRecordInit& init);
    void apply(const StateRecord& state, bool local);
    void emitUi(const StateRecord& state);
    void startGrace();
    void notifyStatus();
    void deliverCommand(const json::value& command, const std::string& msgId);
    std::optional<CommandWait> takeWait(std::uint64_t serial);
    void failWait(std::uint64_t serial, std::exception_ptr error);
    void showError(const std::string& title, const std::string& text, bool asked);
    PCancelable<WriteResult> sendWrite(const StateRecord& state);

    ComponentServices* m_services = nullptr;
    EventHub* m_uiEvents = nullptr;
    std::unique_ptr<EventHub> m_events;

    std::string m_behaviourId;
    std::string m_componentId;
    bool m_virtualized = false;
    std::int64_t m_readDelay = 120;
    std::int64_t m_writeDelay = 500;

    std::optional<json::value> m_localValue;
    std::optional<json::value> m_remoteValue;
    std::optional<json::value> m_localConfig;
    std::optional<json::value> m_remoteConfig;
    std::optional<json::value> m_localCommand;
    std::optional<QByteArray> m_localBlob;
    std::int64_t m_localTimestamp = 0;
    std::int64_t m_remoteTimestamp = 0;

    Timer m_grace;
    SyncStatus m_lastStatus = SyncStatus::NOREMOTE;
    std::function<void(SyncStatus)> m_statusListener;
    bool m_listening = false;

    // A list: an empty std::deque allocates ~600 bytes, and most records never wait.
    std::list<CommandWait> m_waits;
    std::vector<CommandFollower> m_followers;
    std::uint64_t m_nextWait = 1;
    // Lets callbacks that outlive the record (timers, answers) notice that it is gone.
    std::shared_ptr<ComponentRecord*> m_self;
};

}  // namespace veltra
