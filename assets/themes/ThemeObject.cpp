/*
 * Wraps Themes for the views, turning active-theme tokens into text, colours and sizes. Theme
 * changes and scale changes both reach the views through the one changed signal.
 */
#include "assets/themes/ThemeObject.h"

#include "assets/themes/ThemeTokens.h"
#include "assets/themes/Themes.h"

namespace veltra {

ThemeObject::ThemeObject(Themes* themes, QObject* parent) : QObject(parent), m_themes(themes) {
    connect(m_themes, &Themes::changed, this, &ThemeObject::changed);
}

void ThemeObject::setScale(double userFontSize) {
    // Emits only when the value differs.
    if (m_scale == userFontSize) return;
    m_scale = userFontSize;
    Q_EMIT changed();
}

QString ThemeObject::token(const QString& name) const {
    // Returns the token's raw text; color and size read the same active-theme lookup.
    return QString::fromStdString(m_themes->getActiveThemeColor(name.toStdString()));
}

QColor ThemeObject::color(const QString& name) const {
    return colorFromToken(m_themes->getActiveThemeColor(name.toStdString()));
}

double ThemeObject::size(const QString& name) const {
    // Pill shapes are written as huge radii; the views clamp them to half the height.
    return sizeFromToken(m_themes->getActiveThemeColor(name.toStdString()), remPx());
}

bool ThemeObject::dark() const { return m_themes->shade() == "dark"; }

QString ThemeObject::fontFamily() const {
    const QString family = token(QStringLiteral("font-family"));
    // An empty font-family token falls back to Roboto.
    return family.isEmpty() ? QStringLiteral("Roboto") : family;
}

QColor ThemeObject::accent() const {
    const QColor c = color(QStringLiteral("color-accent"));
    // An accent token that does not parse to a valid colour falls back to the default theme
    // colour.
    return c.isValid() ? c : colorFromToken(Themes::getDefaultColor());
}

}  // namespace veltra
