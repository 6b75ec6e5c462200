#include "stash/StashSourceApplication.h"

#include "foundation/DisplayText.h"
#include "launcher/catalog/LauncherFolderHelpers.h"
#include "platform/fs/Paths.h"
#include "platform/fs/StandardFolders.h"
#include "tracking/ApplicationFilters.h"
#include "tracking/OwnWindows.h"

namespace tarvello {

namespace {

constexpr int maximumDisplayNameLength = 80;

} // namespace

std::optional<StashSourceApplication>
makeStashSourceApplication(const platform::RunningApplication& application) {
    if (isOwnApplication(application) || isUniversalControlApplication(application) ||
        !shouldObserveApplication(application)) {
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
