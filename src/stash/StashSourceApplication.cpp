#include "stash/StashSourceApplication.h"

#include "foundation/DisplayText.h"
#include "launcher/catalog/LauncherFolderHelpers.h"
#include "platform/fs/Paths.h"
#include "platform/fs/StandardFolders.h"
#include "tracking/OwnWindows.h"

namespace tarvello {

namespace {

constexpr int maximumDisplayNameLength = 80;

bool hasBundleAndIsAllowed(const platform::RunningApplication& application) {
    auto bundle = application.bundlePath();
    return bundle && !bundle->empty() &&
           application.activationPolicy() != platform::ActivationPolicy::prohibited;
}

StashApplicationAdmission& admission() {
    static StashApplicationAdmission instance = hasBundleAndIsAllowed;
    return instance;
}

} // namespace

void setStashApplicationAdmission(StashApplicationAdmission value) {
    admission() = value ? std::move(value) : hasBundleAndIsAllowed;
}

std::optional<StashSourceApplication>
makeStashSourceApplication(const platform::RunningApplication& application) {
    if (isOwnApplication(application) || isUniversalControlApplication(application) ||
        !admission()(application)) {
        return std::nullopt;
    }
    auto bundlePath = application.bundlePath().value_or("");
    auto fallbackName = platform::deletingPathExtension(platform::lastPathComponent(bundlePath));
    auto localizedName = application.localizedName().value_or(fallbackName);
    StashSourceApplication source{
        sanitizedDisplayText(localizedName, maximumDisplayNameLength).value_or(fallbackName),
        application.bundleIdentifier(), std::nullopt};
    // The symbol keeps the system from asking for access to these folders.
    if (isInsideDefaultUserFolder(bundlePath, platform::StandardFolders::home())) {
        source.icon = StashIcon::symbol("app");
    } else {
        source.icon = StashIcon::applicationIcon(bundlePath);
    }
    return source;
}

} // namespace tarvello
