#pragma once
// The push button: lit while its value is true; press and release write through the
// PulseButton rules (auto-release, toggle form for virtual entries, read-only).
#include "widgets/lighting/PulseButton.h"
#include "widgets/lighting/SwitchBehavior.h"
#include "widgets/lighting/WidgetViewModel.h"

namespace veltra::lighting {

class PulseViewModel : public WidgetViewModel {
    Q_OBJECT
    Q_PROPERTY(bool lit READ isLit NOTIFY changed)
    Q_PROPERTY(bool toggleMode READ toggleMode CONSTANT)
    Q_PROPERTY(QString statusKey READ statusKey NOTIFY changed)

public:
    PulseViewModel(SwitchBehavior* behavior, json::object config, ViewOptions options = {}, QObject* parent = nullptr);

    bool isLit() const;
    bool toggleMode() const { return m_button.toggleMode(); }
    QString statusKey() const { return isLit() ? QStringLiteral("1") : QStringLiteral("0"); }

    Q_INVOKABLE void press() { m_button.press(); }
    Q_INVOKABLE void release() { m_button.release(); }
    Q_INVOKABLE void cancel() { m_button.cancel(); }
    Q_INVOKABLE void click() { m_button.click(isLit()); }
    // Map pages: a tap writes the opposite of the value.
    Q_INVOKABLE void tap();

private:
    SwitchBehavior* behavior() const { return static_cast<SwitchBehavior*>(baseBehavior()); }
    PulseButton m_button;
};

}  // namespace veltra::lighting
