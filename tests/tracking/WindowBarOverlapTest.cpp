#include "platform/desktop/AXNames.h"
#include "platform/desktop/OwnWindowRegistry.h"
#include "tracking/ApplicationTestSupport.h"
#include "tracking/Window.h"
#include "workspace/core/RunModeMirror.h"
#include "workspace/core/WindowQuery.h"

#include <string>

using namespace tarvello;
using namespace tarvello::platform;
using tarvello::testing::ApplicationTestBase;
using tarvello::testing::insertWindow;
using tarvello::testing::makeApplication;

namespace {

// Display 1 is 1440 x 900: its bar band starts at y 858.
class WindowBarOverlapTest : public ApplicationTestBase {
protected:
    ~WindowBarOverlapTest() override { writeRunModeMirror(runModeMirrorBar); }

    WindowPtr track(std::uint32_t number, DesktopRect frame, int pid = 501) {
        if (!sim->workspace().runningApplication(pid)) {
            sim->launchApplication(ApplicationSetup{.processIdentifier = pid,
                                                    .bundleIdentifier = "co.example.editor"});
        }
        sim->openWindow(pid, WindowSetup{.number = number, .frame = frame});
        return trackOpened(number, pid);
    }
    WindowPtr trackOpened(std::uint32_t number, int pid = 501) {
        auto& owner = owners[pid];
        if (!owner) {
            owner = makeApplication(pid);
        }
        auto window = Window::make(owner, number, sim->windowElement(number), "document");
        insertWindow(*owner, window);
        window->refreshGeometry();
        return window;
    }
    // The correction's read and write go to the window's application on the query queue.
    void correct(Window& window) {
        window.correctBarOverlap();
        env.scheduler().runUntilIdle();
    }
    DesktopRect frameOf(std::uint32_t number) {
        auto entries = sim->windowServer().copyWindowList(WindowListQuery::singleWindow(number));
        return *rectFromBoundsDictionary(*entries->front().bounds);
    }
    std::size_t writes() const {
        auto calls = sim->accessibilityCalls();
        return std::count_if(calls.begin(), calls.end(), [](const AXCallRecord& call) {
            return call.operation == "setAttributeValue";
        });
    }

    std::map<int, ApplicationPtr> owners;
};

TEST_F(WindowBarOverlapTest, WindowsReachingIntoTheBandAreMovedUpOrShortened) {
    sim->addDisplay(DisplaySetup{.id = 2, .bounds = {1440, 0, 800, 50}});
    struct Case {
        const char* name;
        DesktopRect frame;
        DesktopRect corrected;
    } cases[] = {
        {"bottom edge at the band: untouched", {100, 258, 800, 600}, {100, 258, 800, 600}},
        {"30 inside, top 44 below the display top: up by 37",
         {100, 44, 800, 844},
         {100, 7, 800, 844}},
        {"30 inside, top 43 below: shortened by 37", {100, 43, 800, 845}, {100, 43, 800, 808}},
        {"cannot rise on a short display: never below 1 point",
         {1500, 5, 300, 40},
         {1500, 5, 300, 1}},
    };
    std::uint32_t number = 10;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto window = track(++number, test.frame);
        correct(*window);
        EXPECT_EQ(frameOf(number), test.corrected);
        EXPECT_EQ(window->frame, test.corrected);
    }
}

TEST_F(WindowBarOverlapTest, TheMarginFollowsTheTiledWindowMarginsPreference) {
    struct Case {
        const char* name;
        std::optional<PropertyValue> value;
        double rise;
    } cases[] = {
        {"absent", std::nullopt, 37},        {"true", PropertyValue(true), 37},
        {"false", PropertyValue(false), 30}, {"0", PropertyValue(0), 30},
        {"1", PropertyValue(1), 37},         {"a text", PropertyValue("no"), 37},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto desktop = SimulatedDesktop::make();
        ScopedDesktop installedHere(desktop);
        desktop->addDisplay(DisplaySetup{.id = 1, .bounds = {0, 0, 1440, 900}});
        if (test.value) {
            desktop->setPreferenceValue("com.apple.WindowManager", "EnableTiledWindowMargins",
                                        *test.value);
        }
        desktop->launchApplication(ApplicationSetup{
            .processIdentifier = 501,
            .windows = {WindowSetup{.number = 11, .frame = {100, 400, 800, 488}}}});
        auto owner = makeApplication(501);
        auto window = Window::make(owner, 11, desktop->windowElement(11), "document");
        window->refreshGeometry();
        correct(*window);
        EXPECT_EQ(window->frame, (DesktopRect{100, 400 - test.rise, 800, 488}));
    }
}

