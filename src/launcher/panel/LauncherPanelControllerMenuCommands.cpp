#include "launcher/panel/LauncherPanelController.h"

#include "launcher/commands/LauncherAXMenuHarvest.h"
#include "launcher/commands/LauncherRunningApplicationsForItem.h"
#include "launcher/panel/LauncherPanelContentModel.h"
#include "platform/core/Clock.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/desktop/AXNames.h"
#include "platform/desktop/AXReads.h"
#include "platform/desktop/Workspace.h"
#include "platform/text/Trimming.h"
#include "storage/database/TarvelloSettingsDatabase.h"

namespace tarvello {

using Controller = LauncherPanelController;

namespace {

std::optional<std::int32_t> firstRunningProcess(const LauncherApplicationItem& item) {
    auto running = runningApplicationsForLauncherItem(item);
    if (running.empty()) {
        return std::nullopt;
    }
    return running.front()->processIdentifier();
}

} // namespace

// Loading.

void Controller::handMenuCommandTree(std::vector<LauncherAXMenuNode> roots,
                                     std::optional<std::string> key) {
    if (auto* model = services_.content->contentModel()) {
        model->setMenuCommandTree(std::move(roots), std::move(key));
    }
}

void Controller::loadMenuCommands(const std::optional<LauncherApplicationItem>& item) {
    TARVELLO_CHECK_MAIN_THREAD();
    ++menuCommandLoadGeneration_;
    resolvedMenuCommandsByID_.clear();
    if (!item) {
        handMenuCommandTree({}, std::nullopt);
        return;
    }
    auto key = item->canonicalPath();
    auto process = item->runningState ? firstRunningProcess(*item) : std::nullopt;
    handMenuCommandTree({}, key);
    if (!process) {
        return;
    }
    auto inspection = ++menuCommandInspectionGeneration_;
    isInspectingMenuCommands_ = true;
    MenuCommandLoad load{menuCommandLoadGeneration_, inspection, *item, *process, key};
    platform::MainQueue::asyncAfter(menuCommandLoadDelay, [weak = weak_from_this(), load] {
        if (auto self = weak.lock()) {
            self->startMenuCommandLoad(load);
        }
    });
}

bool Controller::isMenuCommandLoadCurrent(const MenuCommandLoad& load) const {
    return isPanelVisible() && load.generation == menuCommandLoadGeneration_ &&
           load.inspection == menuCommandInspectionGeneration_ &&
           firstRunningProcess(load.item) == load.processIdentifier;
}

void Controller::startMenuCommandLoad(const MenuCommandLoad& load) {
    if (!isMenuCommandLoadCurrent(load)) {
        if (load.inspection == menuCommandInspectionGeneration_) {
            isInspectingMenuCommands_ = false;
        }
        return;
    }
    menuCommandQueue_.async([weak = weak_from_this(), load] {
        auto tree = readApplicationMenuTree(load.processIdentifier, load.key);
        platform::MainQueue::async([weak, load, tree = std::move(tree)]() mutable {
            if (auto self = weak.lock()) {
                self->applyLoadedMenuCommands(load, std::move(tree));
            }
        });
    });
}

void Controller::applyLoadedMenuCommands(const MenuCommandLoad& load, FetchedAXMenuTree tree) {
    if (load.inspection == menuCommandInspectionGeneration_) {
        isInspectingMenuCommands_ = false;
    }
    if (!isMenuCommandLoadCurrent(load)) {
        return;
    }
    std::unordered_set<LauncherMenuCommandUsageKey> usageKeys;
    resolvedMenuCommandsByID_.clear();
    for (auto& command : tree.commands) {
        usageKeys.insert(command.displayItem.usageKey);
        resolvedMenuCommandsByID_.insert_or_assign(command.displayItem.id, std::move(command));
    }
    handMenuCommandTree(std::move(tree.rootNodes), load.key);
    // A read that met failures may lack commands the application has: it prunes nothing.
    if (load.item.hasInstalledApplicationURL() && tree.isComplete) {
        scheduleMenuCommandUsagePrune(load.key, usageKeys);
    }
}

void Controller::scheduleMenuCommandUsagePrune(
    const std::string& applicationKey,
    const std::unordered_set<LauncherMenuCommandUsageKey>& usageKeys) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (applicationKey.empty() || usageKeys.empty()) {
        return;
    }
    auto now = platform::Clock::current().now();
    auto last = lastMenuCommandUsagePruneAtBySelectionKey_.find(applicationKey);
    if (last != lastMenuCommandUsagePruneAtBySelectionKey_.end() &&
        now.secondsSince(last->second) < menuCommandUsagePruneInterval) {
        return;
    }
    lastMenuCommandUsagePruneAtBySelectionKey_[applicationKey] = now;
    menuCommandMaintenanceQueue_.asyncAfter(
        menuCommandUsagePruneDelay, [applicationKey, usageKeys] {
            if (auto database = TarvelloSettingsDatabase::shared()) {
                database->pruneMenuCommandUsage(applicationKey, usageKeys);
            }
        });
}

