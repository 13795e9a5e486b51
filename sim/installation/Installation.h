#pragma once
// The installation a simulated server runs: its project, users, features, server
// information, one interface document per user, the pictures those documents name,
// and the components with their starting state.
//
// Read from an installation file (JSON; sim/data/installation.json is the sample) or
// built in memory by tests and benchmarks. Everything is checked while loading, so a
// running server never meets a half-valid installation.
#include "core/Errors.h"
#include "core/Json.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

namespace veltra::sim {

VELTRA_DECLARE_ERROR(InstallationError, BasicError);

// Hashing that finds std::string keys by string_view, without a copy.
struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
using StringSet = std::unordered_set<std::string, StringHash, std::equal_to<>>;

// An interface document as served: the record, its checksum and its components.
struct InterfaceDocument {
    json::object document;                       // {config, widgetNodes, assets, componentIds}
    std::string md5;                             // of its compact JSON text (`voskUiMd5`)
    StringSet components;  // every status.componentId of its nodes
};

struct SimUser {
    enum class DeviceAuthorization { Granted, Pending };

    std::string name;
    std::string label;
    bool enabled = true;
    bool active = true;
    // Granted: every device may log in. Pending: a device waits until it is granted
    // (grantedDevices, or the control command authorizeDevice).
    DeviceAuthorization deviceAuthorization = DeviceAuthorization::Granted;
    std::set<std::string> grantedDevices;
    // The PIN asked at login, as a salted PBKDF2 digest (PinHash); empty: no PIN.
    std::string pinHash;
    std::string interfaceId;
    std::string footerContent = "{}";  // voskFooterContent (JSON text)
    json::object settings;             // further members of the userData answer
    std::shared_ptr<const InterfaceDocument> interface;

    bool requirePassword() const { return !pinHash.empty(); }
};

struct SimAsset {
    std::string id;
    std::string type;  // "svg", "image", ...
    QByteArray bytes;
};

struct ComponentDefinition {
    std::string id;
    std::string kind;  // "switch", "dimmer", "shutter", ... (ComponentFactory)
    std::string name;
    json::value value;
    json::value config;  // null: none
    json::object sim;    // behaviour parameters, never sent to clients
};

class Installation {
public:
    // Reads an installation file; paths inside it are relative to its folder.
    // InstallationError names the file and the problem.
    static std::shared_ptr<Installation> load(const QString& path);
    // An installation from its JSON form; documents and assets may be given inline
    // ("interfaceDocument", "base64") or as files relative to baseDir.
    static std::shared_ptr<Installation> fromJson(const json::object& record, const QString& baseDir = {});
    // The sample installation shipped with the simulator.
    static QString samplePath();

    std::string project;
    std::string name;
    int apiVersion = 3;
    std::string buildTime;
    json::object serverInfo;  // publicIp, localJanusAddress, remoteJanusAddress, ...
    json::object features;    // named booleans
    std::vector<SimUser> users;
    std::map<std::string, SimAsset, std::less<>> assets;
    std::vector<ComponentDefinition> components;

    SimUser* user(std::string_view userName);
    const SimUser* user(std::string_view userName) const;
};

// MD5 (hex) of a document's compact JSON text.
std::string documentMd5(const json::object& document);
// Builds the served form of a document: checks its shape, collects its components.
std::shared_ptr<const InterfaceDocument> makeInterfaceDocument(json::object document, const std::string& origin);

}  // namespace veltra::sim
