#pragma once
// Resolving an icon reference ({id, color, type} or a bare id) to what a view draws: the
// user's assets first, then the application's default assets, then the fallback.
#include "core/Json.h"

#include <QColor>
#include <QString>

#include <optional>

namespace veltra {

class ModelAssets;
class Themes;
class UserAssets;

// The explicit colour; else the entry's `color` as rgba(R, G, B, A) with missing members
// read as 255, 255, 255, 1 (a null `color`: the theme's primary colour at full opacity);
// else the theme's primary colour.
QColor iconColor(const json::value& entry, const std::optional<QColor>& explicitColor, const QColor& themePrimary);

struct IconSource {
    enum class Kind {
        Placeholder,  // nothing to draw yet: a user asset still loading, or no picture at all
        Svg,          // inline SVG in the colour
        Picture,      // a picture (tinted when coloured)
        Component,    // a view the client supplies
    };
    Kind kind = Kind::Placeholder;
    // The id drawn (the fallback's when the icon's own cannot be).
    QString id;
    QColor color;
    // For AssetImageProvider: "image://assets/{id}?color=...&fallback=...".
    QString url;
    // A user asset whose download is still running (the placeholder pulses).
    bool loading = false;
};

IconSource resolveIcon(const json::value& entry, const QString& fallbackId, const std::optional<QColor>& explicitColor,
                       const QColor& themePrimary, const UserAssets* user, const ModelAssets* app,
                       const Themes* themes = nullptr);

}  // namespace veltra
