#include "host/AppIcon.h"

namespace veltra {

QIcon appIcon() {
    // QIcon loads the image only when the window system asks for a size.
    return QIcon(QStringLiteral(":/Veltra/icons/app.svg"));
}

}  // namespace veltra
