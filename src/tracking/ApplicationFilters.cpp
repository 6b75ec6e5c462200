#include "tracking/ApplicationFilters.h"

#include "foundation/ApplicationBundleFilter.h"
#include "launcher/catalog/LauncherFolderHelpers.h"
#include "platform/core/ProcessInfo.h"
#include "platform/fs/Paths.h"
#include "platform/fs/StandardFolders.h"
#include "platform/text/Trimming.h"
#include "tracking/BundleInformationFlags.h"
#include "tracking/OwnWindows.h"

#include <algorithm>
#include <cctype>

namespace tarvello {

namespace {

std::string trimmed(const std::optional<std::string>& text) {
    return text ? platform::trimmingWhitespaceAndNewlines(*text) : std::string();
}

std::string lowercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char character) { return std::tolower(character); });
    return text;
}

} // namespace

bool isWineWindowOwnerProcess(const platform::RunningApplication& application) {
    static const std::string wineExecutableSuffix = "/lib/wine/x86_64-unix/wine";
    auto state = application.state();
    if (!trimmed(state.bundlePath).empty() || !trimmed(state.bundleIdentifier).empty() ||
        lowercased(trimmed(state.localizedName)) != "wine" ||
        state.activationPolicy != platform::ActivationPolicy::regular) {
        return false;
    }
    auto executable = trimmed(state.executablePath);
    if (executable.empty() || executable.front() != '/') {
        return false;
    }
    auto path = lowercased(platform::standardizedPath(executable));
    return path.size() >= wineExecutableSuffix.size() &&
           path.compare(path.size() - wineExecutableSuffix.size(), wineExecutableSuffix.size(),
                        wineExecutableSuffix) == 0;
}

bool shouldObserveApplication(const platform::RunningApplication& application) {
    auto state = application.state();
    if (state.bundleIdentifier == universalControlBundleIdentifier) {
        return true;
    }
    if (trimmed(state.bundlePath).empty()) {
        return false;
    }
    const auto& path = *state.bundlePath;
    bool insideUserFolder = isInsideDefaultUserFolder(path, platform::StandardFolders::home());
    auto information = insideUserFolder ? BundleInformationFlags{} : bundleInformationFlags(path);
    ApplicationBundleFilterOptions options;
    options.isAgent =
        information.isAgent || state.activationPolicy == platform::ActivationPolicy::accessory;
    options.isBackgroundOnly = information.isBackgroundOnly ||
                               state.activationPolicy == platform::ActivationPolicy::prohibited;
    options.allowsAgent = true;
    options.allowsCoreServicesUserApplication = true;
    options.allowsCurrentApplication =
        state.processIdentifier == platform::ProcessInfo::current().processIdentifier() &&
        !ownVisibleWindowNumbers().empty();
    options.resolvesSymlinks = !insideUserFolder;
    options.isProgramWithoutBundle =
        !trimmed(state.executablePath).empty() &&
        platform::standardizedPath(*state.executablePath) == platform::standardizedPath(path);
    return isApplicationBundleAllowed(path, state.bundleIdentifier, options);
}

bool shouldTrackApplication(const platform::RunningApplication& application) {
    if (isUniversalControlApplication(application)) {
        return false;
    }
    return isWineWindowOwnerProcess(application) || shouldObserveApplication(application);
}

} // namespace tarvello
