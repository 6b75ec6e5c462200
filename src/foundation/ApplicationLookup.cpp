#include "foundation/ApplicationLookup.h"

#include "platform/fs/Paths.h"

namespace tarvello {

std::optional<std::string> ApplicationLookup::bundleIdentifier(const platform::URL&) const {
    return std::nullopt;
}

std::string ApplicationLookup::displayName(const platform::URL& bundleURL,
                                           const std::optional<std::string>& fallback) const {
    if (fallback) {
        return *fallback;
    }
    return platform::lastPathComponent(platform::deletingPathExtension(bundleURL.path()));
}

std::optional<platform::URL> ApplicationLookup::applicationURL(std::string_view) const {
    return std::nullopt;
}

bool ApplicationLookup::isInsideLauncherReadableFolders(const platform::URL&) const {
    return false;
}

const ApplicationLookup& ApplicationLookup::current() {
    return serviceSlot().get();
}

platform::ServiceSlot<ApplicationLookup>& ApplicationLookup::serviceSlot() {
    static platform::ServiceSlot<ApplicationLookup> instance(
        [] { return std::make_shared<ApplicationLookup>(); });
    return instance;
}

} // namespace tarvello
