#pragma once
// Reads a user asset's bytes from the server (assetRead over the active connection), in
// the form the user's asset list takes as its fetch function.
#include "core/PCancelable.h"

#include <QByteArray>

#include <functional>
#include <string>

namespace veltra {

class SessionContext;

class AssetReadService {
public:
    explicit AssetReadService(SessionContext& context) : m_context(context) {}

    // assetRead {asset: path} → the answer's bytes (a text answer as its UTF-8 bytes);
    // an answer without bytes yields empty bytes, which the list reports as an empty asset.
    // Without an active connection: MissingConnectionError.
    PCancelable<QByteArray> readAsset(const std::string& path);

    // readAsset as a function for UserAssets::setFetch; valid while this service lives.
    std::function<PCancelable<QByteArray>(const std::string&)> fetchFunction();

private:
    SessionContext& m_context;
};

}  // namespace veltra
