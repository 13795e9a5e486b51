/*
 * Exposes one light behaviour to QML as properties and invokable methods. Each getter reads the
 * behaviour's current state and falls back to a neutral value (off, black, group "hsv", zero) when
 * no behaviour is attached. Each write first checks canWrite, then makes one call on the
 * behaviour. The temperature bounds are parsed once in the constructor and kept as optionals, and
 * the getters report 0 for a missing bound. Sequences are turned into QVariant maps for the views,
 * and edited records go back through the behaviour's own list parser.
 */
#include "widgets/lighting/LightViewModel.h"

#include "core/BooleanConverter.h"
#include "core/Clock.h"
#include "widgets/framework/JsonVariant.h"
#include "widgets/lighting/LightPalettes.h"

#include <algorithm>
#include <cmath>

namespace veltra::lighting {

namespace {

// Accepts a JSON double, signed or unsigned integer, and keeps it only if it is finite and above
// zero. For example 2700 gives 2700.0, while "2700", true, 0 and -5 all give nullopt.
std::optional<double> positiveNumber(const json::object& config, std::string_view key) {
    const auto* v = config.if_contains(key);
    if (!v) return std::nullopt;
    double n = 0;
    if (v->is_double())
        n = v->get_double();
    else if (v->is_int64())
        n = static_cast<double>(v->get_int64());
    else if (v->is_uint64())
        n = static_cast<double>(v->get_uint64());
    else
        return std::nullopt;
    return std::isfinite(n) && n > 0 ? std::optional<double>(n) : std::nullopt;
}

// The index is the shade's position in the vector, which is the index pickHueShade and
// pickTemperatureShade look up again.
QVariantList shadeList(const std::vector<Shade>& shades) {
    QVariantList out;
    int index = 0;
    for (const auto& s : shades)
        out.append(QVariantMap{{QStringLiteral("color"), toQColor(s.color)}, {QStringLiteral("index"), index++}});
    return out;
}

QStringList toStringList(const std::vector<std::string>& list) {
    QStringList out;
    for (const auto& s : list) out << QString::fromStdString(s);
    return out;
}

}  // namespace

QColor toQColor(const Rgb& rgb) { return QColor(rgb.r, rgb.g, rgb.b); }

// The initializers read this->config() rather than the parameter, because the parameter has
// already been moved into the base class by then.
LightViewModel::LightViewModel(LightBehavior* behavior, json::object config, ViewOptions options, QObject* parent)
    : WidgetViewModel(behavior, std::move(config), options, parent),
      m_modes(ColorModes::fromConfig(this->config(), behavior && behavior->whiteOnly())),
      m_minTemperature(positiveNumber(this->config(), "minTemperature")),
      m_maxTemperature(positiveNumber(this->config(), "maxTemperature")) {
    // Only when both bounds exist is a reversed pair swapped, so min 6500 and max 2700 become
    // 2700..6500 and temperatureAt interpolates upward.
    if (m_minTemperature && m_maxTemperature && *m_maxTemperature < *m_minTemperature)
        std::swap(*m_minTemperature, *m_maxTemperature);
}

bool LightViewModel::isOn() const { return behavior() && behavior()->isOn(); }

bool LightViewModel::hasPower() const {
    // A missing key means no power control; a present value is interpreted by the boolean
    // converter.
    const auto* v = config().if_contains("hasPower");
    return v && VoskBooleanConverter::fromWire(*v);
}

bool LightViewModel::whiteOnly() const { return behavior() && behavior()->whiteOnly(); }

QColor LightViewModel::color() const { return behavior() ? toQColor(behavior()->displayColor()) : QColor(Qt::black); }

QString LightViewModel::group() const {
    return behavior() ? QString::fromUtf8(lightGroupName(behavior()->group()).data()) : QStringLiteral("hsv");
}

QStringList LightViewModel::tabs() const { return toStringList(m_modes.tabs()); }
QStringList LightViewModel::subTabs(const QString& tab) const { return toStringList(m_modes.subTabs(tab.toStdString())); }

QString LightViewModel::initialTab(const QString& remembered) const {
    // Without a behaviour the Hsv group is used to choose the starting tab.
    const LightGroup g = behavior() ? behavior()->group() : LightGroup::Hsv;
    return QString::fromStdString(m_modes.initialTab(remembered.toStdString(), options().virtualEntry, g));
}

bool LightViewModel::isSyncingLight() const { return behavior() && behavior()->isSyncingLight(); }
bool LightViewModel::isSyncingSwitch() const { return behavior() && behavior()->isSyncingSwitch(); }
bool LightViewModel::isSyncingSequence() const { return behavior() && behavior()->isSyncingSequenceRunning(); }

void LightViewModel::setOn(bool on) {
    if (canWrite()) behavior()->writeSwitch(on);
}

void LightViewModel::tap() {
    // Colour lights write nothing on a tap because their view opens the detail instead.
    if (whiteOnly()) setOn(!isOn());
}

void LightViewModel::writeRgb(int red, int green, int blue) {
    if (canWrite()) behavior()->writeRgb({red, green, blue});
}

void LightViewModel::writeHsv(double hue, double saturation, double brightness) {
    if (canWrite()) behavior()->writeHsv(hue, saturation, brightness);
}

void LightViewModel::writeTemperature(const QVariant& brightness, const QVariant& kelvin) {
    if (!canWrite()) return;
    bool okW = false, okT = false;
    const double w = brightness.toDouble(&okW);
    const double t = kelvin.toDouble(&okT);
    // Each value falls back on its own. A non-numeric brightness such as "abc" becomes 0. A kelvin
    // value that is missing, zero or negative becomes minTemperature(), which is itself 0 when no
    // minimum is configured.
    behavior()->writeWhite(okW && std::isfinite(w) ? w : 0, okT && std::isfinite(t) && t > 0 ? t : minTemperature());
}

void LightViewModel::writeSavedColor(const QVariantMap& color) {
    if (!canWrite()) return;
    const json::value record = variantToJson(color);
    // A map that does not convert to a JSON object is dropped without a write.
    if (record.is_object()) behavior()->writeLight(record.get_object());
}

QColor LightViewModel::hsvColor(double hue, double saturation, double brightness) const {
    return toQColor(hsvToRgb({hue, saturation, brightness}));
}

QColor LightViewModel::whiteColor(double brightness, double kelvin) const {
    // Only the last two fields of the value are set, and the White group is forced, so the preview
    // does not depend on the light's current group.
    return toQColor(displayColor(LightValue{0, 0, 0, brightness, kelvin}, LightGroup::White));
}

QVariantList LightViewModel::hueShades(double hue) const { return shadeList(lighting::hueShades(hue)); }

void LightViewModel::pickHueShade(double hue, int index) {
    // The shades are rebuilt from the same hue the view passed to hueShades, so the index picks
    // the shade the user saw; an out-of-range index writes nothing.
    const auto shades = lighting::hueShades(hue);
    if (!canWrite() || index < 0 || index >= static_cast<int>(shades.size())) return;
    behavior()->writeLight(shades[static_cast<std::size_t>(index)].write);
}

double LightViewModel::temperatureAt(double position) const {
    // The position is clamped to 0..1 and the result rounded. For example, with a range of
    // 2700..6500, position 0.5 gives 2700 + 0.5 x 3800 = 4600 and position 1.3 gives 6500; with no
    // range both bounds are 0, so the result is 0.
    return std::round(minTemperature() + std::clamp(position, 0.0, 1.0) * (maxTemperature() - minTemperature()));
}

QVariantList LightViewModel::temperatureStrip() const {
    QVariantList out;
    if (!hasTemperatureRange()) return out;
    for (const auto& c : lighting::temperatureStrip(minTemperature(), maxTemperature())) out.append(toQColor(c));
    return out;
}

QVariantList LightViewModel::temperatureShades(double kelvin) const {
    // Unlike temperatureStrip this does not check the range, so missing bounds are passed as 0.
    return shadeList(lighting::temperatureShades(minTemperature(), maxTemperature(), kelvin));
}

void LightViewModel::pickTemperatureShade(double kelvin, int index) {
    const auto shades = lighting::temperatureShades(minTemperature(), maxTemperature(), kelvin);
    if (!canWrite() || index < 0 || index >= static_cast<int>(shades.size())) return;
    behavior()->writeLight(shades[static_cast<std::size_t>(index)].write);
}

// Each step carries both a display colour and its raw JSON record, so the editor can send back the
// record unchanged. Running state is asked per sequence id.
QVariantList LightViewModel::sequences() const {
    QVariantList out;
    if (!behavior()) return out;
    for (const auto& seq : behavior()->sequences()) {
        QVariantList steps;
        for (const auto& step : seq.steps) {
            steps.append(QVariantMap{{QStringLiteral("id"), QString::fromStdString(step.id)},
                                     {QStringLiteral("color"), toQColor(displayColor(LightValue::fromJson(step.color)))},
                                     {QStringLiteral("record"), jsonToVariant(step.color)},
                                     {QStringLiteral("duration"), qint64(step.duration)}});
        }
        QVariantList gradient;
        for (const auto& stop : sequenceGradient(seq))
            gradient.append(QVariantMap{{QStringLiteral("position"), stop.position}, {QStringLiteral("color"), toQColor(stop.color)}});
        out.append(QVariantMap{{QStringLiteral("id"), QString::fromStdString(seq.id)},
                               {QStringLiteral("label"), QString::fromStdString(seq.label)},
                               {QStringLiteral("loop"), seq.loop},
                               {QStringLiteral("running"), behavior()->isRunning(seq.id)},
                               {QStringLiteral("canPlay"), seq.canPlay()},
                               {QStringLiteral("steps"), steps},
                               {QStringLiteral("gradient"), gradient}});
    }
    return out;
}

void LightViewModel::playSequence(const QString& id) {
    if (!canWrite()) return;
    // The id must exist in the current list and that sequence must be able to play; an unknown id
    // writes nothing.
    const auto& list = behavior()->sequences();
    const int index = indexOfSequence(list, id.toStdString());
    if (index < 0 || !list[static_cast<std::size_t>(index)].canPlay()) return;
    behavior()->playSequence(id.toStdString());
}

void LightViewModel::stopSequence() {
    if (canWrite()) behavior()->stopSequence();
}

QString LightViewModel::addSequence(const QString& label) {
    if (!canWrite() || !sequencesEditable()) return {};
    ColorSequence seq;
    seq.label = label.toStdString();
    const int index = behavior()->addSequence(std::move(seq));
    // The behaviour returns the index of the new sequence, and its id is read back from the list;
    // an empty string means nothing was added.
    return QString::fromStdString(behavior()->sequences()[static_cast<std::size_t>(index)].id);
}

void LightViewModel::removeSequences(const QStringList& ids) {
    if (!canWrite() || !sequencesEditable()) return;
    // The list is copied, every sequence whose id is in ids is erased, and it is written back only
    // if its size changed, so ids that match nothing cause no write.
    SequenceList list = behavior()->sequences();
    const auto before = list.size();
    std::erase_if(list, [&](const ColorSequence& s) { return ids.contains(QString::fromStdString(s.id)); });
    if (list.size() != before) behavior()->writeSequenceList(list);
}

int LightViewModel::duplicateSequence(const QString& id) {
    // Returns -1 when editing is not allowed; otherwise it passes on whatever the behaviour
    // returns.
    if (!canWrite() || !sequencesEditable()) return -1;
    return behavior()->duplicate(id.toStdString());
}

bool LightViewModel::updateSequence(const QString& id, const QVariantMap& record) {
    if (!canWrite() || !sequencesEditable()) return false;
    json::value wire = variantToJson(record);
    if (!wire.is_object()) return false;
    // The id is forced to the target so the record's own id cannot redirect the update. The record
    // is wrapped in a one-element array so it goes through the list parser, and a record the
    // parser rejects returns false.
    wire.get_object()["id"] = id.toStdString();
    const SequenceList parsed = readSequenceList(json::array{wire});
    if (parsed.empty()) return false;
    return behavior()->updateSequence(id.toStdString(), parsed.front());
}

QString LightViewModel::exportText() const {
    return behavior() ? QString::fromStdString(exportSequences(behavior()->sequences())) : QString();
}

QString LightViewModel::exportFileName(const QString& nodeLabel) const {
    // The name depends on the clock's current milliseconds, so two exports at different times get
    // different names.
    return QString::fromStdString(lighting::exportFileName(nodeLabel.toStdString(), clock().nowMs()));
}

int LightViewModel::importText(const QString& text) {
    if (!canWrite() || !sequencesEditable()) return -1;
    // The UTF-8 buffer stays alive for the whole importFile call, because the string_view only
    // points into it.
    const QByteArray utf8 = text.toUtf8();
    return behavior()->importFile(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

QVariantMap LightViewModel::durationParts(qint64 ms) const {
    // durationParts and durationMs convert both ways through DurationParts, so the editor's fields
    // and the stored milliseconds share one conversion.
    const auto parts = DurationParts::fromMs(ms);
    return {{QStringLiteral("hours"), parts.hours}, {QStringLiteral("minutes"), parts.minutes}, {QStringLiteral("seconds"), parts.seconds}};
}

qint64 LightViewModel::durationMs(int hours, int minutes, int seconds) const {
    return DurationParts{hours, minutes, seconds}.toMs();
}

}  // namespace veltra::lighting
