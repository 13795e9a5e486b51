/*
 * Holds entries in an ordered map in memory: writes apply at once, so reads see them right away,
 * flush has nothing to wait for and no entry is ever Unreadable.
 */
#pragma once
// The temporary store of a temporary session: lives in memory only, so it cannot
// outlive the run.
#include "services/persistence/KeyValueStore.h"

#include <map>

namespace veltra {

class MemoryKeyValueStore final : public KeyValueStore {
public:
    // Opening never fails and never gives a problem.
    bool open(QString*) override { return m_open = true; }
    bool isOpen() const override { return m_open; }
    StoredEntry read(std::string_view key) override {
        auto it = m_entries.find(key);
        if (it == m_entries.end()) return {};
        return {StoredEntry::State::Present, it->second, {}};
    }
    void write(std::string key, std::string text) override { m_entries[std::move(key)] = std::move(text); }
    void clear() override { m_entries.clear(); }
    std::vector<std::string> keysEndingWith(std::string_view suffix) override {
        std::vector<std::string> keys;
        for (const auto& [key, text] : m_entries)
            if (key.size() >= suffix.size() && key.compare(key.size() - suffix.size(), suffix.size(), suffix) == 0)
                keys.push_back(key);
        return keys;
    }
    void flush() override {}
    QString medium() const override { return QStringLiteral("memory"); }

private:
    bool m_open = false;
    // The transparent comparator lets find take a string_view without building a string.
    std::map<std::string, std::string, std::less<>> m_entries;
};

}  // namespace veltra
