#pragma once
// Saved records with their secrets kept apart: the store holds the record with markers,
// the secret store holds {pointer: value} under the record's key.
#include "core/Json.h"
#include "core/PCancelable.h"
#include "services/persistence/SecretStore.h"

#include <map>
#include <string>
#include <vector>

namespace veltra {

struct RestoredRecord {
    json::value record;
    // Pointers whose secret was not available (the secret store kept nothing across runs).
    std::vector<std::string> missingSecrets;
};

class SecretRecords {
public:
    explicit SecretRecords(SecretStore& secrets) : m_secrets(secrets) {}

    // The record's text for the store; its secrets go to the secret store (only when
    // they changed since the last write of that key).
    std::string scrub(const std::string& key, json::value record);
    // Stores the secrets found in a record scrubbed elsewhere (the writer's worker).
    void keepSecrets(const std::string& key, const json::object& secrets);
    // Puts a read record's secrets back.
    PCancelable<RestoredRecord> restore(const std::string& key, json::value record);
    void forget(const std::string& key);

private:
    SecretStore& m_secrets;
    std::map<std::string, std::string> m_lastWritten;
};

}  // namespace veltra
