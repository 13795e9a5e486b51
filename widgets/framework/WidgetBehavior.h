#pragma once
// The behaviour of a bound widget: one per component, shared by every node bound to it.
// It keeps the raw wire view of Behaviour and, for families with typed values, a typed
// copy derived from it (TypedWidgetBehavior). Every change of the view (a write, a server
// event, the login's read, a replaced record) converts the typed copy first and then
// emits changed(), so a cell redraws at once on an optimistic write, before the record
// reports SYNCING and the componentWrite leaves.
//
// Data that is missing after the server spoke, or that cannot be read as the family
// expects, puts the behaviour in its neutral state (the family's default value) and logs
// one line; the next readable value leaves the neutral state and re-arms the log line.
//
// Drags (sliders, colour wheels) change the value locally on every move and send only
// their final value: beginDrag(), preview() per move, endDrag() sends once.
#include "core/Json.h"
#include "core/PCancelable.h"
#include "model/component/Behaviour.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>
#include <string>
#include <string_view>

namespace veltra {

class WidgetBehavior : public Behaviour {
    Q_OBJECT
    Q_PROPERTY(QString componentId READ qmlComponentId CONSTANT)
    Q_PROPERTY(QVariant value READ valueVariant NOTIFY changed)
    Q_PROPERTY(QVariant config READ configVariant NOTIFY changed)
    Q_PROPERTY(bool syncing READ showsSyncing NOTIFY changed)
    Q_PROPERTY(bool noRemote READ drawnWithoutRemote NOTIFY changed)
    Q_PROPERTY(bool neutral READ isNeutral NOTIFY changed)
    Q_PROPERTY(bool dragging READ isDragging NOTIFY changed)

public:
    // Construct through WidgetTypeRegistry (or makeWidgetBehavior below): the typed copy
    // is converted from the initial data only once the object is complete.
    WidgetBehavior(BehaviourContext context, const json::object& initialiser, QObject* parent = nullptr);
    ~WidgetBehavior() override;

    // Converts the typed copy from the current wire view. Called by the factory after
    // construction and by every change of the view; families need not call it.
    void refreshTypedView();

    // The class name the logs and "first node decides" checks use.
    std::string className() const;

    // True while a write is unconfirmed; families add their own conditions (a player
    // loading). Cells draw their syncing halo while it holds.
    virtual bool showsSyncing() const { return isSyncing(); }
    // Whether the type needs a server value before its cell is usable.
    virtual bool needsRemoteValue() const { return true; }
    // The cell is drawn disabled: the type needs a server value and has none yet.
    bool drawnWithoutRemote() const { return needsRemoteValue() && noRemoteSyncing(); }
    // The value (or configuration) is missing or of the wrong shape: the family shows
    // its neutral state.
    bool isNeutral() const { return m_valueNeutral; }
    bool isConfigNeutral() const { return m_configNeutral; }

    // --- drags: local moves, one final write ---
    void beginDrag();
    // A move: written locally (no message); starts a drag when none runs.
    void preview(json::value wireValue);
    // Sends the last previewed value once; resolves Local at once when nothing moved.
    PCancelable<WriteResult> endDrag();
    // Ends the drag without sending and restores the value from before it (locally).
    void cancelDrag();
    bool isDragging() const { return m_dragging; }

