#include "workspace/core/Spaces.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/TestEnvironment.h"
#include "workspace/core/ModelDidChange.h"
#include "workspace/core/SpaceReaders.h"
#include "workspace/core/WindowQuery.h"
#include "workspace/core/WorkspaceCore.h"

#include <gtest/gtest.h>

using namespace tarvello;
using namespace tarvello::platform;
using tarvello::testing::TestEnvironment;

namespace {

// A window of the window model as far as the Spaces look at it.
struct StubSpaceWindow final : SpaceWindow {
    std::uint32_t id = 11;
    std::optional<std::uint32_t> display = 1;
    bool focused = true;
    bool listed = true;
    ApplicationIconRef icon = std::make_shared<ApplicationIcon>();

    std::uint32_t spaceWindowID() const override { return id; }
    std::optional<std::uint32_t> spaceWindowDisplayID() const override { return display; }
    bool isFocusedInWindowModel() const override { return focused; }
    bool isListedInWindowModel() const override { return listed; }
    ApplicationIconRef applicationIcon() const override { return icon; }
};

class SpacesTest : public ::testing::Test {
protected:
    SpacesTest() {
        sim->addDisplay(
            DisplaySetup{.id = 1, .bounds = {0, 0, 1440, 900}, .spaces = {{.id = 1}, {.id = 2}}});
        sim->launchApplication(
            ApplicationSetup{.processIdentifier = 501,
                             .windows = {WindowSetup{.number = 11}, WindowSetup{.number = 12}}});
        for (auto id : {1, 2}) {
            spaces->spaceForID(id);
        }
        token = env.notifications().addObserver(tarvelloModelDidChangeNotification,
                                                [this](const Notification&) { ++posts; });
    }

    std::shared_ptr<StubSpaceWindow> window(std::uint32_t id) {
        auto stub = std::make_shared<StubSpaceWindow>();
        stub->id = id;
        return stub;
    }
    const Space& space(std::uint64_t id) { return *spaces->storage.at(id); }

