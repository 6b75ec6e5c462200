#include "foundation/ApplicationLookup.h"

#include "platform/core/ServiceSlot.h"
#include "platform/fs/Paths.h"

namespace tarvello {

namespace {

platform::ServiceSlot<ApplicationLookup>& slot() {
    static platform::ServiceSlot<ApplicationLookup> instance(
        [] { return std::make_shared<ApplicationLookup>(); });
    return instance;
}

} // namespace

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
    return slot().get();
}

std::shared_ptr<ApplicationLookup>
ApplicationLookup::install(std::shared_ptr<ApplicationLookup> lookup) {
    return slot().replace(std::move(lookup));
}

} // namespace tarvello
