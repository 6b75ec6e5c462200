#include "DockLauncherActivationFixture.h"
#include "DockLauncherPassThroughFixture.h"
#include "platform/core/Clock.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace tarvello {
namespace {

using namespace docklauncher_testing;
using Phase = DockLauncherNativeReopenCoalescingPhase;

class DockLauncherValidatedPassThroughCloseTest : public ActivationFixture {
protected:
    std::uint64_t uptime() const { return platform::Clock::current().uptimeNanoseconds(); }

    void showLauncher() {
        LauncherPresentationRequest request;
        request.preferredDisplayID = display;
        request.originFocusContext = LauncherOriginFocusContext{origin, originWindow};
        environment->panel->present(request, false, false);
        ASSERT_TRUE(isPanelVisible());
    }
    // The Launcher shows; a click on the tile went through to the Dock now and was proven.
    DockLauncherPassThroughCloseValidationToken provenClick() {
        showLauncher();
        const auto at = uptime();
        return prove(*registry, openPassThrough(*registry, at), at);
    }
    void advance(double seconds) { env.scheduler().advance(seconds); }
    // Another input enters the Launcher, as the panel reports it.
    void keyboardEntry() {
        registry->revalidatePassThroughVisibleClose(true, uptime());
        controller->resolvePendingValidatedPassThroughClose(true);
    }
};

TEST_F(DockLauncherValidatedPassThroughCloseTest,
       TheCloseWaitsAtMost80MillisecondsAndNotPastTheDeadline) {
    struct Case {
        const char* name;
        double acceptedAfter;
        double closesAfter;
    };
    const std::vector<Case> cases = {
        {"accepted 300 ms after the press", 0.3, 0.08},
        {"accepted 1.95 s after the press", 1.95, 0.05},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto token = provenClick();
        advance(c.acceptedAfter);
        controller->acceptValidatedPassThroughClose(
            token, LauncherOriginFocusContext{origin, originWindow});
        ASSERT_TRUE(controller->pendingValidatedPassThroughClose());
        advance(c.closesAfter - 0.001);
        EXPECT_TRUE(isPanelVisible());
        advance(0.001);
        EXPECT_FALSE(isPanelVisible());
        EXPECT_EQ(controller->pendingValidatedPassThroughClose()->coalescer.phase,
                  Phase::callbackTombstone);

        // The click's own reopen is swallowed: nothing opens again.
        controller->handleDockActivation(true, true);
        EXPECT_FALSE(controller->isResolutionPending());
        EXPECT_FALSE(controller->pendingValidatedPassThroughClose());
        settle();
        EXPECT_FALSE(isPanelVisible());
        advance(3);
    }
}

TEST_F(DockLauncherValidatedPassThroughCloseTest,
       AnEntryDuringTheGraceKeepsTheLauncherAndSwallowsTheReopen) {
    const auto token = provenClick();
    advance(0.3);
    controller->acceptValidatedPassThroughClose(token, std::nullopt);
    advance(0.04);
    keyboardEntry();
    advance(0.1);
    EXPECT_TRUE(isPanelVisible()) << "the scheduled close did not run";

    controller->handleDockActivation(true, true);
    EXPECT_TRUE(isPanelVisible()) << "the reopen of that click is swallowed, not a toggle";
    EXPECT_FALSE(controller->isResolutionPending());
}

TEST_F(DockLauncherValidatedPassThroughCloseTest, AReopenAfterTheDeadlineTogglesNormally) {
    const auto token = provenClick();
    advance(0.3);
    controller->acceptValidatedPassThroughClose(token, std::nullopt);
    advance(0.1);
    ASSERT_FALSE(isPanelVisible());
    advance(1.7); // 2.001 s after the press: the deadline check has run
    EXPECT_FALSE(controller->pendingValidatedPassThroughClose());

    programReopened();
    controller->handleDockActivation(true, true);
    EXPECT_TRUE(controller->isResolutionPending()) << "an ordinary reopen opens the Launcher";
}

TEST_F(DockLauncherValidatedPassThroughCloseTest, ATokenWhileTheLauncherIsHiddenChangesNothing) {
    const auto token = provenClick();
    environment->panel->dismiss(false);
    const auto requests = activationRequests().size();
    advance(0.3);
    controller->acceptValidatedPassThroughClose(token,
                                                LauncherOriginFocusContext{origin, originWindow});
    EXPECT_FALSE(controller->pendingValidatedPassThroughClose());
    advance(3);
    EXPECT_EQ(activationRequests().size(), requests);
}

TEST_F(DockLauncherValidatedPassThroughCloseTest, TheSwallowedReopenGivesFocusToTheNewestContext) {
    struct Case {
        const char* name;
        bool anotherApplicationCameForward;
    };
    for (const auto& c : std::vector<Case>{{"the recorded origin", false},
                                           {"a context the tracker captured since", true}}) {
        SCOPED_TRACE(c.name);
        activate(origin);
        const auto token = provenClick();
        advance(0.3);
        controller->acceptValidatedPassThroughClose(
            token, LauncherOriginFocusContext{origin, originWindow});
        advance(0.08);
        ASSERT_FALSE(isPanelVisible());
        if (c.anotherApplicationCameForward) {
            activate(third);
        }
        programReopened(); // the Dock's reopen activated the program
        const auto requests = activationRequests().size();
        controller->handleDockActivation(true, true);
        EXPECT_FALSE(controller->isResolutionPending()) << "swallowed";
        ASSERT_EQ(activationRequests().size(), requests + 1);
        EXPECT_EQ(activationRequests().back(), c.anotherApplicationCameForward ? third : origin);
        advance(3);
    }
}

TEST_F(DockLauncherValidatedPassThroughCloseTest, CountersWrapToOneAndLateWorkDoesNothing) {
    controller->setCountersForTesting(0, std::numeric_limits<std::uint64_t>::max());
    auto token = provenClick();
    advance(0.3);
    controller->acceptValidatedPassThroughClose(token, std::nullopt);
    ASSERT_TRUE(controller->pendingValidatedPassThroughClose());
    EXPECT_EQ(controller->validatedPassThroughCloseIdentifier(), 1u);

    // A Dock-menu activation discards the pending close: its scheduled close never runs.
    controller->handleDockActivation(false, false);
    advance(0.1);
    EXPECT_TRUE(isPanelVisible());
    environment->panel->dismiss(false);

    // Nor does it once the controller is gone.
    token = provenClick();
    advance(0.3);
    controller->acceptValidatedPassThroughClose(token, std::nullopt);
    controller.reset();
    advance(3);
    EXPECT_TRUE(isPanelVisible());
}

} // namespace
} // namespace tarvello
