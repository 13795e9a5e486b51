/*
 * The theme as a set of Qt properties for the views. Colour properties pass a token name to
 * color(), size properties pass one to size(), and the two opacities read token() text as a
 * number. Every property shares the one changed() signal, so a single emission makes the views
 * re-read all of them. remPx is the only value worked out in this header: it comes from m_scale
 * alone, which setScale sets from the user's font size, and it is the rem unit behind the theme's
 * rem sizes.
 */
#pragma once
// The theme as one object for the views: every colour, spacing, radius and font the
// views use, recomputed from the active theme configuration, so a theme change restyles
// the whole program at once.
#include <QColor>
#include <QObject>
#include <QString>

namespace veltra {

class Themes;

// Each property getter below goes through color(), size() or token() by a fixed token name, so a
// getter never caches a value and always reflects the theme configuration at the time it is read.
class ThemeObject : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(QString fontFamily READ fontFamily NOTIFY changed)
    Q_PROPERTY(double remPx READ remPx NOTIFY changed)
    Q_PROPERTY(QColor primary READ primary NOTIFY changed)
    Q_PROPERTY(QColor label READ label NOTIFY changed)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY changed)
    Q_PROPERTY(QColor tertiary READ tertiary NOTIFY changed)
    Q_PROPERTY(QColor navbar READ navbar NOTIFY changed)
    Q_PROPERTY(QColor toolbar READ toolbar NOTIFY changed)
    Q_PROPERTY(QColor surface READ surface NOTIFY changed)
    Q_PROPERTY(QColor background READ background NOTIFY changed)
    Q_PROPERTY(QColor error READ error NOTIFY changed)
    Q_PROPERTY(QColor success READ success NOTIFY changed)
    Q_PROPERTY(QColor accent READ accent NOTIFY changed)
    Q_PROPERTY(double widgetBackgroundOpacity READ widgetBackgroundOpacity NOTIFY changed)
    Q_PROPERTY(double detailBackgroundOpacity READ detailBackgroundOpacity NOTIFY changed)
    Q_PROPERTY(double gap READ gap NOTIFY changed)
    Q_PROPERTY(double widgetGap READ widgetGap NOTIFY changed)
    Q_PROPERTY(double padding READ padding NOTIFY changed)
    Q_PROPERTY(double widgetRadius READ widgetRadius NOTIFY changed)
    Q_PROPERTY(double buttonRadius READ buttonRadius NOTIFY changed)
    Q_PROPERTY(double fieldRadius READ fieldRadius NOTIFY changed)
    Q_PROPERTY(double inputRadius READ inputRadius NOTIFY changed)

public:
    explicit ThemeObject(Themes* themes, QObject* parent = nullptr);

    // Screen zoom of the settings (−0.5 … 0.5) scales every rem.
    void setScale(double userFontSize);

    Q_INVOKABLE QColor color(const QString& token) const;
    Q_INVOKABLE double size(const QString& token) const;
    Q_INVOKABLE QString token(const QString& name) const;

    bool dark() const;
    QString fontFamily() const;
    // With m_scale at 0.25 this gives 16 × 1.25 = 20 px. The setScale range of −0.5 … 0.5 gives 8
    // … 24 px.
    double remPx() const { return 16.0 * (1.0 + m_scale); }
    // Each colour getter here is color() with a fixed "color-…" token name; the token's text is
    // looked up and parsed on every read.
    QColor primary() const { return color(QStringLiteral("color-primary")); }
    QColor label() const { return color(QStringLiteral("color-label")); }
    QColor secondary() const { return color(QStringLiteral("color-secondary")); }
    QColor tertiary() const { return color(QStringLiteral("color-tertiary")); }
    QColor navbar() const { return color(QStringLiteral("color-navbar")); }
    QColor toolbar() const { return color(QStringLiteral("color-toolbar")); }
    QColor surface() const { return color(QStringLiteral("color-surface")); }
    QColor background() const { return color(QStringLiteral("color-background")); }
    QColor error() const { return color(QStringLiteral("color-error")); }
    QColor success() const { return color(QStringLiteral("color-success")); }
    QColor accent() const;
    double widgetBackgroundOpacity() const { return token(QStringLiteral("widget-background-opacity")).toDouble(); }
    double detailBackgroundOpacity() const { return token(QStringLiteral("detail-background-opacity")).toDouble(); }
    // The spacing and radius getters pass fixed token names to size(), which resolves rem texts
    // against the current scale.
    double gap() const { return size(QStringLiteral("gap")); }
    double widgetGap() const { return size(QStringLiteral("widget-gap")); }
    double padding() const { return size(QStringLiteral("padding")); }
    double widgetRadius() const { return size(QStringLiteral("widget-radius")); }
    double buttonRadius() const { return size(QStringLiteral("button-radius")); }
    double fieldRadius() const { return size(QStringLiteral("field-radius")); }
    double inputRadius() const { return size(QStringLiteral("input-radius")); }

Q_SIGNALS:
    // The single NOTIFY signal of every property above: views re-evaluate every theme binding on
    // each emission.
    void changed();

private:
    Themes* m_themes;
    // 0 means no zoom, so remPx starts at 16.
    double m_scale = 0;
};

}  // namespace veltra
