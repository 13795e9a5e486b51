/*
 * Holds the typed PIN as a string of ASCII digits. append filters and caps the input, and reaching
 * the set length confirms on its own. confirm empties the pad before emitting completed, so
 * listeners already see it cleared. Changing the length throws away what was typed.
 */
#include "host/viewmodels/PinEntry.h"

namespace veltra {

PinEntry::PinEntry(QObject* parent) : QObject(parent) {}

void PinEntry::setLength(int length) {
    length = qMax(0, length);
    if (m_length == length) return;
    m_length = length;
    clear();
    Q_EMIT lengthChanged();
}

QString PinEntry::masked() const { return QString(m_digits.size(), QChar(0x2022)); }

void PinEntry::append(const QString& text) {
    bool grew = false;
    for (const QChar c : text) {
        // isDigit also accepts digits of other scripts, but those lie above '9', so only 0 to 9
        // get through.
        if (!c.isDigit() || c.unicode() > '9') continue;
        if (m_length > 0 && m_digits.size() >= m_length) break;
        m_digits.append(c);
        grew = true;
    }
    if (!grew) return;
    Q_EMIT digitsChanged();
    if (m_length > 0 && m_digits.size() == m_length) confirm();
}

void PinEntry::backspace() {
    if (m_digits.isEmpty()) return;
    m_digits.chop(1);
    Q_EMIT digitsChanged();
}

void PinEntry::clear() {
    if (m_digits.isEmpty()) return;
    m_digits.clear();
    Q_EMIT digitsChanged();
}

void PinEntry::confirm() {
    if (m_digits.isEmpty()) return;
    const QString pin = std::exchange(m_digits, {});
    Q_EMIT digitsChanged();
    Q_EMIT completed(pin);
}

}  // namespace veltra
