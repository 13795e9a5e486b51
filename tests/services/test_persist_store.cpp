// The local store's medium: SQLite file rules, bad files, temporary sessions, and a
// writer killed mid-burst.
#include "core/log/Log.h"
#include "services/persistence/LocalStorage.h"
#include "services/persistence/MemoryKeyValueStore.h"
#include "services/persistence/SqliteKeyValueStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <iostream>

using namespace veltra;

namespace {

// Each crash-writer generation writes exactly this many keys ("k0" to "k3"), and the killed-writer
// test reads exactly these keys back.
constexpr int kCrashKeys = 4;

// The payload is `length` copies of one letter picked by generation mod 26, and "len" records that
// length. For example, generation 27 and key 2 give 170000 'b' characters, because 27 % 26 = 1.
std::string burstEntry(int generation, int key) {
    const std::size_t length = 150'000 + std::size_t(key) * 10'000;
    return json::serialize(json::object{{"gen", generation},
                                        {"len", length},
                                        {"payload", std::string(length, char('a' + generation % 26))}});
}

// Child process: writes bursts of large entries until it is killed.
int runCrashWriter(const QString& path) {
    SqliteKeyValueStore store(path);
    // Exit code 2 is returned before anything is printed, so the parent's waitForReadyRead times
    // out and that round fails.
    if (!store.open(nullptr)) return 2;
    // This loop has no exit, so the child only stops when the parent kills it.
    for (int generation = 0;; ++generation) {
        for (int key = 0; key < kCrashKeys; ++key) store.write("k" + std::to_string(key), burstEntry(generation, key));
        // Only generation 0 is flushed and announced. Once the parent sees "ready", every key has
        // a stored whole entry, which is why the reader can require State::Present.
        if (generation == 0) {
            store.flush();
            std::cout << "ready" << std::endl;
        }
    }
}

}  // namespace

class TestPersistStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sqliteRoundTripAndFileMode();
    void pendingWritesAreSeenByReaders();
    void corruptFileIsMovedAsideAndStoreStarts();
    void newerFileVersionKeepsEntries();
    void unreadableEntriesReadEmpty_data();
    void unreadableEntriesReadEmpty();
    void temporarySessionLeavesPersistentStoreUntouched();
    void killedWriterLeavesWholeEntries();
};

// The file is written through LocalStorage and then reopened with a bare SqliteKeyValueStore. The
// permission check runs only after the inner scope has destroyed the first storage.
void TestPersistStore::sqliteRoundTripAndFileMode() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("veltra.sqlite"));
    {
        LocalStorage storage(std::make_unique<SqliteKeyValueStore>(path));
        QVERIFY(storage.init());
        storage.setItem("app.json", json::object{{"deviceId", "x"}});
        storage.deleteItem("gone.json");
        storage.flush();
        QCOMPARE(storage.getItem("app.json").text, std::string(R"({"deviceId":"x"})"));
        // A deleted key reads back as the text "null", while a key that was never written reads as
        // Missing.
        QCOMPARE(storage.getItem("gone.json").text, std::string("null"));
        QVERIFY(storage.readValue("gone.json", "t").is_null());
        QVERIFY(storage.getItem("never.json").state == StoredEntry::State::Missing);
        QVERIFY(storage.readRecord("never.json", "t").empty());
    }
    // The user bits are masked out first, so the comparison requires that nothing but owner read
    // and write remains (no group or other bits).
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QCOMPARE(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), owner);
    // Reopened by a new process: the entry is still there.
    SqliteKeyValueStore again(path);
    QVERIFY(again.open(nullptr));
    QCOMPARE(again.read("app.json").text, std::string(R"({"deviceId":"x"})"));
}

void TestPersistStore::pendingWritesAreSeenByReaders() {
    QTemporaryDir dir;
    SqliteKeyValueStore store(dir.filePath(QStringLiteral("s.sqlite")));
    QVERIFY(store.open(nullptr));
    // A slow produced write followed by a plain one to the same key: order is kept.
    store.writeProduced("k", [] {
        QThread::msleep(50);
        return std::string("\"first\"");
    });
    store.write("k", "\"second\"");
    QCOMPARE(store.read("k").text, std::string("\"second\""));
    // Key listing sees pending writes and takes the suffix as text, not as a pattern.
    store.write("a-user.json", "{}");
    store.write("b_user.json", "{}");
    // Under SQL LIKE, '_' matches any single character. Treated as a pattern, "_user.json" would
    // also match "a-user.json".
    QCOMPARE(store.keysEndingWith("-user.json"), std::vector<std::string>{"a-user.json"});
    QCOMPARE(store.keysEndingWith("_user.json"), std::vector<std::string>{"b_user.json"});
    // Both entries were written just before this, so clear() must also drop writes still pending.
    store.clear();
    QVERIFY(store.read("k").state == StoredEntry::State::Missing);
}

void TestPersistStore::corruptFileIsMovedAsideAndStoreStarts() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("veltra.sqlite"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 8192 bytes of 'Z' are not a SQLite file, so open() must deal with an unreadable file.
        f.write(QByteArray(8192, 'Z'));
    }
    SqliteKeyValueStore store(path);
    QString problem;
    // open() still succeeds, but it fills `problem` and moves the bad file to quarantinedPath().
    QVERIFY(store.open(&problem));
    QVERIFY(!problem.isEmpty());
    QVERIFY(QFile::exists(store.quarantinedPath()));
    store.write("a", "1");
    QCOMPARE(store.read("a").text, std::string("1"));
}

