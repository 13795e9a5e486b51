// Debounced writers, restore at start, the saved interface at login, secrets kept out of
// the store, and the exported account list.
#include "core/Clock.h"
#include "core/LoginCode.h"
#include "core/events/EventBus.h"
#include "core/log/Logs.h"
#include "services/persistence/InterfaceCache.h"
#include "services/persistence/MemoryKeyValueStore.h"
#include "services/persistence/ModelPersistence.h"
#include "services/persistence/SessionRestore.h"
#include "services/persistence/UserListFile.h"

#include <QtTest>

using namespace veltra;

namespace {

// Forwards every call to an in-memory store and counts writes per key, so tests can see how often
// a debounced writer actually reached storage; flush does nothing here.
class CountingStore final : public KeyValueStore {
public:
    bool open(QString*) override { return inner.open(nullptr); }
    bool isOpen() const override { return inner.isOpen(); }
    StoredEntry read(std::string_view key) override { return inner.read(key); }
    void write(std::string key, std::string text) override {
        ++writes[key];
        inner.write(std::move(key), std::move(text));
    }
    void clear() override { inner.clear(); }
    std::vector<std::string> keysEndingWith(std::string_view suffix) override { return inner.keysEndingWith(suffix); }
    void flush() override {}
    QString medium() const override { return QStringLiteral("counting"); }
    // Read through operator[], so a key that was never written counts as 0.
    std::map<std::string, int> writes;
    MemoryKeyValueStore inner;
};

// Persistence source answering from plain fields and maps that each test fills in before
// triggering writes.
struct FakeSource final : PersistenceSource {
    json::object settings{{"config", {{"hapticLevel", 1}}}};
    std::optional<std::string> active;
    std::map<std::string, json::object> nodes;
    std::map<std::string, std::string> interfaces;
    // Carries a "Settings" entry on purpose: the first test checks that app.json is written
    // without it. The active user id is null when none is set.
    json::object modelRecord() const override {
        return {{"deviceId", "dev"}, {"Settings", "dropped"},
                {"Users", {{"config", {{"activeUserId", active ? json::value(*active) : nullptr}}}}}};
    }
    json::object settingsRecord() const override { return settings; }
    // Each list entry keeps only id and config, while userNode returns the node without config, so
    // one account is split between the list file and its own user file.
    json::array userList() const override {
        json::array list;
        for (const auto& [id, node] : nodes) list.push_back(json::object{{"id", id}, {"config", node.at("config")}});
        return list;
    }
    std::optional<std::string> activeUserId() const override { return active; }
    std::optional<json::object> userNode(const std::string& id) const override {
        auto it = nodes.find(id);
        if (it == nodes.end()) return std::nullopt;
        json::object node = it->second;
        node.erase("config");
        return node;
    }
    std::optional<InterfaceSnapshot> userInterface(const std::string& id) const override {
        auto it = interfaces.find(id);
        if (it == interfaces.end()) return std::nullopt;
        // The checksum "md5-" + id is what the cache tests pass as the expected value, so "md5-u"
        // is a match for user "u".
        return InterfaceSnapshot{"md5-" + id, std::make_shared<const std::string>(it->second), std::nullopt};
    }
    // Any id yields an asset record, so an asset file is written for every account that gets a
    // user write.
    std::optional<json::object> userAssets(const std::string& id) const override {
        return json::object{{"id", id}, {"assets", {{"map", json::object{}}}}};
    }
};

// The virtual clock lets advance() fire debounce timers; storage owns the counting store through
// the unique_ptr while the raw pointer keeps access to its counts. persistence is declared last
// because it refers to storage, secrets and source.
struct Rig {
    ScopedVirtualClock time;
    CountingStore* counting = new CountingStore;
    LocalStorage storage{std::unique_ptr<KeyValueStore>(counting)};
    MemorySecretStore secrets;
    FakeSource source;
    EventBus bus;
    ModelPersistence persistence{storage, secrets, source};
    // The store is initialised before the persistence starts following bus topics.
    Rig() {
        storage.init();
        persistence.followTopics(bus);
    }
    json::value read(const std::string& key) { return storage.readValue(key, "test"); }
};

// Login text with fixed version, app and house fields; each user id gives a distinct code.
std::string code(const std::string& user) { return LoginCode{"2.0.0", "app", "house", user}.text(); }

// Counts interface downloads so the cache test can tell a download from reuse of the stored
// document; every load resolves at once.
class FakeDownload final : public LoginLoader {
public:
    int downloads = 0;
    PCancelable<void> loadInterface(const LoginLoadContext&) override {
        ++downloads;
        return PCancelable<void>::resolved();
    }
    PCancelable<void> loadBehaviors(const LoginLoadContext&) override { return PCancelable<void>::resolved(); }
    PCancelable<void> loadAdditionalData(const LoginLoadContext&) override { return PCancelable<void>::resolved(); }
};

}  // namespace

class TestPersistModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tenChangesGiveOneWrite();
    void quitWithinDebounceStillWrites();
    void pendingUserWriteFollowsItsAccount();
    void removingAnAccountWritesNullToItsFiles();
    void interfaceTextKeepsSecretsOut();
    void firstStartMakesDeviceIdAndNextKeepsIt();
    void restoreReportsCorruptEntryAndRestoresRest();
    void restoreIgnoresFileOfUnlistedAccount();
    void restoreRebuildsActiveAccountAndHonoursSettings_data();
    void restoreRebuildsActiveAccountAndHonoursSettings();
    void cachedInterfaceReusedOnlyWhenChecksumMatches_data();
    void cachedInterfaceReusedOnlyWhenChecksumMatches();
    void userListImportValidatesEntries();
};

// Changes come 20 ms apart, so a debounce that restarts on each change never expires in the loop:
// 200 ms after the first change nothing is written, and 250 ms after the last there is exactly one
// write for all ten.
void TestPersistModel::tenChangesGiveOneWrite() {
    Rig rig;
    for (int i = 0; i < 10; ++i) {
        rig.bus.publish("settings:set", json::object{{"i", i}});
        rig.time.clock.advance(20);
    }
    QCOMPARE(rig.counting->writes["appSettings.json"], 0);
    rig.time.clock.advance(250);
    QCOMPARE(rig.counting->writes["appSettings.json"], 1);
    // The record is built when the writer runs.
    rig.source.settings = {{"config", {{"theme", "last"}}}};
    rig.bus.publish("settings:set");
    rig.time.clock.advance(250);
    QCOMPARE(rig.read("appSettings.json").at("config").at("theme").as_string(), "last");
    // app.json is built from modelRecord, which includes "Settings"; the check shows the writer
    // leaves that key out.
    rig.bus.publish("model:ready");
    rig.time.clock.advance(250);
    QVERIFY(!rig.read("app.json").as_object().contains("Settings"));
}

// After 100 ms the user writes are still pending; emitting aboutToQuit after
// flushOnApplicationQuit writes the user, list and asset entries at once.
void TestPersistModel::quitWithinDebounceStillWrites() {
    Rig rig;
    rig.source.active = "u1";
    rig.source.nodes["u1"] = {{"config", {{"qrCode", code("u1")}}}, {"interfaceId", "i"}};
    rig.bus.publish("user:ready", json::object{{"id", "u1"}});
    rig.time.clock.advance(100);
    QVERIFY(rig.persistence.hasPendingWrites());
    rig.persistence.flushOnApplicationQuit();
    // The {} builds the private-signal tag that aboutToQuit requires, so the test can emit it
    // directly.
    Q_EMIT QCoreApplication::instance()->aboutToQuit({});
    QVERIFY(!rig.persistence.hasPendingWrites());
    QCOMPARE(rig.read("u1-user.json").at("interfaceId").as_string(), "i");
    QCOMPARE(rig.read("userList.list").at("list").as_array().size(), std::size_t(1));
    QCOMPARE(rig.read("u1-userAssets.json").at("id").as_string(), "u1");
}

// The write for account "a" is still pending when the active account switches; it is stored under
// "a" right away, and even 1000 ms later no file is written for "b".
void TestPersistModel::pendingUserWriteFollowsItsAccount() {
    Rig rig;
    rig.source.active = "a";
    rig.source.nodes["a"] = {{"config", json::object{}}, {"interfaceId", "ia"}};
    rig.source.nodes["b"] = {{"config", json::object{}}, {"interfaceId", "ib"}};
    rig.bus.publish("session:storage:set:response");
    rig.source.active = "b";
    rig.bus.publish("users:active", json::object{{"id", "b"}});
    QCOMPARE(rig.read("a-user.json").at("interfaceId").as_string(), "ia");
    rig.time.clock.advance(1000);
    QVERIFY(rig.read("b-user.json").is_null());
}

