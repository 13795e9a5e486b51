/*
 * Turns an icon entry from the interface document into an IconSource. iconColor picks the colour;
 * resolveIcon decides the kind from the user's asset node, the entry's type or the application's
 * asset path, and builds the image-provider URL that carries the id, colour and fallback. The user
 * asset list takes precedence. Application paths serve entries without a user node, and they
 * supply the fallback when a user download has failed.
 */
#include "assets/user/IconResolver.h"

#include "assets/manifest/ModelAssets.h"
#include "assets/user/UserAssets.h"

#include <QUrl>

#include <algorithm>

namespace veltra {

namespace {

// JSON numbers and numeric strings such as "0.5" are accepted; anything else, or a string that
// does not parse, yields the fallback.
double numberOr(const json::object& o, std::string_view key, double fallback) {
    const auto* v = o.if_contains(key);
    if (!v) return fallback;
    if (v->is_number()) return v->to_number<double>();
    if (v->is_string()) {
        bool ok = false;
        const double d = QString::fromUtf8(v->get_string().data(), qsizetype(v->get_string().size())).toDouble(&ok);
        return ok ? d : fallback;
    }
    return fallback;
}

QString idOf(const json::value& entry) {
    // A bare string entry is its own id; an object entry's id comes from its id member.
    const json::value* id = entry.is_object() ? entry.get_object().if_contains("id") : &entry;
    return id && id->is_string() ? QString::fromUtf8(id->get_string().data(), qsizetype(id->get_string().size())) : QString();
}

QString typeOf(const json::value& entry) {
    // Only object entries can carry a type; a bare id has none.
    const json::value* t = entry.is_object() ? entry.get_object().if_contains("type") : nullptr;
    return t && t->is_string() ? QString::fromUtf8(t->get_string().data(), qsizetype(t->get_string().size())) : QString();
}

QString providerUrl(const QString& id, const QColor& color, const QString& fallback) {
    // The colour is sent as percent-encoded #AARRGGBB, so its alpha survives the URL: opaque red
    // gives color=%23ffff0000.
    QString url = QStringLiteral("image://assets/") + id + QStringLiteral("?color=") +
                  QString::fromLatin1(QUrl::toPercentEncoding(color.name(QColor::HexArgb)));
    // A fallback equal to the id adds nothing, so it is left out of the URL.
    if (!fallback.isEmpty() && fallback != id)
        url += QStringLiteral("&fallback=") + QString::fromLatin1(QUrl::toPercentEncoding(fallback));
    return url;
}

IconSource::Kind kindOfPath(const QString& path) {
    if (path.isEmpty()) return IconSource::Kind::Placeholder;
    // Any path containing ".svg" is drawn as SVG and every other path as a picture; an empty path
    // means there is nothing to draw.
    return path.contains(QLatin1String(".svg")) ? IconSource::Kind::Svg : IconSource::Kind::Picture;
}

}  // namespace

QColor iconColor(const json::value& entry, const std::optional<QColor>& explicitColor, const QColor& themePrimary) {
    // The explicit colour wins only when it is valid.
    if (explicitColor && explicitColor->isValid()) return *explicitColor;
    const json::value* c = entry.is_object() ? entry.get_object().if_contains("color") : nullptr;
    // A null colour differs from a missing one: null forces the theme colour to full opacity,
    // while a missing or non-object colour keeps the theme's own alpha.
    if (c && c->is_null()) {
        QColor opaque = themePrimary;
        opaque.setAlphaF(1);
        return opaque;
    }
    if (!c || !c->is_object()) return themePrimary;
    const json::object& rgba = c->get_object();
    // Each channel defaults to 255 and is truncated, then clamped: {R: 300, G: "12.7"} gives R
    // 255, G 12, B 255.
    auto channel = [&](std::string_view key) { return std::clamp(int(numberOr(rgba, key, 255)), 0, 255); };
    QColor out(channel("R"), channel("G"), channel("B"));
    // Alpha defaults to 1 and is clamped to the range 0 to 1.
    out.setAlphaF(float(std::clamp(numberOr(rgba, "A", 1), 0.0, 1.0)));
    return out;
}

IconSource resolveIcon(const json::value& entry, const QString& fallbackId, const std::optional<QColor>& explicitColor,
                       const QColor& themePrimary, const UserAssets* user, const ModelAssets* app, const Themes* themes) {
    IconSource out;
    out.id = idOf(entry);
    out.color = iconColor(entry, explicitColor, themePrimary);
    const std::string id = out.id.toStdString();
    // Without a user list, every entry is resolved from application paths and the entry's own
    // type.
    const AssetNodePtr node = user ? user->getAsset(id) : nullptr;
    const QString type = node ? QString::fromStdString(node->type()) : typeOf(entry);
    // The application path is looked up even for user assets, because a failed user download falls
    // back to it.
    QString path = app ? app->assetPath(id, themes) : QString();
    // The fallback's path stands in only when the id itself has no application asset.
    if (path.isEmpty() && app && !fallbackId.isEmpty()) path = app->assetPath(fallbackId.toStdString(), themes);

    // A user node or a declared type goes through the typed branches; otherwise the application
    // path alone decides the kind.
    if (!type.isEmpty() || node) {
        if (node && !node->isReady()) {
            // A failed download shows the fallback id, with the kind of whatever application path
            // was found; a download still pending shows a pulsing placeholder.
            if (user->hasFailed(id)) {
                out.id = fallbackId;
                out.kind = kindOfPath(path);
            } else {
                out.kind = IconSource::Kind::Placeholder;
                out.loading = true;
            }
        } else if (type == QLatin1String("component")) {
            out.kind = IconSource::Kind::Component;
        } else if (type == QLatin1String("svg")) {
            out.kind = IconSource::Kind::Svg;
        } else {
            // Types other than component and svg are pictures when either a user node or an
            // application path exists.
            out.kind = node || !path.isEmpty() ? IconSource::Kind::Picture : IconSource::Kind::Placeholder;
        }
    } else {
        out.kind = kindOfPath(path);
    }
    // An empty id, such as a failed asset with no fallback, gets no URL.
    if (!out.id.isEmpty()) out.url = providerUrl(out.id, out.color, fallbackId);
    return out;
}

}  // namespace veltra
