/*
 * Flattens the accounts of a Users object into an ordered list of ids that QML reads as rows. Each
 * change to the users, the filter or the demo codes rebuilds that list through orderedAccountIds
 * and resets the model. Row data is read from the User found by id at the time data() is called,
 * and the avatar colour, favourite flag and creation time come from fields of the user's config
 * JSON.
 */
#include "host/viewmodels/AccountListModel.h"

#include "services/accounts/AccountOrder.h"
#include "services/accounts/User.h"

namespace veltra {

namespace {

const QString defaultAvatarColor = QStringLiteral("#8c8c8c");

// A missing, non-string or empty "color" falls back to the grey default.
QString avatarColor(const User& user) {
    const json::value* color = user.config().if_contains("color");
    if (color && color->is_string() && !color->get_string().empty())
        return QString::fromStdString(std::string(color->get_string()));
    return defaultAvatarColor;
}

// Accepts the timestamp as a signed, unsigned or floating JSON number, truncating a double; an
// absent key or any other type reads 0.
std::int64_t createTimestamp(const User& user) {
    const json::value* ts = user.config().if_contains("createTimestamp");
    if (!ts) return 0;
    if (ts->is_int64()) return ts->get_int64();
    if (ts->is_uint64()) return std::int64_t(ts->get_uint64());
    if (ts->is_double()) return std::int64_t(ts->get_double());
    return 0;
}

bool isFavorite(const User& user) {
    const json::value* fav = user.config().if_contains("isFavorite");
    return fav && fav->is_bool() && fav->get_bool();
}

}  // namespace

AccountListModel::AccountListModel(QObject* parent) : QAbstractListModel(parent) {}

void AccountListModel::setUsers(Users* users) {
    if (m_users == users) return;
    if (m_users) disconnect(m_users, nullptr, this, nullptr);
    m_users = users;
    if (m_users) {
        connect(m_users, &Users::listChanged, this, &AccountListModel::rebuild);
        connect(m_users, &Users::userChanged, this, &AccountListModel::rebuild);
        connect(m_users, &QObject::destroyed, this, &AccountListModel::rebuild);
    }
    rebuild();
    Q_EMIT usersChanged();
}

void AccountListModel::setFiltering(bool filtering) {
    if (m_filtering == filtering) return;
    m_filtering = filtering;
    // Closing the search forgets its text, so reopening it starts unfiltered.
    if (!filtering) m_filterText.clear();
    rebuild();
    Q_EMIT filteringChanged();
}

void AccountListModel::setFilterText(const QString& text) {
    if (m_filterText == text) return;
    m_filterText = text;
    rebuild();
    Q_EMIT filterTextChanged();
}

void AccountListModel::setDemoCodes(const QStringList& codes) {
    if (m_demoCodes == codes) return;
    m_demoCodes = codes;
    rebuild();
    Q_EMIT demoCodesChanged();
}

void AccountListModel::rebuild() {
    std::vector<AccountListEntry> entries;
    if (m_users) {
        for (const User* user : m_users->list()) {
            entries.push_back({user->id(), user->label(), user->name(), user->qrCode(), isFavorite(*user),
                               user->isDemo(), createTimestamp(*user)});
        }
    }
    const QStringList ids = orderedAccountIds(entries, m_demoCodes, m_filtering, m_filterText);
    // Called without the filter arguments, this counts the listed accounts apart from the search;
    // hasAccounts uses this count.
    const int listed = orderedAccountIds(entries, m_demoCodes).size();
    const int oldCount = m_ids.size();
    // Both counts feed one signal: with 5 listed accounts and a filter matching 2, rows go from 5
    // to 2 while listed stays 5, and countChanged still fires.
    const bool countChanges = oldCount != ids.size() || m_listedAccounts != listed;
    // A reset also refreshes rows whose account changed in place (label, favourite).
    beginResetModel();
    m_ids = ids;
    m_listedAccounts = listed;
    endResetModel();
    if (countChanges) Q_EMIT countChanged();
}

User* AccountListModel::userAt(int row) const {
    if (!m_users || row < 0 || row >= m_ids.size()) return nullptr;
    // Looks up by stored id, so a user removed since the last rebuild yields null and data()
    // returns an empty variant.
    return m_users->getUserNode(m_ids.at(row));
}

// Out-of-range rows give an empty id.
QString AccountListModel::userIdAt(int row) const { return row >= 0 && row < m_ids.size() ? m_ids.at(row) : QString(); }

// Flat list: only the invalid root parent has rows.
int AccountListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_ids.size()); }

QVariant AccountListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const User* user = userAt(index.row());
    if (!user) return {};
    switch (role) {
    case Qt::DisplayRole:
    case DisplayNameRole: return user->displayName();
    case UserIdRole: return user->id();
    case LabelRole: return user->label();
    case NameRole: return user->name();
    case LetterRole: return avatarLetter(user->label(), user->name());
    case AvatarColorRole: return avatarColor(*user);
    // The letter colour is computed from the same avatar colour, including the grey default.
    case LetterColorRole: return avatarLetterColor(avatarColor(*user));
    case FavoriteRole: return isFavorite(*user);
    case StatusRole: return connectionStatusName(user->connectionStatus());
    default: return {};
    }
}

QHash<int, QByteArray> AccountListModel::roleNames() const {
    return {{UserIdRole, "userId"},       {DisplayNameRole, "displayName"},   {LabelRole, "label"},
            {NameRole, "name"},           {LetterRole, "letter"},             {AvatarColorRole, "avatarColor"},
            {LetterColorRole, "letterColor"}, {FavoriteRole, "favorite"},     {StatusRole, "status"}};
}

}  // namespace veltra
