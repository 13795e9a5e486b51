/*
 * Resolves a demo style to its interface document and fails when the document cannot be found or
 * is not a JSON object. There are two sources. One looks up a path in the packaged asset map. The
 * other looks up a path in a caller-given map of files. Both normalise the style with
 * demoProjectStyle and pass through readDocument, so a missing path and a malformed document raise
 * the same errors whichever source is used.
 */
#include "services/accounts/DemoProject.h"

#include "core/log/Log.h"
#include "model/ui/InterfaceDocument.h"
#include "model/ui/UiErrors.h"

#include <QFile>

namespace veltra {

namespace {

// The packaged application asset map (key → front-end path) and where a path is stored.
const QString kAssetMap = QStringLiteral(":/Veltra/assets/app-assets.json");
const QString kResourceRoot = QStringLiteral(":/Veltra");

// Reads and parses the asset map again on every call. Any failure gives an empty QString, which
// readDocument reports as the missing-json error: the resource will not open, the JSON does not
// parse, the map is not an object, or the entry is absent, not a string or empty. For example, an
// entry "/ui/map.json" becomes ":/Veltra/ui/map.json".
QString packagedPath(const std::string& key) {
    QFile file(kAssetMap);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    bool ok = false;
    const json::value map = parseJsonOrNull(std::string_view(bytes.constData(), std::size_t(bytes.size())), &ok);
    const json::value* path = ok && map.is_object() ? map.get_object().if_contains(key) : nullptr;
    if (!path || !path->is_string() || path->get_string().empty()) return {};
    return kResourceRoot + QString::fromUtf8(path->get_string().data(), qsizetype(path->get_string().size()));
}

json::value readDocument(const QString& path) {
    if (path.isEmpty()) throw MissingUserInterfaceError("Missing demo project json!");
    json::value document = InterfaceDocument::readDemoFile(path);
    if (!document.is_object()) {
        Log::error("user:login:demo:json:invalid", json::object{{"path", path.toStdString()}});
        throw MissingUserInterfaceError("Missing demo project!");
    }
    return document;
}

}  // namespace

// The comparison is exact and case-sensitive, so "Classic", an empty string and any other type all
// give "map".
std::string demoProjectStyle(std::string_view accountType) { return accountType == "classic" ? "classic" : "map"; }

// The style is normalised first, so only two keys can result, even for an unknown style.
std::string demoProjectKey(std::string_view style) { return "demo-project-" + demoProjectStyle(style); }

DemoDocumentSource packagedDemoDocuments() {
    return [](const std::string& style) { return readDocument(packagedPath(demoProjectKey(style))); };
}

DemoDocumentSource demoDocumentFiles(std::map<std::string, QString> pathsByStyle) {
    return [paths = std::move(pathsByStyle)](const std::string& style) {
        // The lookup uses the normalised style, so the map's keys must be "classic" or "map". A
        // style with no entry reads an empty path and fails as missing json.
        const auto it = paths.find(demoProjectStyle(style));
        return readDocument(it == paths.end() ? QString() : it->second);
    };
}

}  // namespace veltra
