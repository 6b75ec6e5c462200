#include "platform/core/NotificationCenter.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/TestEnvironment.h"
#include "tracking/TrackingTestSupport.h"
#include "workspace/core/ModelDidChange.h"
#include "workspace/core/WindowQuery.h"
#include "workspace/core/WindowSpaces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tarvello;
using namespace tarvello::platform;
using tarvello::testing::insertWindow;
using tarvello::testing::makeApplication;
using tarvello::testing::ScopedTrackingModel;
using tarvello::testing::TestEnvironment;

namespace {

constexpr int editorPid = 501;
constexpr int notesPid = 502;

std::vector<std::uint64_t> spaceIDsOf(const Window& window) {
    std::vector<std::uint64_t> ids;
    for (const auto& space : window.spaces) {
        ids.push_back(space->id);
    }
    return ids;
}

class WindowTest : public ::testing::Test {
protected:
    WindowTest() {
        // Display 2 lies right of display 1; display 3 reports no screen number.
        sim->addDisplay(
            DisplaySetup{.id = 1, .bounds = {0, 0, 1440, 900}, .spaces = {{.id = 1}, {.id = 4}}});
        sim->addDisplay(
            DisplaySetup{.id = 2, .bounds = {1440, 0, 1920, 1080}, .spaces = {{.id = 2}}});
        sim->addDisplay(DisplaySetup{.id = 3,
                                     .reportsScreenNumber = false,
                                     .bounds = {0, 900, 1440, 900},
                                     .spaces = {{.id = 3}}});
        ApplicationSetup editor;
        editor.processIdentifier = editorPid;
        editor.bundleIdentifier = "co.example.editor";
        editor.windows = {
            WindowSetup{.number = 11, .title = "notes.txt", .frame = {100, 100, 800, 600}},
            WindowSetup{.number = 12, .title = "todo.txt", .frame = {200, 200, 800, 600}}};
        sim->launchApplication(editor);
        sim->launchApplication(ApplicationSetup{.processIdentifier = notesPid,
                                                .bundleIdentifier = "co.example.notes"});
        owner = makeApplication(editorPid);
        modelChanges = env.notifications().addObserver(tarvelloModelDidChangeNotification,
                                                       [this](const Notification&) { ++posts; });
    }

    // Creates a window the way the application's window refresh does.
    WindowPtr track(std::uint32_t number) {
        auto window = Window::make(owner, number, sim->windowElement(number), "title");
        window->applySpaces(copySpaceIDsForWindow(number), env.scheduler().uptime());
        window->bootstrapRefresh();
        insertWindow(*owner, window);
        return window;
    }

