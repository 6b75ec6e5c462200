#include "foundation/TarvelloSettingsApplications.h"

#include "foundation/ApplicationBundlePath.h"
#include "foundation/ApplicationLookup.h"
#include "platform/core/UserDefaults.h"
#include "platform/fs/FileStatus.h"
#include "platform/text/Trimming.h"

namespace tarvello::TarvelloSettings {

using platform::URL;
using platform::UserDefaults;

std::optional<URL> applicationURL(std::string_view key) {
    auto stored = UserDefaults::standard().string(key);
    if (!stored) {
        return std::nullopt;
    }
    auto trimmed = platform::trimmingWhitespaceAndNewlines(*stored);
    if (trimmed.empty()) {
        return std::nullopt;
    }
    auto url = URL::fileURL(trimmed, !isDesktopEntryPath(trimmed)).standardized();
    if (!standardizedApplicationBundlePath(url.path()) || !platform::fileExists(url.path())) {
        return std::nullopt;
    }
    return url;
}

void setApplicationURL(const std::optional<URL>& url, std::string_view key) {
    auto& defaults = UserDefaults::standard();
    if (!url) {
        defaults.removeObject(key);
        return;
    }
    auto path = url->standardized().path();
    if (standardizedApplicationBundlePath(path)) {
        defaults.set(key, path);
    } else {
        defaults.removeObject(key);
    }
}

std::optional<URL>
resolveInstalledApplicationURL(const std::vector<PreferredApplicationCandidate>& candidates) {
    const auto& lookup = ApplicationLookup::current();
    for (const auto& candidate : candidates) {
        if (candidate.bundleIdentifier) {
            if (auto found = lookup.applicationURL(*candidate.bundleIdentifier)) {
                return found->standardized();
            }
        }
        for (const auto& path : candidate.bundlePaths) {
            auto url = URL::fileURL(path, true).standardized();
            if (platform::fileExists(url.path())) {
                return url;
            }
        }
    }
    return std::nullopt;
}

} // namespace tarvello::TarvelloSettings
