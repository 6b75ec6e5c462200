#include "bar/BarPanel.h"

#include "bar/model/TarvelloRelaunch.h"
#include "foundation/TarvelloAccessibilitySettings.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/desktop/Accessibility.h"
#include "platform/desktop/ApplicationHandlers.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/Workspace.h"
#include "platform/ui/MenuModel.h"
#include "platform/ui/MenuPresenter.h"
#include "storage/database/TarvelloSettingsDatabase.h"
#include "storage/learning/TarvelloSettingsUsageRecords.h"
#include "workspace/Workspace.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace tarvello {

namespace {

constexpr const char* accessibilityPaneURL =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";
constexpr const char* dockPaneURLs[] = {
    "x-apple.systempreferences:com.apple.Desktop-Settings.extension",
    "x-apple.systempreferences:com.apple.preference.dock"};
constexpr const char* systemSettingsBundleIdentifier = "com.apple.systempreferences";
// The desktop's own accessibility settings, else its settings, stand in for the pane where no
// handler takes its address.
constexpr const char* accessibilitySettingsBundleIdentifier =
    "com.apple.preference.universalaccess";
constexpr const char* systemSettingsFallbackPath = "/System/Applications/System Settings.app";
constexpr const char* settingsNotSavedNotice = "Settings cannot be saved";
// Hide, Settings, Restart, Quit and their separators; notices follow them.
constexpr std::size_t baseMenuItemCount = 6;

// False when nothing is installed to take it.
bool openURL(const std::string& url) {
    try {
        return platform::ApplicationHandlers::current().openURL(url);
    } catch (const std::logic_error&) {
        return false;
    }
}

} // namespace

platform::MenuModel& BarPanel::contextMenu() {
    if (contextMenu_) {
        return *contextMenu_;
    }
    contextMenu_ = std::make_shared<platform::MenuModel>();
    std::weak_ptr<BarPanel> weak = weak_from_this();
    auto action = [weak](void (*run)(BarPanel&)) {
        return [weak, run](const platform::MenuItem&) {
            if (auto bar = weak.lock()) {
                run(*bar);
            }
        };
    };
    auto item = [](std::string title, platform::MenuItem::Action run, std::string key) {
        platform::MenuItem made;
        made.title = std::move(title);
        made.action = std::move(run);
        made.keyEquivalent = std::move(key);
        return made;
    };
    auto& items = contextMenu_->items;
    items.push_back(item("Hide", action([](BarPanel& bar) { bar.toggleBarVisibility(); }), "h"));
    items.push_back(platform::MenuItem::separator());
    items.push_back(item("Settings", action([](BarPanel& bar) {
                             if (bar.services_->openSettingsWindow) {
                                 bar.services_->openSettingsWindow();
                             }
                         }),
                         ","));
    items.push_back(platform::MenuItem::separator());
    items.push_back(item("Restart", action([](BarPanel& bar) { bar.relaunchApplication(); }), "r"));
    items.push_back(item("Quit", action([](BarPanel& bar) {
                             if (bar.services_->terminateApplication) {
                                 bar.services_->terminateApplication();
                             }
                         }),
                         "q"));
    // The workspace keeps a bar shown while its menu is open.
    contextMenu_->willOpen = [weak] {
        auto bar = weak.lock();
        if (bar && bar->displayID()) {
            Workspace::shared().contextMenuWillOpen(*bar->displayID());
        }
    };
    contextMenu_->didClose = [weak] {
        auto bar = weak.lock();
        if (bar && bar->displayID()) {
            Workspace::shared().contextMenuDidClose(*bar->displayID());
        }
    };
    return *contextMenu_;
}

