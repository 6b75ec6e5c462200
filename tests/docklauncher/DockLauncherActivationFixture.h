#pragma once

#include "docklauncher/DockLauncherActivationController.h"
#include "docklauncher/DockLauncherAutomaticScrollBoundaryRegistry.h"
#include "docklauncher/DockLauncherExternalFocusTracker.h"
#include "docklauncher/DockLauncherPanelBridge.h"
#include "keyboard/KeyboardLayerServices.h"
#include "launcher/panel/LauncherPanelController.h"
#include "launcher/panel/PanelControllerDoubles.h"
#include "platform/desktop/OwnWindowRegistry.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/TestEnvironment.h"
#include "tracking/Windows.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The activation controller over the simulated desktop: this program (pid 4242), an origin
// application with one window, a third application, the real Launcher panel controller with a
// recording window, and Dock tile lookups the test answers by hand.
namespace tarvello::docklauncher_testing {

class ActivationEnvironmentDouble final : public DockLauncherEnvironment {
public:
    LauncherPanelController& launcherPanel() override { return *panel; }
    bool isDockReopenAllowed() const override { return allowed; }
    bool isDockReopenArmed() const override { return armed; }
    bool isDemoMode() const override { return demo; }
    bool isDockAbsentByDesign() const override { return dockAbsent; }
    bool isAccessibilityTrusted() const override { return trusted; }
    bool isDisplayTopologySettling() const override { return settling; }
    std::optional<std::uint32_t> focusedWindowDisplayID() const override { return 1; }
    platform::ScreenPoint mouseLocation() const override {
        ++pointerReads;
        return {720, 20};
    }
    void yieldActivation(std::int32_t process) override { yields.push_back(process); }
    void resolveDockPanel(std::optional<platform::ScreenPoint>, std::optional<std::uint32_t>,
                          LauncherDockIconResolver::PanelCompletion completion) override {
        panelLookups.push_back(std::move(completion));
    }
    void resolveDockIcon(std::optional<std::uint32_t>, platform::ScreenPoint,
                         LauncherDockIconResolver::IconCompletion completion) override {
        iconLookups.push_back(std::move(completion));
    }
    void invalidateDockLookups() override { ++invalidations; }
    void scheduleOutsideDismissalCheck(
        const DockLauncherPassThroughOutsideDismissalDeferralToken& token) override {
        deferrals.push_back(token);
    }

    std::shared_ptr<LauncherPanelController> panel;
    bool allowed = true;
    bool armed = true;
    bool settling = false;
    bool demo = false;
    bool dockAbsent = false;
    bool trusted = true;
    std::vector<std::int32_t> yields;
    std::vector<DockLauncherPassThroughOutsideDismissalDeferralToken> deferrals;
    std::vector<LauncherDockIconResolver::PanelCompletion> panelLookups;
    std::vector<LauncherDockIconResolver::IconCompletion> iconLookups;
    int invalidations = 0;
    mutable int pointerReads = 0;
};

// The window model the Launcher gives focus back through.
class OriginWindowsDouble final : public LauncherPanelWindows {
public:
    std::optional<KnownWindow> knownWindow(std::uint32_t window) override {
        return window == modelled ? known : std::nullopt;
    }
    void focus(std::uint32_t window) override { focused.push_back(window); }
    bool activateThroughWindowServer(std::uint32_t window) override {
        serverActivations.push_back(window);
        return true;
    }
    bool windowBelongsToProcess(std::uint32_t, std::int32_t) override { return belongs; }

    std::optional<std::uint32_t> modelled;
    std::optional<KnownWindow> known;
    bool belongs = false;
    std::vector<std::uint32_t> focused;
    std::vector<std::uint32_t> serverActivations;
};

// The Launcher's content, which the user may lock.
class LockableContent final : public LauncherPanelContent {
public:
    bool isLocked() const override { return locked; }
    bool locked = false;
};

class CountingFocusTracker final : public KeyboardLayerServices::FocusTracker {
public:
    void disarmAutomaticEntry() override { ++disarms; }
    int disarms = 0;
};

class ActivationFixture : public ::testing::Test {
protected:
    static constexpr std::uint32_t display = 1;

