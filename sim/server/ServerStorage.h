#pragma once
// The server-side storage of user preferences: two families (plain and shared) of
// values addressed by database, table and key, each text or bytes; and the password
// store, which keeps only digests.
#include "core/Json.h"

#include <QByteArray>

#include <map>
#include <optional>
#include <string>
#include <tuple>

namespace veltra::sim {

class ServerStorage {
public:
    enum class Family { Plain, Shared };
    struct Address {
        std::string db;
        std::string table;
        std::string key;
        auto operator<=>(const Address&) const = default;
    };
    struct Entry {
        bool binary = false;
        std::string text;
        QByteArray bytes;
    };

    void set(Family family, const Address& address, Entry entry);
    const Entry* get(Family family, const Address& address) const;
    bool removeKey(Family family, const Address& address);
    // Removes every key of a table; returns how many there were.
    int removeTable(Family family, const std::string& db, const std::string& table);
    std::size_t size() const { return m_plain.size() + m_shared.size(); }

    // Passwords by name: set (when old matches the stored one, or none is stored),
    // presence, and check. Wrong old passwords give false.
    bool writePassword(const std::string& key, std::string_view old, std::string_view value);
    bool hasPassword(const std::string& key) const { return m_passwords.count(key) > 0; }
    bool checkPassword(const std::string& key, std::string_view value) const;
    // The stored digest ("" when none).
    std::string passwordDigest(const std::string& key) const;

private:
    std::map<Address, Entry>& family(Family f) { return f == Family::Plain ? m_plain : m_shared; }
    const std::map<Address, Entry>& family(Family f) const { return f == Family::Plain ? m_plain : m_shared; }

    std::map<Address, Entry> m_plain;
    std::map<Address, Entry> m_shared;
    std::map<std::string, std::string> m_passwords;  // key -> digest
};

}  // namespace veltra::sim
