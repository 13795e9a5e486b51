#pragma once
// "Edit user": the account's label, favourite mark, typed server address and, for an
// account without a code, a new code; the code's share picture and its file name.
#include "services/accounts/Users.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace veltra {

class User;

class EditUserController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(veltra::Users* users READ users WRITE setUsers NOTIFY usersChanged)
    // The account being edited; setting it loads the fields.
    Q_PROPERTY(QString userId READ userId WRITE setUserId NOTIFY userIdChanged)
    Q_PROPERTY(QString label MEMBER m_label NOTIFY fieldsChanged)
    Q_PROPERTY(bool favorite MEMBER m_favorite NOTIFY fieldsChanged)
    Q_PROPERTY(QString staticAddress MEMBER m_staticAddress NOTIFY fieldsChanged)
    // A new code for an account that has none.
    Q_PROPERTY(QString newCode MEMBER m_newCode NOTIFY fieldsChanged)
    Q_PROPERTY(bool hasCode READ hasCode NOTIFY userIdChanged)
    // "Share" is offered: the account has a code and does not hide sharing.
    Q_PROPERTY(bool shareable READ shareable NOTIFY userIdChanged)
    Q_PROPERTY(QString shareCode READ shareCode NOTIFY userIdChanged)
    // "Veltra Control_1.25.2_" followed by the label or name.
    Q_PROPERTY(QString shareFileName READ shareFileName NOTIFY fieldsChanged)
    // Why the last save was refused ("Invalid QR!" ...), empty otherwise.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
public:
    explicit EditUserController(QObject* parent = nullptr);

    Users* users() const { return m_users; }
    void setUsers(Users* users);
    QString userId() const { return m_userId; }
    void setUserId(const QString& id);
    bool hasCode() const;
    bool shareable() const;
    QString shareCode() const;
    QString shareFileName() const;
    QString error() const { return m_error; }

    // Stores the fields; an account with a running connection attempt is logged out
    // (keeping its PIN answer and staying active) and logged in again. False, with
    // error set, when the new code is invalid.
    Q_INVOKABLE bool save();
    Q_INVOKABLE void reload();

Q_SIGNALS:
    void usersChanged();
    void userIdChanged();
    void fieldsChanged();
    void errorChanged();

private:
    User* user() const;
    void setError(const QString& error);

    QPointer<Users> m_users;
    QString m_userId;
    QString m_label;
    bool m_favorite = false;
    QString m_staticAddress;
    QString m_newCode;
    QString m_error;
};

}  // namespace veltra