void TestPersistStore::newerFileVersionKeepsEntries() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("veltra.sqlite"));
    {
        SqliteKeyValueStore store(path);
        QVERIFY(store.open(nullptr));
        store.write("a", "1");
        store.close();
    }
    QProcess sqlite;
    // The sqlite3 command-line tool stamps the file with user_version 7. The test is skipped if
    // the tool cannot run or fails.
    sqlite.start(QStringLiteral("sqlite3"), {path, QStringLiteral("PRAGMA user_version=7;")});
    if (!sqlite.waitForFinished() || sqlite.exitCode() != 0) QSKIP("sqlite3 command not available");
    SqliteKeyValueStore store(path);
    QVERIFY(store.open(nullptr));
    // The store reports the version it found but still reads the existing entry.
    QCOMPARE(store.foundSchemaVersion(), 7);
    QCOMPARE(store.read("a").text, std::string("1"));
}

void TestPersistStore::unreadableEntriesReadEmpty_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("not JSON") << QStringLiteral("{\"list\": [");
    QTest::newRow("not a record") << QStringLiteral("[1,2]");
    QTest::newRow("text") << QStringLiteral("hello");
}

void TestPersistStore::unreadableEntriesReadEmpty() {
    QFETCH(QString, text);
    LocalStorage storage(std::make_unique<MemoryKeyValueStore>());
    QVERIFY(storage.init());
    storage.setItemText("userList.list", text.toStdString());
    storage.setItem("app.json", json::object{{"a", 1}});
    bool failed = false;
    // The same `failed` flag is reused for the next call, which must reset it to false. So
    // readRecord assigns the flag on success as well, not only on failure.
    QVERIFY(storage.readRecord("userList.list", "users:read:storage:error", &failed).empty());
    QVERIFY(failed);
    QCOMPARE(storage.readRecord("app.json", "model:read:storage:error", &failed).at("a").as_int64(), 1);
    QVERIFY(!failed);
}

void TestPersistStore::temporarySessionLeavesPersistentStoreUntouched() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("veltra.sqlite"));
    {
        LocalStorage storage(std::make_unique<SqliteKeyValueStore>(path));
        QVERIFY(storage.init());
        storage.setItem("app.json", json::object{{"deviceId", "kept"}});
    }
    LocalStorage storage(std::make_unique<SqliteKeyValueStore>(path));
    QVERIFY(storage.init());
    storage.setTemporarySession(true);
    // Once the temporary session is on, reads no longer see the persistent "kept" entry.
    QVERIFY(storage.getItem("app.json").state == StoredEntry::State::Missing);
    storage.setItem("app.json", json::object{{"deviceId", "temporary"}});
    storage.deleteItem("userList.list");
    storage.clearSessionData();
    storage.flush();
    // The temporary write, the delete and clearSessionData all leave the persistent store as it
    // was.
    QCOMPARE(storage.store(LocalStorage::Kind::Persistent).read("app.json").text, std::string(R"({"deviceId":"kept"})"));
    QVERIFY(storage.store(LocalStorage::Kind::Persistent).read("userList.list").state == StoredEntry::State::Missing);
}

void TestPersistStore::killedWriterLeavesWholeEntries() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("crash.sqlite"));
    // All eight rounds share one file, so each child starts from whatever the previous kill left
    // behind.
    for (int round = 0; round < 8; ++round) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--crash-writer"), path});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForReadyRead(20000));
        // bounded(5, 250) excludes the upper bound, so the kill lands 5 to 249 ms after "ready".
        QThread::msleep(QRandomGenerator::global()->bounded(5, 250));
        child.kill();  // SIGKILL
        QVERIFY(child.waitForFinished());

        SqliteKeyValueStore store(path);
        QVERIFY(store.open(nullptr));
        // A file left by a kill must open normally, not be quarantined as corrupt.
        QVERIFY(store.quarantinedPath().isEmpty());
        for (int key = 0; key < kCrashKeys; ++key) {
            const StoredEntry entry = store.read("k" + std::to_string(key));
            QVERIFY(entry.state == StoredEntry::State::Present);
            bool ok = false;
            const json::value v = parseJsonOrNull(entry.text, &ok);
            QVERIFY2(ok, "entry is not whole JSON");
            const auto& o = v.as_object();
            const std::string payload(asView(o.at("payload").as_string()));
            // A payload that was cut short, or mixed from two generations, fails either the length
            // check or the single-letter check below.
            QCOMPARE(payload.size(), std::size_t(o.at("len").to_number<std::int64_t>()));
            const char expected = char('a' + o.at("gen").as_int64() % 26);
            QVERIFY(payload.find_first_not_of(expected) == std::string::npos);
        }
    }
}

int main(int argc, char** argv) {
    // The same binary acts as the crash writer when started with "--crash-writer <path>".
    // Otherwise it runs the test class.
    if (argc >= 3 && std::string_view(argv[1]) == "--crash-writer") {
        QCoreApplication app(argc, argv);
        return runCrashWriter(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    TestPersistStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_persist_store.moc"
