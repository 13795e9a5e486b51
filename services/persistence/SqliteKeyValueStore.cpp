/*
 * Key-value store over one SQLite table: reads run on the caller's thread, while writes, produced
 * writes and clears run in queue order on one worker thread with its own connection. Both sides
 * share the queue, a per-key count of queued writes, a clear-pending flag and a busy flag under
 * one mutex; a read waits for idle only when a queued job could change its answer. open must
 * succeed first, and close drains the queue before stopping the worker.
 */
#include "services/persistence/SqliteKeyValueStore.h"

#include "core/Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <atomic>

namespace veltra {

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QString uniqueConnectionName(const char* role) {
    // Process-wide counter keeps connection names distinct, e.g. veltra-store-main-1 then
    // veltra-store-writer-2, since each thread needs its own named Qt connection.
    static std::atomic<int> counter = 0;
    return QStringLiteral("veltra-store-%1-%2").arg(QLatin1String(role)).arg(++counter);
}

QStringList journalFiles(const QString& path) {
    return {path + QStringLiteral("-wal"), path + QStringLiteral("-shm"), path + QStringLiteral("-journal")};
}

// Pragmas shared by both connections. synchronous=FULL: a committed entry survives a
// power loss too, and the cost is paid on the worker.
bool configure(QSqlDatabase& db, QString* problem) {
    QSqlQuery q(db);
    for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", "PRAGMA busy_timeout=5000"}) {
        if (!q.exec(QLatin1String(pragma))) {
            if (problem) *problem = q.lastError().text();
            return false;
        }
    }
    return true;
}

}  // namespace

SqliteKeyValueStore::SqliteKeyValueStore(QString filePath, QObject* parent)
    : QObject(parent), m_path(std::move(filePath)) {}

SqliteKeyValueStore::~SqliteKeyValueStore() { close(); }

bool SqliteKeyValueStore::openFile(QString* problem) {
    // The file is created empty before SQLite opens it so its permissions are narrowed to the
    // owner first.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    if (!QFileInfo::exists(m_path)) {
        QFile file(m_path);
        if (!file.open(QIODevice::WriteOnly)) {
            if (problem) *problem = file.errorString();
            return false;
        }
        file.close();
    }
    QFile::setPermissions(m_path, kOwnerOnly);

    m_connection = uniqueConnectionName("main");
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_path);
    // Every failure after addDatabase resets the handle and removes the named connection, so a
    // second openFile starts clean.
    auto fail = [&](const QString& why) {
        if (problem) *problem = why;
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
        m_connection.clear();
        return false;
    };
    if (!db.open()) return fail(db.lastError().text());
    QString why;
    if (!configure(db, &why)) return fail(why);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) return fail(q.lastError().text());
    // The version found is kept before being raised, e.g. an old file reads 0 here while the file
    // itself becomes kSchemaVersion.
    m_foundVersion = q.value(0).toInt();
    if (!q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS entries (key TEXT PRIMARY KEY NOT NULL, value TEXT)")))
        return fail(q.lastError().text());
    // A file from a newer program keeps its version: the table is the shared contract.
    if (m_foundVersion < kSchemaVersion &&
        !q.exec(QStringLiteral("PRAGMA user_version=%1").arg(kSchemaVersion)))
        return fail(q.lastError().text());
    for (const QString& journal : journalFiles(m_path))
        if (QFileInfo::exists(journal)) QFile::setPermissions(journal, kOwnerOnly);
    return true;
}

bool SqliteKeyValueStore::open(QString* problem) {
    if (m_open) return true;
    QString why;
    // On a first failure the file and its journals are renamed aside with a time suffix and one
    // fresh attempt is made; problem carries the first reason even when the retry succeeds.
    if (!openFile(&why)) {
        // Not a database, or a damaged one: keep it for inspection and start afresh.
        m_quarantined = m_path + QStringLiteral(".corrupt-%1").arg(clock().nowMs());
        QFile::rename(m_path, m_quarantined);
        for (const QString& journal : journalFiles(m_path))
            QFile::rename(journal, m_quarantined + journal.mid(m_path.size()));
        QString second;
        if (!openFile(&second)) {
            if (problem) *problem = why + QStringLiteral("; ") + second;
            return false;
        }
        if (problem) *problem = why;
    }
    m_open = true;
    m_stop = false;
    m_worker = std::thread([this] { runWorker(); });
    return true;
}

void SqliteKeyValueStore::close() {
    if (!m_open) return;
    // Everything queued before close is committed or reported before the worker stops.
    flush();
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_worker.joinable()) m_worker.join();
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    m_open = false;
}

StoredEntry SqliteKeyValueStore::read(std::string_view key) {
    if (!m_open) return {StoredEntry::State::Unreadable, {}, "store not open"};
    {
        std::unique_lock lock(m_mutex);
        auto it = m_pendingByKey.find(key);
        // Waits only when a clear is queued or this key has queued writes; e.g. reading A while
        // only B is queued answers at once.
        const bool waitForWrites = m_clearPending || (it != m_pendingByKey.end() && it->second > 0);
        if (waitForWrites) m_idle.wait(lock, [this] { return m_queue.empty() && !m_busy; });
    }
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT value FROM entries WHERE key = ?"));
    q.addBindValue(QString::fromUtf8(key.data(), qsizetype(key.size())));
    // Errors give Unreadable; a missing row or NULL value gives a default StoredEntry.
    if (!q.exec()) return {StoredEntry::State::Unreadable, {}, q.lastError().text().toStdString()};
    if (!q.next()) {
        if (q.lastError().isValid())
            return {StoredEntry::State::Unreadable, {}, q.lastError().text().toStdString()};
        return {};
    }
    const QVariant v = q.value(0);
    if (v.isNull()) return {};
    const QByteArray bytes = v.toByteArray();
    return {StoredEntry::State::Present, std::string(bytes.constData(), std::size_t(bytes.size())), {}};
}

