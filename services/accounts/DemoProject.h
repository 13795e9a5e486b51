#pragma once
// The demo projects that ship with the program: one interface document per style, read
// by a demo login instead of asking a server.
#include "core/Json.h"

#include <QString>

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace veltra {

// "classic" for the classic style; every other style shows the map document.
std::string demoProjectStyle(std::string_view accountType);
// The application asset key of a style's document: demo-project-classic or demo-project-map.
std::string demoProjectKey(std::string_view style);

// Reads the document of a style ("classic" or "map"). Fails with
// MissingUserInterfaceError "Missing demo project json!" when it cannot be located and
// "Missing demo project!" (after user:login:demo:json:invalid) when it is not a JSON object.
using DemoDocumentSource = std::function<json::value(const std::string& style)>;

// The packaged documents: the key's path in the packaged application asset map.
DemoDocumentSource packagedDemoDocuments();
// Documents read from files, by style (tests, deployments).
DemoDocumentSource demoDocumentFiles(std::map<std::string, QString> pathsByStyle);

}  // namespace veltra
