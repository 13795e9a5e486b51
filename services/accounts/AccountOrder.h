#pragma once
// The order and filter of the saved accounts on the login page.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace veltra {

struct AccountListEntry {
    QString id;
    QString label;
    QString name;
    QString qrCode;
    bool isFavorite = false;
    bool isDemo = false;
    std::int64_t createTimestamp = 0;
};

// The ids of the accounts the page lists, in the order it shows them. Demo accounts and
// accounts whose code is one of demoCodes are left out. Without a filter: favourites
// first, then accounts with a label before those without, then by label in natural
// order (case-sensitive), then by name, then by creation time. With a filter (the
// search field is open, filter may still be empty): stored order, only accounts whose
// label (or, without one, name) contains the filter ignoring case.
QStringList orderedAccountIds(const std::vector<AccountListEntry>& accounts, const QStringList& demoCodes = {},
                              bool filtering = false, const QString& filter = {});

// The letter of an account's avatar: the first letter of its label or name, "?" when
// both are empty.
QString avatarLetter(const QString& label, const QString& name);
// The avatar letter's colour on a background colour: "#111" on light colours, white
// otherwise.
QString avatarLetterColor(const QString& background);

}  // namespace veltra