    TestEnvironment env;
    std::shared_ptr<Spaces> spaces = std::make_shared<Spaces>();
    platform::ScopedServiceOverride<Spaces> installedSpaces{spaces};
    platform::ScopedServiceOverride<WorkspaceCore> installedCore{std::make_shared<WorkspaceCore>()};
    std::shared_ptr<SimulatedDesktop> sim = SimulatedDesktop::make();
    ScopedDesktop installed{sim};
    int posts = 0;
    ObserverToken token;
};

TEST_F(SpacesTest, ASpaceIsMadeOnceAndStartsEmpty) {
    auto made = spaces->spaceForID(7);
    EXPECT_EQ(spaces->spaceForID(7), made);
    EXPECT_FALSE(made->isCurrent);
    EXPECT_FALSE(made->lastAccessedWindowID || made->lastAccessedWindowIcon);
    EXPECT_TRUE(made->windowRecency.windowIDs.empty());
    env.scheduler().runUntilIdle();
    EXPECT_EQ(posts, 0);
}

TEST_F(SpacesTest, RecordingMovesTheWindowToTheFrontOnce) {
    auto editor = window(11);
    spaces->storage.at(1)->windowRecency.windowIDs = {12, 11, 13, 11};
    spaces->recordLastAccessedWindow(*editor, {1, 9}); // Space 9 is unknown: not made
    EXPECT_EQ(space(1).windowRecency.windowIDs, (std::vector<std::uint32_t>{11, 12, 13}));
    EXPECT_EQ(space(1).lastAccessedWindowID, 11u);
    EXPECT_EQ(space(1).lastAccessedWindowIcon, editor->icon);
    EXPECT_FALSE(spaces->storage.count(9));
    env.scheduler().runUntilIdle();
    EXPECT_EQ(posts, 1);
    spaces->recordLastAccessedWindow(*editor, {1});
    env.scheduler().runUntilIdle();
    EXPECT_EQ(posts, 1);
    editor->icon = std::make_shared<ApplicationIcon>(); // another icon object
    spaces->recordLastAccessedWindow(*editor, {1});
    env.scheduler().runUntilIdle();
    EXPECT_EQ(posts, 2);
}

TEST_F(SpacesTest, ClearingForgetsTheWindowsEverywhereWithOnePost) {
    auto editor = window(11);
    spaces->recordLastAccessedWindow(*editor, {1, 2});
    spaces->recordLastAccessedWindow(*window(12), {2});
    env.scheduler().runUntilIdle();
    posts = 0;
    spaces->clearLastAccessedWindows({11});
    EXPECT_EQ(space(1).lastAccessedWindowID, std::nullopt);
    EXPECT_EQ(space(1).lastAccessedWindowIcon, nullptr);
    EXPECT_EQ(space(2).lastAccessedWindowID, 12u);
    EXPECT_EQ(space(2).windowRecency.windowIDs, (std::vector<std::uint32_t>{12}));
    spaces->clearLastAccessedWindows({});
    spaces->clearLastAccessedWindows({40});
    env.scheduler().runUntilIdle();
    EXPECT_EQ(posts, 1);
}

TEST_F(SpacesTest, ClearingTheLastAccessedWindowOfTwoSpacesPostsOnce) {
    spaces->recordLastAccessedWindow(*window(11), {1, 2});
    env.scheduler().runUntilIdle();
    posts = 0;
    spaces->clearLastAccessedWindows({11, 12});
    EXPECT_EQ(space(1).lastAccessedWindowID, std::nullopt);
    EXPECT_EQ(space(2).lastAccessedWindowID, std::nullopt);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(posts, 1);
}

TEST_F(SpacesTest, ARefreshAppliesOnlyWhatChanged) {
    spaces->storage.clear();
    spaces->refresh();
    env.scheduler().runUntilIdle();
    EXPECT_EQ(spaces->currentSpaceID, 1u);
    EXPECT_EQ(spaces->storage.size(), 2u);
    EXPECT_TRUE(space(1).isCurrent);
    EXPECT_FALSE(space(2).isCurrent);
    EXPECT_EQ(posts, 1);

    spaces->refresh(); // the same reading
    env.scheduler().runUntilIdle();
    EXPECT_EQ(posts, 1);

    sim->switchSpace(1, 2); // only the current flags change
    spaces->refresh();
    env.scheduler().runUntilIdle();
    EXPECT_EQ(spaces->currentSpaceID, 2u);
    EXPECT_FALSE(space(1).isCurrent);
    EXPECT_TRUE(space(2).isCurrent);
    EXPECT_EQ(posts, 2);
}

TEST_F(SpacesTest, ARefreshRemovesSpacesGoneAndMakesTheActiveOneCurrent) {
    auto gone = spaces->spaceForID(40);
    spaces->applySnapshot(SpacesSnapshot{7, {1}, {1, 2}});
    EXPECT_FALSE(spaces->storage.count(40));
    EXPECT_TRUE(space(7).isCurrent); // not listed, yet the active Space
    EXPECT_EQ(gone->id, 40u);        // a window holding it keeps it
    spaces->applySnapshot(SpacesSnapshot{});
    EXPECT_TRUE(spaces->storage.empty());
    EXPECT_EQ(spaces->currentSpaceID, std::nullopt);
}

TEST_F(SpacesTest, AnOvertakenRefreshIsDroppedAndBothTokensEnd) {
    auto& core = WorkspaceCore::shared();
    core.windowOrderRecoveryBarrier.isSuppressingAutomaticMutation = true;
    env.scheduler().hold(makeSpaceQueryQueue());
    spaces->refresh(); // reads Space 1 as current
    sim->switchSpace(1, 2);
    spaces->refresh(); // reads Space 2
    EXPECT_EQ(core.windowOrderRecoveryBarrier.pendingActivityIdentifiers.size(), 2u);
    env.scheduler().runPendingTask(makeSpaceQueryQueue(), 1);
    env.scheduler().runPendingTask(makeSpaceQueryQueue(), 0);
    env.scheduler().runUntilIdle(); // the later reading arrives first; the earlier is dropped
    EXPECT_EQ(spaces->currentSpaceID, 2u);
    EXPECT_TRUE(core.windowOrderRecoveryBarrier.pendingActivityIdentifiers.empty());
    EXPECT_EQ(core.windowOrderRecoveryBarrier.nextActivityIdentifier, 2);
    env.scheduler().release(makeSpaceQueryQueue());
}

TEST_F(SpacesTest, NoRefreshWhileDisplaysSettle) {
    auto& core = WorkspaceCore::shared();
    core.isDisplayTopologySettling = true;
    core.windowOrderRecoveryBarrier.isSuppressingAutomaticMutation = true;
    spaces->refresh();
    EXPECT_EQ(spaces->refreshGeneration, 0);
    EXPECT_EQ(core.windowOrderRecoveryBarrier.nextActivityIdentifier, 0);
    EXPECT_EQ(env.scheduler().pendingTaskCount(makeSpaceQueryQueue()), 0u);
}

TEST_F(SpacesTest, FocusIsRecordedOnlyForAWindowStillFocusedOnTheCurrentSpace) {
    auto first = window(11);
    auto second = window(12);
    spaces->scheduleFocusRecencyValidation(first);
    env.scheduler().advance(0.05);
    spaces->scheduleFocusRecencyValidation(second); // replaces the first
    env.scheduler().advance(0.12);
    EXPECT_EQ(space(1).lastAccessedWindowID, 12u);
    EXPECT_EQ(space(1).windowRecency.windowIDs, (std::vector<std::uint32_t>{12}));

    struct Case {
        const char* name;
        std::function<void(StubSpaceWindow&)> change;
    };
    const Case refused[] = {
        {"focus moved on", [](StubSpaceWindow& w) { w.focused = false; }},
        {"no display", [](StubSpaceWindow& w) { w.display = std::nullopt; }},
        {"not listed", [](StubSpaceWindow& w) { w.listed = false; }},
        {"on two Spaces",
         [this](StubSpaceWindow&) {
             sim->setWindowSpaces(11, {1, 2});
         }},
        {"on a Space not shown", [this](StubSpaceWindow&) { sim->setWindowSpaces(11, {2}); }},
        {"the current Space read differently twice",
         [this](StubSpaceWindow&) {
             sim->queueCurrentSpaceAnswers(1, {1, 2});
         }},
    };
    for (const auto& test : refused) {
        sim->setWindowSpaces(11, {1});
        auto candidate = window(11);
        spaces->scheduleFocusRecencyValidation(candidate);
        test.change(*candidate);
        env.scheduler().advance(0.12);
        EXPECT_EQ(space(1).lastAccessedWindowID, 12u) << test.name;
    }

    // A Space the table does not know is neither recorded nor made.
    spaces->storage.erase(1);
    sim->setWindowSpaces(11, {1});
    spaces->scheduleFocusRecencyValidation(window(11));
    env.scheduler().advance(0.12);
    EXPECT_FALSE(spaces->storage.count(1));
}

TEST_F(SpacesTest, CancellingDropsAValidationInFlight) {
    auto editor = window(11);
    spaces->scheduleFocusRecencyValidation(editor);
    env.scheduler().hold(makeSpaceQueryQueue());
    env.scheduler().advance(0.12);
    EXPECT_EQ(env.scheduler().pendingTaskCount(makeSpaceQueryQueue()), 1u);
    EXPECT_FALSE(spaces->pendingFocusRecencyValidationWorkItem);
    spaces->cancelFocusRecencyValidation();
    env.scheduler().release(makeSpaceQueryQueue());
    env.scheduler().runUntilIdle();
    EXPECT_EQ(space(1).lastAccessedWindowID, std::nullopt);
}

TEST_F(SpacesTest, CurrentSpaceOfADisplay) {
    EXPECT_EQ(currentSpaceIDOfDisplay(1), 1u);
    sim->switchSpace(1, 2);
    EXPECT_EQ(currentSpaceIDOfDisplay(1), 2u);
    EXPECT_EQ(currentSpaceIDOfDisplay(9), std::nullopt);
}

} // namespace
