#include "workspace/Workspace.h"

#include "foundation/TarvelloSettingsKeys.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/ServiceSlot.h"
#include "platform/desktop/Displays.h"
#include "platform/desktop/Workspace.h"
#include "runtime/LaunchSwitches.h"
#include "workspace/core/ModelDidChange.h"
#include "workspace/core/RunModeMirror.h"
#include "workspace/core/WorkspaceCore.h"

#include <algorithm>
#include <utility>

namespace tarvello {

using platform::NotificationCenter;

namespace {

void log(const std::string& message) {
    platform::Log::component("Workspace", message);
}

// What the core asks of the workspace, reaching it weakly.
class WorkspaceHooksAdapter final : public WorkspaceHooks {
public:
    explicit WorkspaceHooksAdapter(std::weak_ptr<Workspace> workspace)
        : workspace_(std::move(workspace)) {}

    void windowOrderRecoveryQuietPeriodDidEnd(WorkspaceCore&) override {
        if (auto workspace = workspace_.lock()) {
            workspace->releaseWindowOrderRecoveryBarrier(
                "stable Space snapshots and window-model quiet period", false);
        }
    }
    void ensureBarForScreen(std::uint32_t displayID) override {
        auto workspace = workspace_.lock();
        if (!workspace) {
            return;
        }
        if (auto found = workspace->screens.storage.find(displayID);
            found != workspace->screens.storage.end()) {
            workspace->ensureBarForScreen(*found->second);
        }
    }
    void refreshBarVisibility() override {
        if (auto workspace = workspace_.lock()) {
            workspace->refreshBarVisibility();
        }
    }

private:
    std::weak_ptr<Workspace> workspace_;
};

std::string displayText(std::uint32_t displayID) {
    return "displayID=" + std::to_string(displayID);
}

} // namespace

Workspace::Workspace(std::shared_ptr<BarFactory> bars,
                     std::shared_ptr<WorkspaceNeighbours> neighbours,
                     std::shared_ptr<DemoBarIconSource> demoIcons)
    : bars_(std::move(bars)),
      neighbours_(neighbours ? std::move(neighbours) : std::make_shared<WorkspaceNeighbours>()),
      demoIcons_(demoIcons ? std::move(demoIcons)
                           : std::make_shared<DescribedDemoBarIconSource>()) {}

Workspace& Workspace::shared() {
    return serviceSlot().get();
}

platform::ServiceSlot<Workspace>& Workspace::serviceSlot() {
    static platform::ServiceSlot<Workspace> instance(
        [] { return std::make_shared<Workspace>(nullptr, nullptr); });
    return instance;
}

bool Workspace::isDisplayTopologySettling() const {
    return WorkspaceCore::shared().isDisplayTopologySettling;
}

void Workspace::start(TarvelloRunMode mode) {
    WorkspaceCore::shared().setHooks(std::make_shared<WorkspaceHooksAdapter>(weak_from_this()));
    runMode = isDemoModeEnabled() ? TarvelloRunMode::bar : mode;
    synchronizeScreens(false);
    updateDockModeScrollIndicator();
    setRunModeMirror();
    startObserving();
    startMissionControlObservation();
}

void Workspace::setRunModeMirror() {
    writeRunModeMirror(runMode == TarvelloRunMode::bar ? 0 : 1);
}

void Workspace::setRunMode(TarvelloRunMode mode) {
    auto requested = isDemoModeEnabled() ? TarvelloRunMode::bar : mode;
    if (requested == runMode) {
        return;
    }
    neighbours_->dismissLauncher(false);
    neighbours_->dismissDetailPanel(false);
    KeyboardLayerServices::current().scrollMode->deactivate();
    endElementSearchRouting();
    hideBadges(false);
    keyboardSelectionDisplayID.reset();
    refreshBarVisibility();
    clearEveryItemSelection();
    hiddenTarvelloDisplayIDs.clear();
    contextMenuPresentedTarvelloDisplayIDs.clear();
    dismissAllEdgeReveals();
    runMode = requested;
    updateDockModeScrollIndicator();
    synchronizeScreens(true);
    setRunModeMirror();
    if (runMode == TarvelloRunMode::bar) {
        neighbours_->scheduleQuickStaleWindowCleanup();
        neighbours_->scheduleDisplayConfigurationOverlapChecks();
    }
}

void Workspace::stop() {
    updateDockModeScrollIndicator();
    endElementSearchRouting();
    hideBadges(true);
    keyboardSelectionDisplayID.reset();
    refreshBarVisibility();
    clearEveryItemSelection();
    stopMissionControlObservation();
    stopObserving();
    for (auto& [id, screen] : screens.storage) {
        closeBar(*screen);
    }
    screens.removeAllScreens();
    hiddenTarvelloDisplayIDs.clear();
    edgeRevealedTarvelloDisplayIDs.clear();
    contextMenuPresentedTarvelloDisplayIDs.clear();
    areLauncherBadgesVisible = false;
    isElementSearchRoutingActive = false;
    isScrollModeActionsVisible = false;
    scrollModeActionsCommandLayer = ScrollModeCommandLayer::scroll;
    scrollModeIndicatorPresentation = ScrollModeIndicatorPresentation::inactive;
    WorkspaceCore::shared().setHooks(nullptr);
}

void Workspace::setAccessibilityPermission(bool granted) {
    WorkspaceCore::shared().hasAccessibilityPermission = granted;
    refreshScrollModeCursorIndicator();
    updateDockModeScrollIndicator();
    startMissionControlObservation();
    for (auto& [id, screen] : screens.storage) {
        if (screen->tarvello && screen->tarvello->isAccessibilityPermissionGranted() != granted) {
            screen->tarvello->setAccessibilityPermissionGranted(granted);
        }
    }
}

TarvelloDisplayMode Workspace::barDisplayMode(const Screen& screen) const {
    return screen.currentSpaceType == SLSSpaceType::fullscreen && !isDemoModeEnabled()
               ? TarvelloDisplayMode::fullscreen
               : TarvelloDisplayMode::regular;
}

void Workspace::synchronizeScreens(bool forceRebuild) {
    std::set<std::uint32_t> seen;
    bool attaches = isDemoModeEnabled() || runMode == TarvelloRunMode::bar;
    for (const auto& display : platform::Displays::screens()) {
        if (!display.displayID) {
            continue;
        }
        auto screen = screens.addOrUpdateScreen(display);
        if (!screen) {
            continue;
        }
        seen.insert(*display.displayID);
        if (attaches) {
            attach(*screen, display, forceRebuild);
        } else {
            detach(*screen);
        }
    }
    std::vector<std::uint32_t> vanished;
    for (const auto& [id, screen] : screens.storage) {
        if (!seen.count(id)) {
            vanished.push_back(id);
        }
    }
    for (auto id : vanished) {
        closeBar(*screens.storage.at(id));
        hiddenTarvelloDisplayIDs.erase(id);
        edgeRevealedTarvelloDisplayIDs.erase(id);
        contextMenuPresentedTarvelloDisplayIDs.erase(id);
        screens.removeScreen(id);
    }
    if (keyboardSelectionDisplayID && !screens.storage.count(*keyboardSelectionDisplayID)) {
        keyboardSelectionDisplayID.reset();
    }
    neighbours_->repositionLauncherForDisplayChange();
    if (!isDisplayTopologySettling()) {
        lastCommittedDisplayIDs = seen;
    }
    if (areBadgesVisible) {
        refreshShortcutBadges();
    }
}

void Workspace::attach(Screen& screen, const platform::DisplayDescription& display,
                       bool forceRebuild) {
    auto id = screen.displayID;
    auto mode = barDisplayMode(screen);
    if (screen.tarvello && !forceRebuild && screen.tarvello->displayMode() == mode) {
        screen.tarvello->attachToScreen(display);
    } else if (bars_) {
        closeBar(screen);
        auto bar = bars_->makeBar(display, mode);
        screen.tarvello = bar;
        if (!bar) {
            return;
        }
        auto granted = WorkspaceCore::shared().hasAccessibilityPermission;
        if (bar->isAccessibilityPermissionGranted() != granted) {
            bar->setAccessibilityPermissionGranted(granted);
        }
        if (bar->scrollModeIndicatorPresentation() != scrollModeIndicatorPresentation) {
            bar->setScrollModeIndicatorPresentation(scrollModeIndicatorPresentation);
        }
        if (isScrollModeActionsVisible) {
            bar->presentScrollLegendActions(scrollModeActionsCommandLayer ==
                                            ScrollModeCommandLayer::window);
        }
        log("attached tarvello for " + displayText(id));
    }
    if (!screen.tarvello) {
        return;
    }
    if (mode != TarvelloDisplayMode::fullscreen && !hiddenTarvelloDisplayIDs.count(id)) {
        edgeRevealedTarvelloDisplayIDs.erase(id);
    }
    auto bar = screen.tarvello;
    order(*bar, id);
    if (isDemoModeEnabled()) {
        applyDemoItems(*bar, id, display.isBuiltIn);
    } else {
        screen.refreshBarItems(WindowsViewSpaceSwitchTransition::none);
        if (!screen.currentSpaceID) {
            screen.requestSpaceSnapshot();
        }
    }
}

void Workspace::detach(Screen& screen) {
    auto id = screen.displayID;
    if (screen.tarvello) {
        closeBar(screen);
        log("detached tarvello for Dock Launcher Only " + displayText(id));
    }
    hiddenTarvelloDisplayIDs.erase(id);
    edgeRevealedTarvelloDisplayIDs.erase(id);
    contextMenuPresentedTarvelloDisplayIDs.erase(id);
    if (!screen.currentSpaceID && !isDemoModeEnabled()) {
        screen.requestSpaceSnapshot();
    }
}

void Workspace::closeBar(Screen& screen) {
    if (auto bar = std::exchange(screen.tarvello, nullptr)) {
        bar->close();
    }
}

void Workspace::order(Tarvello& bar, std::uint32_t displayID) {
    if (shouldHideBar(displayID)) {
        bar.orderOut();
    } else {
        bar.orderFrontRegardless();
    }
}

void Workspace::applyDemoItems(Tarvello& bar, std::uint32_t displayID, bool isBuiltIn) {
    auto items = makeDemoBarItems(displayID, isBuiltIn, *demoIcons_);
    bar.applyItems(items.currentSpaceID, std::move(items.compactSpaceItems),
                   std::move(items.expandedSpaceItems), std::move(items.windowItems));
}

void Workspace::clearEveryItemSelection() {
    for (auto& [id, screen] : screens.storage) {
        if (screen->tarvello) {
            screen->tarvello->clearItemSelection();
        }
    }
}

bool Workspace::ensureBarForScreen(Screen& screen) {
    if (runMode == TarvelloRunMode::dockLauncher && !isDemoModeEnabled()) {
        return false;
    }
    if (!screen.tarvello || screen.tarvello->displayMode() != barDisplayMode(screen)) {
        synchronizeScreens(false);
    }
    return screen.tarvello != nullptr;
}

void Workspace::refreshBarVisibility() {
    for (auto& [id, screen] : screens.storage) {
        if (auto bar = screen->tarvello) {
            order(*bar, id);
        }
    }
}

void Workspace::hideBar(std::uint32_t displayID) {
    auto found = screens.storage.find(displayID);
    if (found == screens.storage.end() || !found->second->tarvello) {
        return;
    }
    hiddenTarvelloDisplayIDs.insert(displayID);
    edgeRevealedTarvelloDisplayIDs.erase(displayID);
    neighbours_->dismissLauncherIfDisplayRemoved(displayID);
    for (auto content :
         {WorkspaceNeighbours::DetailContent::performance,
          WorkspaceNeighbours::DetailContent::clock, WorkspaceNeighbours::DetailContent::stash}) {
        if (neighbours_->detailPresentedDisplayID(content) == displayID) {
            neighbours_->dismissDetailPanel(false);
            break;
        }
    }
    order(*found->second->tarvello, displayID);
}

void Workspace::showBar(std::uint32_t displayID) {
    hiddenTarvelloDisplayIDs.erase(displayID);
    edgeRevealedTarvelloDisplayIDs.erase(displayID);
    if (auto found = screens.storage.find(displayID);
        found != screens.storage.end() && found->second->tarvello) {
        order(*found->second->tarvello, displayID);
    }
}

void Workspace::requestSpaceSnapshotsForAllScreens() {
    for (auto& [id, screen] : screens.storage) {
        screen->requestSpaceSnapshot();
    }
    if (areBadgesVisible) {
        refreshShortcutBadges();
    }
}

void Workspace::startObserving() {
    if (!observers.empty()) {
        return;
    }
    std::weak_ptr<Workspace> weakSelf = weak_from_this();
    auto handler = [weakSelf](void (Workspace::*method)()) {
        return [weakSelf, method](const platform::Notification&) {
            if (auto self = weakSelf.lock()) {
                (self.get()->*method)();
            }
        };
    };
    auto& defaults = NotificationCenter::defaultCenter();
    auto& workspace = platform::Workspace::current();
    auto& workspaceCenter = workspace.notificationCenter();
    namespace names = platform::WorkspaceNotifications;
    observers.push_back(defaults.addObserver(platform::screenParametersDidChangeNotification,
                                             handler(&Workspace::handleScreenParametersChange)));
    observers.push_back(workspaceCenter.addObserver(names::activeSpaceDidChange,
                                                    handler(&Workspace::handleActiveSpaceChange)));
    observers.push_back(defaults.addObserver(tarvelloModelDidChangeNotification,
                                             handler(&Workspace::handleModelDidChange)));
    observers.push_back(defaults.addObserver(tarvelloAutomaticScrollEntryEnabledDidChange,
                                             [weakSelf](const platform::Notification&) {
                                                 if (auto self = weakSelf.lock()) {
                                                     self->updateDockModeScrollIndicator();
                                                 }
                                             }));
    for (const char* name :
         {names::willSleep, names::screensDidSleep, names::didWake, names::screensDidWake,
          names::sessionDidResignActive, names::sessionDidBecomeActive}) {
        observers.push_back(workspaceCenter.addObserver(
            name, [weakSelf, name = std::string(name)](const platform::Notification&) {
                if (auto self = weakSelf.lock()) {
                    self->handleSleepWakeNotification(name);
                }
            }));
    }
    installEdgeRevealMouseMonitors();
    log("started observing workspace state");
}

void Workspace::stopObserving() {
    auto& core = WorkspaceCore::shared();
    for (auto* item :
         {&wakeScreenSynchronizationWorkItem, &windowOrderRecoveryFallbackReleaseWorkItem,
          &displayTopologyCommitWorkItem}) {
        if (auto pending = std::exchange(*item, nullptr)) {
            pending->cancel();
        }
    }
    if (auto quiet = std::exchange(core.windowOrderRecoveryQuietReleaseWorkItem, nullptr)) {
        quiet->cancel();
    }
    clearLateDisplaySleepBaselineCandidate();
    cancelSleepBackstop();
    auto& barrier = core.windowOrderRecoveryBarrier;
    barrier.isSuppressingAutomaticMutation = false;
    barrier.hasReceivedEveryStableSnapshot = false;
    barrier.pendingDisplayIDs.reset();
    barrier.pendingActivityIdentifiers.clear();
    wakeScreenSynchronizationDeadline.reset();
    wakeScreenStabilizationPolicy.reset();
    lastCommittedDisplayIDs.clear();
    displayRecoveryBaselineDisplayIDs.reset();
    expectedWakeDisplayIDs.reset();
    isDisplayLifecycleRecovery = false;
    isStandaloneDisplayTopologyChange = false;
    hasObservedScreensSleep = false;
    hasObservedScreensWake = false;
    hasObservedSessionActivation = false;
    core.isDisplayTopologySettling = false;
    isInterfaceAppearanceRefreshDeferred = false;
    observers.clear();
    removeEdgeRevealMouseMonitors();
    log("stopped observing workspace state");
}

void Workspace::handleModelDidChange() {
    if (isDisplayTopologySettling()) {
        return;
    }
    WorkspaceCore::shared().rescheduleWindowOrderRecoveryQuietRelease();
    rebuildBarItems();
}

void Workspace::rebuildBarItems() {
    if (isDisplayTopologySettling()) {
        return;
    }
    if (isDemoModeEnabled()) {
        auto displays = platform::Displays::screens();
        for (auto& [id, screen] : screens.storage) {
            if (!screen->tarvello) {
                continue;
            }
            auto display = std::find_if(displays.begin(), displays.end(),
                                        [id = id](const auto& d) { return d.displayID == id; });
            applyDemoItems(*screen->tarvello, id, display != displays.end() && display->isBuiltIn);
        }
        refreshShortcutBadgesIfVisible();
        return;
    }
    // With thousands of windows, reading them, making the lists, making the bars' items of them
    // and showing those each fill main-queue turns. One rebuild runs at a time: two would each
    // start the other's work over, for ever; a change meanwhile asks for one more at its end.
    if (isBarItemsRebuildRunning_) {
        isBarItemsRebuildRequested_ = true;
        return;
    }
    isBarItemsRebuildRunning_ = true;
    std::vector<PendingBarItems> pending;
    for (auto& [id, screen] : screens.storage) {
        if (screen->tarvello) {
            pending.push_back({screen,
                               screen->tarvello.get(),
                               screen->barItemsGeneration,
                               screen->beginBarItems(),
                               {}});
        }
    }
    scanPendingBarItems(std::move(pending));
}

void Workspace::scanPendingBarItems(std::vector<PendingBarItems> pending) {
    bool scanned = true;
    for (auto& entry : pending) {
        if (auto screen = screenAwaiting(entry); screen && entry.scan) {
            scanned = screen->continueBarItems(*entry.scan, windowsReadPerTurn) && scanned;
        }
    }
    std::weak_ptr<Workspace> weakSelf = weak_from_this();
    if (!scanned) {
        platform::MainQueue::async([weakSelf, pending = std::move(pending)]() mutable {
            if (auto self = weakSelf.lock()) {
                self->scanPendingBarItems(std::move(pending));
            }
        });
        return;
    }
    platform::MainQueue::async([weakSelf, pending = std::move(pending)]() mutable {
        auto self = weakSelf.lock();
        if (!self) {
            return;
        }
        // A Space switch while the table was read: it is read again, a part a turn.
        bool restarted = false;
        for (auto& entry : pending) {
            auto screen = self->screenAwaiting(entry);
            if (screen && entry.scan && !screen->isBarItemsScanCurrent(*entry.scan)) {
                Screen::releaseBarItemsScan(std::exchange(entry.scan, screen->beginBarItems()));
                restarted = true;
            }
        }
        if (restarted) {
            self->scanPendingBarItems(std::move(pending));
            return;
        }
        for (auto& entry : pending) {
            if (auto screen = self->screenAwaiting(entry); screen && entry.scan) {
                entry.items = screen->finishBarItems(*entry.scan);
            }
            Screen::releaseBarItemsScan(std::move(entry.scan));
        }
        // The items are made in a turn of their own.
        platform::MainQueue::async([weakSelf, pending = std::move(pending)]() mutable {
            if (auto self = weakSelf.lock()) {
                self->preparePendingBarItems(std::move(pending));
            }
        });
    });
}

// A bar replaced, or handed newer lists meanwhile, keeps what it has: its own refresh is the
// later one.
ScreenPtr Workspace::screenAwaiting(const PendingBarItems& entry) const {
    auto screen = entry.screen.lock();
    if (isDisplayTopologySettling() || !screen || screen->tarvello.get() != entry.bar ||
        screen->barItemsGeneration != entry.generation) {
        return nullptr;
    }
    return screen;
}

void Workspace::preparePendingBarItems(std::vector<PendingBarItems> pending) {
    bool made = true;
    for (const auto& entry : pending) {
        if (auto screen = screenAwaiting(entry)) {
            made =
                screen->tarvello->prepareWindowItems(entry.items.windows, windowItemsMadePerTurn) &&
                made;
        }
    }
    std::weak_ptr<Workspace> weakSelf = weak_from_this();
    platform::MainQueue::async([weakSelf, made, pending = std::move(pending)]() mutable {
        if (auto self = weakSelf.lock()) {
            made ? self->applyPendingBarItems(pending)
                 : self->preparePendingBarItems(std::move(pending));
        }
    });
}

void Workspace::applyPendingBarItems(std::vector<PendingBarItems>& pending) {
    isBarItemsRebuildRunning_ = false;
    if (!isDisplayTopologySettling()) {
        for (auto& entry : pending) {
            if (auto screen = screenAwaiting(entry)) {
                screen->applyBarItems(std::move(entry.items),
                                      WindowsViewSpaceSwitchTransition::none);
            }
        }
        refreshShortcutBadgesIfVisible();
    }
    if (std::exchange(isBarItemsRebuildRequested_, false)) {
        std::weak_ptr<Workspace> weakSelf = weak_from_this();
        platform::MainQueue::async([weakSelf] {
            if (auto self = weakSelf.lock()) {
                self->rebuildBarItems();
            }
        });
    }
}

void Workspace::refreshShortcutBadgesIfVisible() {
    if (areBadgesVisible) {
        refreshShortcutBadges();
    }
}

void Workspace::refreshInterfaceAppearance() {
    if (isDisplayTopologySettling()) {
        isInterfaceAppearanceRefreshDeferred = true;
        return;
    }
    using Content = WorkspaceNeighbours::DetailContent;
    const Content contents[] = {Content::performance, Content::clock, Content::stash};
    std::vector<std::optional<std::uint32_t>> presented;
    for (auto content : contents) {
        presented.push_back(neighbours_->detailPresentedDisplayID(content));
    }
    synchronizeScreens(true);
    if (scrollModeCursorIndicator) {
        scrollModeCursorIndicator->redraw();
    }
    auto& presenter = *KeyboardLayerServices::current().dockModeScrollIndicatorPresenter;
    if (presenter.resolution().surface == DockModeScrollIndicatorSurface::menuBar) {
        presenter.updateStatusItem(presenter.resolution().presentation);
    }
    if (elementSearchPanelController && elementSearchPanelController->isPresented()) {
        elementSearchPanelController->dismiss(false);
    }
    elementSearchPanelController.reset();
    neighbours_->rebuildLauncherForAppearanceChange();
    for (std::size_t index = 0; index < presented.size(); ++index) {
        auto display = presented[index];
        auto found = display ? screens.storage.find(*display) : screens.storage.end();
        bool hasBar = found != screens.storage.end() && found->second->tarvello;
        neighbours_->rebuildDetailPanel(contents[index], hasBar ? display : std::nullopt);
    }
}

} // namespace tarvello