// save and flush create the three files of "u"; the user:ready write scheduled before the removal
// must not bring them back once its delay has passed.
void TestPersistModel::removingAnAccountWritesNullToItsFiles() {
    Rig rig;
    rig.source.active = "u";
    rig.source.nodes["u"] = {{"config", json::object{}}};
    rig.source.interfaces["u"] = R"({"config":{},"widgetNodes":[]})";
    rig.persistence.save();
    rig.storage.flush();
    QVERIFY(rig.read("u-userInterface.json").is_object());
    rig.bus.publish("user:ready", json::object{{"id", "u"}});  // pending writes must not revive the files
    rig.bus.publish("users:remove", json::object{{"id", "u"}});
    rig.time.clock.advance(6000);
    rig.storage.flush();
    for (const char* key : {"u-user.json", "u-userInterface.json", "u-userAssets.json"}) {
        // Removal leaves each file holding the text "null", not deleting it.
        QCOMPARE(rig.storage.getItem(key).text, std::string("null"));
    }
}

// A non-empty password is kept out of the stored text, while an empty one is stored as is; the
// stored text alone cannot restore the secret.
void TestPersistModel::interfaceTextKeepsSecretsOut() {
    Rig rig;
    rig.source.active = "u";
    rig.source.interfaces["u"] =
        R"({"config":{},"widgetNodes":[{"id":"n1","password":"1234"},{"id":"n2","password":""}]})";
    rig.persistence.triggerForUser(ModelPersistence::Entry::UserInterface, "u");
    rig.time.clock.advance(250);
    rig.storage.flush();
    QCoreApplication::processEvents();  // the worker hands the secrets back
    const std::string text = rig.storage.getItem("u-userInterface.json").text;
    QVERIFY(text.find("1234") == std::string::npos);
    QVERIFY(text.find(R"("password":"")") != std::string::npos);
    bool done = false;
    // The checksum matches the source's, and with the run's secret records the read is a Hit with
    // the password put back; then runs before returning, as done shows.
    readCachedInterface(rig.storage, rig.persistence.secretRecords(), "u", "md5-u").then([&](const CachedInterface& c) {
        QVERIFY(c.status == CachedInterface::Status::Hit);
        QCOMPARE(c.ui.at("widgetNodes").at(0).at("password").as_string(), "1234");
        done = true;
    });
    QVERIFY(done);
    // Secrets lost with the run: the document is only good for display.
    MemorySecretStore empty;
    SecretRecords none(empty);
    // The same stored text read with an empty secret store reports SecretsMissing.
    readCachedInterface(rig.storage, none, "u", "md5-u").then([&](const CachedInterface& c) {
        QVERIFY(c.status == CachedInterface::Status::SecretsMissing);
    });
}

// The first restore on empty storage creates a device id with a fixed prefix; the second finds and
// returns the same id, so the first one was stored.
void TestPersistModel::firstStartMakesDeviceIdAndNextKeepsIt() {
    Rig rig;
    SecretRecords secrets(rig.secrets);
    std::string first;
    restoreData(rig.storage, secrets, {}).then([&](const RestoredSession& s) {
        QVERIFY(s.empty && s.deviceIdCreated);
        first = s.deviceId;
    });
    // rfind at position 0 is a prefix test.
    QVERIFY(first.rfind("app-veltra-1.25.2-", 0) == 0);
    restoreData(rig.storage, secrets, {}).then([&](const RestoredSession& s) {
        QVERIFY(!s.deviceIdCreated);
        QCOMPARE(s.deviceId, first);
    });
}

// The corrupt settings entry yields empty settings while device id, active user and the user
// record are still restored; the record merges the list config with the fields of u-user.json.
void TestPersistModel::restoreReportsCorruptEntryAndRestoresRest() {
    Rig rig;
    SecretRecords secrets(rig.secrets);
    rig.storage.setItemText("appSettings.json", "{not json");
    rig.storage.setItem("app.json", json::object{{"deviceId", "d"}, {"appVersion", "1.2.0"},
                                                 {"Users", {{"config", {{"activeUserId", "u"}}}}}});
    rig.storage.setItem("userList.list", json::object{{"list", json::array{json::object{{"id", "u"}, {"config", {{"qrCode", "c"}}}}}}});
    rig.storage.setItem("u-user.json", json::object{{"id", "u"}, {"interfaceId", "iface"}});
    bool done = false;
    restoreData(rig.storage, secrets, {}).then([&](const RestoredSession& s) {
        QVERIFY(s.settings.empty());
        QCOMPARE(s.deviceId, std::string("d"));
        QCOMPARE(*s.activeUserId, std::string("u"));
        QCOMPARE(s.users.size(), std::size_t(1));
        QCOMPARE(s.users[0].at("interfaceId").as_string(), "iface");
        QCOMPARE(s.users[0].at("config").at("qrCode").as_string(), "c");
        done = true;
    });
    QVERIFY(done);
}

