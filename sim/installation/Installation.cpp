/*
 * Turns an installation record into a checked Installation and throws InstallationError at the
 * first problem, prefixed with the file, user, asset or component concerned. fromJson reads the
 * top-level members, then assets, components and users in that order. Only then does it check each
 * user's interface against the defined components and assets. Users naming the same interface file
 * share one parsed document, and makeInterfaceDocument adds a sorted componentIds list before
 * hashing, so the checksum covers that list.
 */
#include "sim/installation/Installation.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace veltra::sim {

namespace {

[[noreturn]] void fail(const std::string& origin, const std::string& problem) {
    throw InstallationError(origin + ": " + problem, json::object{{"origin", origin}});
}

std::string text(const json::object& o, std::string_view key, const std::string& origin, bool required = true,
                 std::string fallback = {}) {
    const json::value* v = o.if_contains(key);
    // An absent or null member gives the fallback when optional, but a present member of another
    // type fails even when optional.
    if (!v || v->is_null()) {
        if (required) fail(origin, "missing \"" + std::string(key) + "\"");
        return fallback;
    }
    if (!v->is_string()) fail(origin, "\"" + std::string(key) + "\" must be text");
    return std::string(asView(v->get_string()));
}

bool flag(const json::object& o, std::string_view key, bool fallback, const std::string& origin) {
    const json::value* v = o.if_contains(key);
    // Only an absent member takes the fallback; null fails like any other non-boolean.
    if (!v) return fallback;
    if (!v->is_bool()) fail(origin, "\"" + std::string(key) + "\" must be true or false");
    return v->get_bool();
}

const json::object& record(const json::object& o, std::string_view key, const std::string& origin) {
    const json::value* v = o.if_contains(key);
    if (!v || !v->is_object()) fail(origin, "\"" + std::string(key) + "\" must be a record");
    return v->get_object();
}

// A project id travels as one path segment of the signaling address.
bool isSafeProjectId(std::string_view id) {
    // One to 128 characters, each an ASCII letter, digit, '-', '_' or '.': "demo-1.0" passes,
    // "a/b" fails.
    return !id.empty() && id.size() <= 128 && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
               c == '.';
    });
}

QByteArray readFile(const QString& path, const std::string& origin) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) fail(origin, "cannot read " + path.toStdString());
    return file.readAll();
}

json::object readJsonObject(const QString& path, const std::string& origin) {
    const QByteArray bytes = readFile(path, origin);
    bool ok = false;
    json::value v = parseJsonOrNull(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), &ok);
    if (!ok || !v.is_object()) fail(origin, path.toStdString() + " is not a JSON record");
    return std::move(v.get_object());
}

QString resolve(const QString& baseDir, const std::string& relative) {
    const QString p = QString::fromStdString(relative);
    // Absolute paths, and every path when no base folder is given, stay as written; otherwise
    // "ui/main.json" under "/srv/inst" becomes "/srv/inst/ui/main.json".
    return QFileInfo(p).isAbsolute() || baseDir.isEmpty() ? p : QDir(baseDir).filePath(p);
}

void collectComponents(const json::object& nodes, StringSet& out) {
    for (const auto& [id, node] : nodes) {
        const json::object* n = node.if_object();
        // Nodes that are not records, lack a status record or have no non-empty text componentId
        // are skipped; the set keeps each id once, however many nodes name it.
        if (!n) continue;
        const json::value* status = n->if_contains("status");
        if (!status || !status->is_object()) continue;
        const json::value* component = status->get_object().if_contains("componentId");
        if (component && component->is_string() && !component->get_string().empty())
            out.emplace(asView(component->get_string()));
    }
}

