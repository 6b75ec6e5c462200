#pragma once

#include "launcher/catalog/LauncherDisplayDescriptor.h"
#include "launcher/catalog/LauncherKeyboardDockPresentationCoordinator.h"
#include "launcher/commands/LauncherAXMenuHarvest.h"
#include "launcher/panel/LauncherDockIconResolver.h"
#include "launcher/panel/LauncherPanelContentDelegate.h"
#include "launcher/panel/LauncherPanelServices.h"
#include "platform/core/Date.h"
#include "platform/core/NotificationCenter.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tarvello {

// Whether the Launcher can open the application at this path: a bundle (".app"), or the desktop
// entry that stands for one here (".desktop"), in any letter case.
bool isOpenableApplicationURL(std::string_view url);

// The one owner of the Launcher panel: every way of opening or closing it goes through here.
// It places the panel, records and gives back the focus the user came from, keeps a locked panel
// focused, and dismisses on outside clicks and deactivation. Main thread only.
class LauncherPanelController final : public LauncherPanelContentDelegate,
                                      public std::enable_shared_from_this<LauncherPanelController> {
public:
    using PanelFactory = std::function<std::shared_ptr<LauncherPanelWindow>()>;

    static constexpr double lockedFocusRestoreWindow = 4.0;
    static constexpr double lockedFocusRestoreDelays[] = {0, 0.06, 0.18, 0.36, 0.75, 1.25};
    static constexpr double dockFocusHandoffDuration = 1.0;

    static std::shared_ptr<LauncherPanelController> make(LauncherPanelServices services,
                                                         PanelFactory makePanel);
    // Made on first use with what `configureShared` gave before it.
    static LauncherPanelController& shared();
    static void configureShared(LauncherPanelServices services, PanelFactory makePanel);
    // Lets the shared controller, its panel and its content go, while the window toolkit that
    // made them is still there.
    static void releaseShared();

    LauncherPanelWindow& getOrCreatePanel();
    bool hasInstantiatedPanel() const { return panel_ != nullptr; }
    bool isPanelVisible() const { return panel_ && panel_->isVisible(); }
    const std::optional<LauncherPresentationRequest>& activePresentationRequest() const {
        return activePresentationRequest_;
    }
    std::optional<std::uint32_t> presentedDisplayID() const { return presentedDisplayID_; }
    // A locked panel, or one a launch switch pinned, stays open for clicks elsewhere.
    bool isLockedOrPinnedForAutomation() const {
        return services_.content->isLocked() || isPinnedForAutomationPresentation_;
    }
    // The focus the visible panel gives back.
    const std::optional<LauncherOriginFocusContext>& originFocusContext() const {
        return originFocusContext_;
    }
    std::uint64_t dockAnchorRefreshGeneration() const { return dockAnchorRefreshGeneration_; }
    // The content's state; null while the content is a placeholder.
    LauncherPanelContentModel* contentModel() const { return services_.content->contentModel(); }

    // True when the panel is visible afterwards.
    bool present(const LauncherPresentationRequest& request, bool showingBadges,
                 bool pinnedForAutomation);
    void toggle(const LauncherPresentationRequest& request);
    // The bar's Launcher button on the bar of `displayID`.
    void toggleFromBar(std::optional<std::uint32_t> displayID);
    void toggleFromKeyboard(std::optional<std::uint32_t> displayID);
    void presentShowingBadges(std::optional<std::uint32_t> displayID);
    bool presentForAutomation(std::optional<std::uint32_t> displayID,
                              std::optional<LauncherContentTab> tab, bool pinned);
    void refreshVisibleContent();
    void dismiss(bool restoreFocus);
    void dismissIfVisible();
    bool shouldRestoreOriginFocus() const;
    void scheduleLockedKeyboardFocusRestore();

    // Keeping the content in step with the catalog.
    static constexpr double modelChangeReloadDelay = 0.12;
    static constexpr int applicationRecentItemsLimit = 20;
    static constexpr double prewarmedIconSide = 60;
    void observeModelChanges();
    void scheduleSnapshotRefreshAfterModelChange();
    void stopModelObservation();
    void reloadCatalogSnapshot(bool forceRefresh, std::function<void()> completion = {});
    void resolveApplicationRecentItems(const std::optional<LauncherApplicationItem>& item);

    // The panel's own keys and its file-access prompt.
    bool openSettings();
    // Offers a key equivalent to the bar of the panel's display; when the bar acts, the panel
    // closes without giving focus back.
    bool forwardShortcutToBar(std::uint16_t keyCode, std::uint64_t modifierFlags);
    // Reads the refused folders again (their file permissions decide), and reloads when one
    // became readable.
    void openFileAccessSettings();
    // Probes the default folders not yet authorised, then reloads.
    void requestFileAccess();

    // The one way the Launcher opens an application item.
    void openApplicationItem(const LauncherApplicationItem& item) override;

    // What the sidebar and the grid's shortcuts do with one entry. Each first gets the panel out
    // of the way (`keepOrDismissAfterAction`); what cannot be done beeps and leaves it as it was.
    void openRecentItem(const LauncherRecentItem& item) override;
    void performFileAction(LauncherSidebarFileAction action,
                           const LauncherRecentItem& item) override;
    void openFileWithApplication(const LauncherRecentItem& item,
                                 const std::string& applicationURL) override;
    void openOrRevealPathBarURL(const std::string& url, bool reveal) override;
    void performApplicationAction(LauncherSidebarApplicationAction action,
                                  const LauncherApplicationItem& item) override;
    // A locked panel stays and takes the keyboard back; an unlocked one is dismissed without
    // giving focus back, unless a launch switch pinned it.
    void keepOrDismissAfterAction();

    void setDockMenuInteractionActive(bool active) { isDockMenuInteractionActive_ = active; }
    bool isDockMenuInteractionActive() const { return isDockMenuInteractionActive_; }
    // Where a click on the program's Dock tile toggles the visible panel: the interceptor's tile,
    // else the request's own (when asked for and not a fallback); nothing in demo mode.
    void updateVisibleDockToggleInteractionFrame(
        const std::optional<LauncherPresentationRequest>& request, bool useRequestAnchor);
    const std::optional<platform::ScreenRect>& visibleDockToggleInteractionFrame() const {
        return visibleDockToggleInteractionFrame_;
    }

    // Outside clicks and deactivation.
    struct MouseDown {
        bool isRightButton = false;
        bool isInPanel = false;    // the event's window is the panel
        bool hasOwnWindow = false; // the event belongs to one of this program's windows
        platform::ScreenPoint location{};
    };
    // False when the event is taken and must not reach its window.
    bool handleLocalMouseDown(const MouseDown& event);
    // Clicks in other applications. A left click that carries its window-server event is first
    // the Dock click registry's to decide; the rest count by where the pointer is.
    struct GlobalMouseDown {
        bool isRightButton = false;
        std::optional<std::int64_t> windowServerEventNumber{};
        platform::DesktopPoint windowServerLocation{};
        platform::ScreenPoint mouseLocation{};
    };
    void handleGlobalMouseDown(const GlobalMouseDown& event);
    void handleGlobalMouseDown(platform::ScreenPoint mouseLocation) {
        handleGlobalMouseDown(GlobalMouseDown{.mouseLocation = mouseLocation});
    }
    bool isOnLauncherToggle(platform::ScreenPoint point) const;
    void handleApplicationDidResignActive();
    void setInspectingMenuCommands(bool inspecting) { isInspectingMenuCommands_ = inspecting; }

    // The menu-bar commands of the application selected in the grid: harvested off the main
    // thread 0.03 s after the selection, pressed in the live menu bar when chosen.
    static constexpr double menuCommandLoadDelay = 0.03;
    static constexpr double menuCommandPressDelay = 0.02;
    static constexpr double menuCommandRetryDelay = 0.05;
    static constexpr double menuCommandUsagePruneDelay = 10;
    static constexpr double menuCommandUsagePruneInterval = 2592000;
    void loadMenuCommands(const std::optional<LauncherApplicationItem>& item);
    // Once per 30 days per application, 10 s later, the stored usage of commands it no longer
    // has goes.
    void
    scheduleMenuCommandUsagePrune(const std::string& applicationKey,
                                  const std::unordered_set<LauncherMenuCommandUsageKey>& usageKeys);
    // Beeps when the command is not among the harvested ones or its process changed.
    void performMenuCommand(const LauncherAXMenuCommandItem& command,
                            const LauncherApplicationItem& item) override;

    // The sidebar's global entries and window rows, and the Launcher's own folders.
    void focusSidebarWindow(std::uint32_t windowID) override;
    void performGlobalSidebarAction(const LauncherGlobalSidebarAction& action) override;
    void removeUserFolder(const LauncherGlobalSidebarAction& action) override;
    void showAddFolderPanel();
    std::optional<platform::ScreenRect> addFolderPanelFrame() const;
    void handleAddFolderPanelResult(const std::string& folderURL);
    // After a folder was added or removed: the catalog and the file search start anew.
    void reloadAfterFolderChange();
    // The command sidebar's rows anew, also while the panel was never made.
    void reloadContentSidebar() { services_.content->reloadSidebar(); }
    bool isAddFolderPanelShown() const { return isAddFolderPanelShown_; }
    bool isInspectingMenuCommands() const { return isInspectingMenuCommands_; }
    std::int64_t menuCommandLoadGeneration() const { return menuCommandLoadGeneration_; }
    std::int64_t menuCommandInspectionGeneration() const {
        return menuCommandInspectionGeneration_;
    }
    // The bar's menu puts the command it offers here before it asks for the press.
    std::map<std::string, ResolvedAXMenuCommand>& resolvedMenuCommandsByID() {
        return resolvedMenuCommandsByID_;
    }
    // Launcher and bar harvests run here one after another.
    const platform::DispatchQueue& menuCommandQueue() const { return menuCommandQueue_; }
    const platform::DispatchQueue& menuCommandMaintenanceQueue() const {
        return menuCommandMaintenanceQueue_;
    }

    // A keyboard presentation in Dock Launcher Only mode waits a moment for the program's Dock
    // tile, then opens at the Dock's edge, retrying while the displays settle.
    static constexpr double keyboardDockFirstDeadline = 0.25;
    static constexpr int keyboardDockAttempts = 16;
    static constexpr double keyboardDockRetryDelay = 0.15;
    struct PendingKeyboardDockPresentation {
        LauncherPresentationRequest request;
        bool showingBadges = false;
        bool pinnedForAutomation = false;
        bool requiresUnchangedFrontmostApplication = false;
    };
    // The interceptor's tile while the displays are not settling.
    std::optional<LauncherDockPanelResolution> currentKeyboardDockResolution() const;
    // True when a wait started: not in demo mode, outside Dock Launcher Only mode, while the
    // panel is visible or another wait runs.
    bool presentAtDockForKeyboard(const LauncherPresentationRequest& request, bool showingBadges,
                                  bool pinnedForAutomation,
                                  bool requiresUnchangedFrontmostApplication);
    void cancelPendingKeyboardDockPresentation();
    bool hasPendingKeyboardDockPresentation() const {
        return keyboardDockPresentationCoordinator_.pendingIntent.has_value();
    }
    std::optional<LauncherOriginFocusContext> pendingKeyboardDockPresentationOrigin() const {
        const auto& waiting = keyboardDockPresentationCoordinator_.pendingIntent;
        return waiting ? waiting->request.originFocusContext : std::nullopt;
    }

    // Displays.
    bool moveToNextDisplay();
    bool repositionForDisplayChange();
    void dismissIfDisplayRemoved(std::uint32_t displayID);
    static std::vector<LauncherDisplayDescriptor>
    displayDescriptors(const std::map<std::uint32_t, platform::DisplayDescription>& screens);
    // The Dock-edge placement on the display, without asking the Dock.
    static std::optional<LauncherDockPanelResolution>
    fallbackDockPanelResolution(std::optional<std::uint32_t> displayID);

    // The window itself: a new one for a new interface style, and the Dock anchor kept current.
    void rebuildPanelForAppearanceChange();
    // The glass drawn again for the appearance it now shows; once at a time.
    void refreshBackgroundAppearance();
    void requestDockAnchorRefresh(std::uint64_t refreshGeneration,
                                  std::int64_t presentationGeneration,
                                  const LauncherPresentationRequest& request, bool movesPanel,
                                  platform::ScreenPoint referencePoint);
    void applyDockAnchorRefresh(const std::optional<LauncherDockPanelResolution>& resolution,
                                std::uint64_t refreshGeneration,
                                std::int64_t presentationGeneration,
                                const LauncherPresentationRequest& request, bool movesPanel);
    void invalidateVisiblePanelDockIconResolution() { anchorRefreshResolver_->invalidate(); }

    // The focus the user came from.
    std::optional<LauncherOriginFocusContext> captureOriginFocusContext() const;
    void restoreOriginFocus(const LauncherOriginFocusContext& origin);
    bool cancelPendingDockActivation();
    void beginDockFocusHandoff(const LauncherPresentationRequest& request);
    // An application became active while a hand-off watches (the workspace's notice).
    void handleApplicationActivation(std::int32_t processIdentifier);
    bool consumeDockFocusHandoffDeactivationSuppression();

private:
    struct Passkey {};

public:
    LauncherPanelController(Passkey, LauncherPanelServices services, PanelFactory makePanel);

private:
    // Demo runs say why the panel went, for the pictures that miss it.
    void logDemoDismissal(const std::string& reason) const;
    void openLauncherFolder(const std::string& url);
    struct MenuCommandLoad {
        std::int64_t generation = 0;
        std::int64_t inspection = 0;
        LauncherApplicationItem item;
        std::int32_t processIdentifier = 0;
        std::string key;
    };
    struct MenuCommandPress {
        LauncherApplicationItem item;
        ResolvedAXMenuCommand resolved;
        LauncherAXMenuCommandItem command;
        bool wasHidden = false;
    };
    void handMenuCommandTree(std::vector<LauncherAXMenuNode> roots, std::optional<std::string> key);
    bool isMenuCommandLoadCurrent(const MenuCommandLoad& load) const;
    void startMenuCommandLoad(const MenuCommandLoad& load);
    void applyLoadedMenuCommands(const MenuCommandLoad& load, FetchedAXMenuTree tree);
    // Beeps when the command's process is no longer the application's first.
    bool isMenuCommandProcessCurrent(const MenuCommandPress& press);
    // Finds the item again, checks it, presses it and counts the use; false when any step failed.
    bool pressMenuItem(const MenuCommandPress& press);
    void pressMenuCommand(const MenuCommandPress& press);
    void pressMenuCommandAfterActivation(const MenuCommandPress& press);
    struct Suppression {
        std::int64_t generation = 0;
        platform::Date expiresAt;
    };

    LauncherPresentationRequest screenRequest(LauncherPresentationSource source,
                                              std::optional<std::uint32_t> displayID) const;
    std::optional<platform::ScreenRect> frameFor(const LauncherPresentationRequest& request,
                                                 std::optional<std::uint32_t>& displayID) const;
    bool focusStillMatchesOrigin(const LauncherPresentationRequest& request) const;
    void releaseScrollBoundary();
    void requestSnapshot(std::int64_t generation);
    void finishApplicationOpen(const std::string& url, const std::optional<std::string>& error);
    void applyPresentationSnapshot(const LauncherSnapshot& snapshot, std::int64_t generation);
    // The entries of the presentation's snapshot are shown: their icons are warmed.
    void didShowPresentationSnapshot(std::int64_t generation);
    void applyReloadedSnapshot(const LauncherSnapshot& snapshot, std::int64_t generation,
                               bool forceRefresh, const std::function<void()>& completion);
    // The model of a visible panel whose answer is still current; null otherwise.
    LauncherPanelContentModel* currentModel(std::int64_t presentation,
                                            std::optional<std::int64_t> resolution);
    bool isResolutionCurrent(LauncherPanelContentModel& model, const std::string& key) const;
    void continueRecentItemsResolution(const LauncherSnapshot& snapshot, std::int64_t presentation,
                                       std::int64_t resolution, const std::string& key,
                                       const LauncherApplicationItem& item);
    void requestResolvedRecentItems(const LauncherApplicationItem& item,
                                    std::vector<LauncherRecentItem> sources,
                                    std::int64_t presentation, std::int64_t resolution,
                                    const std::string& key);
    void performLockedKeyboardFocusRestoreAttempt(std::int64_t generation);
    void reloadAfterFileAccessChange();
    // With a usable keyboard resolution at once beside the tile, else after a wait; true when
    // shown or waiting.
    bool presentFromKeyboardAtDock(LauncherPresentationRequest request, bool showingBadges,
                                   bool pinnedForAutomation,
                                   bool requiresUnchangedFrontmostApplication);
    void requestKeyboardDockResolution(const LauncherPresentationRequest& request,
                                       std::uint64_t generation);
    void handleKeyboardDockResolution(const std::optional<LauncherDockPanelResolution>& resolution,
                                      std::uint64_t generation);
    void handleKeyboardDockPresentationDeadline(std::uint64_t generation, int remainingAttempts,
                                                std::optional<std::uint32_t> displayID);
    void scheduleKeyboardDockPresentationDeadline(std::uint64_t generation,
                                                  std::optional<std::uint32_t> displayID,
                                                  int remainingAttempts, double delay);
    std::optional<LauncherDockPanelResolution>
    keyboardDockResolutionForDeadline(std::optional<std::uint32_t> displayID) const;
    // Ends the wait: a new generation, no deadline, no answer in flight.
    void endKeyboardDockWait();
    void releaseKeyboardDockScrollBoundary();
    // The display holding most of the panel's frame.
    std::optional<std::uint32_t> panelScreenDisplayID() const;
    void openFileInTerminalApplication(const LauncherRecentItem& item, const std::string& path);
    void openFileInEditorApplication(const LauncherRecentItem& item, const std::string& path);
    // Counts a use of the application and hands it the file; `whenRefused` runs when it could
    // not take it (a beep when empty).
    void openURLWithApplication(const std::string& url,
                                const std::optional<std::string>& applicationURL,
                                std::function<void()> whenRefused = {});
    void showFileInformation(const std::string& path);
    void endDockFocusHandoff(std::int64_t generation);
    void observeDockFocusHandoffActivation(std::int32_t origin);
    void removeDockFocusHandoffActivationObserver();
    bool isOwnProcess(std::int32_t processIdentifier) const;

    LauncherPanelServices services_;
    PanelFactory makePanel_;
    std::shared_ptr<LauncherPanelWindow> panel_;
    platform::ObserverToken appDeactivateObserver_;
    std::optional<LauncherOriginFocusContext> originFocusContext_;
    bool isDismissing_ = false;
    bool isRefreshingBackgroundAppearance_ = false;
    bool ownsScrollBoundary_ = false;
    std::optional<std::uint32_t> presentedDisplayID_;
    std::optional<LauncherPresentationRequest> activePresentationRequest_;
    bool isDockMenuInteractionActive_ = false;
    std::optional<platform::ScreenRect> visibleDockToggleInteractionFrame_;
    std::uint64_t dockAnchorRefreshGeneration_ = 0;
    std::int64_t dockFocusHandoffGeneration_ = 0;
    std::optional<Suppression> dockFocusHandoffDeactivationSuppression_;
    std::optional<std::int32_t> dockFocusHandoffOrigin_;
    platform::ObserverToken dockFocusHandoffActivationObserver_;
    bool isPinnedForAutomationPresentation_ = false;
    bool isInspectingMenuCommands_ = false;
    bool isAddFolderPanelShown_ = false;
    std::int64_t menuCommandLoadGeneration_ = 0;
    std::int64_t menuCommandInspectionGeneration_ = 0;
    std::map<std::string, ResolvedAXMenuCommand> resolvedMenuCommandsByID_;
    std::map<std::string, platform::Date> lastMenuCommandUsagePruneAtBySelectionKey_;
    platform::DispatchQueue menuCommandQueue_{"co.morvane.Tarvello.launcher-menu-commands",
                                              platform::DispatchQueue::Kind::serial,
                                              platform::QualityOfService::userInitiated};
    platform::DispatchQueue menuCommandMaintenanceQueue_{
        "co.morvane.Tarvello.launcher-menu-command-maintenance",
        platform::DispatchQueue::Kind::serial, platform::QualityOfService::utility};
    std::int64_t presentationGeneration_ = 0;
    std::optional<std::int64_t> recentItemsPresentationGeneration_;
    std::int64_t applicationRecentItemsResolutionGeneration_ = 0;
    platform::WorkItemPtr pendingSnapshotRefreshWorkItem_;
    platform::ObserverToken modelObserver_;
    std::int64_t lockedKeyboardFocusRestoreGeneration_ = 0;
    std::optional<platform::Date> lockedKeyboardFocusRestoreExpiresAt_;
    LauncherKeyboardDockPresentationCoordinator<PendingKeyboardDockPresentation>
        keyboardDockPresentationCoordinator_;
    platform::WorkItemPtr keyboardDockPresentationDeadlineWorkItem_;
    std::shared_ptr<LauncherDockIconResolver> keyboardResolver_ =
        LauncherDockIconResolver::instance(LauncherDockIconResolver::Client::keyboardPresentation);
    std::shared_ptr<LauncherDockIconResolver> anchorRefreshResolver_ =
        LauncherDockIconResolver::instance(LauncherDockIconResolver::Client::panelAnchor);
};

// Beside the Launcher panel `launcher`: up to 700 points wide (at least 480), 500 high, 12
// points from the panel and inside the visible frame.
platform::ScreenRect launcherAddFolderPanelFrame(const platform::ScreenRect& launcher,
                                                 const platform::ScreenRect& visible);

// Waits for the deferral's deadline on the main queue, then hands it back to the Dock launcher.
void scheduleDockPassThroughOutsideDismissalCheck(
    const std::shared_ptr<LauncherPanelDockLauncher>& dockLauncher,
    const LauncherDockClickDeferral& deferral);

} // namespace tarvello
