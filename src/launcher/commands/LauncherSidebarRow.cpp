#include "launcher/commands/LauncherSidebarRow.h"

#include "platform/fs/Paths.h"

#include <type_traits>

namespace tarvello {

namespace {

using Row = LauncherSidebarRow;

LauncherSidebarRowIdentity globalActionIdentity(const LauncherGlobalSidebarAction& action) {
    if (const auto* quickAction = action.quickActionValue()) {
        return {"quick-action", std::string(rawValue(*quickAction))};
    }
    if (const auto* folder = action.userFolderValue()) {
        return {"user-folder", platform::canonicalPath(folder->url)};
    }
    if (const auto* folder = action.demoFolderValue()) {
        return {"demo-folder", folder->title};
    }
    return {"add-folder", ""};
}

struct IdentityOf {
    LauncherSidebarRowIdentity operator()(const Row::SectionHeader& header) const {
        return {"section", header.title};
    }
    LauncherSidebarRowIdentity operator()(const LauncherGlobalSidebarAction& action) const {
        return globalActionIdentity(action);
    }
    LauncherSidebarRowIdentity operator()(const LauncherSidebarWindowItem& item) const {
        return {"window", std::to_string(item.windowID)};
    }
    LauncherSidebarRowIdentity operator()(const LauncherSidebarActionItem& item) const {
        return {"application-action", std::string(rawValue(item.action))};
    }
    LauncherSidebarRowIdentity operator()(const Row::ApplicationRecentFiles&) const {
        return {"application-recents", ""};
    }
    LauncherSidebarRowIdentity operator()(const LauncherSidebarApplicationRecentItem& item) const {
        return {"application-recent-item", platform::canonicalPath(item.item.url)};
    }
    LauncherSidebarRowIdentity operator()(const LauncherSidebarFileActionItem& item) const {
        return {"file-action", std::string(rawValue(item.action))};
    }
    LauncherSidebarRowIdentity operator()(const LauncherSidebarFileOpenWithItem& item) const {
        return {"file-open-with", platform::canonicalPath(item.applicationURL)};
    }
    LauncherSidebarRowIdentity operator()(const Row::FileOpenWithMore&) const {
        return {"file-open-with-more", ""};
    }
    LauncherSidebarRowIdentity operator()(const Row::RecommendedCommand& row) const {
        return {"recommended-command", row.command.id};
    }
    LauncherSidebarRowIdentity operator()(const Row::Back& back) const {
        return {"back", back.title + "|" + back.subtitle};
    }
    LauncherSidebarRowIdentity operator()(const Row::MenuNode& row) const {
        return {"menu-node", row.node.id};
    }
};

struct SelectabilityOf {
    bool operator()(const Row::SectionHeader&) const { return false; }
    bool operator()(const LauncherGlobalSidebarAction& action) const {
        return action.demoFolderValue() == nullptr;
    }
    bool operator()(const Row::RecommendedCommand& row) const { return row.command.isEnabled; }
    bool operator()(const Row::MenuNode& row) const {
        return !row.node.command || row.node.command->isEnabled;
    }
    template <class Item>
    bool operator()(const Item& item) const {
        if constexpr (requires { item.isEnabled; }) {
            return item.isEnabled;
        } else {
            return true; // windows, the recent-files row, "More", "Back"
        }
    }
};

} // namespace

LauncherSidebarRowIdentity LauncherSidebarRow::identity() const {
    return std::visit(IdentityOf{}, payload_);
}

bool LauncherSidebarRow::isSelectable() const {
    return std::visit(SelectabilityOf{}, payload_);
}

} // namespace tarvello
