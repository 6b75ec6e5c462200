#include "launcher/panel/LauncherPanelController.h"
#include "launcher/catalog/LauncherQuickAction.h"
#include "launcher/commands/LauncherGlobalSidebarAction.h"
#include "platform/core/Clock.h"
#include "platform/desktop/OwnWindowRegistry.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/TestEnvironment.h"

#include "PanelControllerDoubles.h"

#include <gtest/gtest.h>

using namespace tarvello;
using namespace tarvello::testing;
using platform::ScreenPoint;
using platform::ScreenRect;
using Source = LauncherPresentationSource;

namespace {

class RecordingPanel final : public LauncherPanelWindow {
public:
    bool isVisible() const override { return visible; }
    bool isKeyWindow() const override { return key; }
    void setFrame(const ScreenRect& value) override { frame = value; }
    void makeKeyAndOrderFront(bool) override {
        visible = key = true;
        ++broughtForward;
    }
    void orderOut() override { visible = key = false; }
    void resignFirstResponder() override {}
    void refreshAppearance() override {}

    bool visible = false;
    bool key = false;
    ScreenRect frame;
    int broughtForward = 0;
};

class RecordingContent final : public LauncherPanelContent {
public:
    bool isLocked() const override { return locked; }
    LauncherContentTab activeTab() const override { return tab; }
    void applySnapshot(const LauncherSnapshot&) override { ++snapshots; }
    bool showSidebarContextMenu(ScreenPoint) override { return hasRowMenu; }
    void restoreFirstResponder() override { ++firstResponderRestores; }

    bool locked = false;
    bool hasRowMenu = false;
    LauncherContentTab tab = LauncherContentTab::applications;
    int snapshots = 0;
    int firstResponderRestores = 0;
};

class RecordingDockLauncher final : public LauncherPanelDockLauncher {
public:
    bool isResolutionPending() const override { return pending; }
    bool cancelPendingResolutionRestoringOrigin() override {
        pending = false;
        ++cancellations;
        return true;
    }
    void cancelPendingResolution() override {
        pending = false;
        ++silentCancellations;
    }
    bool insertVisibleLauncherScrollBoundaryOwner() override { return ++owners == 1; }
    void updateVisibleLauncherDockToggle(bool isVisible,
                                         std::optional<platform::DesktopRect> frame) override {
        toggles.emplace_back(isVisible, frame);
    }
    std::vector<std::pair<bool, std::optional<platform::DesktopRect>>> toggles;
    bool removeVisibleLauncherScrollBoundaryOwner() override { return --owners == 0; }
    LauncherGlobalMouseResolution resolveGlobalMouseEvent(std::int64_t, std::uint64_t,
                                                          platform::DesktopPoint) override {
        return resolution;
    }
    bool isVisibleCloseCurrent(const LauncherDockClickIdentity& identity) override {
        return identity == current;
    }
    void resolveDeferredOutsideDismissal(const LauncherDockClickDeferral& deferral) override {
        deferredChecks.push_back(deferral.identity);
    }
    LauncherGlobalMouseResolution resolution;
    LauncherDockClickIdentity current;
    std::vector<LauncherDockClickIdentity> deferredChecks;

    bool pending = false;
    int cancellations = 0;
    int silentCancellations = 0;
    int owners = 0;
};

class RecordingWorkspace final : public LauncherPanelWorkspace {
public:
    std::vector<ScreenRect> launcherButtonFrames() const override { return buttons; }
    bool activateApplication(std::int32_t processIdentifier) override {
        activations.push_back(processIdentifier);
        if (asksDesktop) {
            return LauncherPanelWorkspace::activateApplication(processIdentifier);
        }
        return acceptsActivation;
    }
    std::vector<ScreenRect> buttons;
    std::vector<std::int32_t> activations;
    bool acceptsActivation = true;
    bool asksDesktop = false;
};

class RecordingWindows final : public LauncherPanelWindows {
public:
    std::optional<std::uint32_t> focusedWindowID(std::int32_t) override { return focused; }
    std::optional<KnownWindow> knownWindow(std::uint32_t) override { return known; }
    void focus(std::uint32_t window) override { focusedWindows.push_back(window); }
    bool activateThroughWindowServer(std::uint32_t window) override {
        serverActivations.push_back(window);
        return true;
    }
    bool windowBelongsToProcess(std::uint32_t, std::int32_t) override { return belongs; }

