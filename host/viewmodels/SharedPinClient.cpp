/*
 * Redeems a shared PIN for a login code over HTTP. submit clears the error and restarts a debounce
 * timer; when the timer fires, post sends {"totp": pin} to the configured address and replaces any
 * request still in flight. finish turns the reply into either codeReceived or an error text. busy
 * holds from submit until the reply is handled or cancel runs, and busyChanged is emitted at each
 * of those steps.
 */
#include "host/viewmodels/SharedPinClient.h"

#include "core/Config.h"
#include "core/Json.h"
#include "core/log/Log.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace veltra {

SharedPinClient::SharedPinClient(QObject* parent) : QObject(parent), m_network(new QNetworkAccessManager(this)) {}

// Stops a pending timer and aborts an outstanding request, so no finish runs after the object is
// gone.
SharedPinClient::~SharedPinClient() { cancel(); }

int SharedPinClient::length() const { return int(CONFIG.integer("totpLength")); }

void SharedPinClient::setError(const QString& error) {
    if (m_error == error) return;
    m_error = error;
    Q_EMIT errorChanged();
}

void SharedPinClient::submit(const QString& pin) {
    setError({});
    // Each submit restarts the 500 ms wait with its own PIN, so only the last PIN entered within
    // the window is posted.
    m_debounce.start(debounceMs, [this, pin] { post(pin); });
    Q_EMIT busyChanged();
}

void SharedPinClient::cancel() {
    m_debounce.stop();
    if (m_reply) {
        QNetworkReply* reply = m_reply;
        // m_reply is cleared and the reply disconnected before abort, so the finished signal that
        // abort can raise never reaches finish.
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    if (!signalsBlocked()) Q_EMIT busyChanged();
}

void SharedPinClient::post(const QString& pin) {
    // A reply still in flight is dropped without running finish, so only the newest PIN's answer
    // counts.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    QNetworkRequest request(QUrl(QString::fromStdString(CONFIG.string("totpServerBaseAddress"))));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // A stalled transfer is aborted after this many milliseconds; it then has no HTTP status and
    // is reported as a network error.
    request.setTransferTimeout(int(CONFIG.integer("messageResponseTimeout")));
    const std::string body = json::serialize(json::object{{"totp", pin.toStdString()}});
    // The PIN is a credential: only the fact of the request is logged.
    Log::info("login:totp:request");
    QNetworkReply* reply = m_network->post(request, QByteArray::fromStdString(body));
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply); });
    Q_EMIT busyChanged();
}

void SharedPinClient::finish(QNetworkReply* reply) {
    // Scheduled first so that every path releases the reply, including the early return for a
    // stale one.
    reply->deleteLater();
    // A reply that is no longer current was replaced or cancelled; its outcome is ignored.
    if (reply != m_reply) return;
    m_reply = nullptr;
    // The attribute is invalid when no HTTP response arrived, and toInt then gives 0.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QString code;
    if (status == 0 || status >= 500) {
        // No answer, or the service itself failed: the PIN was never judged.
        Log::warn("login:totp:failed", json::object{{"reason", "network"}});
        setError(QStringLiteral("Network error!"));
    } else {
        if (reply->error() == QNetworkReply::NoError) {
            const json::value answer = parseJsonOrNull(reply->readAll().toStdString());
            const json::value* qr = answer.is_object() ? answer.get_object().if_contains("qr") : nullptr;
            // Only a non-empty string "qr" counts as success; for example, a 200 with {"qr": ""}
            // or any 401 ends as "Invalid PIN!".
            if (qr && qr->is_string() && !qr->get_string().empty())
                code = QString::fromStdString(std::string(qr->get_string()));
        }
        if (code.isEmpty()) {
            Log::warn("login:totp:failed", json::object{{"status", status}});
            setError(QStringLiteral("Invalid PIN!"));
        }
    }
    // busyChanged comes before codeReceived, so handlers of the code already see busy as false.
    Q_EMIT busyChanged();
    if (!code.isEmpty()) Q_EMIT codeReceived(code);
}

}  // namespace veltra
