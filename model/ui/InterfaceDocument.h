#pragma once
// The document side of a user's interface: its configuration, the node map kept as
// received (for export) and the asset list, read from the server's answer, the saved
// copy or a demo file.
#include "core/Json.h"
#include "model/ui/DocumentParser.h"

#include <QString>

#include <memory>
#include <string>

namespace veltra {

enum class DocumentSource { Server, Cache, Demo };

class InterfaceDocument {
public:
    InterfaceDocument();

    // The defaults under every document's config (createTimestamp: now).
    static json::object defaultConfig();

    // Refuses (InvalidUserInterfaceVersionError with found and required) a document
    // whose config.version ("0.0.0" when missing) is below the minimum; a version that
    // is not a semantic version fails the load as well.
    static void checkVersion(const json::value& documentConfig, DocumentSource source);

    // Reads a demo file: MissingUserInterfaceError when it cannot be read or is not JSON.
    static json::value readDemoFile(const QString& path);

    // Checks the document, merges its config over the defaults and parses its node map.
    // The document is kept as received (not copied): the forest points into it. On any
    // failure the previous configuration and document stay as they were.
    ParsedForest load(std::shared_ptr<const json::value> document, DocumentSource source);
    ParsedForest load(json::value document, DocumentSource source);

    const json::object& config() const { return m_config; }
    // Deep-merges cfg over the current configuration.
    void setConfig(const json::object& cfg);
    std::string style() const;
    // The node map as received (empty before the first load).
    const json::object& sourceMap() const;
    const json::value& assets() const;
    DocumentSource source() const { return m_source; }

    // {config, widgetNodes}: the node map exactly as the last load received it.
    json::object toJSON() const;

private:
    json::object m_config;
    std::shared_ptr<const json::value> m_document;
    DocumentSource m_source = DocumentSource::Server;
};

}  // namespace veltra
