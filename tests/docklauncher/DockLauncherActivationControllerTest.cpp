#include "DockLauncherActivationFixture.h"
#include "tracking/OwnWindows.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace tarvello {
namespace {

using namespace docklauncher_testing;
using Context = LauncherOriginFocusContext;

class DockLauncherActivationControllerTest : public ActivationFixture {
protected:
    // A native reopen while the origin was frontmost; the hand-off is under way.
    void reopenFromOrigin() {
        programReopened();
        controller->handleDockActivation(true, true);
    }
};

TEST_F(DockLauncherActivationControllerTest, ANativeReopenHandsFocusBackThenOpensAtTheTile) {
    reopenFromOrigin();
    ASSERT_TRUE(controller->isResolutionPending());
    EXPECT_EQ(environment->yields, std::vector<std::int32_t>{origin});
    EXPECT_EQ(activationRequests(), std::vector<int>{origin}) << "at once, without options";
    EXPECT_TRUE(isBoundaryHeld());
    EXPECT_EQ(focusTracker->disarms, 1);

    answerPanelLookup(tile());
    EXPECT_FALSE(isPanelVisible()) << "the hand-off has not finished";
    settle(); // the origin becomes active
    EXPECT_EQ(frontmost(), origin);
    EXPECT_FALSE(isPanelVisible()) << "the program has not resigned yet";
    programResigned();

    ASSERT_TRUE(isPanelVisible());
    const auto& request = environment->panel->activePresentationRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->source, LauncherPresentationSource::dock);
    EXPECT_EQ(request->anchor.dockIcon, tile().anchor);
    EXPECT_EQ(request->dockInteractionAnchor, tile().anchor);
    EXPECT_EQ(request->originFocusContext->processIdentifier, origin);
    EXPECT_FALSE(request->bypassesDockActivationHandoff);
    EXPECT_TRUE(env.log().contains("[DockLauncher] opened from Dock reopen"));
    EXPECT_FALSE(controller->isResolutionPending());
    EXPECT_FALSE(isBoundaryHeld());
    EXPECT_EQ(focusTracker->disarms, 1) << "the visible Launcher holds scroll entry back now";
}

