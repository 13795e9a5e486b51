/*
 * Keeps preference entries in two ordered maps, chosen by Family and keyed by database, table and
 * key, plus a map from password name to digest. set replaces a whole entry. get returns a pointer
 * into the map, which stays valid until that address is erased. Passwords are stored only as
 * PinHash digests and compared through PinHash::verify.
 */
#include "sim/server/ServerStorage.h"

#include "sim/installation/PinHash.h"

namespace veltra::sim {

void ServerStorage::set(Family f, const Address& address, Entry entry) { family(f)[address] = std::move(entry); }

const ServerStorage::Entry* ServerStorage::get(Family f, const Address& address) const {
    const auto& map = family(f);
    const auto it = map.find(address);
    return it == map.end() ? nullptr : &it->second;
}

bool ServerStorage::removeKey(Family f, const Address& address) { return family(f).erase(address) > 0; }

int ServerStorage::removeTable(Family f, const std::string& db, const std::string& table) {
    // erase_if returns how many entries matched that db and table, here cast to int, so a table
    // with no keys gives 0.
    return static_cast<int>(std::erase_if(family(f), [&](const auto& entry) {
        return entry.first.db == db && entry.first.table == table;
    }));
}

bool ServerStorage::writePassword(const std::string& key, std::string_view old, std::string_view value) {
    const auto it = m_passwords.find(key);
    // A stored password can only be changed or cleared with the matching old one. When none is
    // stored, old is ignored.
    if (it != m_passwords.end() && !PinHash::verify(old, it->second)) return false;
    // An empty new value removes the entry instead of storing a digest, so hasPassword turns
    // false.
    if (value.empty()) {
        m_passwords.erase(key);
        return true;
    }
    m_passwords[key] = PinHash::make(value);
    return true;
}

std::string ServerStorage::passwordDigest(const std::string& key) const {
    const auto it = m_passwords.find(key);
    return it == m_passwords.end() ? std::string() : it->second;
}

bool ServerStorage::checkPassword(const std::string& key, std::string_view value) const {
    const auto it = m_passwords.find(key);
    return it != m_passwords.end() && PinHash::verify(value, it->second);
}

}  // namespace veltra::sim
