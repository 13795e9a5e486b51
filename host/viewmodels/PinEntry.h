#pragma once
// A masked PIN pad's entry: digits typed or tapped, confirmed by itself once the PIN is
// complete, or with OK when any length is accepted (length 0).
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace veltra {

class PinEntry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Digits of a complete PIN; 0 accepts any length, confirmed with OK.
    Q_PROPERTY(int length READ length WRITE setLength NOTIFY lengthChanged)
    Q_PROPERTY(int count READ count NOTIFY digitsChanged)
    // One "•" per digit typed: the pad never shows the PIN.
    Q_PROPERTY(QString masked READ masked NOTIFY digitsChanged)
    Q_PROPERTY(bool needsConfirm READ needsConfirm NOTIFY lengthChanged)
public:
    explicit PinEntry(QObject* parent = nullptr);

    int length() const { return m_length; }
    void setLength(int length);
    int count() const { return int(m_digits.size()); }
    QString masked() const;
    bool needsConfirm() const { return m_length <= 0; }

    // Appends the digits of text (other characters are ignored).
    Q_INVOKABLE void append(const QString& text);
    Q_INVOKABLE void backspace();
    Q_INVOKABLE void clear();
    // OK: confirms what was typed (nothing happens without a digit).
    Q_INVOKABLE void confirm();

Q_SIGNALS:
    void lengthChanged();
    void digitsChanged();
    // The PIN to check; the pad clears itself for the next attempt.
    void completed(const QString& pin);

private:
    int m_length = 0;
    QString m_digits;
};

}  // namespace veltra
