/*
 * Keeps secrets in the system keychain through QtKeychain jobs, with a MemorySecretStore inside
 * the shared State that mirrors every write and remove and caches every successful read. runJob
 * starts a job and resolves true only on NoError. A missing backend, a denied access, an
 * OtherError or a timeout sets available to false, and from then on read, write and remove use
 * memory only. The callbacks hold State only weakly, so a job that finishes after the store is
 * gone changes nothing.
 */
#include "services/persistence/KeychainSecretStore.h"

#include "core/log/Log.h"

#include <qt6keychain/keychain.h>

namespace veltra {

// Shared by the store and by every pending job callback; nothing in this file sets available back
// to true.
struct KeychainSecretStore::State {
    QString service;
    std::int64_t timeoutMs = 3000;
    bool available = true;
    MemorySecretStore memory;
};

namespace {

// Runs a keychain job; resolves with the job once it finished, or with nullptr when it
// did not answer in time. A job with no backend marks the store unavailable.
template <typename JobT>
PCancelable<bool> runJob(const std::shared_ptr<KeychainSecretStore::State>& state, JobT* job) {
    PCancelable<bool> done;
    std::weak_ptr<KeychainSecretStore::State> weak = state;
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    // The job is the connection's context, so the handler goes away when the auto-deleting job
    // does.
    QObject::connect(job, &QKeychain::Job::finished, job, [done, weak](QKeychain::Job* j) {
        const auto error = j->error();
        // Only these three errors switch the store to memory only; any other failure, such as a
        // key that is not found, just resolves false.
        if (error == QKeychain::NoBackendAvailable || error == QKeychain::AccessDeniedByUser ||
            error == QKeychain::OtherError) {
            // Checking available first logs the warning once per run, not once per failed job.
            if (auto s = weak.lock(); s && s->available) {
                s->available = false;
                Log::warn("storage:secrets:unavailable", json::object{{"error", j->errorString().toStdString()}});
            }
        }
        done.resolve(error == QKeychain::NoError);
    });
    job->start();
    // With the default 3000 ms, a job that has not finished after three seconds rejects the
    // timeout; catchError turns that into false and into memory-only mode.
    return withTimeout(done, state->timeoutMs, "Secret store timeout").catchError([weak](std::exception_ptr) {
        if (auto s = weak.lock(); s && s->available) {
            s->available = false;
            Log::warn("storage:secrets:unavailable", json::object{{"error", "timeout"}});
        }
        return false;
    });
}

}  // namespace

KeychainSecretStore::KeychainSecretStore(QString service, std::int64_t timeoutMs) : d(std::make_shared<State>()) {
    d->service = std::move(service);
    d->timeoutMs = timeoutMs;
}

KeychainSecretStore::~KeychainSecretStore() = default;

bool KeychainSecretStore::persists() const { return d->available; }

PCancelable<std::optional<std::string>> KeychainSecretStore::read(const std::string& key) {
    auto cached = d->memory.read(key);
    // A secret already in memory skips the keychain; once unavailable, whatever memory holds is
    // the answer, even when it is empty.
    if (cached.value() || !d->available) return cached;
    auto* job = new QKeychain::ReadPasswordJob(d->service);
    job->setKey(QString::fromStdString(key));
    auto text = std::make_shared<std::optional<std::string>>();
    // Connected before runJob's own handler, and Qt calls slots in connection order, so text is
    // filled before done resolves.
    QObject::connect(job, &QKeychain::Job::finished, job, [text](QKeychain::Job* j) {
        if (j->error() == QKeychain::NoError)
            *text = static_cast<QKeychain::ReadPasswordJob*>(j)->textData().toStdString();
    });
    std::weak_ptr<State> weak = d;
    // The job's bool is ignored; a secret that was read is copied into memory, so the next read of
    // the key stays local.
    return runJob(d, job).then([text, weak, key](bool) {
        if (*text)
            if (auto s = weak.lock()) s->memory.write(key, **text);
        return *text;
    });
}

PCancelable<void> KeychainSecretStore::write(const std::string& key, const std::string& secret) {
    // Memory first, so the secret reads back in this run even when the keychain write fails or
    // times out.
    d->memory.write(key, secret);
    if (!d->available) return PCancelable<void>::resolved();
    auto* job = new QKeychain::WritePasswordJob(d->service);
    job->setKey(QString::fromStdString(key));
    job->setTextData(QString::fromStdString(secret));
    return runJob(d, job).then([](bool) {});
}

PCancelable<void> KeychainSecretStore::remove(const std::string& key) {
    d->memory.remove(key);
    if (!d->available) return PCancelable<void>::resolved();
    auto* job = new QKeychain::DeletePasswordJob(d->service);
    job->setKey(QString::fromStdString(key));
    return runJob(d, job).then([](bool) {});
}

// Reads a fixed key: a not-found answer still leaves available true, so probe resolves true; only
// a backend error or a timeout makes it false.
PCancelable<bool> KeychainSecretStore::probe() {
    auto* job = new QKeychain::ReadPasswordJob(d->service);
    job->setKey(QStringLiteral("probe"));
    std::weak_ptr<State> weak = d;
    return runJob(d, job).then([weak](bool) {
        auto s = weak.lock();
        return s && s->available;
    });
}

}  // namespace veltra
