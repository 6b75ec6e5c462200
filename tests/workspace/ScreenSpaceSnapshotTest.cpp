#include "bar/model/HeadlessBar.h"
#include "workspace/BarTestDesktop.h"
#include "workspace/Screen.h"
#include "workspace/Screens.h"
#include "workspace/core/WindowQuery.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tarvello;
using namespace tarvello::platform;
using tarvello::testing::BarTestDesktop;

namespace {

using Transition = WindowsViewSpaceSwitchTransition;

// Display 1 (Space 1) and display 2 (Spaces 11, 12, 13, showing 11).
class ScreenSpaceSnapshotTest : public ::testing::Test, protected BarTestDesktop {
protected:
    ScreenSpaceSnapshotTest() {
        sim->addDisplay(DisplaySetup{.id = 1, .bounds = {0, 0, 1440, 900}, .spaces = {{.id = 1}}});
        sim->addDisplay(DisplaySetup{.id = 2,
                                     .uuid = "UUID-TWO",
                                     .bounds = {1440, 0, 1920, 1080},
                                     .spaces = {{.id = 11}, {.id = 12}, {.id = 13, .type = 4}}});
    }

    // The barrier engaged as after a display change, so that every query takes a token.
    void engageBarrier() { model.engageBarrier(); }
    const WindowOrderRecoveryBarrier& barrier() {
        return model.workspace().windowOrderRecoveryBarrier;
    }
    std::size_t reads() { return sim->windowServerCallCount("copyManagedDisplaySpaces"); }
    std::size_t uuidReads() { return sim->windowServerCallCount("displayUUIDString"); }

