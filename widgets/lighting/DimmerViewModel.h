#pragma once
// The dimmer cell, detail and map form: level text, slider range, keypad entry and the
// power switch, each with its own read-only state. A drag writes locally on every move
// and sends the released level once.
#include "widgets/lighting/DimmerBehavior.h"
#include "widgets/lighting/DimmerLevel.h"
#include "widgets/lighting/WidgetViewModel.h"

namespace veltra::lighting {

class DimmerViewModel : public WidgetViewModel {
    Q_OBJECT
    Q_PROPERTY(bool on READ isOn NOTIFY changed)
    Q_PROPERTY(double level READ level NOTIFY changed)
    Q_PROPERTY(QString levelText READ levelText NOTIFY changed)
    Q_PROPERTY(QString mapTitle READ mapTitle NOTIFY changed)
    Q_PROPERTY(QString statusKey READ statusKey NOTIFY changed)
    Q_PROPERTY(double minimum READ minimum CONSTANT)
    Q_PROPERTY(double maximum READ maximum CONSTANT)
    Q_PROPERTY(double step READ step CONSTANT)
    Q_PROPERTY(int decimals READ decimals CONSTANT)
    Q_PROPERTY(bool hasSwitch READ hasSwitch CONSTANT)
    Q_PROPERTY(bool hasSlider READ hasSlider CONSTANT)
    Q_PROPERTY(bool switchReadonly READ isSwitchReadonly CONSTANT)
    Q_PROPERTY(bool sliderReadonly READ isSliderReadonly CONSTANT)
    Q_PROPERTY(bool dragging READ isDragging NOTIFY changed)

public:
    DimmerViewModel(DimmerBehavior* behavior, json::object config, ViewOptions options = {}, QObject* parent = nullptr);

    bool isOn() const;
    double level() const;
    QString levelText() const { return QString::fromStdString(m_range.cellText(level())); }
    QString mapTitle() const { return QString::fromStdString(m_range.mapTitle(level())); }
    QString statusKey() const { return isOn() ? QStringLiteral("1") : QStringLiteral("0"); }
    double minimum() const { return m_range.min; }
    double maximum() const { return m_range.max; }
    double step() const { return m_range.step; }
    int decimals() const { return m_range.decimals(); }
    bool hasSwitch() const;
    bool hasSlider() const;
    bool isSwitchReadonly() const;
    bool isSliderReadonly() const;
    bool isDragging() const;
    const DimmerRange& range() const { return m_range; }

    Q_INVOKABLE void setOn(bool on);
    // Map pages: toggles the power.
    Q_INVOKABLE void tap();
    // A slider move (local only) and its release (sends the last move once).
    Q_INVOKABLE void moveSlider(double position);
    Q_INVOKABLE void releaseSlider();
    // A click on the track: jumps there and sends.
    Q_INVOKABLE void jumpTo(double position);
    // A keypad entry; false when the text is not a number (nothing written).
    Q_INVOKABLE bool enterKeypad(const QString& text);
    // The keypad's starting text: the level with the step's decimals.
    Q_INVOKABLE QString keypadText() const;

private:
    DimmerBehavior* behavior() const { return static_cast<DimmerBehavior*>(baseBehavior()); }
    DimmerRange m_range;
};

}  // namespace veltra::lighting
