#include "bar/TarvelloDetailPanelController.h"

#include "bar/BarPanel.h"
#include "bar/TarvelloDetailContents.h"
#include "bar/TarvelloDetailPanel.h"
#include "bar/TimeDisplayView.h"
#include "bar/model/BarFeatureItems.h"
#include "foundation/ApplicationBundlePath.h"
#include "keyboard/GlobalKeyEventMonitor.h"
#include "performance/views/PerformanceDisplayView.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/KeyCodes.h"
#include "platform/desktop/ModifierFlags.h"
#include "platform/desktop/WindowServer.h"
#include "platform/desktop/Workspace.h"
#include "platform/ui/QtDisplays.h"
#include "runtime/LaunchSwitches.h"
#include "stash/views/StashView.h"
#include "tracking/Windows.h"
#include "workspace/Workspace.h"

#include <QApplication>

#include <stdexcept>

#include <utility>

namespace tarvello {

namespace {

constexpr const char* activityMonitorBundleIdentifier = "com.apple.ActivityMonitor";

template <class Action>
void withDesktop(Action action) {
    try {
        action(platform::Desktop::current());
    } catch (const std::logic_error&) {
        // No desktop installed: nothing to ask.
    }
}

} // namespace

TarvelloDetailPanelController::TarvelloDetailPanelController(Services services)
    : services_(std::move(services)), performance_(std::make_unique<PerformanceDetailContent>()),
      clock_(std::make_unique<ClockDetailContent>(services_.beep)),
      stash_(std::make_unique<StashDetailContent>(services_.demoStashItems)) {}

TarvelloDetailPanelController::~TarvelloDetailPanelController() {
    // The contents own their views: the panel gives them back before it goes.
    if (panel_) {
        panel_->removeContentView();
    }
    removeDismissMonitors();
}

TarvelloDetailPanelController& TarvelloDetailPanelController::shared() {
    return serviceSlot().get();
}

platform::ServiceSlot<TarvelloDetailPanelController>& TarvelloDetailPanelController::serviceSlot() {
    static platform::ServiceSlot<TarvelloDetailPanelController> slot(
        [] { return std::make_shared<TarvelloDetailPanelController>(Services{}); });
    return slot;
}

TarvelloDetailContent& TarvelloDetailPanelController::content(Content content) {
    switch (content) {
    case Content::performance:
        return *performance_;
    case Content::clock:
        return *clock_;
    case Content::stash:
        break;
    }
    return *stash_;
}

bool TarvelloDetailPanelController::isPanelVisible() const {
    return panel_ && panel_->isVisible();
}

// Creating the panel.

void TarvelloDetailPanelController::ensurePanel() {
    if (!panel_) {
        makePanel();
    }
}

void TarvelloDetailPanelController::makePanel() {
    panel_ = std::make_unique<TarvelloDetailPanel>();
    std::weak_ptr<TarvelloDetailPanelController> weak = weak_from_this();
    panel_->cancelHandler = [weak] {
        if (auto host = weak.lock()) {
            host->dismiss(true);
        }
    };
    panel_->cancelOperationHandler = [weak] {
        auto host = weak.lock();
        if (!host || !host->presentedContent_) {
            return false;
        }
        auto* handling =
            dynamic_cast<TarvelloDetailCancelHandling*>(&host->content(*host->presentedContent_));
        return handling && handling->handleCancelOperation();
    };
    panel_->keyEquivalentHandler = [weak](const platform::KeyInput& key) {
        auto host = weak.lock();
        return host && host->handleKeyDown(key);
    };
    panel_->keyStateDidChange = [weak](bool) {
        if (auto host = weak.lock()) {
            host->publishKeyboardTargetState();
        }
    };
}

// Toggling, presenting, dismissing.

void TarvelloDetailPanelController::toggle(Content content, BarPanel& bar) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (isPanelVisible() && sourceBar_.lock().get() == &bar && presentedContent_ == content) {
        // A locked panel that lost the keyboard comes forward instead of closing.
        if (isLocked_ && !panel_->isKey()) {
            scheduleLockedFocusRestore();
            return;
        }
        dismiss(false);
        return;
    }
    present(content, bar, false);
}

