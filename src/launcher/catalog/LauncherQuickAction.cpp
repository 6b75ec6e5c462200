#include "launcher/catalog/LauncherQuickAction.h"

#include "platform/fs/Paths.h"
#include "platform/fs/StandardFolders.h"

namespace tarvello {

std::string_view rawValue(LauncherQuickAction action) {
    switch (action) {
    case LauncherQuickAction::systemApplicationsFolder:
        return "systemApplicationsFolder";
    case LauncherQuickAction::userApplicationsFolder:
        return "userApplicationsFolder";
    case LauncherQuickAction::settings:
        return "settings";
    case LauncherQuickAction::protectedFolderAccess:
        return "protectedFolderAccess";
    }
    return {};
}

std::optional<LauncherQuickAction> launcherQuickActionFromRawValue(std::string_view text) {
    for (auto action : allLauncherQuickActions) {
        if (rawValue(action) == text) {
            return action;
        }
    }
    return std::nullopt;
}

std::optional<std::string> folderURL(LauncherQuickAction action) {
    switch (action) {
    case LauncherQuickAction::systemApplicationsFolder:
        return platform::StandardFolders::systemApplications;
    case LauncherQuickAction::userApplicationsFolder:
        return platform::standardizedPath(platform::StandardFolders::userApplications());
    case LauncherQuickAction::settings:
    case LauncherQuickAction::protectedFolderAccess:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace tarvello
