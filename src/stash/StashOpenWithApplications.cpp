#include "stash/StashOpenWithApplications.h"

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

std::string displayNameOf(const platform::URLApplication& application) {
    if (application.name) {
        if (auto trimmed = platform::trimmingWhitespaceAndNewlines(*application.name);
            !trimmed.empty()) {
            return trimmed;
        }
    }
    return platform::deletingPathExtension(platform::lastPathComponent(application.url.path()));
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
    std::set<std::string> seenPaths;
    std::vector<StashOpenApplicationOption> options;
    for (const auto& candidate : candidates) {
        auto path = standardizedApplicationPath(candidate.url);
        if (!seenPaths.insert(path).second) {
            continue;
        }
        options.push_back({candidate.url, displayNameOf(candidate),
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