// A per-user file that names another account, or whose account is not listed at all, is
// reported and left out; the listed record and the other accounts' files are restored.
void TestPersistModel::restoreIgnoresFileOfUnlistedAccount() {
    // The logger is swapped in to capture the report lines, flushed before they are searched and
    // reset to null so later tests do not write into the destroyed Logs.
    Rig rig;
    SecretRecords secrets(rig.secrets);
    Logs logs;
    std::string dump;
    logs.setConsoleSink([&](LogLvl, std::string_view line, std::string_view) { dump += std::string(line) + '\n'; });
    Log::setLogger(&logs);
    rig.storage.setItem("userList.list",
                        json::object{{"list", json::array{json::object{{"id", "a"}, {"config", {{"qrCode", code("a")}}}},
                                                          json::object{{"id", "b"}, {"config", {{"qrCode", code("b")}}}}}}});
    rig.storage.setItem("a-user.json", json::object{{"id", "stranger"}, {"interfaceId", "theirs"},
                                                    {"config", {{"qrCode", code("stranger")}}}});
    rig.storage.setItem("b-user.json", json::object{{"id", "b"}, {"interfaceId", "iface-b"}});
    rig.storage.setItem("orphan-user.json", json::object{{"id", "orphan"}, {"config", {{"qrCode", code("orphan")}}}});
    rig.storage.deleteItem("gone-user.json");
    bool done = false;
    restoreData(rig.storage, secrets, {}).then([&](const RestoredSession& s) {
        QCOMPARE(s.users.size(), std::size_t(2));
        QCOMPARE(s.users[0].at("id").as_string(), "a");
        QCOMPARE(s.users[0].at("config").at("qrCode").as_string(), code("a"));
        // The file for "a" names "stranger", so it is left out and a's record keeps only its list
        // config.
        QVERIFY(!s.users[0].as_object().contains("interfaceId"));
        QCOMPARE(s.users[1].at("interfaceId").as_string(), "iface-b");
        done = true;
    });
    logs.flush();
    Log::setLogger(nullptr);
    QVERIFY(done);
    QVERIFY2(dump.find("user:read:storage:unlisted") != std::string::npos, dump.c_str());
    QVERIFY(dump.find("stranger") != std::string::npos);
    QVERIFY2(dump.find("\"id\":\"orphan\"") != std::string::npos, dump.c_str());
    // A deleted file is no file.
    QVERIFY(dump.find("gone") == std::string::npos);
}

// Both turning restorePreviousUser off and giving a login code leave the restored session without
// an active user.
void TestPersistModel::restoreRebuildsActiveAccountAndHonoursSettings_data() {
    QTest::addColumn<bool>("restorePreviousUser");
    QTest::addColumn<bool>("loginCodeGiven");
    QTest::addColumn<bool>("expectActive");
    QTest::newRow("remembered") << true << false << true;
    QTest::newRow("restorePreviousUser off") << false << false << false;
    QTest::newRow("--qr given") << true << true << false;
}

void TestPersistModel::restoreRebuildsActiveAccountAndHonoursSettings() {
    QFETCH(bool, restorePreviousUser);
    QFETCH(bool, loginCodeGiven);
    QFETCH(bool, expectActive);
    Rig rig;
    SecretRecords secrets(rig.secrets);
    // No user list is stored, yet with restorePreviousUser on one user is restored whose config
    // qrCode is the active id "only".
    rig.storage.setItem("app.json", json::object{{"appVersion", "1.0.0"}, {"Users", {{"config", {{"activeUserId", "only"}}}}}});
    rig.storage.setItem("appSettings.json",
                        json::object{{"hapticLevel", 2}, {"config", {{"restorePreviousUser", restorePreviousUser}}}});
    RestoreOptions options;
    options.loginCodeGiven = loginCodeGiven;
    bool done = false;
    restoreData(rig.storage, secrets, options).then([&](const RestoredSession& s) {
        QCOMPARE(s.activeUserId.has_value(), expectActive);
        QCOMPARE(s.settings.at("hapticLevel").to_number<double>(), 1.0);  // migrated
        if (restorePreviousUser) {
            QCOMPARE(s.users.size(), std::size_t(1));
            QCOMPARE(s.users[0].at("config").at("qrCode").as_string(), "only");
        }
        done = true;
    });
    QVERIFY(done);
}

