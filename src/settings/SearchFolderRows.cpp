#include "settings/SearchFolderRows.h"

#include "launcher/files/LauncherFolderConfiguration.h"
#include "launcher/files/LauncherFolderSettings.h"
#include "platform/fs/FileStatus.h"
#include "platform/text/StringComparison.h"

#include <algorithm>
#include <set>

namespace tarvello {

std::vector<SearchFolderRow> makeSearchFolderRows(const std::vector<std::string>& userFolders,
                                                  const std::vector<std::string>& defaultFolders,
                                                  const std::vector<std::string>& unauthorized) {
    std::set<std::string> pending;
    for (const auto& folder : unauthorized) {
        pending.insert(launcherFolderComparisonKey(folder));
    }
    std::set<std::string> defaults;
    std::vector<SearchFolderRow> rows;
    for (const auto& folder : defaultFolders) {
        auto key = launcherFolderComparisonKey(folder);
        defaults.insert(key);
        rows.push_back({folder, true, pending.contains(key)});
    }
    for (const auto& folder : userFolders) {
        if (!defaults.contains(launcherFolderComparisonKey(folder))) {
            rows.push_back({folder, false, false});
        }
    }
    std::vector<std::pair<std::string, SearchFolderRow>> named;
    for (auto& row : rows) {
        named.emplace_back(launcherFolderDisplayName(row.url), std::move(row));
    }
    std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) {
        return platform::localizedStandardCompare(a.first, b.first) < 0;
    });
    rows.clear();
    for (auto& [name, row] : named) {
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<SearchFolderRow> readSearchFolderRows() {
    auto rows =
        makeSearchFolderRows(launcherAccessibleFolderURLs().user, launcherDefaultFolderURLs(),
                             launcherUnauthorizedDefaultFolderURLs());
    for (auto& row : rows) {
        row.isMissing = row.isDefaultFolder && !platform::isDirectory(launcherFolderPath(row.url));
    }
    return rows;
}

std::string searchFolderDetail(const SearchFolderRow& row) {
    if (row.isMissing) {
        return "not found";
    }
    return row.needsAccess ? "No Access" : "";
}

std::string searchFolderSubtitle(const std::string& url) {
    auto path = launcherFolderPath(url);
    return iCloudDriveRelativeDisplayPath(path).value_or(abbreviatingWithTilde(path));
}

SearchFolderAccessState makeSearchFolderAccessState(const std::vector<std::string>& pendingNames,
                                                    bool isDenied) {
    if (pendingNames.empty()) {
        return {};
    }
    std::string names;
    for (const auto& name : pendingNames) {
        names += (names.empty() ? "" : ", ") + name;
    }
    // Nothing asks consent for folders here: their file permissions alone keep the program out.
    if (isDenied) {
        return {true, "Check Again",
                "Tarvello cannot read " + names +
                    ": their file permissions do not allow it. Allow reading them to search "
                    "these folders, then check again."};
    }
    return {true, "Allow Access…", "Tarvello needs your permission to search " + names + "."};
}

SearchFolderAccessState readSearchFolderAccessState() {
    std::vector<std::string> names;
    for (const auto& folder : launcherUnauthorizedDefaultFolderURLs()) {
        names.push_back(launcherFolderDisplayName(folder));
    }
    return makeSearchFolderAccessState(names, isLauncherFileAccessDenied());
}

} // namespace tarvello
