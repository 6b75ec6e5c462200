#pragma once

#include "launcher/catalog/LauncherApplicationRecentItemsResolver.h"
#include "launcher/catalog/LauncherDockPanelResolution.h"
#include "launcher/catalog/LauncherSnapshot.h"
#include "launcher/commands/LauncherContentTab.h"
#include "launcher/panel/LauncherPresentationRequest.h"
#include "platform/desktop/Geometry.h"
#include "platform/desktop/WindowServer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvello {

class LauncherPanelContentModel;

// The Launcher's window: a floating panel that takes keys but never becomes main. The window
// toolkit's in the program, a recording one in tests.
class LauncherPanelWindow {
public:
    virtual ~LauncherPanelWindow() = default;
    virtual bool isVisible() const = 0;
    virtual bool isKeyWindow() const = 0;
    virtual void setFrame(const platform::ScreenRect& frame) = 0;
    // Brings the panel forward and makes it key; with `regardlessOfActivation` also while
    // another application is active.
    virtual void makeKeyAndOrderFront(bool regardlessOfActivation) = 0;
    virtual void orderOut() = 0;
    virtual void resignFirstResponder() = 0;
    // The interface style's appearance and the glass background painted for it.
    virtual void refreshAppearance() = 0;
    // The frame last set; none before the first.
    virtual std::optional<platform::ScreenRect> currentFrame() const { return std::nullopt; }
    // Closes the window for good: a new one takes its place.
    virtual void close() {}
};

// The panel's content. Until the content view arrives it is an empty placeholder.
class LauncherPanelContent {
public:
    virtual ~LauncherPanelContent() = default;
    virtual bool isLocked() const { return false; }
    virtual LauncherContentTab activeTab() const { return LauncherContentTab::applications; }
    // False when the tab is already shown.
    virtual bool selectTab(LauncherContentTab) { return false; }
    virtual void prepareForPresentation() {}
    virtual void resetAfterDismissal() {}
    virtual void restoreFirstResponder() {}
    // Badge mode for the presentation.
    virtual void refreshForPresentation() {}
    virtual void applySnapshot(const LauncherSnapshot&) {}
    // The content's state without its widgets; none while only the placeholder exists.
    virtual LauncherPanelContentModel* contentModel() { return nullptr; }
    // A right click at this point of the panel: true when a row's menu took it.
    virtual bool showSidebarContextMenu(platform::ScreenPoint) { return false; }
    // The command sidebar's rows anew, keeping the selected row.
    virtual void reloadSidebar() {}
    // The preview of a file or folder over the grid.
    virtual void showQuickLookPreview(const LauncherRecentItem&) {}
};

// Which Dock click a pass-through close belongs to, as the Dock click registry counts them.
struct LauncherDockClickIdentity {
    std::uint64_t physicalMouseDownSequence = 0;
    std::uint64_t eventTapLifecycleGeneration = 0;
    std::uint64_t visibleLauncherDockToggleGeneration = 0;
    bool operator==(const LauncherDockClickIdentity&) const = default;
};

// A Dock click the registry decides only at its deadline (uptime in nanoseconds).
struct LauncherDockClickDeferral {
    LauncherDockClickIdentity identity{};
    std::uint64_t deadlineUptimeNanoseconds = 0;
};

// What the registry makes of another application's left mouse-down.
struct LauncherGlobalMouseResolution {
    enum class Kind { unrelated, close, defer };
    Kind kind = Kind::unrelated;
    LauncherDockClickIdentity closing{};  // close
    LauncherDockClickDeferral deferral{}; // defer
};