    std::optional<std::uint32_t> focused;
    std::optional<KnownWindow> known;
    bool belongs = false;
    std::vector<std::uint32_t> focusedWindows;
    std::vector<std::uint32_t> serverActivations;
};

class RecordingApplication final : public LauncherPanelApplication {
public:
    void activateIgnoringOtherApps() override { ++activations; }
    void yieldActivation(std::int32_t) override { ++yields; }
    void openSettingsWindow() override { ++settingsOpened; }
    int activations = 0;
    int yields = 0;
    int settingsOpened = 0;
};

class RecordingCatalog final : public LauncherPanelCatalog {
public:
    void requestSnapshot(bool, bool includeRecentItems,
                         std::function<void(const LauncherSnapshot&)> completion) override {
        requests.push_back(includeRecentItems);
        completions.push_back(std::move(completion));
    }
    std::vector<bool> requests;
    std::vector<std::function<void(const LauncherSnapshot&)>> completions;
};

class LauncherPanelControllerTest : public ::testing::Test {
protected:
    LauncherPanelControllerTest() {
        sim->addDisplay(platform::DisplaySetup{.id = 1, .bounds = {0, 0, 1440, 900}});
        origin = sim->launchApplication({.bundleIdentifier = "co.example.editor"});
        sim->activateApplication(origin);
        windows->focused = 5;
        windows->known = LauncherPanelWindows::KnownWindow{origin, false};
        services.content = content;
        services.dockLauncher = dock;
        services.keyboard = keyboard;
        services.workspace = workspace;
        services.windows = windows;
        services.application = application;
        services.catalog = catalog;
        controller = LauncherPanelController::make(services, [this] { return panel; });
    }
    ~LauncherPanelControllerTest() override {
        platform::OwnWindowRegistry::shared().setActive(false);
    }

    LauncherPresentationRequest barRequest() {
        LauncherPresentationRequest request;
        request.preferredDisplayID = 1;
        return request;
    }
    LauncherPresentationRequest dockRequest() {
        LauncherPresentationRequest request;
        request.source = Source::dock;
        request.preferredDisplayID = 1;
        LauncherDockIconAnchor anchor{1, ScreenRect{700, 0, 64, 64}, LauncherDockEdge::bottom,
                                      false};
        request.anchor = LauncherPresentationAnchor::atDockIcon(anchor);
        request.dockInteractionAnchor = anchor;
        request.originFocusContext = LauncherOriginFocusContext{origin, 5u};
        return request;
    }