    testing::TestEnvironment env;
    std::shared_ptr<platform::SimulatedDesktop> sim = platform::SimulatedDesktop::make();
    platform::ScopedDesktop installedDesktop{sim};
    platform::ScopedServiceOverride<Windows> windows{std::make_shared<Windows>()};
    std::shared_ptr<platform::OwnWindowRegistry> own =
        std::make_shared<platform::OwnWindowRegistry>();
    platform::ScopedServiceOverride<platform::OwnWindowRegistry> installedOwn{own};
    std::shared_ptr<KeyboardLayerServices> keyboard = std::make_shared<KeyboardLayerServices>();
    platform::ScopedServiceOverride<KeyboardLayerServices> installedKeyboard{keyboard};
    std::shared_ptr<CountingFocusTracker> focusTracker = std::make_shared<CountingFocusTracker>();

    std::shared_ptr<ActivationEnvironmentDouble> environment =
        std::make_shared<ActivationEnvironmentDouble>();
    std::shared_ptr<OriginWindowsDouble> originWindows = std::make_shared<OriginWindowsDouble>();
    std::shared_ptr<testing::FramePanel> panelWindow = std::make_shared<testing::FramePanel>();
    std::shared_ptr<LockableContent> content = std::make_shared<LockableContent>();
    std::shared_ptr<DockLauncherClickInterceptRegistry> registry =
        std::make_shared<DockLauncherClickInterceptRegistry>();
    std::shared_ptr<DockLauncherActivationController> controller =
        DockLauncherActivationController::make(environment, registry);
    // The Launcher panel's side of the Dock launcher.
    std::shared_ptr<DockLauncherPanelBridge> bridge =
        std::make_shared<DockLauncherPanelBridge>(registry);

    int program = 0;
    int origin = 0;
    int third = 0;
    std::uint32_t originWindow = 0;

    ActivationFixture() {
        sim->addDisplay(platform::DisplaySetup{.id = display, .bounds = {0, 0, 1440, 900}});
        program = sim->launchApplication({.processIdentifier = env.process().processIdentifier(),
                                          .bundleIdentifier = "co.morvane.Tarvello"});
        origin = sim->launchApplication({.bundleIdentifier = "co.example.editor"});
        third = sim->launchApplication({.bundleIdentifier = "co.example.mail"});
        originWindow = sim->openWindow(origin, {});
        sim->focusWindow(originWindow);
        keyboard->focusTracker = focusTracker;
        LauncherPanelServices services;
        services.catalog = std::make_shared<testing::SilentCatalog>();
        services.windows = originWindows;
        services.content = content;
        services.dockLauncher = bridge;
        environment->panel =
            LauncherPanelController::make(services, [this] { return panelWindow; });
    }
    void SetUp() override {
        activate(origin);
        DockLauncherExternalFocusTracker::shared()->start();
        settle();
    }
    void TearDown() override {
        if (controller) {
            controller->cancelPendingResolution();
        }
        // The boundary registry outlives the test.
        environment->panel->dismiss(false);
        DockLauncherExternalFocusTracker::shared()->stop();
    }

    void settle() { env.scheduler().runUntilIdle(); }
    void activate(int process) {
        sim->activateApplication(process);
        settle();
    }
    // The Dock has just reopened the program: it is active and frontmost.
    void programReopened() {
        sim->activateApplication(program);
        own->setActive(true);
        settle();
    }
    void programResigned() {
        own->setActive(false);
        controller->applicationDidResignActive();
    }
    std::optional<int> frontmost() {
        auto application = sim->workspace().frontmostApplication();
        return application ? std::optional(application->processIdentifier()) : std::nullopt;
    }
    std::vector<int> activationRequests() const {
        std::vector<int> processes;
        for (const auto& call : sim->applicationActivationCalls()) {
            processes.push_back(call.processIdentifier);
        }
        return processes;
    }
    static LauncherDockPanelResolution tile() {
        const LauncherDockIconAnchor anchor{
            display, {688, 4, 64, 64}, LauncherDockEdge::bottom, false};
        return LauncherDockPanelResolution::make(anchor, {0, 0, 1440, 900});
    }
    bool isBoundaryHeld() const {
        return DockLauncherAutomaticScrollBoundaryRegistry::shared().contains(
            DockLauncherAutomaticScrollBoundaryOwner::physicalDockResolution);
    }
    bool isPanelVisible() const { return panelWindow->visible; }
    // Answers the newest panel lookup.
    void answerPanelLookup(std::optional<LauncherDockPanelResolution> resolution) {
        ASSERT_FALSE(environment->panelLookups.empty());
        environment->panelLookups.back()(std::move(resolution));
    }
};

} // namespace tarvello::docklauncher_testing