// What the panel asks of the Dock launcher. Until it arrives nothing is pending or held.
class LauncherPanelDockLauncher {
public:
    virtual ~LauncherPanelDockLauncher() = default;
    // Settles the pass-through state of a visible close before another presentation.
    virtual void settlePassThroughState(bool /*acceptsNextCycle*/) {}
    // A Dock presentation drops the pending validated pass-through close instead.
    virtual void discardPendingValidatedPassThroughClose() {}
    virtual bool isResolutionPending() const { return false; }
    // Cancels a pending Dock-click resolution and gives focus back to its origin; false when
    // none was pending.
    virtual bool cancelPendingResolutionRestoringOrigin() { return false; }
    // Cancels a pending Dock-click resolution without giving focus back.
    virtual void cancelPendingResolution() {}
    // Add or remove the visible Launcher's hold on automatic scroll entry; true when the set of
    // holders went from empty to non-empty or back.
    virtual bool insertVisibleLauncherScrollBoundaryOwner() { return false; }
    virtual bool removeVisibleLauncherScrollBoundaryOwner() { return false; }
    // The tile the click interceptor resolved for the program's Dock icon, while it knows one.
    virtual std::optional<LauncherDockIconAnchor> currentDockAnchor() const { return std::nullopt; }
    // Where a keyboard presentation may open at once: the interceptor's tile while it knows one.
    virtual std::optional<LauncherDockPanelResolution> keyboardPresentationResolution() const {
        return std::nullopt;
    }
    // The hold of a keyboard presentation waiting for the tile, as for the visible Launcher.
    virtual bool insertKeyboardDockResolutionScrollBoundaryOwner() { return false; }
    virtual bool removeKeyboardDockResolutionScrollBoundaryOwner() { return false; }
    // Whether, and where (window-server coordinates), a click on the program's Dock tile toggles
    // the visible Launcher.
    virtual void updateVisibleLauncherDockToggle(bool /*isVisible*/,
                                                 std::optional<platform::DesktopRect> /*frame*/) {}
    // The registry's reading of another application's left mouse-down (its window-server event
    // number and location, origin at the top left).
    virtual LauncherGlobalMouseResolution
    resolveGlobalMouseEvent(std::int64_t /*eventNumber*/, std::uint64_t /*uptimeNanoseconds*/,
                            platform::DesktopPoint /*location*/) {
        return {};
    }
    // Under the registry's lock: the visible Launcher is still Dock-toggle eligible for a click
    // of this identity.
    virtual bool isVisibleCloseCurrent(const LauncherDockClickIdentity&) { return false; }
    // At a deferral's deadline: the registry's validated close receipt, handed to the click
    // interceptor, which may dismiss the panel or defer once more.
    virtual void resolveDeferredOutsideDismissal(const LauncherDockClickDeferral&) {}
};

// Keyboard input's side: automatic scroll entry and the badge context.
class LauncherPanelKeyboard {
public:
    virtual ~LauncherPanelKeyboard() = default;
    virtual void disarmAutomaticEntry() {}
    virtual void setLauncherBadgeContext() {}
    virtual void clearLauncherBadgeContext() {}
};

// The workspace and the bars.
class LauncherPanelWorkspace {
public:
    virtual ~LauncherPanelWorkspace() = default;
    virtual bool isDockLauncherOnly() const { return false; }
    // Displays are being added, removed or rearranged.
    virtual bool isDisplayTopologySettling() const { return false; }
    virtual std::optional<platform::ScreenPoint> mouseLocation() const { return std::nullopt; }
    virtual void refreshBarVisibility() {}
    // The screen frames of the bars' visible, enabled Launcher buttons.
    virtual std::vector<platform::ScreenRect> launcherButtonFrames() const { return {}; }
    virtual void resignBarsKeyboardFocus() {}
    // Asks another application to come forward, without options; false when it refuses or is
    // gone. The default asks the desktop's workspace.
    virtual bool activateApplication(std::int32_t processIdentifier);
    // Offers a key equivalent to the bar of the display (any bar when none); true when the bar
    // acted on it.
    virtual bool performBarShortcut(std::optional<std::uint32_t> /*displayID*/,
                                    std::uint16_t /*keyCode*/, std::uint64_t /*modifierFlags*/) {
        return false;
    }
};

// Whether the window server lists `window` as owned by the process; false when the list cannot
// be read, is empty, or names no owner as a number.
bool windowBelongsToProcess(std::uint32_t window, std::int32_t processIdentifier);
bool isWindowListEntryOwnedBy(const platform::WindowListEntry& entry,
                              std::int32_t processIdentifier);

// The tracked windows, for giving focus back.
class LauncherPanelWindows {
public:
    struct KnownWindow {
        std::int32_t processIdentifier = 0;
        bool isMinimized = false;
    };
    virtual ~LauncherPanelWindows() = default;
    // The application's focused window as Accessibility reports it.
    virtual std::optional<std::uint32_t> focusedWindowID(std::int32_t) { return std::nullopt; }
    // The window model's last focused window, with its owner.
    virtual std::optional<std::pair<std::uint32_t, std::int32_t>> modelFocusedWindow() {
        return std::nullopt;
    }
    virtual std::optional<KnownWindow> knownWindow(std::uint32_t) { return std::nullopt; }
    virtual void focus(std::uint32_t) {}
    virtual bool activateThroughWindowServer(std::uint32_t) { return false; }
    virtual bool windowBelongsToProcess(std::uint32_t window, std::int32_t processIdentifier) {
        return tarvello::windowBelongsToProcess(window, processIdentifier);
    }
};

// The program's own window that may be an origin: the settings window while it is key, visible
// and not minimised, with a number that fits 32 bits.
std::optional<std::uint32_t> currentOwnKeyWindowNumber();

