#include "bar/TarvelloWindowContextMenuController.h"

#include "bar/model/ContextMenuPlacement.h"
#include "foundation/ApplicationBundlePath.h"
#include "launcher/catalog/LauncherDemoFixtures.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/core/ProcessResources.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/KeyNames.h"
#include "platform/desktop/WindowServer.h"
#include "platform/fs/Paths.h"
#include "platform/text/Trimming.h"
#include "platform/ui/MenuModel.h"
#include "platform/ui/MenuPresenter.h"
#include "platform/ui/QtDisplays.h"
#include "platform/ui/SymbolImage.h"
#include "runtime/LaunchSwitches.h"
#include "tracking/Application.h"
#include "tracking/OwnWindows.h"
#include "tracking/Window.h"
#include "tracking/Windows.h"

#include <QWidget>

#include <filesystem>
#include <stdexcept>

namespace tarvello {

namespace {

std::optional<std::string> trimmedNonEmpty(const std::optional<std::string>& text) {
    if (!text) {
        return std::nullopt;
    }
    auto trimmed = platform::trimmingWhitespaceAndNewlines(*text);
    return trimmed.empty() ? std::nullopt : std::optional(trimmed);
}

// The demo catalog's application of a fixture window's title; empty when there is none.
std::string demoApplicationKey(const std::string& title) {
    for (const auto& application : makeDemoApplicationFixtures(std::nullopt).applications) {
        if (application.name == title) {
            return application.canonicalPath();
        }
    }
    return {};
}

} // namespace

TarvelloWindowContextMenuController::TarvelloWindowContextMenuController(Services services)
    : services_(std::move(services)) {}

TarvelloWindowContextMenuController& TarvelloWindowContextMenuController::shared() {
    return serviceSlot().get();
}

platform::ServiceSlot<TarvelloWindowContextMenuController>&
TarvelloWindowContextMenuController::serviceSlot() {
    static platform::ServiceSlot<TarvelloWindowContextMenuController> slot(
        [] { return std::make_shared<TarvelloWindowContextMenuController>(Services{}); });
    return slot;
}

void TarvelloWindowContextMenuController::beep() const {
    if (services_.beep) {
        services_.beep();
    }
}

// Presenting.

void TarvelloWindowContextMenuController::presentMenu(std::uint32_t windowID, QWidget& source,
                                                      std::optional<std::string> demoTitle) {
    TARVELLO_CHECK_MAIN_THREAD();
    auto window = Windows::lookupWindow(windowID);
    if (!window && demoTitle && isDemoModeEnabled()) {
        ++presentationGeneration_;
        gatherApplicationMenu(windowID, *demoTitle, demoApplicationKey(*demoTitle), source);
        return;
    }
    if (!window) {
        beep();
        return;
    }
    ++presentationGeneration_;
    auto application = window->application();
    bool isOwn = application && application->runningApplication &&
                 application->runningApplication->processIdentifier() ==
                     platform::currentProcessIdentifier();
    if (isOwn && findOwnWindow(windowID)) {
        popUpContextMenu(makeSettingsWindowMenu(windowID), source);
        return;
    }
    auto name = application ? launcherApplicationName(*application) : std::nullopt;
    if (!name) {
        popUpContextMenu(makeWindowMenu(windowID), source);
        return;
    }
    auto key = application->runningApplication->bundlePath().value_or("");
    gatherApplicationMenu(windowID, *name, platform::canonicalPath(key), source);
}

std::optional<std::string>
TarvelloWindowContextMenuController::launcherApplicationName(const Application& application) {
    const auto& running = application.runningApplication;
    if (!running || running->isTerminated()) {
        return std::nullopt;
    }
    auto bundle = running->bundlePath();
    if (!bundle || !standardizedApplicationBundlePath(*bundle) || isOwnApplication(*running)) {
        return std::nullopt;
    }
    auto name = trimmedNonEmpty(running->localizedName());
    return name ? name : std::optional(std::filesystem::path(*bundle).stem().string());
}

// Items.

platform::MenuItem TarvelloWindowContextMenuController::actionItem(std::string title,
                                                                   const char* symbol,
                                                                   Action action) {
    platform::MenuItem item;
    item.title = std::move(title);
    if (symbol) {
        if (auto image = platform::SymbolImage::named(symbol)) {
            item.image = *image;
        }
    }
    item.representedObject = action;
    std::weak_ptr<TarvelloWindowContextMenuController> weak = weak_from_this();
    item.action = [weak](const platform::MenuItem& chosen) {
        auto controller = weak.lock();
        const auto* carried = std::any_cast<Action>(&chosen.representedObject);
        if (controller && carried) {
            controller->perform(*carried);
        }
    };
    return item;
}

platform::MenuItem
TarvelloWindowContextMenuController::windowHeaderItem(const Window* window, std::uint32_t windowID,
                                                      const std::string& fallbackTitle) {
    auto title = trimmedNonEmpty(window ? window->title : std::nullopt).value_or(fallbackTitle);
    auto item = actionItem(title, "macwindow", Action{Action::FocusWindow{windowID}});
    item.state =
        window && window->isFocused ? platform::MenuItemState::on : platform::MenuItemState::off;
    return item;
}

platform::MenuItem
TarvelloWindowContextMenuController::makeMenuSubmenuItem(std::uint32_t windowID,
                                                         std::vector<platform::MenuItem> more) {
    auto window = Windows::lookupWindow(windowID);
    bool capturable = window && !window->isMinimized;
    auto copy = actionItem("Copy Window Screenshot", "doc.on.clipboard",
                           Action{Action::CopyWindowScreenshot{windowID}});
    copy.isEnabled = capturable;
    copy.toolTip = "Copy a PNG screenshot of this window to the clipboard.";
    auto save = actionItem("Save Window Screenshot", "camera.viewfinder",
                           Action{Action::CaptureWindowScreenshot{windowID}});
    save.isEnabled = capturable;
    save.toolTip = "Save a PNG screenshot of this window to the Desktop.";

    auto submenu = std::make_shared<platform::MenuModel>();
    submenu->title = "Menu";
    submenu->items = {std::move(copy), std::move(save)};
    if (!more.empty()) {
        submenu->items.push_back(platform::MenuItem::separator());
        for (auto& item : more) {
            submenu->items.push_back(std::move(item));
        }
    }
    platform::MenuItem menu;
    menu.title = "Menu";
    if (auto image = platform::SymbolImage::named("menubar.rectangle")) {
        menu.image = *image;
    }
    menu.submenu = std::move(submenu);
    return menu;
}

std::vector<platform::MenuItem>
TarvelloWindowContextMenuController::windowActionItems(const Window* window, std::uint32_t windowID,
                                                       bool offersZoom) {
    if (!window) {
        return {};
    }
    std::vector<platform::MenuItem> items;
    if (window->isMinimized) {
        items.push_back(
            actionItem("Restore Window", "macwindow",
                       Action{Action::WindowAction{WindowActionKind::restore, windowID}}));
    } else {
        items.push_back(
            actionItem("Minimize Window", "macwindow.badge.minus",
                       Action{Action::WindowAction{WindowActionKind::minimize, windowID}}));
    }
    if (offersZoom) {
        auto zoom = actionItem("Zoom Window", "arrow.up.left.and.arrow.down.right",
                               Action{Action::WindowAction{WindowActionKind::zoom, windowID}});
        zoom.isEnabled = !window->isMinimized;
        items.push_back(std::move(zoom));
    }
    items.push_back(actionItem("Close Window", "xmark.circle",
                               Action{Action::WindowAction{WindowActionKind::close, windowID}}));
    return items;
}

void TarvelloWindowContextMenuController::appendMenuItemGroup(std::vector<platform::MenuItem> group,
                                                              platform::MenuModel& menu) {
    if (group.empty()) {
        return;
    }
    if (!menu.items.empty()) {
        menu.items.push_back(platform::MenuItem::separator());
    }
    for (auto& item : group) {
        menu.items.push_back(std::move(item));
    }
}

std::shared_ptr<platform::MenuModel>
TarvelloWindowContextMenuController::makeSettingsWindowMenu(std::uint32_t windowID) {
    auto window = Windows::lookupWindow(windowID);
    auto menu = std::make_shared<platform::MenuModel>();
    menu->title = "Settings";
    if (window) {
        appendMenuItemGroup({windowHeaderItem(window.get(), windowID, "Settings")}, *menu);
    }
    appendMenuItemGroup({makeMenuSubmenuItem(windowID, {})}, *menu);
    appendMenuItemGroup(windowActionItems(window.get(), windowID, false), *menu);
    return menu;
}

std::shared_ptr<platform::MenuModel>
TarvelloWindowContextMenuController::makeWindowMenu(std::uint32_t windowID) {
    auto window = Windows::lookupWindow(windowID);
    auto application = window ? window->application() : nullptr;
    auto menu = std::make_shared<platform::MenuModel>();
    std::optional<std::string> applicationName;
    if (application && application->runningApplication) {
        applicationName = application->runningApplication->localizedName();
    }
    menu->title = trimmedNonEmpty(window ? window->title : std::nullopt)
                      .value_or(trimmedNonEmpty(applicationName).value_or("Window"));
    if (window) {
        appendMenuItemGroup({windowHeaderItem(window.get(), windowID, menu->title)}, *menu);
    }
    appendMenuItemGroup({makeMenuSubmenuItem(windowID, {})}, *menu);
    appendMenuItemGroup(forceQuitItems(window.get()), *menu);
    return menu;
}

std::shared_ptr<platform::MenuModel> TarvelloWindowContextMenuController::makeApplicationMenu(
    std::uint32_t windowID, const std::string& name, const std::string& applicationKey,
    const ContextMenuRows& rows, const std::vector<LauncherAXMenuNode>& roots,
    const ResolvedMenuCommands& resolved) {
    auto window = Windows::lookupWindow(windowID);
    auto menu = std::make_shared<platform::MenuModel>();
    menu->title = name;

    std::vector<platform::MenuItem> windows;
    for (const auto& row : rows) {
        const auto* shownWindow = row.as<LauncherSidebarWindowItem>();
        if (!shownWindow) {
            continue;
        }
        const auto& symbol = shownWindow->systemImageName;
        auto item = actionItem(shownWindow->title, symbol ? symbol->c_str() : nullptr,
                               Action{Action::FocusWindow{shownWindow->windowID}});
        auto shown = Windows::lookupWindow(shownWindow->windowID);
        item.state =
            shown && shown->isFocused ? platform::MenuItemState::on : platform::MenuItemState::off;
        item.toolTip = shownWindow->subtitle;
        windows.push_back(std::move(item));
    }
    appendMenuItemGroup(std::move(windows), *menu);
    appendMenuItemGroup(recentFileItems(rows, applicationKey), *menu);

    std::vector<const LauncherAXMenuNode*> rootPointers;
    for (const auto& root : roots) {
        rootPointers.push_back(&root);
    }
    auto unique = uniqueShortcutSignatures(rootPointers, resolved);
    std::vector<platform::MenuItem> commands;
    for (const auto& row : rows) {
        const auto* recommended = row.as<LauncherSidebarRow::RecommendedCommand>();
        if (!recommended) {
            continue;
        }
        auto item = commandItem(recommended->command, resolved, nullptr);
        if (auto star = platform::SymbolImage::named("star.fill")) {
            item.image = *star;
        }
        commands.push_back(std::move(item));
    }
    std::vector<platform::MenuItem> harvested;
    std::function<platform::MenuItem(const LauncherAXMenuCommandItem&)> leaf =
        [&](const LauncherAXMenuCommandItem& command) {
            return commandItem(command, resolved, &unique);
        };
    std::function<platform::MenuItem(const LauncherAXMenuNode&, std::vector<platform::MenuItem>)>
        folder = [](const LauncherAXMenuNode& node, std::vector<platform::MenuItem> items) {
            platform::MenuItem item;
            item.title = node.title;
            item.submenu = std::make_shared<platform::MenuModel>();
            item.submenu->title = node.title;
            item.submenu->items = std::move(items);
            return item;
        };
    for (const auto& root : roots) {
        if (auto item = buildMenuTree(root, leaf, folder)) {
            harvested.push_back(std::move(*item));
        }
    }
    commands.push_back(makeMenuSubmenuItem(windowID, std::move(harvested)));
    appendMenuItemGroup(std::move(commands), *menu);
    appendMenuItemGroup(windowActionItems(window.get(), windowID, true), *menu);

    std::vector<platform::MenuItem> actions;
    for (const auto& row : rows) {
        using Kind = LauncherSidebarApplicationAction;
        const auto* action = row.as<LauncherSidebarActionItem>();
        if (!action || (action->action != Kind::toggleVisibility && action->action != Kind::quit)) {
            continue;
        }
        auto item = actionItem(action->title, action->systemImageName.c_str(),
                               Action{Action::ApplicationAction{action->action, applicationKey}});
        item.isEnabled = action->isEnabled;
        item.toolTip = platform::keyText(action->shortcutText);
        actions.push_back(std::move(item));
    }
    for (auto& item : forceQuitItems(window.get())) {
        actions.push_back(std::move(item));
    }
    appendMenuItemGroup(std::move(actions), *menu);
    return menu;
}

std::vector<platform::MenuItem>
TarvelloWindowContextMenuController::recentFileItems(const ContextMenuRows& rows,
                                                     const std::string& applicationKey) {
    std::vector<platform::MenuItem> items;
    for (const auto& row : rows) {
        const auto* recentFiles = row.as<LauncherSidebarRow::ApplicationRecentFiles>();
        if (!recentFiles || recentFiles->items.empty()) {
            continue;
        }
        const auto& files = recentFiles->items;
        platform::MenuItem recent;
        recent.title = "Recent Files";
        if (auto image = platform::SymbolImage::named("clock.arrow.circlepath")) {
            recent.image = *image;
        }
        recent.submenu = std::make_shared<platform::MenuModel>();
        recent.submenu->title = "Recent Files";
        for (const auto& file : files) {
            auto entry = actionItem(file.title, nullptr,
                                    Action{Action::OpenRecentItem{file.item, applicationKey}});
            entry.isEnabled = file.isEnabled;
            entry.toolTip = platform::standardizedPath(file.item.url);
            recent.submenu->items.push_back(std::move(entry));
        }
        items.push_back(std::move(recent));
    }
    return items;
}

platform::MenuItem
TarvelloWindowContextMenuController::commandItem(const LauncherAXMenuCommandItem& command,
                                                 const ResolvedMenuCommands& resolved,
                                                 const ShortcutSignatures* unique) {
    auto shown = presentMenuCommand(command, resolved, unique);
    platform::MenuItem item;
    if (shown.resolved) {
        item =
            actionItem(shown.title, nullptr, Action{Action::MenuCommand{command, *shown.resolved}});
    } else {
        item.title = shown.title;
    }
    item.isEnabled = shown.isEnabled;
    item.toolTip = shown.toolTip;
    item.keyEquivalent = shown.keyEquivalent;
    using Modifiers = LauncherMenuShortcutPresentation::Modifiers;
    platform::ModifierFlags mask = platform::ModifierFlag::none;
    const std::pair<Modifiers, platform::ModifierFlags> bits[] = {
        {Modifiers::control, platform::ModifierFlag::control},
        {Modifiers::option, platform::ModifierFlag::option},
        {Modifiers::shift, platform::ModifierFlag::shift},
        {Modifiers::command, platform::ModifierFlag::command}};
    for (const auto& [bit, flag] : bits) {
        if (Modifiers(shown.keyEquivalentModifiers).contains(bit)) {
            mask |= flag;
        }
    }
    item.keyEquivalentModifierMask = mask;
    return item;
}

// Offered only while the window's application does not answer.
std::vector<platform::MenuItem>
TarvelloWindowContextMenuController::forceQuitItems(const Window* window) {
    auto application = window ? window->application() : nullptr;
    if (!application || !application->isUnresponsive || !application->runningApplication) {
        return {};
    }
    const auto& running = *application->runningApplication;
    return {actionItem(
        "Force Quit app", "xmark.octagon.fill",
        Action{Action::ForceQuitApplication{running.processIdentifier(), running.launchDate()}})};
}

// Placement.

void TarvelloWindowContextMenuController::popUpContextMenu(
    std::shared_ptr<platform::MenuModel> menu, QWidget& source) {
    auto& presenter = platform::MenuPresenter::current();
    if (!source.window() || !source.isVisible()) {
        presenter.popUp(std::move(menu), source, QPointF(0, 0));
        return;
    }
    auto measured = presenter.size(*menu);
    platform::Size size{measured.width(), measured.height()};
    if (size.width <= 0 || size.height <= 0) {
        ContextMenuPlacement::ItemCounts counts;
        for (const auto& item : menu->items) {
            ++(item.isSeparator ? counts.separators
               : item.action    ? counts.actionable
                                : counts.other);
        }
        size = ContextMenuPlacement::estimatedSize(counts);
    }
    auto anchor =
        platform::QtDisplays::screenRect(QRect(source.mapToGlobal(QPoint(0, 0)), source.size()));
    auto limits = anchor;
    try {
        auto displays = platform::Desktop::current().windowServer().displays();
        const platform::DisplayDescription* chosen = displays.empty() ? nullptr : &displays[0];
        for (const auto& display : displays) {
            if (display.frame.contains(anchor.center())) {
                chosen = &display;
                break;
            }
        }
        if (chosen) {
            limits = chosen->visibleFrame;
        }
    } catch (const std::logic_error&) {
        // No desktop: keep to the button.
    }
    auto corner = ContextMenuPlacement::topLeft(anchor, limits, size);
    auto global =
        platform::QtDisplays::toolkitRect(platform::ScreenRect{corner.x, corner.y, 0, 0}).topLeft();
    presenter.popUp(std::move(menu), source, QPointF(source.mapFromGlobal(global)));
}

} // namespace tarvello
