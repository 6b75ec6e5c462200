#pragma once

#include "bar/ContextMenuSources.h"
#include "launcher/catalog/LauncherApplicationItem.h"
#include "launcher/catalog/LauncherSnapshot.h"

#include <memory>
#include <optional>
#include <string>

namespace tarvello {

class Application;

// The bar's application menu over the Launcher: the catalog's snapshot, the context menu's
// recent-documents resolver, the running copies of an item and the sidebar's row builder.
// Main thread, apart from the menu-bar read.
class ProgramContextMenuSources final : public ContextMenuSources {
public:
    void requestSnapshot(std::function<void(RecentItems)> completion) override;
    void requestRecentDocuments(const std::string& applicationKey, RecentItems source,
                                std::size_t limit,
                                std::function<void(RecentItems)> completion) override;
    std::optional<std::int32_t> runningProcess(const std::string& applicationKey) override;
    // On the Launcher's menu-command queue, so that Launcher and bar harvests take turns.
    ContextMenuMenuTree readApplicationMenuTree(std::int32_t processIdentifier,
                                                const std::string& applicationKey) override;
    const platform::DispatchQueue& menuCommandQueue() override;
    void scheduleMenuCommandUsagePrune(
        const std::string& applicationKey,
        const std::unordered_set<LauncherMenuCommandUsageKey>& usageKeys) override;
    ContextMenuRows buildRows(const std::string& applicationKey,
                              const std::vector<LauncherAXMenuNode>& roots,
                              const RecentItems& recentItems) override;

    // The catalog's item of the application, else one made from its running process.
    std::optional<LauncherApplicationItem> applicationItem(const std::string& applicationKey) const;

private:
    // The last snapshot delivered, kept for the items and rows of the menu it was asked for.
    std::shared_ptr<LauncherSnapshot> snapshot_ = std::make_shared<LauncherSnapshot>();
};

// A running application as a Launcher item: an application bundle other than this program.
std::optional<LauncherApplicationItem> makeLauncherApplicationItem(const Application& application);

} // namespace tarvello