std::vector<std::string> SqliteKeyValueStore::keysEndingWith(std::string_view suffix) {
    std::vector<std::string> keys;
    if (!m_open) return keys;
    {
        std::unique_lock lock(m_mutex);
        // Always waits for idle, since any queued write or clear could add or remove matching
        // keys.
        m_idle.wait(lock, [this] { return m_queue.empty() && !m_busy; });
    }
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The suffix is compared as text, never as a pattern.
    q.prepare(QStringLiteral("SELECT key FROM entries WHERE substr(key, -?) = ?"));
    const QString text = QString::fromUtf8(suffix.data(), qsizetype(suffix.size()));
    // The length is bound first, so substr(key, -n) takes the key's last n characters; e.g. a
    // 5-character suffix is compared with the key's last 5.
    q.addBindValue(text.size());
    q.addBindValue(text);
    if (!q.exec()) return keys;
    while (q.next()) keys.push_back(q.value(0).toString().toStdString());
    return keys;
}

void SqliteKeyValueStore::enqueue(Job job) {
    {
        std::lock_guard lock(m_mutex);
        // Counted under the same lock as the push, so read never sees a queued job without its
        // count.
        if (job.kind == Job::Kind::Clear)
            m_clearPending = true;
        else
            ++m_pendingByKey[job.key];
        m_queue.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void SqliteKeyValueStore::write(std::string key, std::string text) {
    Job job;
    job.key = std::move(key);
    job.text = std::move(text);
    enqueue(std::move(job));
}

// produce runs on the worker when the job is reached, so its text is built in order with the key's
// other writes.
void SqliteKeyValueStore::writeProduced(std::string key, Producer produce) {
    Job job;
    job.key = std::move(key);
    job.produce = std::move(produce);
    enqueue(std::move(job));
}

void SqliteKeyValueStore::clear() { enqueue(Job{Job::Kind::Clear, {}, {}, {}}); }

// Returns once the queue is empty and no job is running; must not be called from the worker
// itself.
void SqliteKeyValueStore::flush() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_queue.empty() && !m_busy; });
}

void SqliteKeyValueStore::reportFailure(const std::string& key, const QString& problem) {
    const QString k = QString::fromStdString(key);
    // Queued to the object's thread so writeFailed is never emitted on the worker.
    QMetaObject::invokeMethod(this, [this, k, problem] { Q_EMIT writeFailed(k, problem); }, Qt::QueuedConnection);
}

void SqliteKeyValueStore::runWorker() {
    const QString name = uniqueConnectionName("writer");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(m_path);
        QString problem;
        // An unusable connection still drains the queue, each job failing with the opening
        // problem, so flush and waiting reads return.
        const bool usable = db.open() && configure(db, &problem);
        if (!usable && problem.isEmpty()) problem = db.lastError().text();
        QSqlQuery replace(db);
        QSqlQuery removeAll(db);
        if (usable) {
            replace.prepare(QStringLiteral("INSERT OR REPLACE INTO entries (key, value) VALUES (?, ?)"));
            removeAll.prepare(QStringLiteral("DELETE FROM entries"));
        }
        for (;;) {
            Job job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
                // Stops only with the stop flag set and the queue empty, so jobs queued before
                // close still run.
                if (m_queue.empty()) break;
                job = std::move(m_queue.front());
                m_queue.pop_front();
                m_busy = true;
            }
            // Producing happens outside the lock so large texts do not block callers queuing
            // writes.
            if (job.produce) job.text = job.produce();
            bool ok = usable;
            QString why = problem;
            if (usable) {
                // One transaction per job; on failure the statement's error is preferred over the
                // database's and the job rolled back.
                db.transaction();
                QSqlQuery& q = job.kind == Job::Kind::Clear ? removeAll : replace;
                if (job.kind == Job::Kind::Write) {
                    q.bindValue(0, QString::fromStdString(job.key));
                    // UTF-8 bytes as they are: no conversion of large texts.
                    q.bindValue(1, QByteArray::fromRawData(job.text.data(), qsizetype(job.text.size())));
                }
                ok = q.exec() && db.commit();
                if (!ok) {
                    why = q.lastError().isValid() ? q.lastError().text() : db.lastError().text();
                    db.rollback();
                }
            }
            if (!ok) reportFailure(job.kind == Job::Kind::Clear ? std::string("*") : job.key, why);
            {
                std::lock_guard lock(m_mutex);
                if (job.kind == Job::Kind::Clear) {
                    // Recomputed since another clear may have been queued after this one.
                    m_clearPending = std::any_of(m_queue.begin(), m_queue.end(),
                                                 [](const Job& j) { return j.kind == Job::Kind::Clear; });
                } else if (auto it = m_pendingByKey.find(job.key); it != m_pendingByKey.end() && --it->second == 0) {
                    // Each finished write lowers its key's count; at zero the key is erased, so
                    // read stops waiting for it.
                    m_pendingByKey.erase(it);
                }
                m_busy = false;
            }
            // Wakes read, keysEndingWith and flush after every job; each rechecks its own
            // condition.
            m_idle.notify_all();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

}  // namespace veltra
