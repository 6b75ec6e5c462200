#include "launcher/catalog/LauncherRuntimeProcessIdentity.h"

namespace tarvello {

std::string LauncherRuntimeProcessIdentity::runtimeKey() const {
    return "runtime:wine:" + std::to_string(processIdentifier) + ":" +
           std::to_string(startTimeSeconds) + ":" + std::to_string(startTimeMicroseconds) + ":" +
           executablePath;
}

} // namespace tarvello
