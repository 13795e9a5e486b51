/*
 * Turns each way of logging in from the login page into a JSON login record and hands it, with a
 * log tag, to start. The record always carries the code under qrCode; a saved account passes its
 * whole config instead. start hides any QR error dialog and logs out an account already holding
 * the same code. It then calls registerUser and, when the promise settles, does one of three
 * things: emits loggedIn, removes an account this attempt added on cancel, or shows dialog text
 * for QR errors. Every other failure is only logged.
 */
#include "host/viewmodels/LoginPageController.h"

#include "core/LoginCode.h"
#include "core/log/Log.h"
#include "host/viewmodels/QrCodes.h"
#include "services/accounts/AccountErrors.h"
#include "services/accounts/User.h"

namespace veltra {

LoginPageController::LoginPageController(QObject* parent) : QObject(parent) {}

void LoginPageController::setUsers(Users* users) {
    // Setting the same list again emits nothing.
    if (m_users == users) return;
    m_users = users;
    Q_EMIT usersChanged();
}

QStringList LoginPageController::demoStyles() { return {QStringLiteral("classic"), QStringLiteral("map")}; }

QString LoginPageController::qrErrorText(const std::exception_ptr& error) {
    // A null error skips the rethrow and falls through to "Unknown QR error"; so does any
    // exception outside the four QR types, through catch(...).
    try {
        if (error) std::rethrow_exception(error);
    } catch (const InvalidQrVersionError&) {
        return QStringLiteral("Incompatible QR version!");
    } catch (const InvalidQrTypeError&) {
        return QStringLiteral("Invalid QR type!");
    } catch (const InvalidQrError&) {
        return QStringLiteral("Invalid QR!");
    } catch (const InvalidQrFileError&) {
        return QStringLiteral("Invalid QR!");
    } catch (...) {
    }
    return QStringLiteral("Unknown QR error");
}

QString LoginPageController::demoCode(const QString& style) {
    // loginDemo only calls this with a style already checked against demoStyles.
    return QString::fromStdString(LoginCode::demo(style.toStdString()).text());
}

void LoginPageController::loginSaved(const QString& userId) {
    // With no account list or an unknown id this does nothing.
    const User* user = m_users ? m_users->getUserNode(userId) : nullptr;
    if (!user) return;
    // The saved account's config becomes the record; start finds the code in its qrCode member if
    // it has one.
    json::object record = user->config();
    start(std::move(record), QStringLiteral("login:local"));
}

void LoginPageController::loginWithCode(const QString& code, const QString& label) {
    // Code and label are trimmed; a blank label is left out of the record rather than stored
    // empty.
    json::object record{{"qrCode", code.trimmed().toStdString()}};
    if (!label.trimmed().isEmpty()) record["label"] = label.trimmed().toStdString();
    start(std::move(record), QStringLiteral("login:local"));
}

void LoginPageController::loginWithPicture(const QString& path) {
    QString code;
    try {
        // Any exception from decoding ends the attempt before registerUser. qrErrorText turns it
        // into dialog text, and types it does not know become "Unknown QR error".
        code = decodeQrFile(path);
    } catch (...) {
        Log::warn("login:file:failed", json::object{{"error", "unreadable picture"}});
        showQrError(qrErrorText(std::current_exception()));
        return;
    }
    start(json::object{{"qrCode", code.toStdString()}}, QStringLiteral("login:file"));
}

void LoginPageController::loginWithCameraCode(const QString& code) {
    start(json::object{{"qrCode", code.toStdString()}}, QStringLiteral("login:camera"));
}

void LoginPageController::loginDemo(const QString& style, const QString& code) {
    // A style outside demoStyles is ignored without any message.
    if (!demoStyles().contains(style)) return;
    // A blank code is replaced by one made on the device; for example, loginDemo("map") with no
    // code logs in with demoCode("map").
    const QString chosen = code.trimmed().isEmpty() ? demoCode(style) : code.trimmed();
    start(json::object{{"qrCode", chosen.toStdString()},
                       {"name", "demo"},
                       {"isDemo", true},
                       {"type", style.toStdString()}},
          QStringLiteral("login:demo"));
}

void LoginPageController::loginWithSharedCode(const QString& code) {
    start(json::object{{"qrCode", code.toStdString()}}, QStringLiteral("login:pin"));
}

void LoginPageController::removeAccount(const QString& userId) {
    if (!m_users) return;
    if (User* user = m_users->getUserNode(userId)) {
        // Only the active account is logged out before its removal; other accounts are just
        // removed.
        if (m_users->activeUser() == user) user->logout();
        m_users->removeUserNode(userId);
    }
}

// Hiding the dialog means setting its text to empty.
void LoginPageController::clearQrError() { showQrError({}); }

void LoginPageController::showQrError(const QString& text) {
    // Unchanged text emits nothing, so clearing an error that is already empty is silent.
    if (m_qrError == text) return;
    m_qrError = text;
    Q_EMIT qrErrorChanged();
}

void LoginPageController::start(json::object record, const QString& tag) {
    if (!m_users) return;
    // The code is empty when qrCode is missing or not a string. Then no account is logged out
    // beforehand, and saved is false.
    const QString code = [&] {
        const json::value* qr = record.if_contains("qrCode");
        return qr && qr->is_string() ? QString::fromStdString(std::string(qr->get_string())) : QString();
    }();
    // A new attempt hides the dialog left by the previous one.
    showQrError({});
    // A login under the same code starts from a clean account.
    User* previous = code.isEmpty() ? nullptr : m_users->getUserNodeByQr(code);
    if (previous) previous->logout(true, true, true);
    // logout removes a demo account, so look it up again.
    const bool saved = !code.isEmpty() && m_users->getUserNodeByQr(code);

    const std::string logTag = tag.toStdString();
    const QPointer<LoginPageController> self(this);
    const QPointer<Users> users(m_users);
    // The callback can run after this controller or the account list is destroyed. So it captures
    // QPointers and copies of code, saved and logTag, and checks self and users before using them.
    m_users->registerUser(record, true).onSettled([self, users, code, saved, logTag](const PCancelable<User*>& result) {
        if (result.isResolved() && result.value()) {
            Log::info(logTag, json::object{{"id", result.value()->id().toStdString()}});
            if (self) Q_EMIT self->loggedIn(result.value()->id());
            return;
        }
        // A canceled promise and one resolved with a null user are handled alike.
        if (result.isCanceled() || (result.isResolved() && !result.value())) {
            Log::warn(logTag + ":canceled");
            // Only an account this attempt added goes; a saved account stays in the list.
            if (!saved && users) {
                if (User* added = users->getUserNodeByQr(code)) users->removeUserNode(added->id());
            }
            return;
        }
        // Every failure is logged, but only errors Users::isQrError accepts are shown in the
        // dialog, and only while the controller still exists.
        Log::error(logTag + ":failed", json::object{{"error", errorToJSON(result.error())}});
        if (self && Users::isQrError(result.error())) self->showQrError(qrErrorText(result.error()));
    });
}

}  // namespace veltra
