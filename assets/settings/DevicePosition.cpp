/*
 * Chooses the position source at build time. With Qt Positioning, a last known fix no older than
 * an hour is answered at once; otherwise one non-satellite update is requested, and the cancelable
 * result settles from the source's signals. Without Qt Positioning, every request is rejected with
 * PositionUnavailableError.
 */
#include "assets/settings/DevicePosition.h"

#if defined(VELTRA_HAS_POSITIONING)
#include <QGeoPositionInfoSource>
#endif

namespace veltra {

namespace {

constexpr int kTimeoutMs = 30'000;
// One hour in milliseconds; an older last known fix is not reused.
constexpr int kMaximumAgeMs = 3'600'000;

class NoPosition final : public DevicePosition {
public:
    PCancelable<json::object> request() override {
        return PCancelable<json::object>::rejected(PositionUnavailableError("Positioning is not available"));
    }
};

#if defined(VELTRA_HAS_POSITIONING)
class QtPosition final : public DevicePosition {
public:
    PCancelable<json::object> request() override {
        // The source is created without a parent, so each path that gets one must schedule
        // deleteLater itself.
        auto* source = QGeoPositionInfoSource::createDefaultSource(nullptr);
        if (!source)
            return PCancelable<json::object>::rejected(PositionUnavailableError("Positioning is not available"));
        const QGeoPositionInfo last = source->lastKnownPosition();
        if (last.isValid() && last.timestamp().msecsTo(QDateTime::currentDateTime()) <= kMaximumAgeMs) {
            const auto c = last.coordinate();
            source->deleteLater();
            return PCancelable<json::object>::resolved({{"latitude", c.latitude()}, {"longitude", c.longitude()}});
        }
        PCancelable<json::object> out;
        source->setPreferredPositioningMethods(QGeoPositionInfoSource::NonSatellitePositioningMethods);
        // The source is the context object, so these connections end when it is deleted.
        QObject::connect(source, &QGeoPositionInfoSource::positionUpdated, source, [out, source](const QGeoPositionInfo& info) {
            const auto c = info.coordinate();
            out.resolve({{"latitude", c.latitude()}, {"longitude", c.longitude()}});
            source->deleteLater();
        });
        QObject::connect(source, &QGeoPositionInfoSource::errorOccurred, source, [out, source](QGeoPositionInfoSource::Error e) {
            out.reject(PositionUnavailableError("Position request failed", {{"error", int(e)}}));
            source->deleteLater();
        });
        // Cancelling deletes the source, so no later update or error can settle the result.
        out.onCancel([source] { source->deleteLater(); });
        // A request that gets no update within kTimeoutMs ends in errorOccurred, and so in a
        // rejection.
        source->requestUpdate(kTimeoutMs);
        return out;
    }
};
#endif

}  // namespace

std::unique_ptr<DevicePosition> DevicePosition::platform() {
#if defined(VELTRA_HAS_POSITIONING)
    return std::make_unique<QtPosition>();
#else
    return std::make_unique<NoPosition>();
#endif
}

}  // namespace veltra
