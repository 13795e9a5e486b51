/*
 * Orders and filters the saved accounts for the login page, and derives each avatar's letter and
 * letter colour. Sorting uses naturalCompare, which reads runs of digits as numbers and does not
 * depend on the locale.
 */
#include "services/accounts/AccountOrder.h"

#include <QColor>

#include <algorithm>

namespace veltra {

namespace {

// Natural order, case-sensitive and independent of the locale: runs of digits compare by
// their value, everything else by code unit ("House 2" < "House 10" < "house 1").
int naturalCompare(const QString& a, const QString& b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        // Both sides start a digit run. Each run is consumed whole and its leading zeros are
        // dropped down to one digit. A shorter run is then the smaller number, and runs of equal
        // length compare by text. So 10 against 9 returns 1 by length, while 007 and 7 are equal
        // and the scan goes on.
        if (a[i].isDigit() && b[j].isDigit()) {
            const qsizetype startA = i;
            const qsizetype startB = j;
            while (i < a.size() && a[i].isDigit()) ++i;
            while (j < b.size() && b[j].isDigit()) ++j;
            QStringView numberA = QStringView(a).mid(startA, i - startA);
            QStringView numberB = QStringView(b).mid(startB, j - startB);
            while (numberA.size() > 1 && numberA.front() == u'0') numberA = numberA.mid(1);
            while (numberB.size() > 1 && numberB.front() == u'0') numberB = numberB.mid(1);
            if (numberA.size() != numberB.size()) return numberA.size() < numberB.size() ? -1 : 1;
            if (const int c = numberA.compare(numberB)) return c;
            continue;
        }
        if (a[i] != b[j]) return a[i] < b[j] ? -1 : 1;
        ++i;
        ++j;
    }
    // When one string is a prefix of the other, the shorter sorts first, so House comes before
    // House 2.
    if (i < a.size()) return 1;
    return j < b.size() ? -1 : 0;
}

}  // namespace

QStringList orderedAccountIds(const std::vector<AccountListEntry>& accounts, const QStringList& demoCodes,
                              bool filtering, const QString& filter) {
    std::vector<const AccountListEntry*> shown;
    for (const AccountListEntry& a : accounts) {
        if (a.isDemo || (!a.qrCode.isEmpty() && demoCodes.contains(a.qrCode))) continue;
        if (filtering) {
            const QString& text = a.label.isEmpty() ? a.name : a.label;
            if (!text.contains(filter, Qt::CaseInsensitive)) continue;
        }
        shown.push_back(&a);
    }
    // With filtering on, no sort is applied and shown keeps the stored order.
    if (!filtering) {
        std::stable_sort(shown.begin(), shown.end(), [&](const AccountListEntry* a, const AccountListEntry* b) {
            if (a->isFavorite != b->isFavorite) return a->isFavorite;
            const bool aLabel = !a->label.isEmpty();
            const bool bLabel = !b->label.isEmpty();
            // Two unlabelled accounts compare equal on their empty labels here, so their names
            // decide.
            if (aLabel != bLabel) return aLabel;
            if (const int byLabel = naturalCompare(a->label, b->label)) return byLabel < 0;
            if (const int byName = naturalCompare(a->name, b->name)) return byName < 0;
            // The last tie-break is creation time. stable_sort keeps the stored order for entries
            // equal on every key.
            return a->createTimestamp < b->createTimestamp;
        });
    }
    QStringList ids;
    for (const AccountListEntry* a : shown) ids << a->id;
    return ids;
}

QString avatarLetter(const QString& label, const QString& name) {
    // A label of only spaces counts as empty, so the name is used. left(1) takes one UTF-16 code
    // unit.
    const QString& text = label.trimmed().isEmpty() ? name.trimmed() : label.trimmed();
    return text.isEmpty() ? QStringLiteral("?") : text.left(1);
}

QString avatarLetterColor(const QString& background) {
    const QColor color(background.isEmpty() ? QStringLiteral("#8c8c8c") : background);
    // Perceived lightness (ITU-R BT.601 weights).
    const double lightness = 0.299 * color.redF() + 0.587 * color.greenF() + 0.114 * color.blueF();
    return lightness > 0.6 ? QStringLiteral("#111") : QStringLiteral("#fff");
}

}  // namespace veltra