    std::shared_ptr<Screen> screen = std::make_shared<Screen>(2, ScreenRect{1440, 0, 1920, 1080});
};

TEST_F(ScreenSpaceSnapshotTest, ReadingTable) {
    struct Case {
        const char* name;
        std::function<void(SimulatedDesktop&)> setup;
        bool hasObservedIdentifiers;
        std::optional<std::uint64_t> current; // none: unstable
        std::optional<SLSSpaceType> type = SLSSpaceType::user;
    };
    PropertyArray withoutIdentifiers{
        PropertyDictionary{{"Display Identifier", "UUID-TWO"},
                           {"Spaces", PropertyArray{PropertyDictionary{{"id64", 11}},
                                                    PropertyDictionary{{"id64", 12}}}},
                           {"Current Space", PropertyDictionary{{"id64", 11}}}}};
    const Case cases[] = {
        {"stable", [](SimulatedDesktop&) {}, false, 11},
        {"spanning, both active readings 0: the first Current Space",
         [](SimulatedDesktop& d) {
             d.setSpansDisplays(true);
             d.queueActiveSpaceAnswers({0, 0});
         },
         true, 1},
        {"spanning, the readings differ",
         [](SimulatedDesktop& d) {
             d.setSpansDisplays(true);
             d.queueActiveSpaceAnswers({1, 12});
         },
         false, std::nullopt},
        {"the readings differ",
         [](SimulatedDesktop& d) {
             d.queueCurrentSpaceAnswers(2, {11, 12});
         },
         false, std::nullopt},
        {"a reading of 0", [](SimulatedDesktop& d) { d.queueCurrentSpaceAnswers(2, {0}); }, false,
         std::nullopt},
        {"current Space not listed",
         [](SimulatedDesktop& d) {
             d.queueCurrentSpaceAnswers(2, {1, 1});
         },
         false, std::nullopt},
        {"no display UUID", [](SimulatedDesktop& d) { d.setDisplayUUIDFails(2, true); }, false,
         std::nullopt},
        {"no identifier once identifiers were seen",
         [&](SimulatedDesktop& d) { d.scriptManagedDisplaySpaces(withoutIdentifiers); }, true,
         std::nullopt},
        {"no identifier, none ever seen",
         [&](SimulatedDesktop& d) { d.scriptManagedDisplaySpaces(withoutIdentifiers); }, false, 11},
        {"a full-screen Space", [](SimulatedDesktop& d) { d.switchSpace(2, 13); }, false, 13,
         SLSSpaceType::fullscreen},
    };
    for (const auto& test : cases) {
        auto desktop = SimulatedDesktop::make();
        desktop->addDisplay(
            DisplaySetup{.id = 1, .bounds = {0, 0, 100, 100}, .spaces = {{.id = 1}}});
        desktop->addDisplay(
            DisplaySetup{.id = 2,
                         .uuid = "UUID-TWO",
                         .bounds = {100, 0, 100, 100},
                         .spaces = {{.id = 11}, {.id = 12}, {.id = 13, .type = 4}}});
        ScopedDesktop scoped(desktop);
        test.setup(*desktop);
        auto snapshot = readScreenSpaceSnapshot(2, test.hasObservedIdentifiers);
        EXPECT_EQ(snapshot.isStable, test.current.has_value()) << test.name;
        EXPECT_EQ(snapshot.currentSpaceID, test.current) << test.name;
        if (test.current) {
            EXPECT_EQ(snapshot.currentSpaceType, test.type) << test.name;
        } else {
            EXPECT_EQ(snapshot.currentSpaceType, std::nullopt) << test.name;
            EXPECT_TRUE(snapshot.stableSpaceIdentifiers.empty()) << test.name;
        }
    }
}

TEST_F(ScreenSpaceSnapshotTest, AStableSnapshotCarriesTheCurrentSpacesIdentifierAndKind) {
    auto snapshot = readScreenSpaceSnapshot(2, false);
    EXPECT_EQ(snapshot.spaceIDs, (std::vector<std::uint64_t>{11, 12, 13}));
    ASSERT_EQ(snapshot.stableSpaceIdentifiers.size(), 1u);
    EXPECT_EQ(snapshot.stableSpaceIdentifiers.begin()->first, 11u);
    auto desktop = SimulatedDesktop::make();
    desktop->addDisplay(
        DisplaySetup{.id = 2, .bounds = {0, 0, 100, 100}, .spaces = {{.id = 5, .type = 1}}});
    ScopedDesktop scoped(desktop);
    EXPECT_EQ(readScreenSpaceSnapshot(2, false).currentSpaceType, std::nullopt);
    desktop->setDisplayUUIDFails(2, true);
    EXPECT_TRUE(readScreenSpaceSnapshot(2, false).spaceIDs.empty());
}

TEST_F(ScreenSpaceSnapshotTest, RequestsDuringAQueryGiveOneFollowUpWithTheNewestGeneration) {
    engageBarrier();
    env.scheduler().hold(makeSpaceQueryQueue());
    screen->requestSpaceSnapshot();
    for (int request = 0; request < 3; ++request) {
        screen->requestSpaceSnapshot();
    }
    EXPECT_EQ(env.scheduler().pendingTaskCount(makeSpaceQueryQueue()), 1u);
    EXPECT_TRUE(screen->spaceRefreshCoordinator.isRefreshPending);
    env.scheduler().release(makeSpaceQueryQueue());
    env.scheduler().runUntilIdle();
    EXPECT_EQ(reads(), 2u); // the first result was dropped, one follow-up ran
    EXPECT_EQ(screen->spaceRefreshCoordinator.generation, 4u);
    EXPECT_FALSE(screen->spaceRefreshCoordinator.inFlightQuery);
    EXPECT_EQ(screen->currentSpaceID, 11u);
    EXPECT_TRUE(barrier().pendingActivityIdentifiers.empty());
}

TEST_F(ScreenSpaceSnapshotTest, UnstableSnapshotsAreRetriedSixTimesThenDiscarded) {
    engageBarrier();
    sim->setDisplayUUIDFails(2, true);
    screen->requestSpaceSnapshot();
    env.scheduler().runUntilIdle();
    EXPECT_EQ(uuidReads(), 1u);
    std::size_t expected = 1;
    for (double delay : {0.12, 0.25, 0.5, 1.0, 2.0, 4.0}) {
        env.scheduler().advance(delay - 0.01);
        EXPECT_EQ(uuidReads(), expected) << delay;
        env.scheduler().advance(0.01);
        EXPECT_EQ(uuidReads(), ++expected) << delay;
    }
    EXPECT_TRUE(
        env.log().contains("[Workspace] discarded unstable space snapshot for displayID=2"));
    env.scheduler().advance(30);
    EXPECT_EQ(uuidReads(), 7u);
    EXPECT_EQ(screen->inconsistentSpaceSnapshotRetryCount, 0);
    EXPECT_EQ(screen->currentSpaceID, std::nullopt);
    EXPECT_TRUE(barrier().pendingActivityIdentifiers.empty());
}

TEST_F(ScreenSpaceSnapshotTest, AStableResultCancelsAPendingRetryAndEndsItsToken) {
    engageBarrier();
    sim->setDisplayUUIDFails(2, true);
    screen->requestSpaceSnapshot();
    env.scheduler().runUntilIdle();
    ASSERT_TRUE(screen->inconsistentSpaceSnapshotRetryWorkItem);
    EXPECT_EQ(barrier().pendingActivityIdentifiers.size(), 1u); // the retry's token
    sim->setDisplayUUIDFails(2, false);
    screen->requestSpaceSnapshot();
    env.scheduler().runUntilIdle();
    EXPECT_FALSE(screen->inconsistentSpaceSnapshotRetryWorkItem);
    EXPECT_EQ(screen->inconsistentSpaceSnapshotRetryCount, 0);
    EXPECT_EQ(screen->currentSpaceID, 11u);
    EXPECT_TRUE(barrier().pendingActivityIdentifiers.empty());
    env.scheduler().advance(1);
    EXPECT_EQ(uuidReads(), 2u);
}

TEST_F(ScreenSpaceSnapshotTest, ARemovedScreenDropsItsResultAndEndsItsToken) {
    engageBarrier();
    env.scheduler().hold(makeSpaceQueryQueue());
    screen->requestSpaceSnapshot();
    std::weak_ptr<Screen> gone = screen;
    screen.reset();
    env.scheduler().release(makeSpaceQueryQueue());
    env.scheduler().runUntilIdle();
    EXPECT_TRUE(gone.expired());
    EXPECT_TRUE(barrier().pendingActivityIdentifiers.empty());
}

TEST_F(ScreenSpaceSnapshotTest, NothingIsAskedInDemoModeOrWhileDisplaysSettle) {
    model.workspace().isDisplayTopologySettling = true;
    screen->requestSpaceSnapshot();
    model.workspace().isDisplayTopologySettling = false;
    env.process().setArguments({"tarvello", "--tarvello-demo-mode"});
    screen->requestSpaceSnapshot();
    env.scheduler().runUntilIdle();
    EXPECT_EQ(screen->spaceRefreshCoordinator.generation, 0u);
    EXPECT_EQ(reads(), 0u);
}

TEST_F(ScreenSpaceSnapshotTest, ApplyingHandsTheBarTheSpaceAndTheItemsWithTheTransition) {
    engageBarrier();
    model.workspace().windowOrderRecoveryBarrier.hasReceivedEveryStableSnapshot = false;
    model.workspace().windowOrderRecoveryBarrier.pendingDisplayIDs = std::set<std::uint32_t>{2};
    auto editor = application(501, "Editor");
    window(editor, 40, {13}, 2, "on thirteen");
    auto bar = HeadlessBar::make(TarvelloDisplayMode::regular, 2);
    screen->tarvello = bar;
    screen->currentSpaceID = 11;
    sim->switchSpace(2, 13);
    screen->requestSpaceSnapshot();
    env.scheduler().runUntilIdle();
    EXPECT_EQ(bar->model->currentSpaceID, 13u);
    EXPECT_EQ(screen->currentSpaceType, SLSSpaceType::fullscreen);
    ASSERT_EQ(bar->windowList.applies.size(), 1u);
    EXPECT_EQ(bar->windowList.applies[0].transition, Transition::towardLaterSpace);
    EXPECT_EQ(bar->windowList.applies[0].items.at(0).windowID, 40u);
    EXPECT_TRUE(env.log().contains("[Workspace] resolved current space id=13 for displayID=2"));
    EXPECT_TRUE(model.spaces().hasObservedStableSpaceIdentifiers);
    EXPECT_TRUE(model.workspace().windowOrderRecoveryBarrier.hasReceivedEveryStableSnapshot);

    screen->tarvello = nullptr; // as in Dock Launcher Only mode
    sim->switchSpace(2, 12);
    screen->requestSpaceSnapshot();
    env.scheduler().runUntilIdle();
    EXPECT_EQ(screen->currentSpaceID, 12u);
    EXPECT_TRUE(env.log().contains(
        "[Workspace] resolved current space id=12 for displayID=2 without a tarvello"));
}

TEST(SpaceSwitchTransitionTest, DirectionByPlaceInTheList) {
    const std::vector<std::uint64_t> list{11, 12, 13};
    EXPECT_EQ(spaceSwitchTransition(11, 13, list), Transition::towardLaterSpace);
    EXPECT_EQ(spaceSwitchTransition(13, 11, list), Transition::towardEarlierSpace);
    EXPECT_EQ(spaceSwitchTransition(99, 11, list), Transition::unknownDirection);
    EXPECT_EQ(spaceSwitchTransition(11, 99, list), Transition::unknownDirection);
    EXPECT_EQ(spaceSwitchTransition(std::nullopt, 11, list), Transition::none);
    EXPECT_EQ(spaceSwitchTransition(12, 12, list), Transition::none);
}

TEST_F(ScreenSpaceSnapshotTest, ScreensAreMadeOnceAndSortedByPlace) {
    Screens screens;
    DisplayDescription unnumbered;
    EXPECT_EQ(screens.addOrUpdateScreen(unnumbered), nullptr);
    auto display = [](std::uint32_t id, ScreenRect frame) {
        DisplayDescription description;
        description.displayID = id;
        description.frame = frame;
        return description;
    };
    auto lower = display(7, {0, -1080, 1920, 1080});
    auto upper = display(9, {0, 0, 1440, 900});
    auto right = display(3, {1920, 0, 1440, 900});
    auto made = screens.addOrUpdateScreen(lower);
    EXPECT_TRUE(env.log().contains("[Workspace] created screen displayID=7"));
    EXPECT_EQ(made->spaceRefreshCoordinator.generation, 0u); // no snapshot asked when made
    lower.frame = ScreenRect{0, -1000, 1920, 1080};
    EXPECT_EQ(screens.addOrUpdateScreen(lower), made);
    EXPECT_EQ(made->frame, lower.frame);
    EXPECT_EQ(made->spaceRefreshCoordinator.generation, 1u);
    std::vector<ScreenPtr> sorted{screens.addOrUpdateScreen(right), made,
                                  screens.addOrUpdateScreen(upper)};
    sortScreensByPosition(sorted);
    EXPECT_EQ(sorted[0]->displayID, 9u);
    EXPECT_EQ(sorted[1]->displayID, 7u);
    EXPECT_EQ(sorted[2]->displayID, 3u);
    made->tarvello = HeadlessBar::make(TarvelloDisplayMode::regular, 7);
    screens.removeScreen(7);
    EXPECT_EQ(made->tarvello, nullptr);
    EXPECT_TRUE(env.log().contains("[Workspace] removed screen displayID=7"));
    screens.removeAllScreens();
    EXPECT_TRUE(screens.storage.empty());
    EXPECT_TRUE(env.log().contains("[Workspace] removed all screens"));
    env.scheduler().runUntilIdle();
}

} // namespace