// The cached document is used only when the remote checksum equals the stored "md5-u" and no
// change was announced; otherwise there is one download and no build from the cache.
void TestPersistModel::cachedInterfaceReusedOnlyWhenChecksumMatches_data() {
    QTest::addColumn<QString>("remoteMd5");
    QTest::addColumn<bool>("interfaceChanged");
    QTest::addColumn<int>("downloads");
    QTest::newRow("equal") << QStringLiteral("md5-u") << false << 0;
    QTest::newRow("file differs") << QStringLiteral("other") << false << 1;
    QTest::newRow("announced change") << QStringLiteral("md5-u") << true << 1;
}

void TestPersistModel::cachedInterfaceReusedOnlyWhenChecksumMatches() {
    QFETCH(QString, remoteMd5);
    QFETCH(bool, interfaceChanged);
    QFETCH(int, downloads);
    Rig rig;
    rig.source.active = "u";
    rig.source.interfaces["u"] = R"({"config":{"v":1},"widgetNodes":[]})";
    rig.persistence.save();
    rig.storage.flush();
    auto download = std::make_shared<FakeDownload>();
    int built = 0;
    // Arguments: the download loader, storage, the run's secret records, a builder that fails
    // unless config.v is 1, and a callback giving the user id and remote checksum.
    CachedInterfaceLoader loader(
        download, rig.storage, rig.persistence.secretRecords(),
        [&](const LoginLoadContext&, const CachedInterface& c) {
            ++built;
            return c.ui.at("config").at("v").as_int64() == 1 ? PCancelable<void>::resolved()
                                                              : PCancelable<void>::rejected(BasicError("bad"));
        },
        [&](const LoginLoadContext&) { return std::pair<std::string, std::string>("u", remoteMd5.toStdString()); });
    LoginLoadContext context;
    context.interfaceChanged = interfaceChanged;
    QVERIFY(loader.loadInterface(context).isResolved());
    QCOMPARE(download->downloads, downloads);
    // Exactly one path runs: either a build from the cache or a download.
    QCOMPARE(built, 1 - downloads);
}

void TestPersistModel::userListImportValidatesEntries() {
    const json::array existing{json::object{{"id", "a"}, {"config", {{"qrCode", code("a")}, {"staticAddress", "10.0.0.1"}}}}};
    const std::string exported = UserListFile::exportText(json::array{
        json::object{{"id", "a"}, {"config", {{"qrCode", code("a")}, {"label", "Home"}}}},
        json::object{{"id", "hidden"}, {"config", {{"qrCode", code("h")}, {"hideShareAccount", true}}}},
        json::object{{"id", "n"}, {"config", {{"qrCode", code("n")}}}},
        json::object{{"id", "bad"}, {"config", {{"qrCode", "2.0.0|app|house|x12345"}}}},
        json::object{{"id", "a2"}, {"config", {{"qrCode", code("a")}, {"staticAddress", "127.0.0.9"}}}},
    });
    // Accounts with hideShareAccount are left out of the export.
    QVERIFY(exported.find("hidden") == std::string::npos);
    // Against the existing list, "a" with the same code and address is updated with its new label,
    // "n" is added, and the bad-code entry and a second entry reusing a's code with another
    // address are rejected.
    const UserListImport result = UserListFile::parse(exported, existing);
    QVERIFY(result.validFile);
    QCOMPARE(result.added.size(), std::size_t(1));
    QCOMPARE(result.added[0].at("id").as_string(), "n");
    QCOMPARE(result.updated.size(), std::size_t(1));
    QCOMPARE(result.updated[0].at("config").at("label").as_string(), "Home");
    QCOMPARE(result.rejected.size(), std::size_t(2));  // bad checksum, changed address

    // Text that is not JSON, a type other than userList, or a version with a different prefix
    // makes the whole file invalid.
    for (const char* text : {"not json", R"({"type":"contacts","version":"veltra-1.0.0","list":[]})",
                             R"({"type":"userList","version":"other-1.0.0","list":[]})"})
        QVERIFY(!UserListFile::parse(text, existing).validFile);
}

QTEST_GUILESS_MAIN(TestPersistModel)
#include "test_persist_model.moc"
