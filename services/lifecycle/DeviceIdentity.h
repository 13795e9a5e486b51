#pragma once
// Who this device is to the server: sent with every login.
#include <string>

namespace veltra {

struct DeviceIdentity {
    std::string deviceId;  // a ULID kept for the installation of the program
    std::string deviceName;
    std::string platform = "desktop";
    std::string version = "1.25.2";
    std::string userAgent = "Veltra Control_veltra/1.25.2";
};

}  // namespace veltra
