// Local store figures: start to "ready to log in" (the restore) with 5 saved accounts of
// 5 MB interface documents against an empty store, and the main thread's share of
// saving one 5 MB interface record.
#include "core/log/Log.h"
#include "services/persistence/ModelPersistence.h"
#include "services/persistence/SessionRestore.h"
#include "services/persistence/SqliteKeyValueStore.h"
#include "support/BenchMain.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace veltra;

namespace {

// The size is measured by re-serialising only after every 1,000th node, starting at node 999, so
// the result can exceed the requested size by up to 999 nodes.
std::string interfaceText(std::size_t bytes) {
    json::array nodes;
    std::string text;
    for (int i = 0; text.size() < bytes; ++i) {
        // Every 50th node has a non-empty password, so the document carries such fields.
        nodes.push_back(json::object{{"id", "01J" + std::to_string(i)}, {"type", "switch"}, {"label", "Light " + std::to_string(i)},
                                     {"password", i % 50 == 0 ? "4711" : ""}, {"componentId", i}, {"icon", {{"id", "bulb"}}}});
        if (i % 1000 == 999) text = json::serialize(json::object{{"config", {{"type", "classic"}}}, {"widgetNodes", nodes}});
    }
    return json::serialize(json::object{{"config", {{"type", "classic"}}}, {"widgetNodes", nodes}});
}

// Supplies only an interface snapshot, the same one for any user id, with "u0" as the active user;
// every other record is empty or absent.
struct Source final : PersistenceSource {
    std::shared_ptr<const std::string> ui;
    json::object modelRecord() const override { return {}; }
    json::object settingsRecord() const override { return {}; }
    json::array userList() const override { return {}; }
    std::optional<std::string> activeUserId() const override { return "u0"; }
    std::optional<json::object> userNode(const std::string&) const override { return std::nullopt; }
    std::optional<InterfaceSnapshot> userInterface(const std::string&) const override {
        return InterfaceSnapshot{"md5", ui, std::nullopt};
    }
    std::optional<json::object> userAssets(const std::string&) const override { return std::nullopt; }
};

void fillStore(const QString& path, int accounts) {
    LocalStorage storage(std::make_unique<SqliteKeyValueStore>(path));
    storage.init();
    if (accounts == 0) return;
    json::array list;
    // The interface text is built once and written unchanged for every account, giving about 5 MB
    // per account.
    const std::string ui = interfaceText(5 * 1024 * 1024);
    for (int i = 0; i < accounts; ++i) {
        const std::string id = "u" + std::to_string(i);
        list.push_back(json::object{{"id", id}, {"config", {{"qrCode", id}, {"label", id}}}});
        storage.setItem(id + "-user.json", json::object{{"id", id}, {"storage", {{"config", json::object{}}}}});
        // The record is written as raw text with the interface text spliced in unparsed, so its
        // size is the size of ui plus the short wrapper.
        storage.setItemText(id + "-userInterface.json", R"({"id":")" + id + R"(","uiMd5":"md5","ui":)" + ui + "}");
        storage.setItem(id + "-userAssets.json", json::object{{"id", id}, {"assets", json::object{}}});
    }
    storage.setItem("app.json", json::object{{"deviceId", "d"}, {"Users", {{"config", {{"activeUserId", "u0"}}}}}});
    storage.setItem("appSettings.json", json::object{{"config", json::object{}}});
    storage.setItem("userList.list", json::object{{"list", list}});
}

void BM_RestoreAtStart(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("veltra.sqlite"));
    fillStore(path, int(state.range(0)));
    MemorySecretStore secretStore;
    SecretRecords secrets(secretStore);
    for (auto _ : state) {
        // The store is reopened inside the timed loop, so each measurement includes opening the
        // SQLite file and init as well as the restore.
        LocalStorage storage(std::make_unique<SqliteKeyValueStore>(path));
        storage.init();
        bool ready = false;
        // ready is read directly after then(), so an iteration counts only if the restore settles
        // before returning; with 0 accounts it expects 0 users.
        restoreData(storage, secrets, {}).then([&](const RestoredSession& s) { ready = s.users.size() == std::size_t(state.range(0)); });
        if (!ready) state.SkipWithError("restore incomplete");
    }
}
BENCHMARK(BM_RestoreAtStart)->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond);

void BM_SaveInterfaceMainThread(benchmark::State& state) {
    QTemporaryDir dir;
    LocalStorage storage(std::make_unique<SqliteKeyValueStore>(dir.filePath(QStringLiteral("veltra.sqlite"))));
    storage.init();
    MemorySecretStore secrets;
    Source source;
    ModelPersistence persistence(storage, secrets, source);
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh 5 MB text is built with the timer paused, so its generation is not counted.
        source.ui = std::make_shared<const std::string>(interfaceText(5 * 1024 * 1024));
        state.ResumeTiming();
        persistence.triggerForUser(ModelPersistence::Entry::UserInterface, "u0");
        // Only the trigger and flushUser are timed, which is the main thread's share;
        // storage.flush and the event processing afterwards run while the timer is paused.
        persistence.flushUser("u0");
        state.PauseTiming();
        storage.flush();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
// The iteration count is fixed at 10, as each iteration writes a 5 MB record.
BENCHMARK(BM_SaveInterfaceMainThread)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

VELTRA_QT_BENCHMARK_MAIN()
