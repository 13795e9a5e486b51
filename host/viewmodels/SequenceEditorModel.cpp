/*
 * Holds a lighting::ColorSequence, converted from QVariant maps on load and back to them on
 * record. Every edit works on that structure, with the list moves handed to the lighting helpers.
 * Each change that takes effect emits the single changed signal that all properties share.
 */
#include "host/viewmodels/SequenceEditorModel.h"

#include "widgets/framework/JsonVariant.h"
#include "widgets/lighting/LightViewModel.h"

#include <algorithm>

namespace veltra {

using namespace lighting;

namespace {

json::object colorOf(const QVariant& color) {
    // The QVariant colour becomes JSON, and stepColor shapes it into what a step keeps.
    const json::value record = variantToJson(color);
    return stepColor(record);
}

}  // namespace

void SequenceEditorModel::load(const QVariantMap& sequence) {
    // Starts from an empty sequence so nothing of a previous load survives, not even fields the
    // map lacks.
    m_sequence = {};
    m_sequence.id = sequence.value(QStringLiteral("id")).toString().toStdString();
    m_sequence.label = sequence.value(QStringLiteral("label")).toString().toStdString();
    m_sequence.loop = sequence.value(QStringLiteral("loop")).toBool();
    for (const QVariant& entry : sequence.value(QStringLiteral("steps")).toList()) {
        const QVariantMap step = entry.toMap();
        SequenceStep s;
        s.id = step.value(QStringLiteral("id")).toString().toStdString();
        // Entries from steps() carry both keys: color is a QColor for display and record is the
        // stored JSON, so record wins when present.
        s.color = colorOf(step.contains(QStringLiteral("record")) ? step.value(QStringLiteral("record"))
                                                                   : step.value(QStringLiteral("color")));
        // Missing or negative durations become 0.
        s.duration = std::max<qint64>(0, step.value(QStringLiteral("duration")).toLongLong());
        m_sequence.steps.push_back(std::move(s));
    }
    // One changed signal for the whole load, not one per step.
    Q_EMIT changed();
}

QVariantMap SequenceEditorModel::record() const {
    QVariantList steps;
    for (const SequenceStep& s : m_sequence.steps)
        steps.append(QVariantMap{{QStringLiteral("id"), QString::fromStdString(s.id)},
                                 {QStringLiteral("color"), jsonToVariant(s.color)},
                                 {QStringLiteral("duration"), qint64(s.duration)}});
    // The sequence id is not part of the record; only the step ids travel in it.
    return {{QStringLiteral("label"), label()}, {QStringLiteral("loop"), loop()}, {QStringLiteral("sequence"), steps}};
}

void SequenceEditorModel::setLabel(const QString& label) {
    const std::string text = label.toStdString();
    if (text == m_sequence.label) return;
    m_sequence.label = text;
    Q_EMIT changed();
}

void SequenceEditorModel::setLoop(bool loop) {
    if (loop == m_sequence.loop) return;
    m_sequence.loop = loop;
    Q_EMIT changed();
}

QVariantList SequenceEditorModel::steps() const {
    QVariantList out;
    for (const SequenceStep& s : m_sequence.steps)
        out.append(QVariantMap{{QStringLiteral("id"), QString::fromStdString(s.id)},
                               {QStringLiteral("color"), toQColor(displayColor(LightValue::fromJson(s.color)))},
                               {QStringLiteral("record"), jsonToVariant(s.color)},
                               {QStringLiteral("duration"), qint64(s.duration)},
                               {QStringLiteral("durationText"), durationText(s.duration)}});
    return out;
}

void SequenceEditorModel::addStep(const QVariantMap& color, qint64 duration) {
    lighting::addStep(m_sequence, colorOf(color), std::max<qint64>(0, duration));
    Q_EMIT changed();
}

bool SequenceEditorModel::setStep(int index, const QVariantMap& color, qint64 duration) {
    if (index < 0 || index >= count()) return false;
    // The step keeps its id; only its colour and duration are replaced.
    SequenceStep& step = m_sequence.steps[size_t(index)];
    step.color = colorOf(color);
    step.duration = std::max<qint64>(0, duration);
    Q_EMIT changed();
    return true;
}

// The lighting helpers report whether they changed anything, so a call they refuse emits nothing
// and returns false.
bool SequenceEditorModel::moveStep(int index, int delta) { return changedIf(lighting::moveStep(m_sequence, index, delta)); }
bool SequenceEditorModel::duplicateStep(int index) { return changedIf(lighting::duplicateStep(m_sequence, index)); }
bool SequenceEditorModel::removeStep(int index) { return changedIf(lighting::removeStep(m_sequence, index)); }

QString SequenceEditorModel::durationText(qint64 ms) const {
    const DurationParts parts = DurationParts::fromMs(ms);
    const auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    const QString rest = two(parts.minutes) + QLatin1Char(':') + two(parts.seconds);
    // If fromMs gives 0 h 1 min 30 s, the text is 01:30; with 2 h 5 min 7 s it is 2:05:07, with
    // the hours unpadded.
    if (parts.hours == 0) return rest;
    return QString::number(parts.hours) + QLatin1Char(':') + rest;
}

bool SequenceEditorModel::changedIf(bool done) {
    if (done) Q_EMIT changed();
    return done;
}

}  // namespace veltra