// Running a command.

void Controller::performMenuCommand(const LauncherAXMenuCommandItem& command,
                                    const LauncherApplicationItem& item) {
    TARVELLO_CHECK_MAIN_THREAD();
    auto resolved = resolvedMenuCommandsByID_.find(command.id);
    if (resolved == resolvedMenuCommandsByID_.end()) {
        services_.opening->beep();
        return;
    }
    auto running = runningApplicationsForLauncherItem(item);
    if (running.empty() ||
        running.front()->processIdentifier() != resolved->second.processIdentifier) {
        services_.opening->beep();
        return;
    }
    MenuCommandPress press{item, resolved->second, command, running.front()->isHidden()};
    keepOrDismissAfterAction();
    platform::MainQueue::asyncAfter(menuCommandPressDelay, [weak = weak_from_this(), press] {
        if (auto self = weak.lock()) {
            self->pressMenuCommand(press);
        }
    });
}

bool Controller::isMenuCommandProcessCurrent(const MenuCommandPress& press) {
    if (firstRunningProcess(press.item) == press.resolved.processIdentifier) {
        return true;
    }
    services_.opening->beep();
    return false;
}

bool Controller::pressMenuItem(const MenuCommandPress& press) {
    auto& accessibility = platform::Accessibility::current();
    auto element =
        resolveMenuItemElement(press.resolved.visibleIndexPath, press.resolved.processIdentifier);
    if (!element) {
        return false;
    }
    // The item at the remembered place must still be the chosen command: a menu that changed
    // since the harvest would otherwise run whatever moved there.
    auto title =
        platform::copyStringAttribute(accessibility, *element, platform::AXAttribute::title);
    if (!title || platform::trimmingWhitespaceAndNewlines(*title) != press.command.title) {
        return false;
    }
    if (platform::copyBoolAttribute(accessibility, *element, platform::AXAttribute::enabled) ==
        false) {
        return false;
    }
    if (accessibility.performAction(*element, platform::AXAction::press) !=
        platform::AXError::success) {
        return false;
    }
    if (press.item.hasInstalledApplicationURL()) {
        if (auto database = TarvelloSettingsDatabase::shared()) {
            database->recordMenuCommandUsage(press.command.usageKey.applicationSelectionKey,
                                             press.command.usageKey.commandKey);
        }
    }
    return true;
}

void Controller::pressMenuCommand(const MenuCommandPress& press) {
    if (!isMenuCommandProcessCurrent(press)) {
        return;
    }
    if (pressMenuItem(press)) {
        scheduleLockedKeyboardFocusRestore();
        return;
    }
    auto& workspace = platform::Workspace::current();
    if (press.wasHidden) {
        workspace.unhideApplication(press.resolved.processIdentifier);
    }
    workspace.activateApplication(press.resolved.processIdentifier,
                                  platform::ApplicationActivationOptions::none);
    platform::MainQueue::asyncAfter(menuCommandRetryDelay, [weak = weak_from_this(), press] {
        if (auto self = weak.lock()) {
            self->pressMenuCommandAfterActivation(press);
        }
    });
}

void Controller::pressMenuCommandAfterActivation(const MenuCommandPress& press) {
    if (!isMenuCommandProcessCurrent(press)) {
        return;
    }
    if (!pressMenuItem(press)) {
        services_.opening->beep();
    }
    scheduleLockedKeyboardFocusRestore();
}

} // namespace tarvello