std::optional<platform::ScreenRect>
TarvelloDetailPanelController::screenFrameForBar(const BarPanel& bar) const {
    if (auto display = bar.screen()) {
        return display->frame;
    }
    std::optional<platform::ScreenRect> frame;
    withDesktop([&](platform::Desktop& desktop) {
        auto displays = desktop.windowServer().displays();
        if (!displays.empty()) {
            frame = displays.front().frame;
        }
    });
    return frame;
}

void TarvelloDetailPanelController::present(Content content, BarPanel& bar, bool pinned) {
    TARVELLO_CHECK_MAIN_THREAD();
    auto screen = screenFrameForBar(bar);
    if (!screen) {
        return;
    }
    ensurePanel();
    if (!panel_->isVisible()) {
        captureOriginWindow();
    }
    if (presentedContent_) {
        if (auto previous = sourceBar_.lock()) {
            setSourceElementPresented(false, *previous, *presentedContent_);
        }
        this->content(*presentedContent_).willHide();
    }
    sourceBar_ = bar.weak_from_this();
    presentedContent_ = content;
    isLocked_ = false;
    isPinned_ = pinned;
    ++presentedKeyboardFocusRestoreGeneration_;
    ++lockedKeyboardFocusRestoreGeneration_;

    auto& shown = this->content(content);
    panel_->setContentView(&shown.view());
    shown.willShow(bar);
    configureLockIndicator();

    auto frame = DetailPanelRules::panelFrame(*screen, bar.managedFrame());
    panel_->setGeometry(platform::QtDisplays::toolkitRect(frame));

    installDismissMonitors();
    markKeyboardTarget();
    panel_->show();
    panel_->raise();
    panel_->activateWindow();
    publishKeyboardTargetState();
    scheduleKeyboardFocusRestore();

    setSourceElementPresented(true, bar, content);
    refreshBarVisibility();
}

void TarvelloDetailPanelController::dismiss(bool restoreFocus) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!isPanelVisible() || isDismissing_) {
        return;
    }
    isDismissing_ = true;
    auto origin = restoreFocus ? originWindowID_ : std::nullopt;

    removeDismissMonitors();
    auto shown = presentedContent_;
    if (shown) {
        content(*shown).willHide();
    }
    panel_->hide();
    publishKeyboardTargetState();
    if (auto bar = sourceBar_.lock(); bar && shown) {
        setSourceElementPresented(false, *bar, *shown);
    }

    panel_->removeContentView();
    sourceBar_.reset();
    presentedContent_.reset();
    originWindowID_.reset();
    isPinned_ = false;
    ++presentedKeyboardFocusRestoreGeneration_;
    ++lockedKeyboardFocusRestoreGeneration_;
    isDismissing_ = false;

    refreshBarVisibility();
    if (origin) {
        // A panel presented before this runs (a click taken in the same turn as the Escape)
        // keeps the keyboard: given back, it would close that panel too.
        std::weak_ptr<TarvelloDetailPanelController> weak = weak_from_this();
        platform::MainQueue::async(
            [weak, id = *origin, generation = presentedKeyboardFocusRestoreGeneration_] {
                auto host = weak.lock();
                if (host && host->presentedKeyboardFocusRestoreGeneration_ == generation) {
                    host->focusOriginWindow(id);
                }
            });
    }
}

void TarvelloDetailPanelController::dismissIfShownFrom(const BarPanel& bar,
                                                       std::optional<Content> content) {
    if (isPanelVisible() && sourceBar_.lock().get() == &bar &&
        (!content || presentedContent_ == content)) {
        dismiss(false);
    }
}

void TarvelloDetailPanelController::dismissUnlockedStashShownFrom(const BarPanel& bar) {
    if (!isLocked_) {
        dismissIfShownFrom(bar, Content::stash);
    }
}

void TarvelloDetailPanelController::rebuildPanel(Content content,
                                                 std::optional<std::uint32_t> barDisplayID) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!panel_) {
        return;
    }
    bool wasShowing = isPanelVisible();
    if (wasShowing && presentedContent_ != content) {
        return;
    }
    if (wasShowing) {
        dismiss(false);
    }
    panel_->removeContentView();
    panel_.reset();
    makePanel();
    if (wasShowing && barDisplayID) {
        if (auto bar = findSourceBar(barDisplayID)) {
            present(content, *bar, false);
        }
    }
}

