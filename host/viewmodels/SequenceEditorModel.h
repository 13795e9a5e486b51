#pragma once
// The sequence editor's working copy: label, loop and steps of one colour sequence,
// changed step by step (add, edit, move, duplicate, delete) and handed back as the
// record LightViewModel::updateSequence takes. Nothing is written until the view
// confirms. A step colour keeps only the members of its group.
#include "widgets/lighting/ColorSequence.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace veltra {

class SequenceEditorModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString sequenceId READ sequenceId NOTIFY changed)
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY changed)
    Q_PROPERTY(bool loop READ loop WRITE setLoop NOTIFY changed)
    // [{id, color, record, duration, durationText}]
    Q_PROPERTY(QVariantList steps READ steps NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)

public:
    using QObject::QObject;

    // An entry of LightViewModel::sequences ({id, label, loop, steps: [{id, record, duration}]}).
    Q_INVOKABLE void load(const QVariantMap& sequence);
    // {label, loop, sequence: [{id, color, duration}]}.
    Q_INVOKABLE QVariantMap record() const;

    QString sequenceId() const { return QString::fromStdString(m_sequence.id); }
    QString label() const { return QString::fromStdString(m_sequence.label); }
    void setLabel(const QString& label);
    bool loop() const { return m_sequence.loop; }
    void setLoop(bool loop);
    QVariantList steps() const;
    int count() const { return int(m_sequence.steps.size()); }

    // color: {h, s, v} or {w, t}. A new step lasts 5 seconds unless told otherwise.
    Q_INVOKABLE void addStep(const QVariantMap& color, qint64 duration = lighting::kDefaultStepDuration);
    Q_INVOKABLE bool setStep(int index, const QVariantMap& color, qint64 duration);
    Q_INVOKABLE bool moveStep(int index, int delta);
    Q_INVOKABLE bool duplicateStep(int index);
    Q_INVOKABLE bool removeStep(int index);
    // "1:30" style text of a duration for the list ("H:MM:SS" from one hour on).
    Q_INVOKABLE QString durationText(qint64 ms) const;

Q_SIGNALS:
    void changed();

private:
    bool changedIf(bool done);
    lighting::ColorSequence m_sequence;
};

}  // namespace veltra
