/*
 * Registers each packaged font face and makes the family of the first face that loads the
 * application-wide default. A face that fails to load is reported on standard error and skipped.
 */
#include "host/AppFonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

#include <cstdio>

namespace veltra {

void installAppFonts() {
    static constexpr const char* kFaces[] = {":/Veltra/fonts/Roboto-Regular.ttf", ":/Veltra/fonts/Roboto-Medium.ttf"};
    QString family;
    for (const char* face : kFaces) {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(face));
        if (id < 0) {
            std::fprintf(stderr, "veltra: cannot load the packaged font %s\n", face);
            continue;
        }
        if (family.isEmpty()) family = QFontDatabase::applicationFontFamilies(id).value(0);
    }
    // When no face loaded, the platform's default font stays in place.
    if (family.isEmpty()) return;
    QFont font = QGuiApplication::font();
    font.setFamilies({family});
    QGuiApplication::setFont(font);
}

}  // namespace veltra
