#pragma once
// The device's position for the circadian clock and weather: one low-accuracy request to
// the platform, failing cleanly where no positioning exists.
#include "core/Json.h"
#include "core/PCancelable.h"

namespace veltra {

VELTRA_DECLARE_ERROR(PositionUnavailableError, BasicError);

class DevicePosition {
public:
    virtual ~DevicePosition() = default;
    // {latitude, longitude}; fails with PositionUnavailableError.
    virtual PCancelable<json::object> request() = 0;

    // The platform's positioning (Qt Positioning when built with it), else one that always fails.
    static std::unique_ptr<DevicePosition> platform();
};

}  // namespace veltra