    TestEnvironment env;
    ScopedTrackingModel model;
    std::shared_ptr<SimulatedDesktop> sim = SimulatedDesktop::make();
    ScopedDesktop installed{sim};
    ApplicationPtr owner;
    int posts = 0;
    ObserverToken modelChanges;
};

TEST_F(WindowTest, CreationSanitisesTheTitleAndStartsEmpty) {
    auto window = Window::make(owner, 11, sim->windowElement(11),
                               "\tdraft\u200B  notes\n" + std::string(200, 'x'));
    EXPECT_EQ(window->title, "draft notes " + std::string(148, 'x'));
    EXPECT_EQ(window->axUIElement.messagingTimeout(), 1.0);
    EXPECT_EQ(window->createdAt, env.scheduler().now());
    EXPECT_EQ(window->lastAccessedAt, window->createdAt);
    EXPECT_TRUE(window->spaces.empty());
    EXPECT_FALSE(window->frame || window->displayID || window->observer);
    EXPECT_EQ(Window::make(owner, 11, sim->windowElement(11), " \x01 ")->title, std::nullopt);
}

TEST_F(WindowTest, BootstrapReadsAttributesOffTheMainThreadAndAppliesThem) {
    sim->setAttribute(sim->windowElement(11), "AXIdentifier", std::string(300, 'i'));
    sim->setAttribute(sim->windowElement(11), "AXMinimized", std::int64_t{1});
    sim->injectAttributeError(sim->windowElement(11), "AXSubrole", AXError::noValue);
    owner->isFocused = true;
    owner->mainWindowID = 11;
    sim->clearAccessibilityCalls();
    auto window = track(11);
    env.scheduler().runUntilIdle();

    EXPECT_EQ(window->identifier, std::string(256, 'i'));
    EXPECT_EQ(window->role, "AXWindow");
    EXPECT_EQ(window->roleDescription, "standard window");
    EXPECT_EQ(window->subrole, std::nullopt);
    EXPECT_TRUE(window->isMinimized);
    EXPECT_EQ(window->frame, (DesktopRect{100, 100, 800, 600}));
    EXPECT_EQ(window->displayID, 1u);
    EXPECT_EQ(spaceIDsOf(*window), (std::vector<std::uint64_t>{1}));
    EXPECT_TRUE(window->observer && window->isObserverRunLoopSourceInstalled);
    EXPECT_TRUE(window->hasScheduledInitialTarvelloCheck);
    // The focused application reconciled its focus: the main window stands in for the focused
    // one (and, minimised, gets no flag).
    EXPECT_EQ(owner->focusedWindowID, 11u);
    EXPECT_FALSE(window->isFocused);
    EXPECT_EQ(posts, 1);
    for (const auto& call : sim->accessibilityCalls()) {
        if (call.operation == "copyAttributeValue") {
            EXPECT_FALSE(call.onMainThread) << call.name;
        }
    }
}

TEST_F(WindowTest, StaleBootstrapResultIsDroppedAndItsTokenStillEnds) {
    model.engageBarrier();
    auto window = Window::make(owner, 11, sim->windowElement(11), "title");
    env.scheduler().hold(makeAXQueryQueue());
    window->bootstrapRefresh();
    EXPECT_EQ(model.workspace().windowOrderRecoveryBarrier.pendingActivityIdentifiers.size(), 2u);
    window->bootstrapRefreshGeneration += 1; // what cancelling the window's refreshes does
    env.scheduler().release(makeAXQueryQueue());
    env.scheduler().runUntilIdle();
    EXPECT_EQ(window->role, std::nullopt);
    EXPECT_FALSE(window->observer);
    EXPECT_TRUE(model.workspace().windowOrderRecoveryBarrier.pendingActivityIdentifiers.empty());
    EXPECT_TRUE(model.workspace().windowOrderRecoveryQuietReleaseWorkItem);
}

TEST_F(WindowTest, NothingIsReadWhileTheDisplayTopologySettles) {
    auto window = Window::make(owner, 11, sim->windowElement(11), "title");
    model.workspace().isDisplayTopologySettling = true;
    window->bootstrapRefresh();
    window->refreshSpaces();
    window->refreshGeometry();
    EXPECT_FALSE(window->applySpaces({1}, env.scheduler().uptime()));
    EXPECT_EQ(env.scheduler().runUntilIdle(), 0u);
    EXPECT_FALSE(window->isSpaceRefreshInFlight || window->pendingSpaceRefreshRequested);
    EXPECT_FALSE(window->frame);
}

TEST_F(WindowTest, OlderSpacesReadsNeverOverwriteNewerOnes) {
    auto window = Window::make(owner, 11, sim->windowElement(11), "title");
    auto now = env.scheduler().uptime();
    EXPECT_TRUE(window->applySpaces({1, 4}, now));
    EXPECT_EQ(spaceIDsOf(*window), (std::vector<std::uint64_t>{1, 4}));
    EXPECT_TRUE(model.spaces().storage.count(4));
    EXPECT_FALSE(window->applySpaces({2}, now));
    EXPECT_FALSE(window->applySpaces({2}, now - 1));
    EXPECT_FALSE(window->applySpaces({1, 4}, now + 1)); // same Spaces
    EXPECT_EQ(window->spacesResolvedAt, now + 1);

    // A refresh read before a newer snapshot was applied loses to it.
    env.scheduler().advance(2);
    env.scheduler().hold(makeSpaceQueryQueue());
    window->refreshSpaces();
    env.scheduler().runPendingTask(makeSpaceQueryQueue()); // its answer waits on the main queue
    EXPECT_TRUE(window->applySpaces({2}, env.scheduler().uptime() + 0.5));
    env.scheduler().runUntilIdle();
    EXPECT_EQ(spaceIDsOf(*window), (std::vector<std::uint64_t>{2}));
    EXPECT_FALSE(window->isSpaceRefreshInFlight);
}

TEST_F(WindowTest, SpaceRequestsDuringAReadGiveExactlyOneMoreRead) {
    auto window = Window::make(owner, 11, sim->windowElement(11), "title");
    auto& scheduler = env.scheduler();
    scheduler.hold(makeSpaceQueryQueue());
    window->refreshSpaces();
    window->refreshSpaces();
    window->refreshSpaces();
    EXPECT_EQ(scheduler.pendingTaskCount(makeSpaceQueryQueue()), 1u);
    EXPECT_TRUE(window->pendingSpaceRefreshRequested);
    scheduler.runPendingTask(makeSpaceQueryQueue());
    scheduler.runUntilIdle();
    EXPECT_EQ(scheduler.pendingTaskCount(makeSpaceQueryQueue()), 1u);
    EXPECT_FALSE(window->pendingSpaceRefreshRequested);
    scheduler.runPendingTask(makeSpaceQueryQueue());
    scheduler.runUntilIdle();
    EXPECT_EQ(scheduler.pendingTaskCount(makeSpaceQueryQueue()), 0u);
    EXPECT_EQ(spaceIDsOf(*window), (std::vector<std::uint64_t>{1}));
    EXPECT_EQ(posts, 1);
}

TEST_F(WindowTest, AWindowGoneFromTheWindowServerKeepsItsFrameOnlyWhileFocused) {
    auto focused = track(11);
    auto other = track(12);
    env.scheduler().runUntilIdle();
    owner->isFocused = true;
    owner->focusedWindowID = 11;
    sim->setWindowListedByWindowServer(11, false);
    sim->setWindowListedByWindowServer(12, false);
    posts = 0;
    focused->refreshGeometry();
    other->refreshGeometry();
    env.scheduler().runUntilIdle();
    EXPECT_EQ(focused->frame, (DesktopRect{100, 100, 800, 600}));
    EXPECT_EQ(focused->displayID, 1u);
    EXPECT_FALSE(other->frame || other->displayID);
    EXPECT_EQ(posts, 1);

    // Without a focused window the main window keeps its frame; once unfocused nothing does.
    owner->focusedWindowID = std::nullopt;
    owner->mainWindowID = 11;
    focused->refreshGeometry();
    EXPECT_TRUE(focused->frame);
    owner->isFocused = false;
    focused->refreshGeometry();
    EXPECT_FALSE(focused->frame);
}

TEST_F(WindowTest, MovingToAnotherDisplayRefreshesSpaces) {
    auto window = track(11);
    env.scheduler().runUntilIdle();
    owner->isFocused = true;
    owner->focusedWindowID = 11;
    env.scheduler().advance(1); // reads of one instant do not overrule each other
    posts = 0;
    sim->moveWindow(11, DesktopRect{1600, 100, 800, 600});
    window->refreshGeometry();
    EXPECT_EQ(window->displayID, 2u);
    EXPECT_TRUE(window->isSpaceRefreshInFlight);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(spaceIDsOf(*window), (std::vector<std::uint64_t>{2}));
    EXPECT_TRUE(window->isFocused); // the application reconciled after the Spaces changed
    EXPECT_EQ(posts, 2);            // the frame, then the Spaces on a later turn

    // The same frame again changes nothing.
    window->refreshGeometry();
    EXPECT_FALSE(window->isSpaceRefreshInFlight);
}

TEST_F(WindowTest, DisplayResolution) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        DesktopRect frame;
        std::optional<std::uint32_t> display;
    };
    const Case cases[] = {
        {"midpoint on display 1", {100, 100, 800, 600}, 1},
        {"midpoint on display 2", {1500, 100, 800, 600}, 2},
        {"midpoint on the display without a number", {100, 1000, 400, 300}, std::nullopt},
        {"midpoint above every display, overlapping 1 most", {0, -500, 1600, 600}, 1},
        {"midpoint left of every display, overlapping 1 only", {-900, 0, 1000, 400}, 1},
        {"equal overlaps: the earlier screen", {1340, -350, 200, 400}, 1},
        {"overlapping no display", {-5000, -5000, 100, 100}, std::nullopt},
        {"not a number", {nan, 100, 800, 600}, std::nullopt},
        {"beyond a million", {1000001, 0, 10, 10}, std::nullopt},
        {"negative width", {100, 100, -5, 10}, std::nullopt},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(displayIDForWindowFrame(test.frame), test.display) << test.name;
    }
    EXPECT_EQ(displayIDForWindowFrame(std::nullopt), std::nullopt);
}

