#include "platform/desktop/OwnWindowRegistry.h"
#include "tracking/ApplicationTestSupport.h"
#include "tracking/StaleWindowCleanup.h"
#include "workspace/core/WindowQuery.h"

using namespace tarvello;
using namespace tarvello::platform;
using tarvello::testing::addApplication;
using tarvello::testing::ApplicationTestBase;

namespace {

struct RecordingCleanup final : StaleWindowCleanupScheduler {
    int requests = 0;
    void scheduleStaleWindowCleanup() override { ++requests; }
};

class ApplicationWindowRefreshTest : public ApplicationTestBase {
protected:
    ApplicationWindowRefreshTest() { StaleWindowCleanupScheduler::install(cleanup); }
    ~ApplicationWindowRefreshTest() override { StaleWindowCleanupScheduler::install({}); }

    // Fetches once and waits for the result.
    void refresh(Application& application) {
        application.refreshWindows();
        env.scheduler().runUntilIdle();
    }

    std::shared_ptr<RecordingCleanup> cleanup = std::make_shared<RecordingCleanup>();
};

TEST_F(ApplicationWindowRefreshTest, RequestsDuringAFetchGiveOneMoreFetch) {
    launch(501, {window(11)});
    auto application = addApplication(501);
    env.scheduler().runUntilIdle();
    auto before = fetches();
    env.scheduler().hold(makeAXQueryQueue());
    application->refreshWindows();
    application->refreshWindows();
    application->refreshWindows();
    EXPECT_TRUE(application->pendingWindowRefreshRequested);
    EXPECT_EQ(env.scheduler().pendingTaskCount(makeAXQueryQueue()), 1u);
    env.scheduler().release(makeAXQueryQueue());
    env.scheduler().runUntilIdle();
    EXPECT_EQ(fetches(), before + 2);

    model.workspace().isDisplayTopologySettling = true;
    application->refreshWindows();
    EXPECT_FALSE(application->isWindowRefreshInFlight ||
                 application->pendingWindowRefreshRequested);
    EXPECT_EQ(env.scheduler().runUntilIdle(), 0u);
}

TEST_F(ApplicationWindowRefreshTest, AFetchOvertakenByCancellationChangesNothingButEndsItsToken) {
    launch(501, {});
    auto application = addApplication(501);
    env.scheduler().runUntilIdle();
    sim->openWindow(501, window(11));
    env.scheduler().runUntilIdle(); // its "AXWindowCreated" asks for refreshes, not yet due
    model.engageBarrier();
    env.scheduler().hold(makeAXQueryQueue());
    application->refreshWindows();
    application->cancelPendingRefreshes();
    EXPECT_FALSE(application->isWindowRefreshInFlight);
    env.scheduler().release(makeAXQueryQueue());
    env.scheduler().runUntilIdle();
    EXPECT_TRUE(application->windowsStorage.storage.empty());
    EXPECT_TRUE(model.workspace().windowOrderRecoveryBarrier.pendingActivityIdentifiers.empty());
}

TEST_F(ApplicationWindowRefreshTest, TitlesAreCleanedAndCut) {
    launch(501, {window(11, " \t\u0007 "), window(12, std::string(300, 't'))});
    sim->activateApplication(501); // an unfocused application posts at every reconciliation
    auto application = addApplication(501);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(application->windowsStorage.storage.at(11)->title, std::nullopt);
    EXPECT_EQ(application->windowsStorage.storage.at(12)->title, std::string(160, 't'));

    // A title changed behind the observer's back is taken from the next fetch, with a post.
    sim->setAttribute(sim->windowElement(11), AXAttribute::title, "renamed");
    posts = 0;
    refresh(*application);
    EXPECT_EQ(application->windowsStorage.storage.at(11)->title, "renamed");
    EXPECT_EQ(posts, 1);
    refresh(*application);
    EXPECT_EQ(posts, 1);
}

TEST_F(ApplicationWindowRefreshTest, AVanishedWindowGoesAtTheSecondMissASecondLater) {
    launch(501, {window(11), window(12)});
    auto application = addApplication(501);
    env.scheduler().runUntilIdle();
    sim->setWindowListedByWindowServer(12, false);
    sim->setWindowListedByAccessibility(12, false);
    refresh(*application);
    auto& vanished = *application->windowsStorage.storage.at(12);
    EXPECT_EQ(vanished.consecutiveWindowServerMisses, 1);
    EXPECT_EQ(cleanup->requests, 1);
    env.scheduler().advance(0.9);
    refresh(*application);
    EXPECT_EQ(vanished.consecutiveWindowServerMisses, 1); // less than a second after the first
    EXPECT_EQ(cleanup->requests, 2);

    // The wall clock going back an hour changes nothing: misses are spaced in uptime.
    env.scheduler().jumpWallClock(-3600);
    env.scheduler().advance(0.1);
    refresh(*application);
    EXPECT_FALSE(application->windowsStorage.storage.count(12));
    EXPECT_FALSE(model.windows().storage.count(12));
    EXPECT_EQ(windowIDs(*application), (std::vector<std::uint32_t>{11}));
}

TEST_F(ApplicationWindowRefreshTest, AWindowThatComesBackHasItsMissesCleared) {
    launch(501, {window(11), window(12)});
    auto application = addApplication(501);
    env.scheduler().runUntilIdle();
    sim->setWindowListedByWindowServer(12, false);
    sim->setWindowListedByAccessibility(12, false);
    refresh(*application);
    sim->setWindowListedByWindowServer(12, true);
    sim->setWindowListedByAccessibility(12, true);
    env.scheduler().advance(2);
    refresh(*application);
    const auto& back = *application->windowsStorage.storage.at(12);
    EXPECT_EQ(back.consecutiveWindowServerMisses, 0);
    EXPECT_EQ(back.lastWindowServerMissAt, std::nullopt);
    EXPECT_EQ(back.consecutiveAXRefreshMisses, 0);

    // Only Accessibility forgetting a window counts misses of its own kind and removes nothing.
    sim->setWindowListedByAccessibility(12, false);
    for (int pass = 0; pass < 3; ++pass) {
        env.scheduler().advance(1.5);
        refresh(*application);
    }
    EXPECT_EQ(back.consecutiveAXRefreshMisses, 3);
    EXPECT_EQ(back.consecutiveWindowServerMisses, 0);
    EXPECT_TRUE(application->windowsStorage.storage.count(12));
}

// An application's thousand windows came in one main-queue task; now they come a batch per turn,
// all of them, while the refresh stays in flight until the last batch.
TEST_F(ApplicationWindowRefreshTest, ManyNewWindowsAreMadeABatchPerTurnAndAllArrive) {
    std::vector<WindowSetup> windows;
    std::vector<std::uint32_t> numbers;
    for (std::uint32_t number = 1000; number < 1120; ++number) {
        windows.push_back(window(number));
        numbers.push_back(number);
    }
    launch(501, windows);
    auto application = addApplication(501);
    std::size_t held = 0;
    std::size_t largestBatch = 0;
    bool inFlightBetweenBatches = true;
    while (env.scheduler().runNextTask()) {
        auto now = application->windowsStorage.storage.size();
        if (now > held) {
            largestBatch = std::max(largestBatch, now - held);
            if (now < numbers.size()) {
                inFlightBetweenBatches &= application->isWindowRefreshInFlight;
            }
        }
        held = now;
    }
    env.scheduler().runUntilIdle();
    EXPECT_EQ(windowIDs(*application), numbers);
    EXPECT_EQ(model.windows().storage.size(), numbers.size());
    EXPECT_LE(largestBatch, 50u);
    EXPECT_TRUE(inFlightBetweenBatches);
    EXPECT_FALSE(application->isWindowRefreshInFlight);
}

TEST_F(ApplicationWindowRefreshTest, AnEmptyResultRetriesOnlyWhenNothingIsLeft) {
    launch(501, {window(11)});
    auto application = addApplication(501);
    env.scheduler().runUntilIdle();
    // The application lists nothing; the window server still knows the window, off screen.
    sim->setWindowListedByAccessibility(11, false);
    sim->setWindowSpaces(11, {2});
    sim->injectAttributeError(sim->applicationElement(501), AXAttribute::focusedWindow,
                              AXError::noValue);
    sim->injectAttributeError(sim->applicationElement(501), AXAttribute::mainWindow,
                              AXError::noValue);
    refresh(*application);
    EXPECT_EQ(cleanup->requests, 1);
    EXPECT_TRUE(application->windowsStorage.storage.count(11));
    EXPECT_FALSE(application->pendingWindowRetryWorkItem);

    application->removeWindow(11);
    EXPECT_TRUE(application->pendingWindowRetryWorkItem); // "window removed"
}

TEST_F(ApplicationWindowRefreshTest, TheBrowserRuleSparesTheFocusedAndMainWindow) {
    sim->removeDisplay(1);
    sim->addDisplay(DisplaySetup{.id = 1,
                                 .bounds = {0, 0, 1440, 900},
                                 .spaces = {{.id = 1}, {.id = 2, .type = SpaceTypes::fullScreen}}});
    ApplicationSetup browser;
    browser.processIdentifier = 501;
    browser.bundleIdentifier = "com.google.Chrome";
    browser.windows = {window(11), window(12), window(13),
                       WindowSetup{.number = 14, .title = "video", .spaces = {2}}};
    browser.focusedWindow = 14;
    browser.mainWindow = 14;
    sim->launchApplication(browser);
    auto application = addApplication(501);
    env.scheduler().runUntilIdle();
    ASSERT_EQ(application->windowsStorage.storage.size(), 4u);

    // The full-screen Space comes forward: the application lists only its window there.
    sim->switchSpace(1, 2);
    for (int pass = 0; pass < 2; ++pass) {
        env.scheduler().advance(1.5);
        application->focusedWindowID = 12;
        application->mainWindowID = 13;
        refresh(*application);
    }
    EXPECT_EQ(windowIDs(*application), (std::vector<std::uint32_t>{12, 13, 14}));
}

// The Space types were asked on the main thread, once per window: with thousands of windows
// it waited on the window server for seconds while other readers held it.
TEST_F(ApplicationWindowRefreshTest, SpaceTypesAreReadWithTheFetchOncePerSpace) {
    std::vector<WindowSetup> windows;
    for (std::uint32_t number = 11; number < 41; ++number) {
        windows.push_back(window(number));
    }
    launch(501, windows);
    auto application = addApplication(501);
    env.scheduler().runUntilIdle();
    ASSERT_EQ(application->windowsStorage.storage.size(), 30u);

    env.scheduler().hold(makeAXQueryQueue());
    application->refreshWindows();
    auto before = sim->windowServerCallCount("spaceType");
    ASSERT_TRUE(env.scheduler().runPendingTask(makeAXQueryQueue()));
    EXPECT_EQ(sim->windowServerCallCount("spaceType"), before + 1);
    env.scheduler().release(makeAXQueryQueue());
    env.scheduler().runUntilIdle();
    EXPECT_EQ(sim->windowServerCallCount("spaceType"), before + 1);
    EXPECT_EQ(application->windowsStorage.storage.size(), 30u);
}

TEST_F(ApplicationWindowRefreshTest, ThisProgramNeverGetsItsHiddenOrMinimisedWindows) {
    auto registry = std::make_shared<OwnWindowRegistry>();
    ScopedServiceOverride<OwnWindowRegistry> installedRegistry(registry);
    registry->setWindow(OwnWindow{.handle = 1,
                                  .windowNumber = 11,
                                  .identifier = "TarvelloSettingsWindow",
                                  .isVisible = false});
    registry->setWindow(OwnWindow{.handle = 2,
                                  .windowNumber = 12,
                                  .identifier = "TarvelloSettingsWindow",
                                  .isVisible = true,
                                  .isMiniaturized = true});
    launch(env.process().processIdentifier(), {window(11), window(12), window(13)},
           "co.morvane.Tarvello");
    auto application = addApplication(env.process().processIdentifier());
    env.scheduler().runUntilIdle();
    EXPECT_TRUE(application->windowsStorage.storage.empty());
    registry->setWindow(OwnWindow{.handle = 1,
                                  .windowNumber = 11,
                                  .identifier = "TarvelloSettingsWindow",
                                  .isVisible = true});
    refresh(*application);
    EXPECT_EQ(windowIDs(*application), (std::vector<std::uint32_t>{11}));
}

// The main and focused windows were read on the main thread at each apply: an application
// slow to answer stalled the interface for each read.
TEST_F(ApplicationWindowRefreshTest, TheApplyReadsTheMainAndFocusedWindowOffTheMainThread) {
    launch(501, {window(11), window(12)});
    sim->activateApplication(501);
    sim->focusWindow(12);
    auto application = addApplication(501);
    env.scheduler().runUntilIdle();
    application->focusedWindowID.reset();
    application->mainWindowID.reset();
    sim->clearAccessibilityCalls();
    refresh(*application);
    for (const auto& call : sim->accessibilityCalls()) {
        EXPECT_FALSE(call.onMainThread) << call.operation << " " << call.name;
    }
    EXPECT_GE(reads(AXAttribute::mainWindow), 1u);
    EXPECT_GE(reads(AXAttribute::focusedWindow), 1u);
    EXPECT_EQ(application->focusedWindowID, 12u);
    EXPECT_EQ(application->mainWindowID, 12u);
    EXPECT_TRUE(application->window(12)->isFocused);
}

TEST_F(ApplicationWindowRefreshTest, RemovingWindowsKeepsBothTablesAndTheFocusTogether) {
    launch(501, {window(11), window(12)});
    sim->activateApplication(501);
    auto application = addApplication(501);
    env.scheduler().runUntilIdle();
    ASSERT_EQ(application->focusedWindowID, 11u);
    application->removeWindow(11);
    EXPECT_EQ(application->focusedWindowID, std::nullopt);
    EXPECT_FALSE(model.windows().storage.count(11));
    EXPECT_EQ(model.windows().focusedWindowID, std::nullopt);
    application->removeAllWindows();
    EXPECT_TRUE(model.windows().storage.empty());
    EXPECT_EQ(application->mainWindowID, std::nullopt);
}

} // namespace