TEST_F(DockLauncherActivationControllerTest, AHandOffThatFailsAbandonsTheOpening) {
    struct Case {
        const char* name;
        std::function<void()> during;
    };
    const std::vector<Case> cases = {
        {"the origin never activates within 1 s", [this] { env.scheduler().advance(1.0); }},
        {"a third application activates", [this] { activate(third); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        activate(origin);
        sim->setActivationDelay(origin, std::nullopt);
        reopenFromOrigin();
        ASSERT_TRUE(controller->isResolutionPending());
        c.during();
        EXPECT_FALSE(controller->isResolutionPending());
        EXPECT_FALSE(isBoundaryHeld());
        answerPanelLookup(tile());
        programResigned();
        settle();
        EXPECT_FALSE(isPanelVisible()) << "a late answer opens nothing";
        sim->setActivationDelay(origin, 0.0);
    }
}

TEST_F(DockLauncherActivationControllerTest, ARefusedHandOffCompletesAtOnce) {
    sim->setRefusesActivation(origin, true);
    reopenFromOrigin();
    EXPECT_FALSE(controller->earlyFocusHandoff()) << "refused: nothing to wait for";
    answerPanelLookup(tile());
    EXPECT_TRUE(isPanelVisible()) << "the program stayed active and opens at the tile";
    EXPECT_FALSE(isBoundaryHeld());
}

TEST_F(DockLauncherActivationControllerTest, ATileNotFoundGivesFocusBackAndOpensNothing) {
    sim->setRefusesActivation(origin, true);
    originWindows->modelled = originWindow;
    originWindows->known = LauncherPanelWindows::KnownWindow{origin, false};
    reopenFromOrigin();
    answerPanelLookup(std::nullopt);
    EXPECT_FALSE(isPanelVisible());
    EXPECT_FALSE(isBoundaryHeld());
    // The refused activation falls back to the origin's modelled window.
    EXPECT_EQ(activationRequests(), (std::vector<int>{origin, origin}));
    EXPECT_EQ(originWindows->focused, std::vector<std::uint32_t>{originWindow});
}

TEST_F(DockLauncherActivationControllerTest, SettlingDisplaysDelayTheLookupAndMayAbandonIt) {
    sim->setRefusesActivation(origin, true); // no hand-off to wait for
    environment->settling = true;
    reopenFromOrigin();
    env.scheduler().advance(20 * 0.15 - 0.01);
    EXPECT_TRUE(controller->isResolutionPending()) << "still retrying";
    EXPECT_TRUE(environment->panelLookups.empty());
    env.scheduler().advance(0.02);
    EXPECT_FALSE(controller->isResolutionPending()) << "abandoned after 20 retries";
    EXPECT_FALSE(isBoundaryHeld());
    EXPECT_EQ(focusTracker->disarms, 2) << "once as the hold began, once as it ended";

    // Settling when the answer arrives starts 20 retries anew.
    environment->settling = false;
    reopenFromOrigin();
    ASSERT_EQ(environment->panelLookups.size(), 1u);
    environment->settling = true;
    answerPanelLookup(tile());
    env.scheduler().advance(20 * 0.15 - 0.01);
    EXPECT_TRUE(controller->isResolutionPending());
    environment->settling = false;
    env.scheduler().advance(0.15);
    ASSERT_EQ(environment->panelLookups.size(), 2u);
    answerPanelLookup(tile());
    EXPECT_TRUE(isPanelVisible());
}

TEST_F(DockLauncherActivationControllerTest, AReopenClosesTheVisibleLauncherAndTheNextOpensIt) {
    sim->setRefusesActivation(origin, true);
    reopenFromOrigin();
    answerPanelLookup(tile());
    ASSERT_TRUE(isPanelVisible());
    sim->setRefusesActivation(origin, false);

    controller->handleDockActivation(true, true);
    EXPECT_FALSE(isPanelVisible());
    EXPECT_FALSE(controller->isResolutionPending()) << "a toggle off starts nothing";
    EXPECT_TRUE(env.log().contains("[DockLauncher] closed from Dock reopen"));
    EXPECT_EQ(activationRequests().back(), origin) << "the recorded origin comes back";
    settle();
    EXPECT_EQ(frontmost(), origin);

    programReopened();
    controller->handleDockActivation(true, true);
    EXPECT_TRUE(controller->isResolutionPending()) << "idle again: the next reopen opens";

    controller->cancelPendingResolution();
    controller->handleDockActivation(false, true);
    EXPECT_FALSE(controller->isResolutionPending()) << "not armed";
    environment->allowed = false;
    controller->handleDockActivation(true, true);
    EXPECT_FALSE(controller->isResolutionPending()) << "demo mode";
}

TEST_F(DockLauncherActivationControllerTest, AnInterceptedClickOpensOnlyWhileItsOriginHolds) {
    // Another application frontmost: open at once, beside the tile, without a hand-off.
    controller->handleInterceptedDockClick(tile(), false, Context{origin, originWindow},
                                           std::nullopt);
    ASSERT_TRUE(isPanelVisible());
    EXPECT_TRUE(environment->panel->activePresentationRequest()->bypassesDockActivationHandoff);
    EXPECT_TRUE(environment->yields.empty());

    // The same click again closes it and gives focus back.
    controller->handleInterceptedDockClick(tile(), false, Context{origin, originWindow},
                                           std::nullopt);
    EXPECT_FALSE(isPanelVisible());

    // Without geometry the tile is looked up first.
    controller->handleInterceptedDockClick(std::nullopt, true, Context{origin, originWindow},
                                           std::nullopt);
    ASSERT_EQ(environment->iconLookups.size(), 1u);
    EXPECT_TRUE(isBoundaryHeld());
    activate(third);
    environment->iconLookups.back()(std::nullopt);
    EXPECT_FALSE(isPanelVisible()) << "the origin is no longer frontmost";
    EXPECT_FALSE(isBoundaryHeld());

    // This program active with no settings origin: nothing.
    programReopened();
    controller->handleInterceptedDockClick(tile(), false, Context{origin, originWindow},
                                           std::nullopt);
    EXPECT_FALSE(isPanelVisible());
}

TEST_F(DockLauncherActivationControllerTest, ASettingsOriginMustStillBeKeyWithItsGeneration) {
    struct Case {
        const char* name;
        bool reportedAgain; // the settings window was reported once more: a new generation
        bool isKey;
        bool opens;
    };
    const std::vector<Case> cases = {
        {"still key, same generation", false, true, true},
        {"a newer settings generation", true, true, false},
        {"no longer the key window", false, false, false},
    };
    constexpr std::uint32_t settingsWindow = 7;
    const Context settings{env.process().processIdentifier(), settingsWindow};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        programReopened();
        platform::OwnWindow window;
        window.handle = 1;
        window.windowNumber = settingsWindow;
        window.identifier = makeSettingsWindowIdentifier();
        window.isVisible = true;
        window.isKeyWindow = true;
        own->setWindow(window);
        own->setKeyWindow(1);
        registry->updateFocusedSettingsWindowID(std::nullopt);
        registry->updateFocusedSettingsWindowID(settingsWindow);
        const DockFocusedSettingsOrigin settingsOrigin{
            settingsWindow, registry->generations().focusedSettingsGeneration};
        if (c.reportedAgain) {
            registry->updateFocusedSettingsWindowID(std::nullopt);
            registry->updateFocusedSettingsWindowID(settingsWindow);
        }
        if (!c.isKey) {
            own->setKeyWindow(std::nullopt);
        }
        EXPECT_EQ(controller->isInterceptedOpenStillEligible(settings, settingsOrigin), c.opens);
        controller->handleInterceptedDockClick(tile(), false, settings, settingsOrigin);
        EXPECT_EQ(isPanelVisible(), c.opens);
        environment->panel->dismiss(false);
    }
}

TEST_F(DockLauncherActivationControllerTest, RestoringTheOriginTakesTheFirstPathThatWorks) {
    const int self = env.process().processIdentifier();
    constexpr std::uint32_t window = 9;
    struct Case {
        const char* name;
        bool modelled;
        bool minimised;
        bool belongs;
        std::vector<std::uint32_t> focused;
        std::vector<std::uint32_t> throughServer;
        bool activatesApplication;
    };
    const std::vector<Case> cases = {
        {"a modelled window", true, false, false, {window}, {}, false},
        {"a minimised window goes through the window server",
         true,
         true,
         true,
         {},
         {window},
         false},
        {"a window of another process: the application", false, false, false, {}, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        programReopened();
        *originWindows = OriginWindowsDouble{};
        originWindows->modelled = c.modelled ? std::optional(window) : std::nullopt;
        originWindows->known = LauncherPanelWindows::KnownWindow{self, c.minimised};
        originWindows->belongs = c.belongs;
        const auto before = activationRequests().size();
        controller->restoreOriginFocus(Context{self, window}, controller->generation());
        EXPECT_EQ(originWindows->focused, c.focused);
        EXPECT_EQ(originWindows->serverActivations, c.throughServer);
        EXPECT_EQ(activationRequests().size(), before + (c.activatesApplication ? 1 : 0));
    }

    // An older generation, a quit application and a bad process do nothing.
    const auto before = activationRequests().size();
    const auto generation = controller->generation();
    controller->cancelPendingResolution();
    controller->restoreOriginFocus(Context{origin, std::nullopt}, generation);
    sim->quitApplication(third);
    settle();
    controller->restoreOriginFocus(Context{third, std::nullopt}, controller->generation());
    controller->restoreOriginFocus(Context{0, std::nullopt}, controller->generation());
    controller->restoreOriginFocus(Context{-4, std::nullopt}, controller->generation());
    EXPECT_EQ(activationRequests().size(), before);
    controller->restoreOriginFocus(Context{origin, std::nullopt}, controller->generation());
    EXPECT_EQ(activationRequests().size(), before + 1) << "the control";
}

TEST_F(DockLauncherActivationControllerTest, WorkAfterACancelOrWithoutTheControllerDoesNothing) {
    reopenFromOrigin();
    controller->cancelPendingResolution();
    EXPECT_GE(environment->invalidations, 1) << "the resolver drops its answers";
    answerPanelLookup(tile());
    settle();
    programResigned();
    EXPECT_FALSE(isPanelVisible());

    auto lookups = std::move(environment->panelLookups);
    environment->panelLookups.clear();
    reopenFromOrigin();
    controller.reset();
    answerPanelLookup(tile());
    env.scheduler().advance(2);
    EXPECT_FALSE(isPanelVisible());
}

} // namespace
} // namespace tarvello
