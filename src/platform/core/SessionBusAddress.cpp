#include "platform/core/SessionBusAddress.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace tarvello::platform {

bool startNoSessionBus() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) {
        return false;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat status {};
    if (runtime && *runtime && ::stat((std::string(runtime) + "/bus").c_str(), &status) == 0 &&
        S_ISSOCK(status.st_mode)) {
        return false;
    }
    return ::setenv("DBUS_SESSION_BUS_ADDRESS", std::string(noSessionBusAddress).c_str(), 1) == 0;
}

} // namespace tarvello::platform
