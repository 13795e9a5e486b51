#pragma once
// The colour and white light cell, detail and map form. Everything the views show is
// computed here: the display colour, the tabs of the configured modes, the shade strips,
// the sequence list with its gradients; every gesture ends in one write of the member
// it changes.
#include "widgets/lighting/ColorModes.h"
#include "widgets/lighting/LightBehavior.h"
#include "widgets/lighting/WidgetViewModel.h"

#include <QColor>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace veltra::lighting {

QColor toQColor(const Rgb& rgb);

class LightViewModel : public WidgetViewModel {
    Q_OBJECT
    Q_PROPERTY(bool on READ isOn NOTIFY changed)
    Q_PROPERTY(bool hasPower READ hasPower CONSTANT)
    Q_PROPERTY(bool whiteOnly READ whiteOnly CONSTANT)
    Q_PROPERTY(QColor color READ color NOTIFY changed)
    Q_PROPERTY(QString group READ group NOTIFY changed)
    Q_PROPERTY(double hue READ hue NOTIFY changed)
    Q_PROPERTY(double saturation READ saturation NOTIFY changed)
    Q_PROPERTY(double brightness READ brightness NOTIFY changed)
    Q_PROPERTY(double whiteBrightness READ whiteBrightness NOTIFY changed)
    Q_PROPERTY(double temperature READ temperature NOTIFY changed)
    Q_PROPERTY(double minTemperature READ minTemperature CONSTANT)
    Q_PROPERTY(double maxTemperature READ maxTemperature CONSTANT)
    Q_PROPERTY(bool hasTemperatureRange READ hasTemperatureRange CONSTANT)
    Q_PROPERTY(QStringList tabs READ tabs CONSTANT)
    Q_PROPERTY(QString statusKey READ statusKey NOTIFY changed)
    // The map icon's tint: the display colour while on, else invalid (no tint).
    Q_PROPERTY(QColor mapTint READ mapTint NOTIFY changed)
    Q_PROPERTY(bool tapOpensDetail READ tapOpensDetail CONSTANT)
    Q_PROPERTY(bool syncingLight READ isSyncingLight NOTIFY changed)
    Q_PROPERTY(bool syncingSwitch READ isSyncingSwitch NOTIFY changed)
    Q_PROPERTY(bool syncingSequence READ isSyncingSequence NOTIFY changed)
    Q_PROPERTY(QVariantList sequences READ sequences NOTIFY changed)
    Q_PROPERTY(bool sequencesEditable READ sequencesEditable CONSTANT)
    Q_PROPERTY(QVariantList temperatureStrip READ temperatureStrip CONSTANT)

public:
    LightViewModel(LightBehavior* behavior, json::object config, ViewOptions options = {}, QObject* parent = nullptr);

    bool isOn() const;
    bool hasPower() const;
    bool whiteOnly() const;
    QColor color() const;
    QString group() const;
    double hue() const { return light().h; }
    double saturation() const { return light().s; }
    double brightness() const { return light().v; }
    double whiteBrightness() const { return light().w; }
    double temperature() const { return light().t; }
    double minTemperature() const { return m_minTemperature.value_or(0); }
    double maxTemperature() const { return m_maxTemperature.value_or(0); }
    bool hasTemperatureRange() const { return m_minTemperature && m_maxTemperature; }
    QStringList tabs() const;
    QString statusKey() const { return isOn() ? QStringLiteral("1") : QStringLiteral("0"); }
    QColor mapTint() const { return isOn() ? color() : QColor(); }
    bool tapOpensDetail() const { return !whiteOnly(); }
    bool isSyncingLight() const;
    bool isSyncingSwitch() const;
    bool isSyncingSequence() const;
    QVariantList sequences() const;
    bool sequencesEditable() const { return !whiteOnly() && !options().virtualEntry; }
    QVariantList temperatureStrip() const;
    const ColorModes& modes() const { return m_modes; }

    Q_INVOKABLE QStringList subTabs(const QString& tab) const;
    Q_INVOKABLE QString initialTab(const QString& remembered) const;

    Q_INVOKABLE void setOn(bool on);
    // Map pages: a white light toggles its power; a colour light opens its detail
    // (tapOpensDetail), so nothing is written here.
    Q_INVOKABLE void tap();

    // Released sliders and picked colours; each writes {light} with one group.
    Q_INVOKABLE void writeRgb(int red, int green, int blue);
    Q_INVOKABLE void writeHsv(double hue, double saturation, double brightness);
    // Missing values default: the temperature to the range's minimum, brightness to 0.
    Q_INVOKABLE void writeTemperature(const QVariant& brightness, const QVariant& kelvin);
    // A saved colour of the shared palettes ({h, s, v} or {w, t}; alpha dropped).
    Q_INVOKABLE void writeSavedColor(const QVariantMap& color);

    // The preview while a slider moves (nothing is written).
    Q_INVOKABLE QColor hsvColor(double hue, double saturation, double brightness) const;
    Q_INVOKABLE QColor whiteColor(double brightness, double kelvin) const;

    // Palette tab: 28 shades of a hue, dark first ({color, index}); picking writes one.
    Q_INVOKABLE QVariantList hueShades(double hue) const;
    Q_INVOKABLE void pickHueShade(double hue, int index);
    // Temperature palette: a strip position 0..1 as a temperature, and the 28 shades of
    // a temperature (shade i writes w = i / 27 x 100).
    Q_INVOKABLE double temperatureAt(double position) const;
    Q_INVOKABLE QVariantList temperatureShades(double kelvin) const;
    Q_INVOKABLE void pickTemperatureShade(double kelvin, int index);

    // --- sequences ---
    Q_INVOKABLE void playSequence(const QString& id);
    Q_INVOKABLE void stopSequence();
    Q_INVOKABLE QString addSequence(const QString& label = {});
    Q_INVOKABLE void removeSequences(const QStringList& ids);
    Q_INVOKABLE int duplicateSequence(const QString& id);
    // The edited sequence ({label, loop, sequence: [{id, color, duration}]}) replaces it.
    Q_INVOKABLE bool updateSequence(const QString& id, const QVariantMap& record);
    Q_INVOKABLE QString exportText() const;
    Q_INVOKABLE QString exportFileName(const QString& nodeLabel) const;
    // Appends the sequences of a file; -1 when the file is unreadable.
    Q_INVOKABLE int importText(const QString& text);
    // Duration editor: {hours, minutes, seconds} of a step, and back to milliseconds.
    Q_INVOKABLE QVariantMap durationParts(qint64 ms) const;
    Q_INVOKABLE qint64 durationMs(int hours, int minutes, int seconds) const;

private:
    LightBehavior* behavior() const { return static_cast<LightBehavior*>(baseBehavior()); }
    LightValue light() const { return behavior() ? behavior()->light() : LightValue{}; }
    bool canWrite() const { return behavior() && !isReadonly(); }

    ColorModes m_modes;
    std::optional<double> m_minTemperature;
    std::optional<double> m_maxTemperature;
};

}  // namespace veltra::lighting