    // --- QML boundary ---
    QString qmlComponentId() const { return QString::fromStdString(componentId()); }
    QVariant valueVariant() const;
    QVariant configVariant() const;
    Q_INVOKABLE void writeValueVariant(const QVariant& value, bool send = true);
    Q_INVOKABLE void writeConfigVariant(const QVariant& config, bool send = true);
    Q_INVOKABLE void previewVariant(const QVariant& value);
    Q_INVOKABLE void endDragFromView() { endDrag(); }
    Q_INVOKABLE void sendCommandVariant(const QString& cmd, const QVariant& params = {});

Q_SIGNALS:
    // The typed copy, the sync state or the neutral state changed: redraw.
    void changed();
    // A command event reached the component ({cmd, params|result, ...}).
    void commandReceived(const QString& cmd, const veltra::json::value& command);

protected:
    // Family hooks. Each converts the whole wire view (already merged member by member)
    // into the typed copy; return false when the wire form cannot be read (the typed
    // copy is then reset to its neutral value by resetTypedValue()).
    virtual bool convertValue(const json::value& wire);
    virtual void resetTypedValue() {}
    virtual bool convertConfig(const json::value& wire);
    virtual void resetTypedConfig() {}

private:
    void onViewChanged();
    void onEvent(const StateRecord& members);
    void logOnce(bool& armed, std::string_view tag, std::string_view what);

    bool m_valueNeutral = true;
    bool m_configNeutral = true;
    bool m_valueLogArmed = true;
    bool m_configLogArmed = true;
    bool m_dragging = false;
    std::optional<json::value> m_dragStart;
    std::optional<json::value> m_dragLast;
};

// A family with a typed value (and optionally a typed configuration):
//
//   struct SwitchValue { bool on = false; };
//   class SwitchBehavior : public TypedWidgetBehavior<SwitchValue> {
//       Q_OBJECT
//       ...
//   protected:
//       bool valueFromWire(const json::value& wire, SwitchValue& into) const override;
//       json::value valueToWire(const SwitchValue& value) const override;
//   };
//
// valueFromWire fills `into` from the merged wire view (it starts as a copy of the current
// typed value, so compound values keep fields the wire leaves out) and returns false when
// the wire form has the wrong shape. Value{} is the neutral state.
struct NoTypedConfig {};

template <typename ValueT, typename ConfigT = NoTypedConfig>
class TypedWidgetBehavior : public WidgetBehavior {
public:
    using Value = ValueT;
    using Config = ConfigT;
    using WidgetBehavior::WidgetBehavior;

    const Value& typedValue() const { return m_typedValue; }
    const Config& typedConfig() const { return m_typedConfig; }

    // Converts to the wire form, merges at once (changed() fires), then writes.
    PCancelable<WriteResult> writeTypedValue(const Value& value, bool send = true) {
        return writeValue(valueToWire(value), send);
    }
    PCancelable<WriteResult> writeTypedConfig(const Config& config, bool send = true) {
        return writeConfig(configToWire(config), send);
    }
    void previewTypedValue(const Value& value) { preview(valueToWire(value)); }

protected:
    virtual bool valueFromWire(const json::value& wire, Value& into) const = 0;
    virtual json::value valueToWire(const Value& value) const = 0;
    virtual bool configFromWire(const json::value& /*wire*/, Config& /*into*/) const { return true; }
    virtual json::value configToWire(const Config& /*config*/) const { return nullptr; }

    bool convertValue(const json::value& wire) override {
        Value next = m_typedValue;
        if (!valueFromWire(wire, next)) return false;
        m_typedValue = std::move(next);
        return true;
    }
    void resetTypedValue() override { m_typedValue = Value{}; }
    bool convertConfig(const json::value& wire) override {
        Config next = m_typedConfig;
        if (!configFromWire(wire, next)) return false;
        m_typedConfig = std::move(next);
        return true;
    }
    void resetTypedConfig() override { m_typedConfig = Config{}; }

private:
    Value m_typedValue{};
    Config m_typedConfig{};
};

// Builds a family behaviour and converts its initial data (the factory of a family).
template <typename T>
std::unique_ptr<Behaviour> makeWidgetBehavior(BehaviourContext context, const json::object& initialiser) {
    auto behavior = std::make_unique<T>(context, initialiser);
    behavior->refreshTypedView();
    return behavior;
}

// The behaviour as the class a cell expects, or nullptr when the node's component was
// first bound by another type (the cell then reads only WidgetBehavior's members).
template <typename T>
T* behaviorAs(Behaviour* behavior) {
    return dynamic_cast<T*>(behavior);
}

}  // namespace veltra
