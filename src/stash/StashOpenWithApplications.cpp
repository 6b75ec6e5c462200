#include "stash/StashOpenWithApplications.h"

#include "launcher/catalog/ApplicationBundleHelpers.h"
#include "platform/desktop/URLApplications.h"
#include "platform/fs/Paths.h"
#include "platform/text/StringComparison.h"
#include "platform/text/Trimming.h"

#include <algorithm>
#include <set>

namespace tarvello {

namespace {

constexpr double openWithIconPointSize = 16;

std::string standardizedApplicationPath(const platform::URL& application) {
    return platform::standardizedPath(application.path());
}

// A desktop entry's own name is its bundle's display name; a bundle is asked for its own.
std::string displayNameOf(const platform::URLApplication& application,
                          const std::vector<std::string>& localizations) {
    if (application.name) {
        if (auto trimmed = platform::trimmingWhitespaceAndNewlines(*application.name);
            !trimmed.empty()) {
            return trimmed;
        }
    }
    return resolveApplicationDisplayName(application.url.path(), localizations, std::nullopt,
                                         *FileManager::defaultManager());
}

} // namespace

std::vector<StashOpenApplicationOption> stashOpenWithApplications(const platform::URL& url) {
    auto& handlers = platform::URLApplications::current();
    auto defaultApplication = handlers.defaultApplicationToOpen(url);
    std::vector<platform::URLApplication> candidates;
    if (defaultApplication) {
        candidates.push_back(*defaultApplication);
    }
    for (auto& application : handlers.applicationsToOpen(url)) {
        candidates.push_back(std::move(application));
    }

    auto defaultPath = defaultApplication
                           ? std::optional(standardizedApplicationPath(defaultApplication->url))
                           : std::nullopt;
    auto localizations = preferredLocalizations();
    std::set<std::string> seenPaths;
    std::vector<StashOpenApplicationOption> options;
    for (const auto& candidate : candidates) {
        auto path = standardizedApplicationPath(candidate.url);
        if (!seenPaths.insert(path).second) {
            continue;
        }
        options.push_back({candidate.url, displayNameOf(candidate, localizations),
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
