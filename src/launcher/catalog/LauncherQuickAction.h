#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tarvello {

// The fixed entries of the command sidebar. Raw values key the entries when the sidebar is
// ordered, so they never change.
enum class LauncherQuickAction {
    systemApplicationsFolder,
    userApplicationsFolder,
    settings,
    protectedFolderAccess,
};

inline constexpr std::array<LauncherQuickAction, 4> allLauncherQuickActions = {
    LauncherQuickAction::systemApplicationsFolder,
    LauncherQuickAction::userApplicationsFolder,
    LauncherQuickAction::settings,
    LauncherQuickAction::protectedFolderAccess,
};

std::string_view rawValue(LauncherQuickAction action);
// Exactly the four raw values, case-sensitively.
std::optional<LauncherQuickAction> launcherQuickActionFromRawValue(std::string_view rawValue);

// The folder a quick action opens, as an absolute directory path: where the system's and the
// user's application entries live; none for the others.
std::optional<std::string> folderURL(LauncherQuickAction action);

} // namespace tarvello
