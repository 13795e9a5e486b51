/*
 * Splits secrets out of records on write and puts them back on read, through SecretScrubber and
 * the secret store. scrub and keepSecrets share m_lastWritten, the serialised secrets last sent
 * per key, so an unchanged set causes no secret-store call. restore reads the secret store only
 * when the record holds a marker, and forget drops both the remembered text and the stored secrets
 * of a key.
 */
#include "services/persistence/SecretRecords.h"

#include "services/persistence/SecretScrubber.h"

namespace veltra {

namespace {
// Depth-first search for a marker anywhere in the record; a marker itself is tested before its
// members are visited.
bool hasMarker(const json::value& v) {
    if (SecretScrubber::isMarker(v)) return true;
    if (v.is_object())
        for (const auto& [name, member] : v.get_object())
            if (hasMarker(member)) return true;
    if (v.is_array())
        for (const auto& item : v.get_array())
            if (hasMarker(item)) return true;
    return false;
}
}  // namespace

std::string SecretRecords::scrub(const std::string& key, json::value record) {
    keepSecrets(key, SecretScrubber::extract(record));
    return json::serialize(record);
}

void SecretRecords::keepSecrets(const std::string& key, const json::object& secrets) {
    const std::string text = secrets.empty() ? std::string() : json::serialize(secrets);
    auto it = m_lastWritten.find(key);
    if (it != m_lastWritten.end() && it->second == text) return;
    // A key seen for the first time with no secrets only records the empty text, so records
    // without secrets never call remove.
    if (it == m_lastWritten.end() && text.empty()) {
        m_lastWritten[key] = text;
        return;
    }
    m_lastWritten[key] = text;
    if (text.empty())
        m_secrets.remove(key);
    else
        m_secrets.write(key, text);
}

PCancelable<RestoredRecord> SecretRecords::restore(const std::string& key, json::value record) {
    if (!hasMarker(record)) return PCancelable<RestoredRecord>::resolved(RestoredRecord{std::move(record), {}});
    auto shared = std::make_shared<json::value>(std::move(record));
    // A failed read counts as no secrets, so every marker then becomes null and is listed in
    // missingSecrets.
    return m_secrets.read(key)
        .catchError([](std::exception_ptr) { return std::optional<std::string>(); })
        .then([shared](const std::optional<std::string>& text) {
            json::object secrets;
            if (text) {
                json::value parsed = parseJsonOrNull(*text);
                if (parsed.is_object()) secrets = std::move(parsed.get_object());
            }
            RestoredRecord out;
            out.missingSecrets = SecretScrubber::inject(*shared, secrets);
            out.record = std::move(*shared);
            return out;
        });
}

void SecretRecords::forget(const std::string& key) {
    m_lastWritten.erase(key);
    m_secrets.remove(key);
}

}  // namespace veltra
