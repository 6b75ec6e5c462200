#include "platform/net/TrustAnchors.h"

#include <mutex>
#include <utility>

namespace tarvello::platform {

namespace {

std::mutex anchorsMutex;
std::optional<std::string> replacementBundle;

} // namespace

std::optional<std::string> TrustAnchors::bundleFile() {
    std::lock_guard lock(anchorsMutex);
    return replacementBundle;
}

std::optional<std::string> TrustAnchors::replaceBundleFile(std::optional<std::string> path) {
    std::lock_guard lock(anchorsMutex);
    return std::exchange(replacementBundle, std::move(path));
}

} // namespace tarvello::platform
