/*
 * Turns the users' connection error and login state into the loading overlay's centre message.
 * overlayErrorTitle finds a title by rethrowing the error and catching it by class.
 * chooseOverlayMessage checks the PIN demand first and treats a null or cancel error as progress.
 * In every other case it pairs that title with a kind and, for unnamed or foreign errors, a detail
 * taken from errorMessage.
 */
#include "services/accounts/OverlayMessage.h"

#include "core/LoginCode.h"
#include "services/accounts/AccountErrors.h"
#include "session/SessionErrors.h"

namespace veltra {

namespace {

// A null exception_ptr counts as a cancellation, so "no error" and a cancelled attempt both lead
// to the progress branch and an empty title.
bool isCancellation(const std::exception_ptr& error) { return !error || isCancelError(error); }

}  // namespace

QString overlayErrorTitle(const std::exception_ptr& error) {
    if (isCancellation(error)) return {};
    // Derived classes before their bases.
    try {
        // Rethrowing lets the catch clauses dispatch on the error's dynamic class. The first
        // matching handler wins, so a class caught higher up hides any later handler that would
        // also match it.
        std::rethrow_exception(error);
    } catch (const PendingAuthorizationError&) {
        return QStringLiteral("Pending authorization");
    } catch (const ServerMissingError&) {
        return QStringLiteral("Server missing!");
    } catch (const WebsocketConnectError&) {
        return QStringLiteral("Cloud unreachable");
    } catch (const ServerDisconnectedError&) {
        return QStringLiteral("Waiting for server connection...");
    } catch (const WebrtcConnectError&) {
        return QStringLiteral("Connection failed!");
    } catch (const SessionConnectError&) {
        return QStringLiteral("Connection failed!");
    } catch (const MissingConnectionError&) {
        return QStringLiteral("Connection failed!");
    } catch (const MissingChannelError&) {
        return QStringLiteral("Connection failed!");
    } catch (const WebrtcRetryLimitError&) {
        return QStringLiteral("Connection failed after maximum retries!");
    } catch (const WebrtcRetryTimeoutError&) {
        return QStringLiteral("Connection timed out!");
    } catch (const InvalidQrVersionError&) {
        return QStringLiteral("Incompatible QR version!");
    } catch (const InvalidQrTypeError&) {
        return QStringLiteral("Invalid QR type!");
    } catch (const InvalidQrFileError&) {
        return QStringLiteral("Invalid QR!");
    } catch (const InvalidQrError&) {
        return QStringLiteral("Invalid QR!");
    } catch (const InactiveUserError&) {
        return QStringLiteral("User is disabled!");
    } catch (const LoginError&) {
        return QStringLiteral("Unauthorized!");
    } catch (const UserError&) {
        return QStringLiteral("Invalid User!");
    } catch (const UserPasswordError&) {
        return QStringLiteral("Unauthorized login!");
    } catch (const UserInterfaceEmptyError&) {
        return QStringLiteral("Empty User Interface!");
    } catch (const InvalidUserInterfaceVersionError&) {
        return QStringLiteral("Outdated User Interface version!");
    } catch (const UserInterfaceError&) {
        return QStringLiteral("Invalid User Interface!");
    } catch (...) {
        // Anything no clause matches gets this title, including exceptions outside the
        // application's classes. chooseOverlayMessage compares against this exact text to decide
        // whether to show the error's message.
        return QStringLiteral("Unknown error!");
    }
}

OverlayMessage chooseOverlayMessage(const OverlayState& state) {
    // The PIN demand is checked before the error, so it hides even a real connection error.
    if (state.demandsPin) return {OverlayMessage::Kind::Pin, QStringLiteral("PIN required!"), {}};
    if (isCancellation(state.error)) {
        OverlayMessage m;
        // The title follows the connection stage. A token and an active connection mean
        // optimizing, an active connection alone means authenticating, and a mere attempt means
        // waiting. The kind stays Progress, the default.
        if (state.hasActiveConnection && state.hasToken) {
            m.title = QStringLiteral("Optimizing");
            m.detail = state.stepName;
            // With step "Loading data", 3 packets received and 7 expected, the detail reads
            // "Loading data 3 of 7". With 0 expected, no counter is appended.
            if (state.expectedPackets > 0)
                m.detail += QStringLiteral(" %1 of %2").arg(state.receivedPackets).arg(state.expectedPackets);
        } else if (state.hasActiveConnection) {
            m.title = QStringLiteral("Authenticating");
        } else if (state.hasConnectionAttempt) {
            m.title = QStringLiteral("Waiting for server");
        } else {
            m.title = QStringLiteral("Loading");
        }
        return m;
    }
    // The title is computed once, before the error is rethrown a second time. This second pass
    // only chooses the kind and the detail.
    const QString title = overlayErrorTitle(state.error);
    try {
        std::rethrow_exception(state.error);
    } catch (const PendingAuthorizationError&) {
        return {OverlayMessage::Kind::PendingAuthorization, title,
                QStringLiteral("Ask an administrator to allow this device.")};
    } catch (const BasicError&) {
        // Errors of the application's own family that the overlay does not name keep
        // their message below the title, like foreign errors.
        if (title == QLatin1String("Unknown error!"))
            return {OverlayMessage::Kind::Error, title, QString::fromStdString(errorMessage(state.error))};
        // A BasicError with its own title shows just that title, with no detail.
        return {OverlayMessage::Kind::Error, title, {}};
    } catch (...) {
        // Errors outside BasicError always carry their message as detail. For these the title is
        // "Unknown error!" unless a named clause above matched them.
        return {OverlayMessage::Kind::Error, title, QString::fromStdString(errorMessage(state.error))};
    }
}

}  // namespace veltra
