#pragma once
// The saved accounts of the login page, in the order and with the filter of the page.
#include "services/accounts/Users.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace veltra {

class AccountListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(veltra::Users* users READ users WRITE setUsers NOTIFY usersChanged)
    // The search field is open: stored order, only matching accounts.
    Q_PROPERTY(bool filtering READ filtering WRITE setFiltering NOTIFY filteringChanged)
    Q_PROPERTY(QString filterText READ filterText WRITE setFilterText NOTIFY filterTextChanged)
    // The theme's demo codes: accounts with one of them are not listed.
    Q_PROPERTY(QStringList demoCodes READ demoCodes WRITE setDemoCodes NOTIFY demoCodesChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    // Saved accounts exist (ignoring the filter): the page shows the list, else the logo.
    Q_PROPERTY(bool hasAccounts READ hasAccounts NOTIFY countChanged)
public:
    enum Role {
        UserIdRole = Qt::UserRole + 1,  ///< the account's id
        DisplayNameRole,                ///< label, else name
        LabelRole,                      ///< the account's label (may be empty)
        NameRole,                       ///< the user name
        LetterRole,                     ///< the avatar's letter ("?" without label and name)
        AvatarColorRole,                ///< the avatar's background colour
        LetterColorRole,                ///< the letter's colour on that background
        FavoriteRole,                   ///< a favourite account
        StatusRole,                     ///< connection status name
    };
    Q_ENUM(Role)

    explicit AccountListModel(QObject* parent = nullptr);

    Users* users() const { return m_users; }
    void setUsers(Users* users);
    bool filtering() const { return m_filtering; }
    void setFiltering(bool filtering);
    QString filterText() const { return m_filterText; }
    void setFilterText(const QString& text);
    QStringList demoCodes() const { return m_demoCodes; }
    void setDemoCodes(const QStringList& codes);
    bool hasAccounts() const { return m_listedAccounts > 0; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE QString userIdAt(int row) const;

Q_SIGNALS:
    void usersChanged();
    void filteringChanged();
    void filterTextChanged();
    void demoCodesChanged();
    void countChanged();

private:
    void rebuild();
    User* userAt(int row) const;

    QPointer<Users> m_users;
    bool m_filtering = false;
    QString m_filterText;
    QStringList m_demoCodes;
    QStringList m_ids;
    int m_listedAccounts = 0;
};

}  // namespace veltra
