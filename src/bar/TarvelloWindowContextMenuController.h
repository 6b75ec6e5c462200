#pragma once

#include "bar/ContextMenuSources.h"
#include "bar/model/ContextMenuCommands.h"
#include "bar/model/WindowItemFocus.h"
#include "launcher/commands/LauncherAXMenu.h"
#include "platform/core/Date.h"
#include "platform/core/ServiceSlot.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class QWidget;

namespace tarvello {

class Application;
class Window;

namespace platform {
struct MenuItem;
struct MenuModel;
} // namespace platform

enum class TarvelloWindowContextMenuWindowAction { minimize, restore, zoom, close };

// What a chosen item of the window context menu does; each carries all it needs.
struct TarvelloWindowContextMenuAction {
    struct FocusWindow {
        std::uint32_t windowID;
    };
    struct WindowAction {
        TarvelloWindowContextMenuWindowAction action;
        std::uint32_t windowID;
    };
    struct CaptureWindowScreenshot {
        std::uint32_t windowID;
    };
    struct CopyWindowScreenshot {
        std::uint32_t windowID;
    };
    // The process as it was when the menu was made: a process identifier used again by
    // another launch is not the one to end.
    struct ForceQuitApplication {
        std::int32_t processIdentifier;
        std::optional<platform::Date> launchDate;
    };
    struct MenuCommand {
        LauncherAXMenuCommandItem command;
        ResolvedAXMenuCommand resolved;
    };
    struct ApplicationAction {
        LauncherSidebarApplicationAction action;
        std::string applicationKey;
    };
    struct OpenRecentItem {
        LauncherRecentItem item;
        std::string applicationKey;
    };

    std::variant<FocusWindow, WindowAction, CaptureWindowScreenshot, CopyWindowScreenshot,
                 ForceQuitApplication, MenuCommand, ApplicationAction, OpenRecentItem>
        value;
};

// The menu of one window's button: bring the window forward, its screenshots, minimise or
// restore, zoom, close, and force quit while its application does not answer. Built for the
// program's settings window and for every other window; placed 6 points above the button.
// Main thread, apart from the Accessibility writes on the ax-query queue.
class TarvelloWindowContextMenuController final
    : public std::enable_shared_from_this<TarvelloWindowContextMenuController> {
public:
    using Action = TarvelloWindowContextMenuAction;
    using WindowActionKind = TarvelloWindowContextMenuWindowAction;
    // The saved file's path, or the error's description.
    struct ScreenshotResult {
        std::optional<std::string> path;
        std::string errorDescription;
    };
    using ScreenshotCompletion = std::function<void(const ScreenshotResult&)>;

    struct Services {
        std::function<void()> beep;
        WindowFocusActions windowFocus;
        // The window screenshot service; empty: screenshots fail.
        std::function<void(std::uint32_t windowID, ScreenshotCompletion)> copyWindowScreenshot;
        std::function<void(std::uint32_t windowID, std::optional<std::string> applicationName,
                           std::optional<std::string> title, ScreenshotCompletion)>
            saveWindowScreenshot;
        // Shows the file in the file manager.
        std::function<void(const std::string& path)> revealFile;
        // A modal warning with one "OK" button.
        std::function<void(const std::string& message, const std::string& information)> showAlert;
        // The settings window's own minimise, restore, zoom and close; false when it is gone.
        std::function<bool(std::uint32_t windowID, WindowActionKind action)> performOwnWindowAction;
        // The Launcher's actions: a harvested menu command of another application, hiding or
        // quitting an application, opening a recent file with it.
        std::function<void(const LauncherAXMenuCommandItem&, const ResolvedAXMenuCommand&)>
            performMenuCommand;
        std::function<void(LauncherSidebarApplicationAction, const std::string& applicationKey)>
            performApplicationAction;
        std::function<void(const LauncherRecentItem&, const std::string& applicationKey)>
            openRecentItem;
    };

    explicit TarvelloWindowContextMenuController(Services services);

    static TarvelloWindowContextMenuController& shared();
    static platform::ServiceSlot<TarvelloWindowContextMenuController>& serviceSlot();

    // `demoTitle`: in demo mode the bar's fixture windows are not in the window model; their
    // menu is the application menu under that title.
    void presentMenu(std::uint32_t windowID, QWidget& source,
                     std::optional<std::string> demoTitle = std::nullopt);
    std::int64_t presentationGeneration() const { return presentationGeneration_; }

    std::shared_ptr<platform::MenuModel> makeSettingsWindowMenu(std::uint32_t windowID);
    std::shared_ptr<platform::MenuModel> makeWindowMenu(std::uint32_t windowID);
    // Grouped as the Launcher's rows come: windows, recent files, recommended commands and
    // "Menu" with the menu-bar commands, the window's actions, hide and quit with force quit.
    std::shared_ptr<platform::MenuModel>
    makeApplicationMenu(std::uint32_t windowID, const std::string& name,
                        const std::string& applicationKey = {}, const ContextMenuRows& rows = {},
                        const std::vector<LauncherAXMenuNode>& roots = {},
                        const ResolvedMenuCommands& resolved = {});
    // The name a window's application goes by as a Launcher application (an application
    // bundle other than this program), or none.
    static std::optional<std::string> launcherApplicationName(const Application& application);
    // "Menu": the two screenshot items, then a separator and `more` when there are any.
    platform::MenuItem makeMenuSubmenuItem(std::uint32_t windowID,
                                           std::vector<platform::MenuItem> more);
    // Adds a separator first when the menu holds items already; an empty group adds nothing.
    static void appendMenuItemGroup(std::vector<platform::MenuItem> group,
                                    platform::MenuModel& menu);
    void popUpContextMenu(std::shared_ptr<platform::MenuModel> menu, QWidget& source);

    void perform(const Action& action);

private:
    platform::MenuItem actionItem(std::string title, const char* symbol, Action action);
    platform::MenuItem windowHeaderItem(const Window* window, std::uint32_t windowID,
                                        const std::string& fallbackTitle);
    std::vector<platform::MenuItem> windowActionItems(const Window* window, std::uint32_t windowID,
                                                      bool offersZoom);
    std::vector<platform::MenuItem> forceQuitItems(const Window* window);
    void gatherApplicationMenu(std::uint32_t windowID, std::string name, std::string applicationKey,
                               QWidget& source);
    platform::MenuItem commandItem(const LauncherAXMenuCommandItem& command,
                                   const ResolvedMenuCommands& resolved,
                                   const ShortcutSignatures* unique);
    std::vector<platform::MenuItem> recentFileItems(const ContextMenuRows& rows,
                                                    const std::string& applicationKey);
    void performWindowAction(WindowActionKind action, std::uint32_t windowID);
    void setWindowMinimized(Window& window);
    void pressWindowButton(Window& window, const char* attribute);
    void forceQuitApplication(std::int32_t processIdentifier,
                              const std::optional<platform::Date>& launchDate);
    void screenshot(std::uint32_t windowID, bool save);
    void finishScreenshot(const ScreenshotResult& result, bool saved);
    void beep() const;

    Services services_;
    std::int64_t presentationGeneration_ = 0;
};

} // namespace tarvello
