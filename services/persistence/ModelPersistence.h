#pragma once
// The debounced writers of the saved entries, and the operations that write or clear
// them at once: save, flushAll, removing an account's files, reset.
//
// Writers follow the model's topics (followTopics). A per-user write belongs to the
// account that was active when it was triggered and writes that account's files even
// when another account is active by the time it runs. Large records (interface files)
// are built on the store's worker from a shared snapshot, in order with every other
// write of their key.
#include "core/events/EventBus.h"
#include "services/persistence/DebouncedWriter.h"
#include "services/persistence/LocalStorage.h"
#include "services/persistence/PersistenceSource.h"
#include "services/persistence/SecretRecords.h"

#include <QObject>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace veltra {

class ModelPersistence : public QObject {
    Q_OBJECT
public:
    enum class Entry { Model, Settings, Users, UserNode, UserInterface, UserAssets };

    ModelPersistence(LocalStorage& storage, SecretStore& secrets, PersistenceSource& source,
                     QObject* parent = nullptr);
    ~ModelPersistence() override;

    // Subscribes the writers to the topics that change saved state, and removes an
    // account's files on users:remove.
    void followTopics(EventBus& bus);
    // Flushes on QCoreApplication::aboutToQuit: the quit path of a closed main window
    // and of SIGTERM/SIGINT (QuitOnSignal quits through it).
    void flushOnApplicationQuit();

    // Restarts the delay of one writer (per-user entries: for the active account).
    void trigger(Entry entry);
    void triggerForUser(Entry entry, const std::string& userId);
    // Writes all six entries now (per-user ones for the active account).
    void save(const std::string& reason = "terminal");
    // Runs every pending write now and waits until the store has them.
    void flushAll();
    // Runs the pending per-user writes of one account now.
    void flushUser(const std::string& userId);
    // Writes null under the account's three per-user keys; drops its pending writes.
    void removeUserFiles(const std::string& userId);
    // Clears both stores and forgets pending writes (the reload follows).
    void reset();

    bool hasPendingWrites() const;
    SecretRecords& secretRecords() { return m_secretRecords; }

private:
    DebouncedWriter& writer(Entry entry, const std::string& userId);
    void write(Entry entry, const std::string& userId);
    void writeInterface(const std::string& userId);
    static bool isPerUser(Entry entry) { return entry >= Entry::UserNode; }

    LocalStorage& m_storage;
    PersistenceSource& m_source;
    SecretRecords m_secretRecords;
    EventBus* m_bus = nullptr;
    std::vector<std::pair<std::string, std::string>> m_subscriptions;
    // (entry, user id or "") → writer
    std::map<std::pair<Entry, std::string>, std::unique_ptr<DebouncedWriter>> m_writers;
};

}  // namespace veltra
