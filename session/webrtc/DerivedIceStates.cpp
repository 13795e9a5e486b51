#include "session/webrtc/DerivedIceStates.h"

namespace veltra {

DerivedIceStates deriveIceStates(const QString& connectionState) {
    if (connectionState == QLatin1String("connecting")) return {QStringLiteral("checking"), QStringLiteral("gathering")};
    if (connectionState == QLatin1String("connected")) return {QStringLiteral("connected"), QStringLiteral("complete")};
    if (connectionState == QLatin1String("disconnected"))
        return {QStringLiteral("disconnected"), QStringLiteral("complete")};
    if (connectionState == QLatin1String("failed")) return {QStringLiteral("failed"), QStringLiteral("complete")};
    if (connectionState == QLatin1String("closed")) return {QStringLiteral("closed"), QStringLiteral("complete")};
    return {QStringLiteral("new"), QStringLiteral("new")};
}

}  // namespace veltra