TEST_F(WindowBarOverlapTest, NoShrinkThatWouldRemoveOnePointOrLess) {
    sim->setPreferenceValue("com.apple.WindowManager", "EnableTiledWindowMargins", false);
    auto window = track(11, {100, 0, 800, 859}); // one point inside, no room above
    sim->clearAccessibilityCalls();
    correct(*window);
    EXPECT_EQ(writes(), 0u);
    EXPECT_FALSE(window->tarvelloCorrectionCooldownUntil);
}

TEST_F(WindowBarOverlapTest, AShrinkSuppressesTheCheckThatFindsItsSize) {
    auto window = track(11, {100, 43, 800, 845});
    correct(*window);
    ASSERT_EQ(window->frame, (DesktopRect{100, 43, 800, 808}));
    EXPECT_TRUE(window->tarvelloResizeSuppressionUntil);
    sim->clearAccessibilityCalls();
    window->scheduleBarOverlapCheck(BarOverlapCheckReason::resize, 0.12);
    env.scheduler().advance(0.12);
    EXPECT_FALSE(window->tarvelloResizeSuppressionUntil);
    EXPECT_FALSE(window->tarvelloResizeSuppressedSize);
    EXPECT_EQ(writes(), 0u);
}

TEST_F(WindowBarOverlapTest, AnotherSizeEndsTheSuppressionAndIsCorrectedAfterTheCooldown) {
    sim->launchApplication(ApplicationSetup{.processIdentifier = 501});
    sim->openWindow(501, WindowSetup{.number = 11,
                                     .frame = {100, 43, 800, 845},
                                     .minimumHeight = 830}); // the shrink stops at 830
    auto window = trackOpened(11);
    correct(*window);
    ASSERT_EQ(window->frame, (DesktopRect{100, 43, 800, 830}));
    window->scheduleBarOverlapCheck(BarOverlapCheckReason::resize, 0.12);
    env.scheduler().advance(0.12);
    EXPECT_FALSE(window->tarvelloResizeSuppressionUntil); // another size: suppression over
    EXPECT_EQ(frameOf(11).y, 43);                         // and the cooldown defers the fix
    env.scheduler().advance(0.21);                        // 0.33 s after the shrink
    EXPECT_EQ(frameOf(11).y, 43);
    env.scheduler().advance(0.01); // 0.02 s after the cooldown ended
    EXPECT_EQ(frameOf(11), (DesktopRect{100, 21, 800, 830}));
}

TEST_F(WindowBarOverlapTest, TheCooldownCountsUptimeNotTheWallClock) {
    auto window = track(11, {100, 44, 800, 844});
    correct(*window);
    sim->moveWindow(11, {100, 44, 800, 844});
    window->refreshGeometry();
    env.scheduler().jumpWallClock(-3600);
    env.scheduler().advance(0.1);
    correct(*window);
    EXPECT_EQ(frameOf(11).y, 44);
    env.scheduler().advance(0.24); // 0.34 s after the first correction
    EXPECT_EQ(frameOf(11).y, 7);
}

TEST_F(WindowBarOverlapTest, AWindowDraggedUnderTheBarStaysThere) {
    struct Case {
        const char* name;
        BarOverlapCheckReason reason;
        bool dragged;
        bool corrected;
    } cases[] = {
        {"moved with the button down", BarOverlapCheckReason::move, true, false},
        {"moved otherwise", BarOverlapCheckReason::move, false, true},
        {"resized while dragging", BarOverlapCheckReason::resize, true, true},
    };
    std::uint32_t number = 10;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto window = track(++number, {100, 44, 800, 844});
        window->pendingMoveInvolvedPointerDrag = test.dragged;
        window->scheduleBarOverlapCheck(test.reason, 0.12);
        env.scheduler().advance(0.12);
        EXPECT_EQ(frameOf(number).y, test.corrected ? 7 : 44);
        EXPECT_FALSE(window->pendingMoveInvolvedPointerDrag);
    }
}

TEST_F(WindowBarOverlapTest, TheInitialChecksRunOnceEachAndSurviveLaterRequests) {
    auto window = track(11, {100, 44, 800, 844});
    window->scheduleInitialBarOverlapChecks();
    window->scheduleInitialBarOverlapChecks();
    window->scheduleBarOverlapCheck(BarOverlapCheckReason::resize, 5); // replaces no initial one
    window->scheduleBarOverlapCheck(BarOverlapCheckReason::resize, 5);
    auto& scheduler = env.scheduler();
    for (double wait : {0.2, 0.35, 0.55}) { // to 0.2, 0.55 and 1.1 s
        scheduler.advance(wait);
        EXPECT_EQ(frameOf(11).y, 7) << "after " << wait;
        sim->moveWindow(11, {100, 44, 800, 844}); // back under the bar
    }
    window->pendingResizeWorkItem->cancel();
    scheduler.advance(10);
    EXPECT_EQ(frameOf(11).y, 44);
}

