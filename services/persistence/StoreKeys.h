/*
 * Builds each local store key from CONFIG's saveFiles entries: fixed keys read their entry
 * directly, and per-account keys append a configured suffix to the account id. Each call reads
 * CONFIG again.
 */
#pragma once
// The keys of the local store's entries, from CONFIG.saveFiles.
#include "core/Config.h"

#include <string>

namespace veltra::StoreKeys {

inline std::string model() { return CONFIG.string("saveFiles.Model"); }
inline std::string settings() { return CONFIG.string("saveFiles.ModelSettings"); }
inline std::string users() { return CONFIG.string("saveFiles.Users"); }
inline std::string userNode(const std::string& id) { return id + CONFIG.string("saveFiles.UserNodeSuffix"); }
inline std::string userInterface(const std::string& id) { return id + CONFIG.string("saveFiles.UserInterfaceSuffix"); }
inline std::string userAssets(const std::string& id) { return id + CONFIG.string("saveFiles.UserAssetsSuffix"); }

}  // namespace veltra::StoreKeys
