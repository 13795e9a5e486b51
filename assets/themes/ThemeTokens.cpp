/*
 * Parses theme token texts into Qt values: comma-separated channel lists into colours, and single
 * length texts into pixels.
 */
#include "assets/themes/ThemeTokens.h"

#include <QString>
#include <QStringList>

namespace veltra {

QColor colorFromToken(std::string_view text) {
    const QStringList parts = QString::fromUtf8(text.data(), qsizetype(text.size())).split(u',');
    // Fewer than three or more than four comma parts give a default-constructed, invalid QColor.
    if (parts.size() != 3 && parts.size() != 4) return {};
    int rgb[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        rgb[i] = parts[i].trimmed().toInt(&ok);
        // Each channel must be a whole number from 0 to 255; "256" or "12.5" makes the whole
        // colour invalid.
        if (!ok || rgb[i] < 0 || rgb[i] > 255) return {};
    }
    double alpha = 1;
    if (parts.size() == 4) {
        bool ok = false;
        alpha = parts[3].trimmed().toDouble(&ok);
        if (!ok) return {};
    }
    // Alpha is clamped, so "0, 0, 0, 2" gives a fully opaque black and a negative alpha gives full
    // transparency.
    return QColor::fromRgbF(float(rgb[0] / 255.0), float(rgb[1] / 255.0), float(rgb[2] / 255.0),
                            float(std::clamp(alpha, 0.0, 1.0)));
}

double sizeFromToken(std::string_view text, double remPx) {
    // Only the first space-separated word counts: "1.25rem 2rem" with remPx 16 gives 20.
    QString first = QString::fromUtf8(text.data(), qsizetype(text.size())).trimmed().section(u' ', 0, 0);
    double scale = 1;
    if (first.endsWith(QLatin1String("rem"))) {
        first.chop(3);
        scale = remPx;
    } else if (first.endsWith(QLatin1String("px"))) {
        first.chop(2);
    }
    bool ok = false;
    const double v = first.toDouble(&ok);
    // Text that is not a number after the unit is removed yields 0.
    return ok ? v * scale : 0;
}

}  // namespace veltra