SimUser readUser(const json::object& o, const QString& baseDir, const std::string& origin,
                 std::map<QString, std::shared_ptr<const InterfaceDocument>>& documents) {
    SimUser user;
    user.name = text(o, "name", origin);
    const std::string where = origin + " user " + user.name;
    user.label = text(o, "label", where, false, user.name);
    user.enabled = flag(o, "enabled", true, where);
    user.active = flag(o, "active", true, where);
    const std::string auth = text(o, "deviceAuthorization", where, false, "granted");
    if (auth == "granted")
        user.deviceAuthorization = SimUser::DeviceAuthorization::Granted;
    else if (auth == "pending")
        user.deviceAuthorization = SimUser::DeviceAuthorization::Pending;
    else
        fail(where, "deviceAuthorization must be \"granted\" or \"pending\"");
    // A grantedDevices that is not a list, and entries in it that are not text, are ignored
    // without an error.
    if (const json::value* granted = o.if_contains("grantedDevices"); granted && granted->is_array())
        for (const json::value& d : granted->get_array())
            if (d.is_string()) user.grantedDevices.emplace(asView(d.get_string()));
    user.pinHash = text(o, "pinHash", where, false);
    if (o.contains("pin")) fail(where, "a PIN is stored only as \"pinHash\" (see sim/README.md)");
    // A user named "guest" without interfaceId gets "guest-interface".
    user.interfaceId = text(o, "interfaceId", where, false, user.name + "-interface");
    user.footerContent = text(o, "footerContent", where, false, "{}");
    if (const json::value* s = o.if_contains("settings"); s && s->is_object()) user.settings = s->get_object();

    // An inline interfaceDocument is used in preference to interface and is built for this user
    // alone, so its errors name the user.
    if (const json::value* inline_ = o.if_contains("interfaceDocument")) {
        if (!inline_->is_object()) fail(where, "\"interfaceDocument\" must be a record");
        user.interface = makeInterfaceDocument(inline_->get_object(), where);
    } else {
        const QString path = resolve(baseDir, text(o, "interface", where));
        // The cache is keyed by absolute file path, so users naming the same file share one
        // document, and its errors name that path.
        auto& cached = documents[QFileInfo(path).absoluteFilePath()];
        if (!cached) cached = makeInterfaceDocument(readJsonObject(path, where), path.toStdString());
        user.interface = cached;
    }
    return user;
}

}  // namespace

std::string documentMd5(const json::object& document) {
    // The hash covers exactly the text json::serialize produces, so any change to that text
    // changes the checksum.
    const std::string compact = json::serialize(document);
    return QCryptographicHash::hash(QByteArray::fromRawData(compact.data(), static_cast<qsizetype>(compact.size())),
                                    QCryptographicHash::Md5)
        .toHex()
        .toStdString();
}

std::shared_ptr<const InterfaceDocument> makeInterfaceDocument(json::object document, const std::string& origin) {
    // All three shape checks run before anything is collected: config and assets must be records,
    // and widgetNodes a non-empty record.
    if (!document.contains("config") || !document.at("config").is_object())
        fail(origin, "an interface document needs a \"config\" record");
    const json::value* nodes = document.if_contains("widgetNodes");
    if (!nodes || !nodes->is_object() || nodes->get_object().empty())
        fail(origin, "an interface document needs a non-empty \"widgetNodes\" record");
    const json::value* assets = document.if_contains("assets");
    if (!assets || !assets->is_object()) fail(origin, "an interface document needs an \"assets\" record");

    auto doc = std::make_shared<InterfaceDocument>();
    collectComponents(nodes->get_object(), doc->components);
    // An existing componentIds is kept as given; otherwise nodes naming "lamp", "blind", "lamp"
    // add ["blind", "lamp"]. It is added before the md5 so the checksum matches the document as
    // served.
    if (!document.contains("componentIds")) {
        json::array ids;
        std::vector<std::string> sorted(doc->components.begin(), doc->components.end());
        std::sort(sorted.begin(), sorted.end());
        for (const std::string& id : sorted) ids.emplace_back(id);
        document["componentIds"] = std::move(ids);
    }
    doc->md5 = documentMd5(document);
    doc->document = std::move(document);
    return doc;
}

QString Installation::samplePath() { return QStringLiteral(VELTRA_SIM_DATA_DIR "/installation.json"); }

std::shared_ptr<Installation> Installation::load(const QString& path) {
    const std::string origin = path.toStdString();
    return fromJson(readJsonObject(path, origin), QFileInfo(path).absolutePath());
}

