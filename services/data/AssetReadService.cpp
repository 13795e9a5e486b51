/*
 * Sends assetRead for one path through sessionRequest and turns the reply into bytes;
 * fetchFunction wraps readAsset in a callable that captures this.
 */
#include "services/data/AssetReadService.h"

#include "services/data/SessionRequest.h"
#include "session/protocol/Commands.h"

namespace veltra {

PCancelable<QByteArray> AssetReadService::readAsset(const std::string& path) {
    return sessionRequest(m_context, "session:asset:read", cmd::assetRead, json::object{{"asset", path}})
        .then([](const Reply& reply) -> QByteArray {
            // A binary reply is returned as it is. A string answer becomes its bytes, and any
            // other answer yields an empty array.
            if (reply.isBytes) return reply.bytes();
            if (reply.data().is_string()) return QByteArray::fromStdString(std::string(asView(reply.data().get_string())));
            return {};
        });
}

std::function<PCancelable<QByteArray>(const std::string&)> AssetReadService::fetchFunction() {
    return [this](const std::string& path) { return readAsset(path); };
}

}  // namespace veltra
