#include "tracking/ApplicationTestSupport.h"
#include "workspace/core/WindowQuery.h"

using namespace tarvello;
using namespace tarvello::platform;
using tarvello::testing::addApplication;
using tarvello::testing::ApplicationTestBase;

namespace {

class ApplicationFocusTest : public ApplicationTestBase {
protected:
    // An active application with three windows, 11 focused.
    ApplicationPtr focusedApplication() {
        launch(501, {window(11), window(12), window(13)});
        sim->activateApplication(501);
        auto application = addApplication(501);
        env.scheduler().runUntilIdle();
        return application;
    }

    bool flagged(const Application& application, std::uint32_t id) {
        return application.windowsStorage.storage.at(id)->isFocused;
    }
};

TEST_F(ApplicationFocusTest, FocusOnAWindowNotYetFetchedKeepsTheOldFlagUntilItArrives) {
    launch(501, {window(11), WindowSetup{.number = 14, .title = "elsewhere", .spaces = {2}}});
    sim->activateApplication(501);
    auto application = addApplication(501);
    env.scheduler().runUntilIdle();
    ASSERT_TRUE(flagged(*application, 11));
    ASSERT_FALSE(application->windowsStorage.storage.count(14));
    auto start = env.scheduler().uptime();
    auto before = fetches();

    sim->focusWindow(14); // on a Space not shown, so no fetch has seen it
    env.scheduler().runUntilIdle();
    EXPECT_EQ(application->focusedWindowID, 14u);
    EXPECT_TRUE(flagged(*application, 11));
    env.scheduler().advance(0.05);
    EXPECT_EQ(fetches(), before + 1);
    EXPECT_TRUE(flagged(*application, 14));
    EXPECT_FALSE(flagged(*application, 11));

    auto mainReads = reads(AXAttribute::mainWindow);
    env.scheduler().advance(start + 0.2 - 0.001 - env.scheduler().uptime());
    EXPECT_EQ(reads(AXAttribute::mainWindow), mainReads);
    env.scheduler().advance(0.001);
    EXPECT_EQ(reads(AXAttribute::mainWindow), mainReads + 1); // the deferred re-read
    EXPECT_EQ(reads(AXAttribute::mainWindow, true), 0u);
}

TEST_F(ApplicationFocusTest, ACannotCompleteReadKeepsTheFocusedWindowOtherErrorsClearIt) {
    auto application = focusedApplication();
    application->applyFocusedWindowQueryResult(std::nullopt, AXError::cannotComplete);
    EXPECT_EQ(application->focusedWindowID, 11u);
    application->applyFocusedWindowQueryResult(std::nullopt, AXError::noValue);
    EXPECT_EQ(application->focusedWindowID, std::nullopt);

    // Through a real read of an application that stopped answering.
    application->focusedWindowID = 11;
    sim->setUnresponsive(501, true);
    application->refreshFocusedWindow([] {});
    env.scheduler().advance(1.5);
    EXPECT_EQ(application->focusedWindowID, 11u);
    EXPECT_TRUE(application->isUnresponsive);
}

TEST_F(ApplicationFocusTest, AnUnfocusedApplicationFlagsNothing) {
    auto application = focusedApplication();
    application->isFocused = false;
    application->reconcileFocusedWindow();
    EXPECT_EQ(application->focusedWindowID, std::nullopt);
    for (auto id : {11, 12, 13}) {
        EXPECT_FALSE(flagged(*application, id));
    }
    EXPECT_EQ(model.windows().focusedWindowID, std::nullopt);
}

TEST_F(ApplicationFocusTest, TheMainWindowStandsInForAMissingOrUnlistableFocusedWindow) {
    auto application = focusedApplication();
    application->focusedWindowID = std::nullopt;
    application->mainWindowID = 12;
    application->reconcileFocusedWindow();
    EXPECT_EQ(application->focusedWindowID, 12u);
    EXPECT_TRUE(flagged(*application, 12));

    application->windowsStorage.storage.at(13)->subrole = "AXSystemDialog";
    application->focusedWindowID = 13;
    application->mainWindowID = 11;
    application->reconcileFocusedWindow();
    EXPECT_TRUE(flagged(*application, 11));
    EXPECT_FALSE(flagged(*application, 12));
}

TEST_F(ApplicationFocusTest, OfTwoFocusedReadsInFlightOnlyTheLaterApplies) {
    auto application = focusedApplication();
    auto answer = [&](std::uint32_t number) {
        sim->setAttribute(application->axUIElement, AXAttribute::focusedWindow,
                          sim->windowElement(number));
    };
    env.scheduler().hold(makeAXQueryQueue());
    int completions = 0;
    application->refreshFocusedWindow([&] { ++completions; });
    answer(12);
    application->refreshFocusedWindow([&] { ++completions; });
    env.scheduler().runPendingTask(makeAXQueryQueue(), 1); // the later read: 12
    answer(13);
    env.scheduler().runPendingTask(makeAXQueryQueue(), 0); // the earlier read, finishing last: 13
    env.scheduler().release(makeAXQueryQueue());
    env.scheduler().runUntilIdle();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(application->focusedWindowID, 12u);
}

TEST_F(ApplicationFocusTest, TheWindowThatLosesFocusHasItsFrameReadAgain) {
    auto application = focusedApplication();
    sim->moveWindow(11, DesktopRect{300, 200, 800, 600});
    auto& previous = *application->windowsStorage.storage.at(11);
    previous.frame = DesktopRect{100, 100, 800, 600}; // as read before the move
    application->setFocusedWindow(application->windowsStorage.storage.at(12));
    // Read off the main thread, applied on a later turn.
    EXPECT_EQ(previous.frame, (DesktopRect{100, 100, 800, 600}));
    env.scheduler().runUntilIdle();
    EXPECT_EQ(previous.frame, (DesktopRect{300, 200, 800, 600}));

    // Clearing the focus reads no frame.
    application->windowsStorage.storage.at(12)->frame = DesktopRect{0, 0, 10, 10};
    application->setFocusedWindow(nullptr);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(application->windowsStorage.storage.at(12)->frame, (DesktopRect{0, 0, 10, 10}));
}

TEST_F(ApplicationFocusTest, NoReadWhileTheDisplayTopologySettles) {
    auto application = focusedApplication();
    auto before = reads(AXAttribute::focusedWindow);
    model.workspace().isDisplayTopologySettling = true;
    bool completed = false;
    application->refreshFocusedWindow([&] { completed = true; });
    application->performWindowAttributeQuery(Application::WindowAttribute::main,
                                             [&] { completed = true; });
    env.scheduler().runUntilIdle();
    EXPECT_FALSE(completed);
    EXPECT_EQ(reads(AXAttribute::focusedWindow), before);
}

} // namespace