std::shared_ptr<Installation> Installation::fromJson(const json::object& o, const QString& baseDir) {
    // Without a base folder, errors are prefixed "installation"; with one, by that folder, which
    // load sets to the file's folder.
    const std::string origin = baseDir.isEmpty() ? std::string("installation") : baseDir.toStdString();
    auto inst = std::make_shared<Installation>();
    inst->project = text(o, "project", origin);
    if (!isSafeProjectId(inst->project))
        fail(origin, "the project id may hold only letters, digits, \"-\", \"_\" and \".\"");
    inst->name = text(o, "name", origin, false, inst->project);
    if (const json::value* v = o.if_contains("apiVersion")) {
        if (!v->is_number()) fail(origin, "\"apiVersion\" must be a number");
        // apiVersion must be a JSON number and is truncated, so 3.9 gives 3; when absent it stays
        // 3.
        inst->apiVersion = static_cast<int>(v->to_number<double>());
    }
    inst->buildTime = text(o, "buildTime", origin, false, "2024-01-01T00:00:00.000Z");
    if (o.contains("serverInfo")) inst->serverInfo = record(o, "serverInfo", origin);
    if (o.contains("features")) {
        inst->features = record(o, "features", origin);
        for (const auto& [name, value] : inst->features)
            if (!value.is_bool()) fail(origin, "feature \"" + std::string(name) + "\" must be true or false");
    }

    if (const json::value* assets = o.if_contains("assets")) {
        if (!assets->is_object()) fail(origin, "\"assets\" must be a record");
        for (const auto& [id, entry] : assets->get_object()) {
            const std::string where = origin + " asset " + std::string(id);
            if (!entry.is_object()) fail(where, "must be a record");
            const json::object& a = entry.get_object();
            // type defaults to image. Bytes come from inline base64 when present, else from file
            // resolved against baseDir, and an asset with no bytes is refused.
            SimAsset asset{std::string(id), text(a, "type", where, false, "image"), {}};
            if (a.contains("base64")) {
                const std::string b64 = text(a, "base64", where);
                asset.bytes = QByteArray::fromBase64(QByteArray::fromStdString(b64));
            } else {
                asset.bytes = readFile(resolve(baseDir, text(a, "file", where)), where);
            }
            if (asset.bytes.isEmpty()) fail(where, "is empty");
            inst->assets.emplace(asset.id, std::move(asset));
        }
    }

    std::set<std::string> componentIds;
    if (const json::value* components = o.if_contains("components")) {
        if (!components->is_array()) fail(origin, "\"components\" must be a list");
        for (const json::value& entry : components->get_array()) {
            if (!entry.is_object()) fail(origin, "every component must be a record");
            const json::object& c = entry.get_object();
            ComponentDefinition def;
            def.id = text(c, "id", origin);
            const std::string where = origin + " component " + def.id;
            // The insert both detects a repeated id and records it for the interface checks
            // further down.
            if (!componentIds.insert(def.id).second) fail(where, "appears twice");
            def.kind = text(c, "kind", where);
            def.name = text(c, "name", where, false, def.id);
            // Absent value and config become null; a sim that is not a record is ignored.
            def.value = c.contains("value") ? c.at("value") : json::value(nullptr);
            def.config = c.contains("config") ? c.at("config") : json::value(nullptr);
            if (const json::value* s = c.if_contains("sim"); s && s->is_object()) def.sim = s->get_object();
            inst->components.push_back(std::move(def));
        }
    }

    std::map<QString, std::shared_ptr<const InterfaceDocument>> documents;
    const json::value* users = o.if_contains("users");
    if (!users || !users->is_array() || users->get_array().empty()) fail(origin, "\"users\" must be a non-empty list");
    for (const json::value& entry : users->get_array()) {
        if (!entry.is_object()) fail(origin, "every user must be a record");
        SimUser user = readUser(entry.get_object(), baseDir, origin, documents);
        // Checked before push_back, so user() searches only earlier entries and a repeated name is
        // reported.
        if (inst->user(user.name)) fail(origin, "user " + user.name + " appears twice");
        inst->users.push_back(std::move(user));
    }

    // Runs after every user is read; each user's document is checked, even when shared with
    // another user.
    for (const SimUser& user : inst->users) {
        const InterfaceDocument& doc = *user.interface;
        for (const std::string& id : doc.components)
            if (!componentIds.count(id))
                fail(origin, "the interface of " + user.name + " uses component " + id + ", which is not defined");
        // assets is known to be a record because makeInterfaceDocument checked it; only the keys
        // of its map member are checked, and a missing or non-record map passes.
        const json::value* map = doc.document.at("assets").get_object().if_contains("map");
        if (map && map->is_object())
            for (const auto& [id, asset] : map->get_object())
                if (!inst->assets.count(std::string_view(id)))
                    fail(origin, "the interface of " + user.name + " names asset " + std::string(id) +
                                     ", which the installation lacks");
    }
    return inst;
}

SimUser* Installation::user(std::string_view userName) {
    for (SimUser& u : users)
        if (u.name == userName) return &u;
    return nullptr;
}

const SimUser* Installation::user(std::string_view userName) const {
    return const_cast<Installation*>(this)->user(userName);
}

}  // namespace veltra::sim
