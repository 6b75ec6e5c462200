#include "launcher/commands/LauncherGlobalSidebarAction.h"

#include "launcher/files/LauncherFolderConfiguration.h"
#include "platform/fs/Paths.h"
#include "runtime/LaunchSwitches.h"

namespace tarvello {

namespace {

struct Presentation {
    std::string title;
    std::string systemImageName;
};

Presentation presentationOf(LauncherQuickAction action) {
    switch (action) {
    case LauncherQuickAction::systemApplicationsFolder:
        return {"Applications", "folder.fill"};
    case LauncherQuickAction::userApplicationsFolder:
        return {"~/Applications", "folder.fill"};
    case LauncherQuickAction::settings:
        return {"Settings", "gearshape.fill"};
    case LauncherQuickAction::protectedFolderAccess:
        if (isLauncherFileAccessDenied()) {
            // File permissions alone refuse a folder here: it is read again once they allow it.
            return {"Check Access", "arrow.triangle.2.circlepath"};
        }
        // The sidebar's width holds no longer title.
        return {"Allow Access\u2026", "lock.open.fill"};
    }
    return {};
}

template <class... Visitors>
struct Overloaded : Visitors... {
    using Visitors::operator()...;
};
// clang 14 does not deduce aggregate template arguments yet.
template <class... Visitors>
Overloaded(Visitors...) -> Overloaded<Visitors...>;

} // namespace

std::string LauncherGlobalSidebarAction::title() const {
    return std::visit(
        Overloaded{
            [](LauncherQuickAction action) { return presentationOf(action).title; },
            [](const UserFolder& folder) { return launcherFolderDisplayName(folder.url); },
            [](const LauncherDemoSidebarFolder& folder) { return folder.title; },
            [](const AddFolder&) { return std::string("Add Folder..."); },
        },
        payload_);
}

std::string LauncherGlobalSidebarAction::systemImageName() const {
    return std::visit(
        Overloaded{
            [](LauncherQuickAction action) { return presentationOf(action).systemImageName; },
            [](const UserFolder&) { return std::string("folder.fill"); },
            [](const LauncherDemoSidebarFolder& folder) { return folder.systemImageName; },
            [](const AddFolder&) { return std::string("folder.badge.plus"); },
        },
        payload_);
}

std::optional<std::string> LauncherGlobalSidebarAction::folderPath() const {
    if (const auto* action = quickActionValue()) {
        if (isDemoModeEnabled()) {
            return std::nullopt;
        }
        auto folder = folderURL(*action);
        return folder ? std::optional(platform::standardizedPath(*folder)) : std::nullopt;
    }
    if (const auto* folder = userFolderValue()) {
        return platform::standardizedPath(folder->url);
    }
    return std::nullopt;
}

std::optional<std::string> LauncherGlobalSidebarAction::sidebarOrderKey() const {
    if (const auto* action = quickActionValue()) {
        return "qa:" + std::string(rawValue(*action));
    }
    if (const auto* folder = userFolderValue()) {
        return "path:" + platform::standardizedPath(folder->url);
    }
    return std::nullopt;
}

} // namespace tarvello
