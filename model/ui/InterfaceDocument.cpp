/*
 * Holds a loaded interface document and its configuration, and guards loading. load requires an
 * object with a non-empty widgetNodes map, plus assets for server answers, checks the config
 * version, then parses the node map into a forest. The document is held by shared pointer because
 * the forest's views and pointers refer into its node map. The config, document and source are
 * replaced only when parsing succeeds, and the accessors read the node map, assets and style back
 * from what was kept.
 */
#include "model/ui/InterfaceDocument.h"

#include "core/Clock.h"
#include "core/Config.h"
#include "core/DeepMerge.h"
#include "core/SemVer.h"
#include "core/log/Log.h"
#include "model/ui/UiErrors.h"

#include <QFile>

namespace veltra {
namespace {

const char* outdatedMessage(DocumentSource source) {
    switch (source) {
    case DocumentSource::Server: return "Outdated server user interface!";
    case DocumentSource::Cache: return "Outdated cache user interface!";
    case DocumentSource::Demo: return "Outdated demo user interface!";
    }
    // Reached only for a value outside the three enumerators.
    return "";
}

bool nonEmptyObject(const json::value* v) { return v && v->is_object() && !v->as_object().empty(); }

}  // namespace

InterfaceDocument::InterfaceDocument() : m_config(defaultConfig()) {}

json::object InterfaceDocument::defaultConfig() {
    return json::object{{"style", "classic"},
                        {"version", CONFIG.string("voskUserInterfaceMinVersion")},
                        {"name", ""},
                        {"createTimestamp", clock().nowMs()},
                        {"userAgent", "app-veltra-1.25.2-unknown"},
                        {"deviceType", "generic-device"}};
}

void InterfaceDocument::checkVersion(const json::value& documentConfig, DocumentSource source) {
    const std::string required = CONFIG.string("voskUserInterfaceMinVersion");
    std::string found = "0.0.0";
    if (documentConfig.is_object())
        if (auto* v = documentConfig.as_object().if_contains("version"); v && v->is_string())
            found = std::string(asView(v->as_string()));
    // No value means the versions could not be compared, and that fails as an invalid version. A
    // positive order means the required version is above the found one. For example, required
    // "2.1.0" against found "2.0.5" throws, while equal versions pass.
    auto order = compareVersions(required, found);
    if (!order)
        throw UserInterfaceError(BasicError::withDetail("Invalid user interface version", found),
                                 {{"found", found}, {"required", required}});
    if (*order > 0) {
        InvalidUserInterfaceVersionError error(outdatedMessage(source), {{"found", found}, {"required", required}});
        // Only cache loads log the error before throwing it.
        if (source == DocumentSource::Cache) Log::error("user:login:interface:cache:version:error", error.toJSON());
        throw error;
    }
}

json::value InterfaceDocument::readDemoFile(const QString& path) {
    QFile file(path);
    // Failing to open the file and failing to parse it throw different messages; only a parse
    // failure is logged, with the path.
    if (!file.open(QIODevice::ReadOnly)) throw MissingUserInterfaceError("Missing demo project json!");
    const QByteArray bytes = file.readAll();
    bool ok = false;
    json::value doc = parseJsonOrNull(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), &ok);
    if (!ok) {
        Log::error("user:login:demo:json:invalid", json::object{{"path", path.toStdString()}});
        throw MissingUserInterfaceError("Missing demo project!");
    }
    return doc;
}

ParsedForest InterfaceDocument::load(json::value document, DocumentSource source) {
    return load(std::make_shared<const json::value>(std::move(document)), source);
}

ParsedForest InterfaceDocument::load(std::shared_ptr<const json::value> document, DocumentSource source) {
    // The error type depends on the source: demo loads get MissingUserInterfaceError, all others
    // UserInterfaceEmptyError.
    if (!document || !document->is_object()) {
        if (source == DocumentSource::Demo) throw MissingUserInterfaceError("Missing demo project!");
        throw UserInterfaceEmptyError("Missing user interface!");
    }
    const json::object& doc = document->as_object();
    const json::value* nodes = doc.if_contains("widgetNodes");
    const json::value* assets = doc.if_contains("assets");
    // Server answers must also carry an assets member, of any type; cache and demo documents may
    // omit it.
    if (!nonEmptyObject(nodes) || (source == DocumentSource::Server && !assets)) {
        throw UserInterfaceEmptyError("Missing user interface content!",
                                      {{"assets", assets ? *assets : json::value()}, {"userInterface", *document}});
    }
    const json::value docConfig = doc.contains("config") ? doc.at("config") : json::value();
    // Runs before any member changes, so a refused version leaves the previous state untouched.
    checkVersion(docConfig, source);

    // m_config is replaced before parsing and restored in the catch. m_document and m_source are
    // set only after parseForest returns, so a failed parse leaves them as they were.
    json::object previousConfig = m_config;
    try {
        json::object cfg = defaultConfig();
        if (docConfig.is_object()) mergeInto(cfg, docConfig.as_object());
        m_config = std::move(cfg);
        ParsedForest forest = DocumentParser::parseForest(nodes->as_object());
        m_document = std::move(document);
        m_source = source;
        return forest;
    } catch (const std::exception& e) {
        m_config = std::move(previousConfig);
        // document is still held here, because it is only moved after parsing has succeeded.
        if (source == DocumentSource::Server)
            Log::error("user:login:interface:online:parse:error",
                       json::object{{"error", e.what()}, {"userInterface", *document}});
        // Demo failures replace the caught exception with a generic one, while other sources
        // rethrow it unchanged. Only exceptions derived from std::exception are caught.
        if (source == DocumentSource::Demo) throw UserInterfaceError("Failed to create demo user interface!");
        throw;
    }
}

const json::object& InterfaceDocument::sourceMap() const {
    static const json::object empty;
    if (!m_document) return empty;
    // as_object holds because load only keeps documents that are objects.
    auto* nodes = m_document->as_object().if_contains("widgetNodes");
    return nodes && nodes->is_object() ? nodes->as_object() : empty;
}

const json::value& InterfaceDocument::assets() const {
    static const json::value empty = json::object();
    if (!m_document) return empty;
    auto* a = m_document->as_object().if_contains("assets");
    // An empty object stands in when no document is loaded or it has no assets member.
    return a ? *a : empty;
}

// Nested objects merge member by member, and other values in cfg replace the current ones.
void InterfaceDocument::setConfig(const json::object& cfg) { m_config = deepMerge(m_config, cfg); }

std::string InterfaceDocument::style() const {
    auto* s = m_config.if_contains("style");
    // Falls back to "classic" when style is missing or not a string.
    return s && s->is_string() ? std::string(asView(s->as_string())) : "classic";
}

json::object InterfaceDocument::toJSON() const { return {{"config", m_config}, {"widgetNodes", sourceMap()}}; }

}  // namespace veltra
