#pragma once
// The switch cell, detail and map form: the state to draw and the gestures, with the
// mode rule applied ("on"/"off" switches write the same state every time).
#include "widgets/lighting/SwitchBehavior.h"
#include "widgets/lighting/SwitchRules.h"
#include "widgets/lighting/WidgetViewModel.h"

#include <QStringList>

namespace veltra::lighting {

class SwitchViewModel : public WidgetViewModel {
    Q_OBJECT
    Q_PROPERTY(bool on READ isOn NOTIFY changed)
    // The map icon's status key: "1" while on, else "0".
    Q_PROPERTY(QString statusKey READ statusKey NOTIFY changed)
    // The hardware-button actions the detail offers ("on" unless the mode is "on", ...).
    Q_PROPERTY(QStringList buttonActions READ buttonActions CONSTANT)

public:
    SwitchViewModel(SwitchBehavior* behavior, json::object config, ViewOptions options = {}, QObject* parent = nullptr);

    bool isOn() const;
    QString statusKey() const { return isOn() ? QStringLiteral("1") : QStringLiteral("0"); }
    QStringList buttonActions() const;
    SwitchMode mode() const { return m_mode; }

    // The control was moved to `requested`.
    Q_INVOKABLE void setOn(bool requested);
    // A tap without a wanted state (map page): the opposite of the current one.
    Q_INVOKABLE void tap();
    // A named action of a hardware button: "on" or "off".
    Q_INVOKABLE void runAction(const QString& action);

private:
    SwitchBehavior* behavior() const { return static_cast<SwitchBehavior*>(baseBehavior()); }
    SwitchMode m_mode;
};

}  // namespace veltra::lighting