void BarPanel::updateContextMenuItems() {
    auto& menu = contextMenu();
    if (menu.items.empty()) {
        return;
    }
    auto id = displayID();
    bool hidden = id && Workspace::shared().isBarHidden(*id);
    auto& first = menu.items.front();
    first.title = hidden ? "Show" : "Hide";
    first.keyEquivalent = hidden ? "o" : "h";
    first.keyEquivalentModifierMask = platform::ModifierFlag::command;
    // While settings or learned usage cannot reach their files, the menu says so below
    // everything else, one line for each.
    std::vector<std::string> notices;
    if (!platform::UserDefaults::standard().canSave()) {
        notices.emplace_back(settingsNotSavedNotice);
    }
    if (auto problem = TarvelloSettings::settingsDatabase()->writeProblem()) {
        notices.push_back("Usage cannot be saved to " + problem->file + ": " + problem->reason);
    }
    menu.items.resize(std::min(menu.items.size(), baseMenuItemCount));
    if (!notices.empty()) {
        menu.items.push_back(platform::MenuItem::separator());
    }
    for (auto& title : notices) {
        platform::MenuItem notice;
        notice.title = std::move(title);
        notice.isEnabled = false;
        menu.items.push_back(std::move(notice));
    }
}

void BarPanel::presentContextMenu(QPointF point) {
    TARVELLO_CHECK_MAIN_THREAD();
    updateContextMenuItems();
    platform::MenuPresenter::current().popUp(contextMenu_, *window_, point);
}

bool BarPanel::presentContextMenuAtCenter() {
    TARVELLO_CHECK_MAIN_THREAD();
    presentContextMenu(QPointF(window_->width() / 2.0, window_->height() / 2.0));
    return true;
}

bool BarPanel::performMenuKeyEquivalent(platform::VirtualKeyCode keyCode,
                                        platform::ModifierFlags flags) {
    TARVELLO_CHECK_MAIN_THREAD();
    updateContextMenuItems();
    platform::KeyInput key{
        keyCode, flags,
        platform::charactersForKeyCode(keyCode, flags & platform::ModifierFlag::shift)};
    if (!contextMenu_->performKeyEquivalent(key)) {
        return false;
    }
    if (services_->endBadgeMode) {
        services_->endBadgeMode();
    }
    return true;
}

void BarPanel::toggleBarVisibility() {
    auto id = displayID();
    if (!id) {
        orderOut();
        return;
    }
    auto& workspace = Workspace::shared();
    if (workspace.isBarHidden(*id)) {
        workspace.showBar(*id);
    } else {
        workspace.hideBar(*id);
    }
}

void BarPanel::relaunchApplication() {
    TarvelloRelaunch relaunch{services_->beep, services_->terminateApplication};
    relaunch.scheduleRelaunch(0);
}

void BarPanel::toggleLauncherFromBar() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (services_->dismissDetailPanel) {
        services_->dismissDetailPanel(false);
    }
    if (services_->toggleLauncherPanel) {
        services_->toggleLauncherPanel(*this);
    }
}

void BarPanel::openAccessibilityPrivacySettings() {
    TARVELLO_CHECK_MAIN_THREAD();
    try {
        platform::Desktop::current().accessibility().isProcessTrustedWithPrompt(true);
    } catch (const std::logic_error&) {
        // No desktop installed: nobody to ask.
    }
    platform::NotificationCenter::defaultCenter().post(tarvelloAccessibilitySettingsDidOpen);
    if (openURL(accessibilityPaneURL)) {
        return;
    }
    try {
        auto& workspace = platform::Desktop::current().workspace();
        for (const char* identifier :
             {accessibilitySettingsBundleIdentifier, systemSettingsBundleIdentifier}) {
            if (auto settings = workspace.urlForApplication(identifier)) {
                workspace.openApplication(*settings, [](std::optional<std::string>) {});
                return;
            }
        }
    } catch (const std::logic_error&) {
    }
    // The trust prompt above told the user what is missing when no accessibility service runs.
    platform::Log::component("Bar", "this desktop has no accessibility settings installed to "
                                    "open: accessibility comes on with its accessibility service "
                                    "(at-spi2-core) running");
}

void BarPanel::openDockSettingsPane() {
    TARVELLO_CHECK_MAIN_THREAD();
    for (const char* url : dockPaneURLs) {
        if (openURL(url)) {
            return;
        }
    }
    std::string application = systemSettingsFallbackPath;
    try {
        if (auto found = platform::ApplicationHandlers::current().applicationURLForBundleIdentifier(
                systemSettingsBundleIdentifier)) {
            application = *found;
        }
    } catch (const std::logic_error&) {
    }
    openURL(application);
}

} // namespace tarvello
