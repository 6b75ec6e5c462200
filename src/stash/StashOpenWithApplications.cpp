#include "stash/StashOpenWithApplications.h"

#include "launcher/catalog/ApplicationBundleHelpers.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/desktop/ApplicationHandlers.h"
#include "platform/fs/Paths.h"
#include "platform/text/StringComparison.h"
#include "platform/text/Trimming.h"

#include <algorithm>
#include <set>

namespace tarvello {

namespace {

constexpr double openWithIconPointSize = 16;

// A desktop entry declares its name to the system; a bundle is asked for its own.
std::string displayNameOf(const std::string& applicationPath,
                          const std::vector<std::string>& localizations) {
    auto information =
        platform::ApplicationHandlers::current().applicationInformation(applicationPath);
    if (information) {
        if (auto found = information->find("CFBundleDisplayName"); found != information->end()) {
            if (const auto* name = found->second.get<std::string>()) {
                if (auto trimmed = platform::trimmingWhitespaceAndNewlines(*name);
                    !trimmed.empty()) {
                    return trimmed;
                }
            }
        }
    }
    return resolveApplicationDisplayName(applicationPath, localizations, std::nullopt,
                                         *FileManager::defaultManager());
}

std::string handlerTarget(const platform::URL& url) {
    return url.isFileURL() ? url.path() : url.absoluteString();
}

} // namespace

std::optional<std::string> stashDefaultApplicationDisplayName(const platform::URL& url) {
    auto application =
        platform::ApplicationHandlers::current().applicationURLToOpenURL(handlerTarget(url));
    if (!application) {
        return std::nullopt;
    }
    return displayNameOf(platform::standardizedPath(*application), preferredLocalizations());
}

std::vector<StashOpenApplicationOption> stashOpenWithApplications(const platform::URL& url) {
    TARVELLO_CHECK_MAIN_THREAD();
    auto& handlers = platform::ApplicationHandlers::current();
    auto target = handlerTarget(url);
    auto defaultApplication = handlers.applicationURLToOpenURL(target);
    std::vector<std::string> candidates;
    if (defaultApplication) {
        candidates.push_back(*defaultApplication);
    }
    for (auto& application : handlers.applicationURLsToOpenURL(target)) {
        candidates.push_back(std::move(application));
    }

    auto defaultPath = defaultApplication
                           ? std::optional(platform::standardizedPath(*defaultApplication))
                           : std::nullopt;
    auto localizations = preferredLocalizations();
    std::set<std::string> seenPaths;
    std::vector<StashOpenApplicationOption> options;
    for (const auto& candidate : candidates) {
        auto path = platform::standardizedPath(candidate);
        if (!seenPaths.insert(path).second) {
            continue;
        }
        options.push_back({platform::URL::fileURL(candidate), displayNameOf(path, localizations),
                           StashIcon::applicationIcon(path, openWithIconPointSize),
                           path == defaultPath});
    }
    std::stable_sort(options.begin(), options.end(), [](const auto& left, const auto& right) {
        if (left.isDefault != right.isDefault) {
            return left.isDefault;
        }
        return platform::localizedCaseInsensitiveCompare(left.displayName, right.displayName) < 0;
    });
    return options;
}

} // namespace tarvello
