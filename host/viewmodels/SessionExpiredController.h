#pragma once
// The "Session expired" dialog, shown while the account list holds an expiry record.
#include "services/accounts/Users.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace veltra {

class SessionExpiredController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(veltra::Users* users READ users WRITE setUsers NOTIFY usersChanged)
    Q_PROPERTY(bool visible READ isVisible NOTIFY recordChanged)
    // The account's label, empty when the record has none.
    Q_PROPERTY(QString label READ label NOTIFY recordChanged)
    // The server's reason, empty when the record has none.
    Q_PROPERTY(QString reason READ reason NOTIFY recordChanged)
public:
    explicit SessionExpiredController(QObject* parent = nullptr);

    Users* users() const { return m_users; }
    void setUsers(Users* users);
    bool isVisible() const;
    QString label() const;
    QString reason() const;

    // Closing or confirming clears the record.
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void usersChanged();
    void recordChanged();

private:
    QString member(std::string_view key) const;

    QPointer<Users> m_users;
};

}  // namespace veltra
