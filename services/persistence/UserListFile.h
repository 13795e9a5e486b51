#pragma once
// The exported account list, "Veltra_Control-userList.list": {type: "userList",
// version: "veltra-1.25.2", list: [{id, config}]}, without accounts marked
// hideShareAccount; and its import, which checks every entry as a registration would.
#include "core/Json.h"

#include <QList>
#include <QString>

#include <string>

namespace veltra {

class Users;

struct UserListImport {
    bool validFile = false;
    std::string fileProblem;
    json::array added;     // records of new accounts
    json::array updated;   // {id, config}: configuration merged over an existing account
    json::array rejected;  // {id, reason}
};

namespace UserListFile {

inline constexpr const char* kFileName = "Veltra_Control-userList.list";

// list: entries {id, config} (Users::exportUserList's form, or userList.list's).
std::string exportText(const json::array& list);

// existing: the accounts present now ({id, config}). An entry is rejected when it is
// not a record with an id and a config, when its login code fails the code checks
// (structure, checksum, version, type), or when it would change the login code or the
// server address of an existing account with its id.
UserListImport parse(std::string_view text, const json::array& existing);

// Applies an import to the account list (reported as users:import). Returns the
// accounts added or updated.
int apply(Users& users, const UserListImport& import);

}  // namespace UserListFile
}  // namespace veltra