    TestEnvironment env;
    std::shared_ptr<platform::SimulatedDesktop> sim = platform::SimulatedDesktop::make();
    platform::ScopedDesktop installed{sim};
    int origin = 0;
    std::shared_ptr<RecordingPanel> panel = std::make_shared<RecordingPanel>();
    std::shared_ptr<RecordingContent> content = std::make_shared<RecordingContent>();
    std::shared_ptr<RecordingDockLauncher> dock = std::make_shared<RecordingDockLauncher>();
    std::shared_ptr<KeyboardDouble> keyboard = std::make_shared<KeyboardDouble>();
    std::shared_ptr<RecordingWorkspace> workspace = std::make_shared<RecordingWorkspace>();
    std::shared_ptr<RecordingWindows> windows = std::make_shared<RecordingWindows>();
    std::shared_ptr<RecordingApplication> application = std::make_shared<RecordingApplication>();
    std::shared_ptr<RecordingCatalog> catalog = std::make_shared<RecordingCatalog>();
    LauncherPanelServices services;
    std::shared_ptr<LauncherPanelController> controller;
};

TEST_F(LauncherPanelControllerTest, TheBarTogglesAndTheSecondTapGivesFocusBack) {
    controller->toggle(barRequest());
    ASSERT_TRUE(panel->visible);
    EXPECT_EQ(panel->frame, (ScreenRect{6, 48, 548, 600}));
    EXPECT_EQ(controller->presentedDisplayID(), 1u);
    EXPECT_EQ(catalog->requests, std::vector<bool>{false}) << "no recent items off the files tab";
    controller->toggleFromKeyboard(1u); // the keyboard's second tap
    EXPECT_FALSE(panel->visible);
    EXPECT_TRUE(windows->focusedWindows.empty()) << "a turn later";
    env.scheduler().runUntilIdle();
    EXPECT_EQ(windows->focusedWindows, std::vector<std::uint32_t>{5});

    controller->presentShowingBadges(1u);
    EXPECT_TRUE(panel->visible);
    EXPECT_TRUE(keyboard->hasBadgeContext);
    controller->dismiss(false);
    EXPECT_FALSE(keyboard->hasBadgeContext);
}

// Command-, and the sidebar's Settings entry hand over to the settings window: the panel goes
// without giving the keyboard back to the window it came from, which would cover the settings.
TEST_F(LauncherPanelControllerTest, SettingsDismissesWithoutGivingFocusBack) {
    EXPECT_FALSE(controller->openSettings()) << "no panel shown";
    const auto settings = LauncherGlobalSidebarAction::quickAction(LauncherQuickAction::settings);
    for (const bool fromSidebar : {false, true}) {
        controller->toggle(barRequest());
        ASSERT_TRUE(panel->visible);
        dock->pending = true; // a Dock click is being resolved meanwhile
        if (fromSidebar) {
            controller->performGlobalSidebarAction(settings);
        } else {
            EXPECT_TRUE(controller->openSettings());
        }
        EXPECT_FALSE(panel->visible) << fromSidebar;
        EXPECT_FALSE(dock->pending) << "cancelled without giving its origin focus";
        EXPECT_EQ(dock->cancellations, 0);
        env.scheduler().runUntilIdle();
        EXPECT_TRUE(windows->focusedWindows.empty()) << fromSidebar;
        EXPECT_TRUE(workspace->activations.empty()) << fromSidebar;
    }
    EXPECT_EQ(application->settingsOpened, 2);
    EXPECT_EQ(dock->silentCancellations, 2);
    controller->performGlobalSidebarAction(settings);
    EXPECT_EQ(application->settingsOpened, 3) << "the entry acts on a hidden panel too";
}

TEST_F(LauncherPanelControllerTest, WhereTheFocusGoesBack) {
    struct Case {
        const char* name;
        std::optional<LauncherPanelWindows::KnownWindow> known;
        bool belongs;
        bool quits;
        std::vector<std::uint32_t> focused;
        std::vector<std::uint32_t> throughServer;
        std::vector<std::int32_t> activated;
    } cases[] = {
        {"a known window",
         LauncherPanelWindows::KnownWindow{origin, false},
         false,
         false,
         {5},
         {},
         {}},
        {"a minimised window of the origin",
         LauncherPanelWindows::KnownWindow{origin, true},
         true,
         false,
         {},
         {5},
         {}},
        {"a window of another process", std::nullopt, false, false, {}, {}, {origin}},
        {"an application that quit", std::nullopt, false, true, {}, {}, {}},
    };
    for (const auto& c : cases) {
        windows->known = c.known;
        windows->belongs = c.belongs;
        windows->focusedWindows.clear();
        windows->serverActivations.clear();
        workspace->activations.clear();
        if (c.quits) {
            sim->quitApplication(origin);
        }
        controller->restoreOriginFocus({origin, 5u});
        EXPECT_EQ(windows->focusedWindows, c.focused) << c.name;
        EXPECT_EQ(windows->serverActivations, c.throughServer) << c.name;
        EXPECT_EQ(workspace->activations, c.activated) << c.name;
    }
}

TEST_F(LauncherPanelControllerTest, APendingDockClickWinsAndAFailedPresentationGivesItsHoldBack) {
    dock->pending = true;
    EXPECT_FALSE(controller->present(barRequest(), false, false));
    EXPECT_FALSE(panel->visible);
    EXPECT_EQ(dock->cancellations, 1) << "the Dock click's origin gets focus back";

    auto refused = dockRequest();
    refused.source = Source::barOrKeyboard;
    refused.bypassesDockActivationHandoff = true; // only a Dock click may bypass
    EXPECT_FALSE(controller->present(refused, false, false));
    EXPECT_EQ(dock->owners, 0);
    EXPECT_EQ(keyboard->disarms, 2) << "taken, then given back";

    EXPECT_TRUE(controller->present(dockRequest(), false, false));
    EXPECT_EQ(dock->owners, 1);
    ASSERT_TRUE(controller->visibleDockToggleInteractionFrame());
    EXPECT_TRUE(controller->visibleDockToggleInteractionFrame()->contains(ScreenPoint{732, 32}));
    ASSERT_TRUE(dock->toggles.back().second);
    EXPECT_EQ(dock->toggles.back().second->y,
              900 - controller->visibleDockToggleInteractionFrame()->maxY())
        << "handed on in window-server coordinates";
    controller->dismiss(false);
    EXPECT_EQ(dock->owners, 0);
    EXPECT_EQ(dock->toggles.back(), std::make_pair(false, std::optional<platform::DesktopRect>()));

    env.process().setEnvironmentValue("TARVELLO_DEMO_MODE", "1");
    EXPECT_TRUE(controller->present(dockRequest(), false, false));
    EXPECT_EQ(dock->owners, 0) << "demo mode takes no hold";
    EXPECT_EQ(dock->toggles.back(), std::make_pair(false, std::optional<platform::DesktopRect>()))
        << "and publishes no toggle frame";
}

TEST_F(LauncherPanelControllerTest, OutsideClicks) {
    workspace->buttons = {ScreenRect{0, 0, 42, 42}};
    controller->present(dockRequest(), false, false);
    const LauncherPanelController::MouseDown elsewhere{false, false, true, ScreenPoint{900, 500}};
    struct Case {
        const char* name;
        LauncherPanelController::MouseDown event;
    } keeping[] = {
        {"a bar's Launcher button", {false, false, true, ScreenPoint{10, 10}}},
        {"the Dock toggle frame", {false, false, false, ScreenPoint{732, 32}}},
        {"inside the panel", {false, true, true, ScreenPoint{50, 100}}},
        {"a right click in the panel", {true, true, true, ScreenPoint{50, 100}}},
    };
    for (const auto& c : keeping) {
        EXPECT_TRUE(controller->handleLocalMouseDown(c.event)) << c.name;
        EXPECT_TRUE(panel->visible) << c.name;
    }
    content->hasRowMenu = true;
    EXPECT_FALSE(controller->handleLocalMouseDown({true, true, true, ScreenPoint{50, 100}}))
        << "a row's menu takes its right click";
    controller->setDockMenuInteractionActive(true);
    controller->handleGlobalMouseDown(ScreenPoint{900, 500});
    EXPECT_TRUE(panel->visible) << "the Dock menu is open";
    controller->setDockMenuInteractionActive(false);
    content->locked = true;
    controller->handleLocalMouseDown(elsewhere);
    controller->handleApplicationDidResignActive();
    EXPECT_TRUE(panel->visible) << "locked";
    content->locked = false;

    controller->handleLocalMouseDown(elsewhere);
    EXPECT_FALSE(panel->visible) << "another window of the program";
    env.scheduler().runUntilIdle();
    EXPECT_TRUE(windows->focusedWindows.empty()) << "without giving focus back";

    EXPECT_TRUE(controller->presentForAutomation(std::nullopt, std::nullopt, true));
    controller->handleGlobalMouseDown(ScreenPoint{900, 500});
    controller->handleApplicationDidResignActive();
    EXPECT_TRUE(panel->visible) << "pinned";
    controller->dismiss(false);
    EXPECT_TRUE(controller->present(barRequest(), false, false));
    controller->handleApplicationDidResignActive();
    EXPECT_FALSE(panel->visible) << "the pin ends with its presentation";
}

TEST_F(LauncherPanelControllerTest, TheDockClickRegistryDecidesOtherApplicationsDockClicks) {
    using Kind = LauncherGlobalMouseResolution::Kind;
    const LauncherPanelController::GlobalMouseDown click{.windowServerEventNumber = 9,
                                                         .mouseLocation = ScreenPoint{900, 500}};
    controller->present(barRequest(), false, false);
    dock->resolution = {.kind = Kind::close, .closing = {1, 2, 3}};
    dock->current = {1, 2, 4};
    controller->handleGlobalMouseDown(click);
    EXPECT_TRUE(panel->visible) << "another Dock click happened since: the close is stale";
    dock->current = {1, 2, 3};
    controller->handleGlobalMouseDown(click);
    EXPECT_FALSE(panel->visible);

    controller->present(barRequest(), false, false);
    const auto now = platform::Clock::current().uptimeNanoseconds();
    dock->resolution = {.kind = Kind::defer, .deferral = {{5, 6, 7}, now + 250'000'000}};
    controller->handleGlobalMouseDown(click);
    env.scheduler().advance(0.24);
    EXPECT_TRUE(dock->deferredChecks.empty()) << "decided at the deadline";
    env.scheduler().advance(0.01);
    EXPECT_EQ(dock->deferredChecks, (std::vector<LauncherDockClickIdentity>{{5, 6, 7}}));
    EXPECT_TRUE(panel->visible);

    auto right = click;
    right.isRightButton = true;
    controller->handleGlobalMouseDown(right);
    EXPECT_FALSE(panel->visible) << "a right click is judged by where it is";
}

TEST_F(LauncherPanelControllerTest, ALockedPanelTakesTheKeyboardBackOnSchedule) {
    controller->present(barRequest(), false, false);
    content->locked = true;
    controller->toggle(barRequest()); // the program is not active: focus back, no dismissal
    ASSERT_TRUE(panel->visible);
    const double times[] = {0, 0.06, 0.18, 0.36, 0.75, 1.25};
    double elapsed = 0;
    for (std::size_t attempt = 0; attempt < 6; ++attempt) {
        env.scheduler().advance(times[attempt] - elapsed);
        elapsed = times[attempt];
        EXPECT_EQ(application->activations, static_cast<int>(attempt) + 1) << times[attempt];
    }
    env.scheduler().advance(2.0);
    controller->handleApplicationDidResignActive();
    env.scheduler().advance(1.3);
    EXPECT_EQ(application->activations, 12) << "within 4 s a deactivation schedules them again";
    env.scheduler().advance(5.0);
    controller->handleApplicationDidResignActive();
    env.scheduler().advance(1.3);
    EXPECT_EQ(application->activations, 12) << "past the window it stays without the keyboard";

    controller->scheduleLockedKeyboardFocusRestore();
    content->locked = false;
    controller->dismiss(false);
    env.scheduler().advance(2);
    EXPECT_EQ(application->activations, 12) << "dismissal voids the attempts";
}

TEST_F(LauncherPanelControllerTest, TheDockHandOff) {
    controller->present(dockRequest(), false, false);
    EXPECT_TRUE(workspace->activations.empty())
        << "the origin is frontmost: the panel only turns key";
    EXPECT_EQ(application->yields, 0);
    controller->dismiss(false);

    auto other = sim->launchApplication({.bundleIdentifier = "co.example.other"});
    sim->activateApplication(other);
    platform::OwnWindowRegistry::shared().setActive(true);
    controller->present(dockRequest(), false, false);
    EXPECT_EQ(application->yields, 1);
    EXPECT_EQ(workspace->activations, std::vector<std::int32_t>{origin});
    controller->handleApplicationActivation(origin);
    auto forward = panel->broughtForward;
    controller->handleApplicationDidResignActive();
    EXPECT_TRUE(panel->visible) << "the first deactivation re-shows the panel";
    EXPECT_EQ(panel->broughtForward, forward + 1);
    controller->handleApplicationDidResignActive();
    EXPECT_FALSE(panel->visible) << "once";

    controller->present(dockRequest(), false, false);
    controller->handleApplicationActivation(other);
    EXPECT_FALSE(panel->visible) << "a third application within the second";
    env.scheduler().runUntilIdle();
    EXPECT_TRUE(windows->focusedWindows.empty()) << "without focus restore";

    controller->present(dockRequest(), false, false);
    env.scheduler().advance(1.0);
    EXPECT_FALSE(controller->consumeDockFocusHandoffDeactivationSuppression()) << "after 1 s";
    controller->dismiss(false);

    workspace->acceptsActivation = false;
    controller->present(dockRequest(), false, false);
    EXPECT_FALSE(controller->consumeDockFocusHandoffDeactivationSuppression()) << "refused";
}

TEST_F(LauncherPanelControllerTest, TheHandOffAsksTheDesktopAndFollowsItsNotices) {
    workspace->asksDesktop = true;
    auto other = sim->launchApplication({.bundleIdentifier = "co.example.other"});
    auto frontmost = [&] { return sim->workspace().frontmostApplication()->processIdentifier(); };
    sim->activateApplication(other);
    platform::OwnWindowRegistry::shared().setActive(true);

    controller->present(dockRequest(), false, false);
    ASSERT_FALSE(sim->applicationActivationCalls().empty());
    EXPECT_EQ(sim->applicationActivationCalls().back().processIdentifier, origin);
    EXPECT_EQ(sim->applicationActivationCalls().back().options,
              platform::ApplicationActivationOptions::none);
    EXPECT_EQ(frontmost(), other) << "the origin comes forward on its own turn";
    const auto forward = panel->broughtForward;
    env.scheduler().advance(0.01);
    EXPECT_EQ(frontmost(), origin);
    EXPECT_EQ(panel->broughtForward, forward + 1) << "its activation notice keeps the panel key";
    controller->handleApplicationDidResignActive();
    EXPECT_TRUE(panel->visible) << "the suppression outlived the notice";
    controller->dismiss(false);

    sim->activateApplication(other);
    sim->setActivationDelay(origin, std::nullopt);
    controller->present(dockRequest(), false, false);
    auto third = sim->launchApplication({.bundleIdentifier = "co.example.third"});
    sim->activateApplication(third);
    env.scheduler().advance(0.01);
    EXPECT_FALSE(panel->visible) << "a third application's notice within the second";
    env.scheduler().runUntilIdle();
    EXPECT_TRUE(windows->focusedWindows.empty()) << "without focus restore";

    sim->setRefusesActivation(origin, true);
    controller->present(dockRequest(), false, false);
    EXPECT_FALSE(controller->consumeDockFocusHandoffDeactivationSuppression()) << "refused";
    env.scheduler().advance(0.01);
    EXPECT_TRUE(panel->visible);
    EXPECT_EQ(frontmost(), third);
}

TEST_F(LauncherPanelControllerTest, TheFilesTabAsksForRecentItemsAndOldSnapshotsAreDropped) {
    content->tab = LauncherContentTab::files;
    controller->present(barRequest(), false, false);
    controller->dismiss(false);
    controller->present(barRequest(), false, false);
    EXPECT_EQ(catalog->requests, (std::vector<bool>{true, true}));
    catalog->completions[0](LauncherSnapshot{});
    EXPECT_EQ(content->snapshots, 0) << "an older presentation's snapshot";
    catalog->completions[1](LauncherSnapshot{});
    EXPECT_EQ(content->snapshots, 1);
}

TEST_F(LauncherPanelControllerTest, TheWindowListSaysWhoOwnsAWindow) {
    using platform::PropertyValue;
    using platform::WindowListEntry;
    struct Case {
        const char* name;
        std::optional<PropertyValue> owner;
        bool owned;
    } cases[] = {
        {"the number", PropertyValue(origin), true},
        {"as a real number", PropertyValue(double(origin)), true},
        {"past 32 bits", PropertyValue(std::int64_t{origin} + (std::int64_t{1} << 32)), false},
        {"text", PropertyValue(std::to_string(origin)), false},
        {"missing", std::nullopt, false},
    };
    for (const auto& c : cases) {
        WindowListEntry entry;
        entry.ownerProcessIdentifier = c.owner;
        EXPECT_EQ(isWindowListEntryOwnedBy(entry, origin), c.owned) << c.name;
    }
    auto window = sim->openWindow(origin, platform::WindowSetup{.title = "Document"});
    EXPECT_TRUE(windowBelongsToProcess(window, origin));
    EXPECT_FALSE(windowBelongsToProcess(window, origin + 1));
    EXPECT_FALSE(windowBelongsToProcess(window + 1000, origin)) << "an empty list";
    sim->setWindowListFails(true);
    EXPECT_FALSE(windowBelongsToProcess(window, origin)) << "a failed list";
}

TEST_F(LauncherPanelControllerTest, OnlyTheSettingsWindowIsAnOriginOfTheProgram) {
    auto& registry = platform::OwnWindowRegistry::shared();
    struct Case {
        const char* name;
        platform::OwnWindow window;
        std::optional<std::uint32_t> number;
    } cases[] = {
        {"the settings window", {1, 77, "TarvelloSettingsWindow", true, false, true}, 77u},
        {"another window", {1, 77, "TarvelloLauncherPanel", true, false, true}, std::nullopt},
        {"minimised", {1, 77, "TarvelloSettingsWindow", true, true, true}, std::nullopt},
        {"hidden", {1, 77, "TarvelloSettingsWindow", false, false, true}, std::nullopt},
        {"a number past 32 bits",
         {1, std::int64_t{1} << 32, "TarvelloSettingsWindow", true, false, true},
         std::nullopt},
    };
    for (const auto& c : cases) {
        registry.setWindow(c.window);
        registry.setKeyWindow(1);
        EXPECT_EQ(currentOwnKeyWindowNumber(), c.number) << c.name;
    }
    registry.removeWindow(1);
    registry.setKeyWindow(std::nullopt);
}

TEST_F(LauncherPanelControllerTest, TheProgramsResignActiveNoticeDismissesWhilePresented) {
    auto& registry = platform::OwnWindowRegistry::shared();
    registry.setActive(true);
    controller->present(barRequest(), false, false);
    registry.setActive(false);
    env.scheduler().runUntilIdle();
    EXPECT_FALSE(panel->visible);
    EXPECT_TRUE(windows->focusedWindows.empty()) << "without focus restore";
    registry.setActive(true);
    registry.setActive(false);
    env.scheduler().runUntilIdle();
    EXPECT_FALSE(panel->visible) << "no observer left after the dismissal";
}

TEST_F(LauncherPanelControllerTest,
       AResignActiveNoticeReadAfterTheProgramIsActiveAgainKeepsThePanel) {
    // Closed and reopened at once: the window server's word that the program lost the focus to
    // the application behind comes after the new panel was shown, and it has the focus again.
    auto& registry = platform::OwnWindowRegistry::shared();
    registry.setActive(true);
    controller->present(barRequest(), false, false);
    registry.setActive(false);
    registry.setActive(true);
    env.scheduler().runUntilIdle();
    EXPECT_TRUE(panel->visible);
}

} // namespace
