#pragma once
// The application's own assets: the packaged asset map (key → front-end path), the SVG
// bundle that pre-fills the SVG cache, and the audio cache of ringtones.
#include "core/Json.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>
#include <string>

namespace veltra {

class Themes;

class ModelAssets {
public:
    explicit ModelAssets(std::string version = "1.25.2");

    // Reads the packaged asset map; publishes init:ModelAssets.
    void init();
    const json::object& appAssets() const { return m_appAssets; }
    // appAssets overlaid with the active theme's defaultAssets; logo-title from the theme
    // when it names one, else the merged logo-color.
    json::object defaultAssets(const Themes* themes = nullptr) const;
    bool hasAsset(std::string_view key, const Themes* themes = nullptr) const;
    // Front-end path of a key, or "".
    QString assetPath(std::string_view key, const Themes* themes = nullptr) const;

    // Takes every bundle entry whose text contains "<svg"; answers how many were taken.
    int fetchSvgBundle(const QString& bundlePath = QStringLiteral("/icons/bundle.json"));
    std::optional<QByteArray> fetchSvgAsset(const QString& path);
    // "data:{mime};base64,…" of a packaged sound, cached; "" when missing.
    QString fetchAudioAsset(const QString& path, const QString& mimeType = {});
    QString getAudioBase64(std::string_view key, const Themes* themes = nullptr);

    // The resource file of a front-end path ("/icons/x.svg?v=1" → ":/Veltra/icons/x.svg").
    static QString resourceFile(const QString& path);
    const QHash<QString, QByteArray>& svgCache() const { return m_svg; }

private:
    std::string m_version;
    json::object m_appAssets;
    QHash<QString, QByteArray> m_svg;
    QHash<QString, QString> m_audio;
};

}  // namespace veltra
