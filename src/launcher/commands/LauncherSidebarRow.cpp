#include "launcher/commands/LauncherSidebarRow.h"

#include "platform/fs/Paths.h"

namespace tarvello {

namespace {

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

} // namespace

LauncherSidebarRowIdentity LauncherSidebarRow::identity() const {
    if (const auto* header = sectionHeaderValue()) {
        return {"section", header->title};
    }
    return globalActionIdentity(*globalActionValue());
}

bool LauncherSidebarRow::isSelectable() const {
    if (isGroupRow()) {
        return false;
    }
    return globalActionValue()->demoFolderValue() == nullptr;
}

} // namespace tarvello
