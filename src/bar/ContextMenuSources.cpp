#include "bar/ContextMenuSources.h"

namespace tarvello {

void ContextMenuSources::requestSnapshot(std::function<void(RecentItems)> completion) {
    platform::MainQueue::async([completion] { completion({}); });
}

void ContextMenuSources::requestRecentDocuments(const std::string&, RecentItems, std::size_t,
                                                std::function<void(RecentItems)> completion) {
    platform::MainQueue::async([completion] { completion({}); });
}

std::optional<std::int32_t> ContextMenuSources::runningProcess(const std::string&) {
    return std::nullopt;
}

ContextMenuMenuTree ContextMenuSources::readApplicationMenuTree(std::int32_t, const std::string&) {
    return {};
}

const platform::DispatchQueue& ContextMenuSources::menuCommandQueue() {
    static const platform::DispatchQueue queue("co.morvane.Tarvello.launcher-menu-commands");
    return queue;
}

ContextMenuRows ContextMenuSources::buildRows(const std::string&,
                                              const std::vector<LauncherAXMenuNode>&,
                                              const RecentItems&) {
    return {};
}

ContextMenuSources& ContextMenuSources::current() {
    return serviceSlot().get();
}

platform::ServiceSlot<ContextMenuSources>& ContextMenuSources::serviceSlot() {
    static platform::ServiceSlot<ContextMenuSources> slot(
        [] { return std::make_shared<ContextMenuSources>(); });
    return slot;
}

} // namespace tarvello