std::optional<std::uint32_t>
TarvelloDetailPanelController::displayIDPresenting(Content content) const {
    if (!isPanelVisible() || presentedContent_ != content) {
        return std::nullopt;
    }
    auto bar = sourceBar_.lock();
    return bar ? bar->displayID() : std::nullopt;
}

std::shared_ptr<BarPanel>
TarvelloDetailPanelController::findSourceBar(std::optional<std::uint32_t> displayID) const {
    if (!displayID) {
        withDesktop([&](platform::Desktop& desktop) {
            auto displays = desktop.windowServer().displays();
            if (!displays.empty()) {
                displayID = displays.front().displayID;
            }
        });
    }
    std::shared_ptr<BarPanel> firstVisible, first;
    for (const auto& [id, screen] : Workspace::shared().screens.storage) {
        auto bar = std::dynamic_pointer_cast<BarPanel>(screen->tarvello);
        if (!bar || bar->isClosed()) {
            continue;
        }
        bool visible = bar->window().isVisible();
        if (visible && bar->displayID() == displayID) {
            return bar;
        }
        if (visible && !firstVisible) {
            firstVisible = bar;
        }
        if (!first) {
            first = bar;
        }
    }
    return firstVisible ? firstVisible : first;
}

void TarvelloDetailPanelController::presentPerformanceOnLaunch(
    std::optional<std::uint32_t> displayID, bool pinned, std::optional<PerformanceDetailTab> tab) {
    if (!BarFeatureSwitches::stored().performance) {
        return;
    }
    auto bar = findSourceBar(displayID);
    if (!bar) {
        return;
    }
    present(Content::performance, *bar, pinned);
    if (tab) {
        performance_->selectTab(*tab);
    }
}

void TarvelloDetailPanelController::openActivityMonitor() {
    TARVELLO_CHECK_MAIN_THREAD();
    bool isRunning = false;
    withDesktop([&](platform::Desktop& desktop) {
        for (const auto& application : desktop.workspace().runningApplications()) {
            isRunning |= application->bundleIdentifier() == activityMonitorBundleIdentifier;
        }
    });
    auto beep = [isRunning, sound = services_.beep] {
        // The desktop gives no call to bring a running one forward: it stays where it is.
        if (!isRunning && sound) {
            sound();
        }
    };
    bool opening = false;
    withDesktop([&](platform::Desktop& desktop) {
        auto& workspace = desktop.workspace();
        auto location = workspace.urlForApplication(activityMonitorBundleIdentifier);
        if (!location || !standardizedApplicationBundlePath(location->path())) {
            // Said once: a click that only beeps (where beeps are silent) would leave no trace.
            if (!std::exchange(toldNoSystemMonitor_, true)) {
                platform::Log::component("DetailPanel", "no system monitor is installed: the "
                                                        "performance monitor's click opens none");
            }
            return;
        }
        opening = true;
        workspace.openApplication(*location, [beep](std::optional<std::string> error) {
            if (error) {
                platform::MainQueue::async(beep);
            }
        });
    });
    if (!opening) {
        beep();
    }
}

void TarvelloDetailPanelController::setSourceElementPresented(bool presented, BarPanel& bar,
                                                              Content content) {
    auto switches = BarFeatureSwitches::stored();
    bool isOn = content == Content::performance ? switches.performance
                : content == Content::clock     ? switches.clock
                                                : switches.stash;
    if (presented && !isOn) {
        return;
    }
    switch (content) {
    case Content::performance: {
        auto& widget = bar.performanceDisplayView();
        if (widget.isDetailPresented != presented) {
            widget.isDetailPresented = presented;
            widget.refreshAppearance();
        }
        break;
    }
    case Content::clock:
        bar.timeDisplayView().setDetailPresented(presented);
        break;
    case Content::stash: {
        auto& stash = bar.stashView();
        if (stash.isDetailPresented != presented) {
            stash.isDetailPresented = presented;
            stash.refreshAppearance();
        }
        break;
    }
    }
}

void TarvelloDetailPanelController::refreshBarVisibility() {
    Workspace::shared().refreshBarVisibility();
}

} // namespace tarvello
