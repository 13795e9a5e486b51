#pragma once
// The account list with its active account, the connection error the loading overlay
// shows, the "Session expired" record, and the overlay's RETRY and CANCEL.
//
// Accounts are kept in memory; userChanged and listChanged are the seam through which
// the local store will save them.
#include "core/Json.h"
#include "core/PCancelable.h"
#include "core/events/EventBus.h"
#include "services/accounts/DemoProject.h"
#include "services/accounts/OverlayMessage.h"
#include "services/lifecycle/DeviceIdentity.h"
#include "services/lifecycle/LoginLoader.h"
#include "session/race/CandidateList.h"

#include <QList>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace veltra {

class User;

class Users : public QObject {
    Q_OBJECT
public:
    using LoginLoaderFactory = std::function<std::shared_ptr<LoginLoader>(User&)>;

    // bus: the model's event bus (login topics are published there, device:resume is
    // followed there).
    Users(EventBus& bus, DeviceIdentity device, QObject* parent = nullptr);
    ~Users() override;

    EventBus& bus() const { return m_bus; }
    const DeviceIdentity& device() const { return m_device; }
    // The restored identity; sessions made from now on use it.
    void setDevice(DeviceIdentity device) { m_device = std::move(device); }
    // The loading steps of the interface model and data services, one per account.
    void setLoginLoaderFactory(LoginLoaderFactory factory) { m_loaderFactory = std::move(factory); }
    std::shared_ptr<LoginLoader> makeLoginLoader(User& user) const;
    // Where demo logins read their documents (the packaged ones by default).
    void setDemoDocumentSource(DemoDocumentSource source) { m_demoDocuments = std::move(source); }
    json::value readDemoDocument(const std::string& style) const { return m_demoDocuments(style); }
    // The theme's network switches (relay, local discovery) for every session.
    void setCandidateInput(const CandidateInput& input) { m_candidateInput = input; }
    const CandidateInput& candidateInput() const { return m_candidateInput; }

    // Validates the record's qrCode, reuses the account with that code or adds one and,
    // with login, makes it active and logs it in. Resolves the account (nullptr when the
    // registration was cancelled); fails with the QR error, the login error, or
    // UserError "Failed to login!".
    PCancelable<User*> registerUser(const json::object& record, bool login = false);
    QList<User*> registerUsers(const json::array& records);
    User* addUserNode(const json::object& record);
    User* getUserNode(const QString& id) const;
    User* getUserNodeByQr(const QString& qr) const;
    QList<User*> getUsersByProjectId(const QString& projectId) const;
    QList<User*> getUsersByUserId(const QString& userId) const;
    bool removeUserNode(const QString& id);
    void moveUserNode(int from, int to);
    void moveUserNodeUp(const QString& id);
    void moveUserNodeDown(const QString& id);
    const QList<User*>& list() const { return m_list; }

    void setActiveUserNode(User* user);
    User* activeUser() const;
    const std::optional<QString>& activeUserId() const { return m_activeUserId; }

    // The "Session expired" dialog's record {userId, label, reason}; nullopt closes it.
    void setSessionExpired(std::optional<json::object> record);
    const std::optional<json::object>& sessionExpired() const { return m_sessionExpired; }

    std::exception_ptr currentConnectionError() const { return m_connectionError; }
    void setCurrentConnectionError(std::exception_ptr error);
    static bool isQrError(const std::exception_ptr& error);

    // Every account's record, in list order.
    json::array exportUserList() const;

    // Whether the loading overlay covers the window.
    bool showActiveUserOverlay() const;
    // What the overlay shows for the active account.
    OverlayMessage activeOverlayMessage() const;
    // RETRY: resetAndRetryLogin of the active account, at most once per
    // loginRetryThrottle; false when throttled or without an active account.
    bool retryActiveUserLogin();
    // CANCEL: logs the active account out, clears the active account and the error.
    void cancelActiveUserLogin();

    // Follows the session events of an account (called by User).
    void userExpiredByServer(User& reporter, const QString& userName);
    void showErrorToast(const QString& id, const QString& text) { Q_EMIT errorToast(id, text); }
    void notifyUserChanged(User* user) { Q_EMIT userChanged(user); }

Q_SIGNALS:
    void listChanged();
    void activeUserChanged();
    // An account's record changed (the persistence seam).
    void userChanged(veltra::User* user);
    void connectionErrorChanged();
    void sessionExpiredChanged();
    void errorToast(const QString& id, const QString& text);

private:
    EventBus& m_bus;
    DeviceIdentity m_device;
    LoginLoaderFactory m_loaderFactory;
    DemoDocumentSource m_demoDocuments = packagedDemoDocuments();
    CandidateInput m_candidateInput;
    QList<User*> m_list;
    std::optional<QString> m_activeUserId;
    std::optional<json::object> m_sessionExpired;
    std::exception_ptr m_connectionError;
    struct Registration {
        QString qr;
        PCancelable<User*> task;
    };
    std::optional<Registration> m_currentRegistration;
    std::int64_t m_lastRetryAt = -1;
};

}  // namespace veltra
