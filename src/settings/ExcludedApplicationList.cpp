#include "settings/ExcludedApplicationList.h"

#include "foundation/TarvelloSettingsHintModeExclusions.h"
#include "launcher/files/LauncherFolderConfiguration.h"
#include "platform/fs/URL.h"
#include "platform/text/StringComparison.h"

#include <algorithm>

namespace tarvello {

using Entry = TarvelloHintModeExcludedApplication;

bool isSameExcludedApplication(const Entry& first, const Entry& second) {
    if (first.bundleIdentifier && second.bundleIdentifier &&
        *first.bundleIdentifier == *second.bundleIdentifier) {
        return true;
    }
    return first.bundlePath == second.bundlePath;
}

std::vector<Entry> excludedApplicationsAdding(const std::vector<Entry>& stored,
                                              const Entry& entry) {
    auto list = excludedApplicationsRemoving(stored, entry);
    list.push_back(entry);
    return list;
}

std::vector<Entry> excludedApplicationsRemoving(const std::vector<Entry>& stored,
                                                const Entry& entry) {
    std::vector<Entry> list;
    std::copy_if(stored.begin(), stored.end(), std::back_inserter(list),
                 [&](const Entry& kept) { return !isSameExcludedApplication(kept, entry); });
    return list;
}

std::vector<Entry> excludedApplicationCandidates(
    const std::vector<std::shared_ptr<platform::RunningApplication>>& running,
    const std::string& ownBundlePath, int ownProcessIdentifier, const std::vector<Entry>& stored) {
    const auto folders = launcherAccessibleFolderURLs();
    const auto ownPath = platform::URL::fileURL(ownBundlePath).standardized().path();
    std::vector<Entry> candidates;
    for (const auto& application : running) {
        if (!application ||
            application->activationPolicy() != platform::ActivationPolicy::regular ||
            application->processIdentifier() == ownProcessIdentifier) {
            continue;
        }
        auto bundlePath = application->bundlePath();
        if (!bundlePath || bundlePath->empty()) {
            continue;
        }
        auto url = platform::URL::fileURL(*bundlePath).standardized();
        if (url.path() == ownPath) {
            continue;
        }
        bool readsBundleName =
            isURLWithinAccessibleLauncherFolders(url.path(), folders.authorized, folders.user);
        auto entry = TarvelloSettings::makeHintModeExcludedApplicationFromRunningApplication(
            *application, url, readsBundleName);
        auto isListed = [&](const Entry& other) { return isSameExcludedApplication(other, entry); };
        if (std::any_of(stored.begin(), stored.end(), isListed) ||
            std::any_of(candidates.begin(), candidates.end(), isListed)) {
            continue;
        }
        candidates.push_back(std::move(entry));
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](const Entry& a, const Entry& b) {
        return platform::localizedCaseInsensitiveCompare(a.displayName, b.displayName) < 0;
    });
    return candidates;
}

} // namespace tarvello