TEST_F(WindowTest, FocusOnlyForListedWindowsAndSharedFocusClearedOnlyWhenItNamesTheWindow) {
    auto listed = track(11);
    auto excluded = track(12);
    env.scheduler().runUntilIdle();
    owner->isFocused = true;
    excluded->subrole = "AXSystemDialog";
    posts = 0;

    listed->setFocused(true);
    EXPECT_TRUE(listed->isFocused);
    EXPECT_EQ(model.windows().focusedWindowID, 11u);
    EXPECT_TRUE(listed->pendingResizeWorkItem); // the overlap check after a focus change
    EXPECT_TRUE(model.spaces().pendingFocusRecencyValidationWorkItem);

    excluded->setFocused(true);
    EXPECT_FALSE(excluded->isFocused);
    excluded->setFocused(false);
    EXPECT_EQ(model.windows().focusedWindowID, 11u);

    // An excluded window that still carries the flag loses it, and the shared focus with it.
    excluded->isFocused = true;
    model.windows().focusedWindowID = 12;
    excluded->setFocused(true);
    EXPECT_FALSE(excluded->isFocused);
    EXPECT_EQ(model.windows().focusedWindowID, std::nullopt);

    listed->setFocused(true); // unchanged, but the shared focus names it again
    EXPECT_EQ(model.windows().focusedWindowID, 11u);
    listed->setFocused(false);
    EXPECT_FALSE(listed->isFocused);
    EXPECT_EQ(model.windows().focusedWindowID, std::nullopt);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(posts, 1);
}

TEST_F(WindowTest, AFocusedWindowBecomesItsSpacesLastAccessedWindow) {
    auto window = track(11);
    env.scheduler().runUntilIdle();
    owner->isFocused = true;
    window->setFocused(true);
    env.scheduler().advance(0.11);
    EXPECT_EQ(model.spaces().storage.at(1)->lastAccessedWindowID, std::nullopt);
    env.scheduler().advance(0.01);
    env.scheduler().runUntilIdle();
    const auto& space = *model.spaces().storage.at(1);
    EXPECT_EQ(space.lastAccessedWindowID, 11u);
    EXPECT_EQ(space.lastAccessedWindowIcon, owner->resolveIcon());
    EXPECT_TRUE(space.lastAccessedWindowIcon);
    EXPECT_EQ(space.windowRecency.windowIDs, (std::vector<std::uint32_t>{11}));
}

TEST(OrderedUniqueWindowIDsTest, KeepsTheFirstPlaceOfEachNumber) {
    EXPECT_EQ(orderedUniqueWindowIDs({3, 1, 3, 2, 1}), (std::vector<std::uint32_t>{3, 1, 2}));
    EXPECT_TRUE(orderedUniqueWindowIDs({}).empty());
}

} // namespace
