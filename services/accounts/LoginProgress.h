#pragma once
// The login progress shown to the user: a value, the value the running step leads to,
// and the step's name.
#include <QString>

namespace veltra {

struct LoginProgress {
    int value = 0;
    int next = 0;
    QString stepName;

    bool operator==(const LoginProgress&) const = default;
};

// Step names, in the order a login passes them.
namespace loginstep {
inline const QString validating = QStringLiteral("Validating");
inline const QString waitingForServer = QStringLiteral("Waiting for server response");
inline const QString loadingUser = QStringLiteral("Loading user");
inline const QString downloadingUser = QStringLiteral("Downloading user");
inline const QString loadingInterface = QStringLiteral("Loading interface");
inline const QString downloadingInterface = QStringLiteral("Downloading interface");
inline const QString readingInterface = QStringLiteral("Reading interface");
inline const QString loadingAssets = QStringLiteral("Loading assets");
inline const QString loadingData = QStringLiteral("Loading data");
inline const QString finalizing = QStringLiteral("Finalizing");
inline const QString redirecting = QStringLiteral("Redirecting");
}  // namespace loginstep

}  // namespace veltra