// A check read the frame and the displays on the main thread, which waited on a busy window
// server; a read overtaken by a later check's is dropped.
TEST_F(WindowBarOverlapTest, TheChecksReadTheGeometryOffTheMainThreadAndKeepTheLatestRead) {
    auto window = track(11, {100, 44, 800, 844});
    auto& scheduler = env.scheduler();
    scheduler.runUntilIdle(); // the first Space read
    const auto& queue = makeSpaceQueryQueue();
    scheduler.hold(queue);
    window->scheduleInitialBarOverlapChecks();
    scheduler.advance(0.2);
    ASSERT_EQ(scheduler.pendingTaskCount(queue), 1u);
    window->runBarOverlapCheck(BarOverlapCheckReason::resize);
    ASSERT_EQ(scheduler.pendingTaskCount(queue), 2u);
    sim->moveWindow(11, {100, 300, 800, 400});
    scheduler.runPendingTask(queue, 1); // the later check reads first
    scheduler.runUntilIdle();
    EXPECT_EQ(window->frame, (DesktopRect{100, 300, 800, 400}));
    sim->moveWindow(11, {100, 44, 800, 844});
    scheduler.runPendingTask(queue, 0); // the overtaken read is not applied
    scheduler.runUntilIdle();
    EXPECT_EQ(window->frame, (DesktopRect{100, 300, 800, 400}));
    EXPECT_EQ(frameOf(11).y, 44);
    scheduler.release(queue);
    correct(*window);
    EXPECT_EQ(frameOf(11).y, 7);
}

TEST_F(WindowBarOverlapTest, OnlyTheBarRunModeCorrectsUnlessInDemoMode) {
    writeRunModeMirror(runModeMirrorDockLauncher);
    auto window = track(11, {100, 44, 800, 844});
    correct(*window);
    EXPECT_EQ(frameOf(11).y, 44);
    env.process().setEnvironmentValue("TARVELLO_DEMO_MODE", "1");
    correct(*window);
    EXPECT_EQ(frameOf(11).y, 7);
}

TEST_F(WindowBarOverlapTest, OfThisProgramsWindowsOnlyTheSettingsWindowIsCorrected) {
    auto registry = std::make_shared<OwnWindowRegistry>();
    ScopedServiceOverride<OwnWindowRegistry> installedRegistry(registry);
    registry->setWindow(OwnWindow{
        .handle = 1, .windowNumber = 5, .identifier = "TarvelloSettingsWindow", .isVisible = true});
    auto self = env.process().processIdentifier();
    auto settings = track(5, {100, 44, 800, 844}, self);
    auto other = track(6, {200, 44, 800, 844}, self);
    correct(*settings);
    correct(*other);
    EXPECT_EQ(frameOf(5).y, 7);
    EXPECT_EQ(frameOf(6).y, 44);
}

// The correction's read and write were made on the main thread, which waited out a slow
// application's answer; a check that comes while one is on its way leaves it alone.
TEST_F(WindowBarOverlapTest, TheCorrectionIsWrittenOffTheMainThreadOnceAtATime) {
    auto window = track(11, {100, 44, 800, 844});
    sim->clearAccessibilityCalls();
    window->correctBarOverlap();
    window->correctBarOverlap();
    EXPECT_EQ(writes(), 0u);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(writes(), 1u);
    for (const auto& call : sim->accessibilityCalls()) {
        EXPECT_FALSE(call.onMainThread) << call.operation << " " << call.name;
    }
    EXPECT_EQ(window->frame, (DesktopRect{100, 7, 800, 844}));
    EXPECT_TRUE(window->tarvelloCorrectionCooldownUntil);
}

TEST_F(WindowBarOverlapTest, AFailedWriteStartsNoCooldown) {
    auto window = track(11, {100, 44, 800, 844});
    sim->injectWriteError(sim->windowElement(11), AXAttribute::position, AXError::cannotComplete,
                          1);
    correct(*window);
    EXPECT_EQ(frameOf(11).y, 44);
    EXPECT_FALSE(window->tarvelloCorrectionCooldownUntil);
    correct(*window); // tried again at once
    EXPECT_EQ(frameOf(11).y, 7);

    auto shrinking = track(12, {100, 43, 800, 845});
    sim->injectWriteError(sim->windowElement(12), AXAttribute::size, AXError::cannotComplete, 1);
    correct(*shrinking);
    EXPECT_FALSE(shrinking->tarvelloCorrectionCooldownUntil);
    EXPECT_FALSE(shrinking->tarvelloResizeSuppressionUntil);
    EXPECT_FALSE(shrinking->tarvelloResizeSuppressedSize);
}

} // namespace
