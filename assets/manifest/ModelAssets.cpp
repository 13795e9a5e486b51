/*
 * Serves application assets from the packaged resources: a manifest that maps asset keys to paths,
 * optionally overlaid by the active theme, plus cached SVG text and audio data URLs. init() fills
 * the manifest that key lookups read; an unreadable or non-object file leaves it as it was. Every
 * path goes through resourceFile, which drops any query. SVG text from bundles and from single
 * files shares one cache, keyed by the path string as given.
 */
#include "assets/manifest/ModelAssets.h"

#include "assets/themes/Themes.h"
#include "core/log/Log.h"

#include <QFile>

namespace veltra {

ModelAssets::ModelAssets(std::string version) : m_version(std::move(version)) {}

// For example, "img/logo.svg?v=3" → ":/Veltra/img/logo.svg".
QString ModelAssets::resourceFile(const QString& path) {
    QString clean = path.section(u'?', 0, 0);
    if (!clean.startsWith(u'/')) clean.prepend(u'/');
    return QStringLiteral(":/Veltra") + clean;
}

void ModelAssets::init() {
    QFile file(QStringLiteral(":/Veltra/assets/app-assets.json"));
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray text = file.readAll();
        const auto parsed = parseJsonOrNull(std::string_view(text.constData(), std::size_t(text.size())));
        if (parsed.is_object()) m_appAssets = parsed.get_object();
    }
    Log::trace("init:ModelAssets", json::object{{"assets", m_appAssets.size()}});
}

// Theme members override the manifest's. "logo-title" is always set: to the theme's own value,
// else the merged "logo-color", else "". So a "logo-title" in the app manifest is never returned
// here.
json::object ModelAssets::defaultAssets(const Themes* themes) const {
    json::object out = m_appAssets;
    std::optional<json::value> themeTitle;
    if (themes)
        if (const auto* over = themes->activeConfig().if_contains("defaultAssets"); over && over->is_object()) {
            for (const auto& m : over->get_object()) out[m.key()] = m.value();
            if (const auto* t = over->get_object().if_contains("logo-title")) themeTitle = *t;
        }
    out["logo-title"] = themeTitle ? *themeTitle : (out.contains("logo-color") ? out["logo-color"] : json::value(""));
    return out;
}

bool ModelAssets::hasAsset(std::string_view key, const Themes* themes) const {
    // Without a theme only the manifest counts, so "logo-title" exists only if the manifest has
    // it; with a theme it always exists.
    if (!themes) return m_appAssets.contains(key);
    return defaultAssets(themes).contains(key);
}

QString ModelAssets::assetPath(std::string_view key, const Themes* themes) const {
    const json::value* v = nullptr;
    // merged is declared outside the branch because v points into it.
    json::object merged;
    if (themes) {
        merged = defaultAssets(themes);
        v = merged.if_contains(key);
    } else {
        v = m_appAssets.if_contains(key);
    }
    // Absent keys and non-string values give an empty path.
    return v && v->is_string() ? QString::fromUtf8(v->get_string().data(), qsizetype(v->get_string().size())) : QString();
}

int ModelAssets::fetchSvgBundle(const QString& bundlePath) {
    if (bundlePath.isEmpty()) return 0;
    // resourceFile strips this query again, so the version only shows in the logged path.
    const QString versioned = bundlePath + QStringLiteral("?v=") + QString::fromStdString(m_version);
    QFile file(resourceFile(versioned));
    if (!file.open(QIODevice::ReadOnly)) {
        Log::warn("assets:bundle:error", json::object{{"path", versioned.toStdString()}});
        return 0;
    }
    const QByteArray text = file.readAll();
    bool ok = false;
    const auto parsed = parseJsonOrNull(std::string_view(text.constData(), std::size_t(text.size())), &ok);
    if (!ok || !parsed.is_object()) {
        Log::warn("assets:bundle:error", json::object{{"path", versioned.toStdString()}, {"error", "Invalid bundle"}});
        return 0;
    }
    int taken = 0;
    for (const auto& m : parsed.get_object()) {
        const auto* s = m.value().if_string();
        // Only string members containing "<svg" are kept and counted; a key already cached is
        // replaced.
        if (!s || s->find("<svg") == json::string::npos) continue;
        m_svg.insert(QString::fromUtf8(m.key().data(), qsizetype(m.key().size())), QByteArray(s->data(), qsizetype(s->size())));
        ++taken;
    }
    Log::trace("assets:bundle:complete", json::object{{"path", versioned.toStdString()}, {"count", taken}});
    return taken;
}

std::optional<QByteArray> ModelAssets::fetchSvgAsset(const QString& path) {
    // Lookups match the exact path text. Bundle keys are therefore served without reading files,
    // while "a.svg" and "a.svg?v=1" are cached separately.
    if (auto it = m_svg.constFind(path); it != m_svg.constEnd()) return *it;
    QFile file(resourceFile(path));
    if (!file.open(QIODevice::ReadOnly)) {
        Log::warn("assets:svg:error", json::object{{"path", path.toStdString()}});
        // Failures are not cached, so the next call reads the file again.
        return std::nullopt;
    }
    const QByteArray text = file.readAll();
    m_svg.insert(path, text);
    return text;
}

QString ModelAssets::fetchAudioAsset(const QString& path, const QString& mimeType) {
    // The cache is keyed by path only, so a later call with another mime type gets the first data
    // URL.
    if (auto it = m_audio.constFind(path); it != m_audio.constEnd()) return *it;
    QString mime = mimeType;
    if (mime.isEmpty()) {
        // When no type is given, it is chosen by extension, and anything else is treated as MPEG.
        if (path.endsWith(QLatin1String(".ogg"))) mime = QStringLiteral("audio/ogg");
        else if (path.endsWith(QLatin1String(".wav"))) mime = QStringLiteral("audio/wave");
        else mime = QStringLiteral("audio/mpeg");
    }
    QFile file(resourceFile(path));
    if (!file.open(QIODevice::ReadOnly)) {
        Log::warn("assets:audio:error", json::object{{"path", path.toStdString()}});
        // An unreadable file gives an empty string and is not cached.
        return {};
    }
    const QString url = QStringLiteral("data:") + mime + QStringLiteral(";base64,") + QString::fromLatin1(file.readAll().toBase64());
    m_audio.insert(path, url);
    return url;
}

QString ModelAssets::getAudioBase64(std::string_view key, const Themes* themes) {
    const QString path = assetPath(key, themes);
    // A key without a string path gives an empty string without any file access.
    return path.isEmpty() ? QString() : fetchAudioAsset(path);
}

}  // namespace veltra
