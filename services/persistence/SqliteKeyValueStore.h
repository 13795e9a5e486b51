#pragma once
// The persistent medium: one SQLite table (key → text) through QtSql, in WAL mode. The
// file and its journals are readable by the user only. Every write replaces its entry
// in one transaction, so a crash leaves the old or the new text, never a mix.
//
// Writes run on one worker thread with its own connection, in the order they were
// made; reads run on the calling thread and first wait for pending writes to the same
// key, so a reader always sees the latest write.
#include "services/persistence/KeyValueStore.h"

#include <QObject>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace veltra {

class SqliteKeyValueStore final : public QObject, public KeyValueStore {
    Q_OBJECT
public:
    // Version of the file layout, kept in PRAGMA user_version.
    static constexpr int kSchemaVersion = 1;

    explicit SqliteKeyValueStore(QString filePath, QObject* parent = nullptr);
    ~SqliteKeyValueStore() override;

    // Opens (creating) the file. A file that is not a readable database is moved aside
    // as "{file}.corrupt-{time}" and a fresh one is made, so the program always starts.
    bool open(QString* problem) override;
    bool isOpen() const override { return m_open; }
    StoredEntry read(std::string_view key) override;
    std::vector<std::string> keysEndingWith(std::string_view suffix) override;
    void write(std::string key, std::string text) override;
    void writeProduced(std::string key, Producer produce) override;
    void clear() override;
    void flush() override;
    QString medium() const override { return QStringLiteral("sqlite"); }

    const QString& filePath() const { return m_path; }
    // The file a corrupt store was moved to at open (empty when none).
    const QString& quarantinedPath() const { return m_quarantined; }
    // The user_version found at open (0 for a new file).
    int foundSchemaVersion() const { return m_foundVersion; }
    void close();

Q_SIGNALS:
    // A write that did not reach the file (reported on the thread that owns the store).
    void writeFailed(const QString& key, const QString& problem);

private:
    struct Job {
        enum class Kind { Write, Clear } kind = Kind::Write;
        std::string key;
        std::string text;
        Producer produce;
    };
    bool openFile(QString* problem);
    void enqueue(Job job);
    void runWorker();
    void reportFailure(const std::string& key, const QString& problem);

    QString m_path;
    QString m_connection;
    QString m_quarantined;
    int m_foundVersion = 0;
    bool m_open = false;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_queue;
    std::map<std::string, int, std::less<>> m_pendingByKey;
    bool m_clearPending = false;
    bool m_busy = false;
    bool m_stop = false;
    std::thread m_worker;
};

}  // namespace veltra
