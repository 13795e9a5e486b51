/*
 * Assembles this build's identity from compile-time product constants and the host platform,
 * choosing the operating system name and installer extension with preprocessor checks.
 */
#include "host/ApplicationIdentity.h"

#include "host/BuildInfo.h"

#include <QSysInfo>

namespace veltra {

namespace {

QString operatingSystemName() {
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("darwin");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("linux");
#else
    // A platform not matched above falls back to the kernel type Qt reports.
    return QSysInfo::kernelType();
#endif
}

QString platformInstallerExtension() {
#if defined(Q_OS_WIN)
    return QStringLiteral("exe");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("dmg");
#else
    // The Linux build ships as a Debian package.
    return QStringLiteral("deb");
#endif
}

}  // namespace

ApplicationIdentity ApplicationIdentity::ofThisBuild() {
    return {
        QStringLiteral(VELTRA_PRODUCT_NAME),
        QStringLiteral(VELTRA_VERSION),
        QStringLiteral(VELTRA_APPLICATION_ID),
        operatingSystemName() + u'-' + QSysInfo::buildCpuArchitecture(),
        platformInstallerExtension(),
    };
}

}  // namespace veltra
