#pragma once

#include "launcher/catalog/LauncherQuickAction.h"

#include <optional>
#include <string>
#include <variant>

namespace tarvello {

// A fixture folder of the demo's files tab.
struct LauncherDemoSidebarFolder {
    std::string title;
    std::string subtitle;
    std::string systemImageName;

    bool operator==(const LauncherDemoSidebarFolder&) const = default;
};

// An entry of the sidebar while nothing is selected.
class LauncherGlobalSidebarAction final {
public:
    struct UserFolder {
        std::string url; // absolute path of the folder
        bool operator==(const UserFolder&) const = default;
    };
    struct AddFolder {
        bool operator==(const AddFolder&) const = default;
    };
    using Payload =
        std::variant<LauncherQuickAction, UserFolder, LauncherDemoSidebarFolder, AddFolder>;

    static LauncherGlobalSidebarAction quickAction(LauncherQuickAction action) { return {action}; }
    static LauncherGlobalSidebarAction userFolder(std::string url) {
        return {UserFolder{std::move(url)}};
    }
    static LauncherGlobalSidebarAction demoFolder(LauncherDemoSidebarFolder folder) {
        return {std::move(folder)};
    }
    static LauncherGlobalSidebarAction addFolder() { return {AddFolder{}}; }

    const Payload& payload() const { return payload_; }
    const LauncherQuickAction* quickActionValue() const {
        return std::get_if<LauncherQuickAction>(&payload_);
    }
    const UserFolder* userFolderValue() const { return std::get_if<UserFolder>(&payload_); }
    const LauncherDemoSidebarFolder* demoFolderValue() const {
        return std::get_if<LauncherDemoSidebarFolder>(&payload_);
    }
    bool isAddFolder() const { return std::holds_alternative<AddFolder>(payload_); }

    // The access entry's title and symbol follow the current access state at each call.
    std::string title() const;
    std::string systemImageName() const;
    // Shown as the entry's tool tip; none in demo mode for the Applications folders.
    std::optional<std::string> folderPath() const;
    // "qa:" + a quick action's raw value, "path:" + a user folder's path; none for the others.
    std::optional<std::string> sidebarOrderKey() const;

    bool operator==(const LauncherGlobalSidebarAction&) const = default;

private:
    LauncherGlobalSidebarAction(Payload payload) : payload_(std::move(payload)) {}

    Payload payload_;
};

} // namespace tarvello
