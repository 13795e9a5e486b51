#pragma once
// "Insert shared PIN": redeems a one-time PIN at the one-time-code service (its address
// is the deployment setting totpServerBaseAddress) for the login code it was made for.
#include "core/Clock.h"

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QNetworkAccessManager;

namespace veltra {

class SharedPinClient : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Digits of a shared PIN (totpLength).
    Q_PROPERTY(int length READ length CONSTANT)
    // "Network error!", "Invalid PIN!" or empty.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    static constexpr int debounceMs = 500;

    explicit SharedPinClient(QObject* parent = nullptr);
    ~SharedPinClient() override;

    int length() const;
    QString error() const { return m_error; }
    bool busy() const { return m_reply != nullptr || m_debounce.isActive(); }

    // Posts {totp} after 500 ms without another submit; a later submit replaces it.
    Q_INVOKABLE void submit(const QString& pin);
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void errorChanged();
    void busyChanged();
    // The login code the PIN was redeemed for.
    void codeReceived(const QString& code);

private:
    void post(const QString& pin);
    void finish(QNetworkReply* reply);
    void setError(const QString& error);

    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    Timer m_debounce;
    QString m_error;
};

}  // namespace veltra