// This program's application object.
class LauncherPanelApplication {
public:
    virtual ~LauncherPanelApplication() = default;
    virtual void activateIgnoringOtherApps() {}
    // Gives up activation to the application that asks for it next.
    virtual void yieldActivation(std::int32_t /*toProcess*/) {}
    // The settings window's number while it is key or main, visible and not minimised.
    virtual std::optional<std::uint32_t> settingsWindowNumberIfFocused() const {
        return currentOwnKeyWindowNumber();
    }
    virtual void openSettingsWindow() {}
    // The Add Folder panel (directories only, at the home folder, one level above the
    // Launcher, in `frame` when given); the completion gets the chosen folder, none when
    // cancelled. A second call replaces a panel still shown.
    virtual void showAddFolderPanel(std::optional<platform::ScreenRect> /*frame*/,
                                    std::function<void(std::optional<std::string>)> completion) {
        completion(std::nullopt);
    }
    // Its completion then runs as cancelled.
    virtual void cancelAddFolderPanel() {}
};

// Where the panel's snapshots come from: the shared catalog.
class LauncherPanelCatalog {
public:
    virtual ~LauncherPanelCatalog() = default;
    virtual void requestSnapshot(bool forceRefresh, bool includeRecentItems,
                                 std::function<void(const LauncherSnapshot&)> completion);
};

// Icons and the selected application's recent documents. Defaults: the shared icon cache and
// the Launcher's own recent-documents resolver.
class LauncherPanelLibrary {
public:
    using RecentItemsCompletion = std::function<void(std::vector<LauncherRecentItem>)>;
    virtual ~LauncherPanelLibrary() = default;
    virtual void prewarmIcons(const std::vector<std::string>& urls, double side);
    virtual void requestRecentItems(const LauncherApplicationItem& application,
                                    std::vector<LauncherRecentItem> sourceItems, int limit,
                                    RecentItemsCompletion completion);

private:
    std::shared_ptr<LauncherApplicationRecentItemsResolver> resolver_;
};

// Opening applications and files: the running processes of a bundleless item, the workspace's
// launch and its plain-open fallback, opening a file with a chosen application, usage and the
// system beep. The defaults record usage and open nothing; the program and the tests give their
// own.
class LauncherPanelOpening {
public:
    using OpenCompletion = std::function<void(std::optional<std::string> error)>;
    virtual ~LauncherPanelOpening() = default;
    virtual std::vector<std::int32_t> runningProcesses(const LauncherApplicationItem&) {
        return {};
    }
    // Unhides the process and brings all of its windows forward.
    virtual void activateAllWindows(std::int32_t /*processIdentifier*/) {}
    virtual void recordLaunch(const LauncherApplicationItem& item);
    // Launches the application, or activates its running instance; the completion may run on
    // any thread, with the error text when it failed.
    virtual void openApplication(const std::string& /*url*/, OpenCompletion completion) {
        completion("nothing opens applications here");
    }
    // A file, folder or link with its default application; false when that failed.
    virtual bool openURL(const std::string& /*url*/) { return false; }
    // The file with that application, brought forward; the completion as for `openApplication`.
    virtual void openURLWithApplication(const std::string& /*url*/,
                                        const std::string& /*applicationURL*/,
                                        OpenCompletion completion) {
        completion("nothing opens files here");
    }
    // The file manager's information window of the file; false when none could be shown.
    virtual bool showFileInformation(const std::string& /*path*/) { return false; }
    // A launch of the application at this URL counts as a use in the Launcher's learning.
    virtual void recordApplicationLaunch(const std::string& applicationURL);
    virtual void beep() {}
};

// The Launcher panel's neighbours. Each default does nothing and answers no, for the
// subsystems that have not arrived; the catalog, the library and the workspace's activation
// requests default to the real ones.
struct LauncherPanelServices {
    std::shared_ptr<LauncherPanelCatalog> catalog = std::make_shared<LauncherPanelCatalog>();
    std::shared_ptr<LauncherPanelLibrary> library = std::make_shared<LauncherPanelLibrary>();
    std::shared_ptr<LauncherPanelOpening> opening = std::make_shared<LauncherPanelOpening>();
    std::shared_ptr<LauncherPanelContent> content = std::make_shared<LauncherPanelContent>();
    std::shared_ptr<LauncherPanelDockLauncher> dockLauncher =
        std::make_shared<LauncherPanelDockLauncher>();
    std::shared_ptr<LauncherPanelKeyboard> keyboard = std::make_shared<LauncherPanelKeyboard>();
    std::shared_ptr<LauncherPanelWorkspace> workspace = std::make_shared<LauncherPanelWorkspace>();
    std::shared_ptr<LauncherPanelWindows> windows = std::make_shared<LauncherPanelWindows>();
    std::shared_ptr<LauncherPanelApplication> application =
        std::make_shared<LauncherPanelApplication>();
};

} // namespace tarvello
