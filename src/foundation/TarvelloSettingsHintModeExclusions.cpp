#include "foundation/TarvelloSettingsHintModeExclusions.h"

#include "foundation/ApplicationLookup.h"
#include "foundation/TarvelloSettingsKeys.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/fs/FileStatus.h"
#include "platform/fs/Paths.h"
#include "platform/text/Trimming.h"

namespace tarvello::TarvelloSettings {

using platform::URL;
using platform::UserDefaults;
using Entry = TarvelloHintModeExcludedApplication;
namespace Keys = TarvelloSettingsKeys;

namespace {

std::optional<std::string> trimmedIdentifier(const std::optional<std::string>& identifier) {
    if (!identifier) {
        return std::nullopt;
    }
    auto trimmed = platform::trimmingWhitespaceAndNewlines(*identifier);
    if (trimmed.empty()) {
        return std::nullopt;
    }
    return trimmed;
}

} // namespace

std::vector<TarvelloHintModeExcludedApplication> hintModeExcludedApplications() {
    auto data = UserDefaults::standard().data(Keys::hintModeExcludedApplications);
    if (!data) {
        return {};
    }
    return Entry::deduplicated(Entry::decodeList(*data));
}

void setHintModeExcludedApplications(
    const std::vector<TarvelloHintModeExcludedApplication>& applications) {
    auto data = Entry::encodeList(Entry::deduplicated(applications));
    if (!data || !UserDefaults::standard().set(Keys::hintModeExcludedApplications, *data)) {
        return;
    }
    platform::NotificationCenter::defaultCenter().post(
        tarvelloHintModeExcludedApplicationsDidChange);
}

bool isHintModeExcluded(const std::optional<std::string>& bundleIdentifier,
                        const std::optional<URL>& bundleURL) {
    std::optional<std::string> bundlePath;
    if (bundleURL) {
        bundlePath = bundleURL->standardized().path();
    }
    for (const auto& entry : hintModeExcludedApplications()) {
        if (entry.bundleIdentifier && bundleIdentifier &&
            *entry.bundleIdentifier == *bundleIdentifier) {
            return true;
        }
        if (bundlePath && *bundlePath == entry.bundlePath) {
            return true;
        }
    }
    return false;
}

bool isHintModeExcluded(const platform::RunningApplication& application) {
    auto state = application.state();
    std::optional<URL> bundleURL;
    if (state.bundlePath) {
        bundleURL = URL::fileURL(*state.bundlePath, true);
    }
    return isHintModeExcluded(state.bundleIdentifier, bundleURL);
}

TarvelloHintModeExcludedApplication makeHintModeExcludedApplicationFromURL(const URL& bundleURL) {
    auto standardized = bundleURL.standardized();
    const auto& lookup = ApplicationLookup::current();
    return {trimmedIdentifier(lookup.bundleIdentifier(standardized)), standardized.path(),
            lookup.displayName(standardized, std::nullopt)};
}

TarvelloHintModeExcludedApplication makeHintModeExcludedApplicationFromRunningApplication(
    const platform::RunningApplication& application, const URL& bundleURL,
    bool usesBundleDisplayName) {
    auto state = application.state();
    auto standardized = bundleURL.standardized();
    auto localizedName =
        platform::trimmingWhitespaceAndNewlines(state.localizedName.value_or(std::string()));
    std::string displayName;
    if (usesBundleDisplayName) {
        displayName = ApplicationLookup::current().displayName(
            standardized, localizedName.empty() ? std::nullopt : std::optional(localizedName));
    } else if (!localizedName.empty()) {
        displayName = localizedName;
    } else {
        displayName =
            platform::deletingPathExtension(platform::lastPathComponent(standardized.path()));
    }
    return {trimmedIdentifier(state.bundleIdentifier), standardized.path(), displayName};
}

std::string applicationDisplayNameIfAccessible(const std::string& path,
                                               const std::string& fallback) {
    auto url = URL::fileURL(path, true);
    const auto& lookup = ApplicationLookup::current();
    if (lookup.isInsideLauncherReadableFolders(url) && platform::fileExists(url.path())) {
        return lookup.displayName(url, std::nullopt);
    }
    return fallback;
}

} // namespace tarvello::TarvelloSettings
