#pragma once
// Who the application is: fixed at build time, reported by update_current_version and
// used to name the per-user folders.
#include <QString>

namespace veltra {

struct ApplicationIdentity {
    QString productName;
    QString version;
    // Reverse-domain identifier; names the per-user application folders.
    QString identifier;
    // Operating system and processor of the build joined by "-" ("linux-x86_64").
    QString platform;
    // File extension of the installers for this platform ("exe" on Windows).
    QString installerExtension;

    static ApplicationIdentity ofThisBuild();
};

}  // namespace veltra
