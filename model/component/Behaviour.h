#pragma once
// The base of every widget behaviour: it owns one ComponentRecord, keeps its own view of
// the component's value and configuration, and is what nodes bind to (nodes with the
// same component id share one Behaviour). Widget families derive from it to convert
// values to and from their wire form (override applyMembers / toWire).
#include "core/Json.h"
#include "core/PCancelable.h"
#include "model/component/ComponentRecord.h"

#include <QObject>

#include <memory>
#include <optional>
#include <string>

namespace veltra {

class ComponentServices;
class EventHub;

// The pointers a behaviour (and its record) works with; each may be null.
struct BehaviourContext {
    ComponentServices* services = nullptr;  // the session's data services
    EventHub* uiEvents = nullptr;           // the user interface's event channel
};

class Behaviour : public QObject {
    Q_OBJECT
public:
    // initialiser: a node's `status` record ({componentId, virtualized, readDelay,
    // writeDelay, data}). Its `data`, when present, is the initial confirmed state.
    Behaviour(BehaviourContext context, const json::object& initialiser, QObject* parent = nullptr);
    ~Behaviour() override;

    const std::string& componentId() const { return m_record->componentId(); }
    const std::string& behaviourId() const { return m_record->behaviourId(); }
    ComponentRecord& record() { return *m_record; }
    const ComponentRecord& record() const { return *m_record; }
    const BehaviourContext& context() const { return m_context; }
    // Moves the behaviour to other services/channel (a new session); keeps its state.
    void setContext(BehaviourContext context);

    // Subscribes to the component's events (again: replaces the earlier subscription).
    // Resolves true once subscribed; a virtualized or server-less behaviour resolves
    // true at once without subscribing.
    virtual PCancelable<bool> init();
    // Drops the subscription.
    void deinit();

    SyncStatus syncStatus() const { return m_record->syncStatus(); }
    bool isSyncing() const { return m_record->isSyncing(); }
    bool noRemoteSyncing() const { return m_record->noRemoteSyncing(); }

    // The behaviour's own view (null until known).
    const json::value& value() const { return m_value; }
    const json::value& config() const { return m_config; }

    // Writes go through the record; the view is updated at once (optimistically).
    PCancelable<WriteResult> writeData(StateRecord state, bool send = true, bool fromServer = false);
    PCancelable<WriteResult> writeValue(json::value value, bool send = true, bool fromServer = false,
                                        std::optional<std::int64_t> timestamp = std::nullopt);
    PCancelable<WriteResult> writeConfig(json::value config, bool send = true, bool fromServer = false,
                                         std::optional<std::int64_t> timestamp = std::nullopt);
    PCancelable<json::value> sendCommand(const std::string& cmd, json::value params = nullptr,
                                         std::optional<QByteArray> blob = std::nullopt,
                                         const std::string& responseCmd = {},
                                         std::optional<std::int64_t> timestamp = std::nullopt,
                                         ComponentRecord::CommandEventCallback eventCallback = {});

    // Replaces the record; the new one starts from the old one's exported data unless
    // the initialiser brings its own `data`. Subscribes again when the old one was.
    void replaceRecord(const json::object& initialiser);

    // A private copy that never talks to the server (list entries: scenario steps,
    // schedule states), starting from this behaviour's local state.
    virtual std::unique_ptr<Behaviour> makeVirtualCopy(QObject* parent = nullptr) const;

    // {component: the record's JSON form}.
    virtual json::object toJson(bool exportData = false) const;

Q_SIGNALS:
    // The view of value or configuration changed (a write, an event, the initial read).
    void stateChanged();
    void syncStatusChanged(veltra::SyncStatus status);
    // A server event arrived with these members (after the view was updated).
    void eventReceived(const veltra::StateRecord& members);

protected:
    // Merges delivered members into the view: objects merge member by member, anything
    // else (lists, scalars, null) replaces. Derived behaviours may convert first.
    virtual void applyMembers(const StateRecord& members);
    // The record's current local state as the initial view (construction, replacement).
    void refreshViewFromRecord();

private:
    void bindRecord();
    void onRecordEvent(const StateRecord& members);

    BehaviourContext m_context;
    std::unique_ptr<ComponentRecord> m_record;
    json::value m_value;
    json::value m_config;
};

}  // namespace veltra
