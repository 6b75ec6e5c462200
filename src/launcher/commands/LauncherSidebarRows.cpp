#include "launcher/commands/LauncherSidebarRows.h"

#include "launcher/commands/LauncherGlobalSidebarEntries.h"
#include "launcher/commands/LauncherOpenWithCandidates.h"
#include "launcher/commands/LauncherRecommendedMenuCommands.h"
#include "launcher/commands/LauncherSidebarActionRows.h"
#include "runtime/LaunchSwitches.h"

#include <algorithm>

namespace tarvello {

namespace {

using Row = LauncherSidebarRow;

std::vector<Row> fileRows(LauncherContentTab activeTab, const LauncherRecentItem& item,
                          const LauncherSnapshot& snapshot, bool isShowingOverflow) {
    auto rows = launcherProtectedFolderAccessRows(activeTab == LauncherContentTab::files);
    auto candidates = launcherOpenWithCandidates(item, snapshot.applications);
    auto inlineLimit = launcherSidebarInlineOpenWithLimit;
    if (isShowingOverflow && candidates.size() > inlineLimit) {
        rows.push_back(Row::back("Back", "Open with"));
        for (auto candidate = candidates.begin() + static_cast<std::ptrdiff_t>(inlineLimit);
             candidate != candidates.end(); ++candidate) {
            rows.push_back(Row::fileOpenWith(*candidate));
        }
        return rows;
    }
    for (auto& action : makeFileActionItems(item)) {
        rows.push_back(Row::fileAction(std::move(action)));
    }
    if (candidates.empty()) {
        return rows;
    }
    rows.push_back(Row::sectionHeader("Open with"));
    for (std::size_t index = 0; index < std::min(candidates.size(), inlineLimit); ++index) {
        rows.push_back(Row::fileOpenWith(candidates[index]));
    }
    if (candidates.size() > inlineLimit) {
        rows.push_back(Row::fileOpenWithMore(
            "More", std::to_string(candidates.size() - inlineLimit) + " more apps"));
    }
    return rows;
}

std::vector<LauncherSidebarApplicationRecentItem>
recentDocuments(const LauncherApplicationItem& application,
                const std::vector<LauncherRecentItem>& items) {
    std::vector<LauncherSidebarApplicationRecentItem> documents;
    if (!application.hasInstalledApplicationURL()) {
        return documents;
    }
    for (const auto& item : items) {
        if (documents.size() == launcherSidebarRecentDocumentLimit) {
            break;
        }
        documents.push_back({item, item.title, "", true});
    }
    return documents;
}

std::string joinedPath(const std::vector<std::string>& titles) {
    std::string joined;
    for (const auto& title : titles) {
        joined += joined.empty() ? title : " > " + title;
    }
    return joined;
}

std::vector<Row> applicationRows(const LauncherApplicationItem& application,
                                 const std::vector<LauncherRecentItem>& applicationRecentItems,
                                 const std::vector<LauncherAXMenuNode>& menuRootNodes,
                                 const std::vector<int>& menuNavigationIndices,
                                 bool isShowingRecentFiles) {
    auto documents = recentDocuments(application, applicationRecentItems);
    std::vector<Row> rows;
    if (isShowingRecentFiles && !documents.empty()) {
        rows.push_back(Row::back("Back", application.name));
        for (const auto& document : documents) {
            rows.push_back(Row::applicationRecentItem(document));
        }
        return rows;
    }
    if (isDemoModeEnabled()) {
        for (auto& action : makeApplicationActionItems(application)) {
            rows.push_back(Row::applicationAction(std::move(action)));
        }
        if (!documents.empty()) {
            rows.push_back(Row::applicationRecentFiles(std::move(documents)));
        }
        return rows;
    }
    auto navigation = resolveMenuNavigation(menuRootNodes, menuNavigationIndices);
    if (!navigation.path.empty()) {
        auto enclosing = navigation.path;
        enclosing.pop_back();
        auto subtitle = joinedPath(enclosing);
        rows.push_back(Row::back("Back", subtitle.empty() ? "Back to top level" : subtitle));
        for (auto& node : navigation.level) {
            rows.push_back(Row::menuNode(std::move(node)));
        }
        return rows;
    }
    for (auto& window : makeWindowItems(application)) {
        rows.push_back(Row::window(std::move(window)));
    }
    for (auto& action : makeApplicationActionItems(application)) {
        rows.push_back(Row::applicationAction(std::move(action)));
    }
    for (auto& command : recommendedMenuCommands(menuRootNodes)) {
        rows.push_back(Row::recommendedCommand(std::move(command)));
    }
    if (!documents.empty()) {
        rows.push_back(Row::applicationRecentFiles(std::move(documents)));
    }
    for (const auto& node : menuRootNodes) {
        rows.push_back(Row::menuNode(node));
    }
    return rows;
}

} // namespace

LauncherMenuNavigation resolveMenuNavigation(const std::vector<LauncherAXMenuNode>& roots,
                                             const std::vector<int>& indices) {
    const std::vector<LauncherAXMenuNode>* level = &roots;
    std::vector<std::string> path;
    for (int index : indices) {
        if (index < 0 || static_cast<std::size_t>(index) >= level->size()) {
            return {roots, {}};
        }
        const auto& node = (*level)[static_cast<std::size_t>(index)];
        if (node.children.empty()) {
            break;
        }
        path.push_back(node.title);
        level = &node.children;
    }
    return {*level, std::move(path)};
}

std::vector<LauncherSidebarRow> buildLauncherSidebarRows(
    LauncherContentTab activeTab, const std::optional<LauncherApplicationItem>& application,
    const std::optional<LauncherRecentItem>& recentItem,
    const std::vector<LauncherRecentItem>& applicationRecentItems, const LauncherSnapshot& snapshot,
    const std::vector<LauncherAXMenuNode>& menuRootNodes,
    const std::vector<int>& menuNavigationIndices, bool isShowingApplicationRecentFiles,
    bool isShowingFileOpenWithOverflow) {
    if (recentItem) {
        return fileRows(activeTab, *recentItem, snapshot, isShowingFileOpenWithOverflow);
    }
    if (application) {
        return applicationRows(*application, applicationRecentItems, menuRootNodes,
                               menuNavigationIndices, isShowingApplicationRecentFiles);
    }
    return launcherGlobalSidebarRows(activeTab);
}

} // namespace tarvello
