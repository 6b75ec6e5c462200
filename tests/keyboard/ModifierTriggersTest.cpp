#include "EventTapTestSupport.h"
#include "foundation/TarvelloSettingsKeys.h"
#include "platform/core/Clock.h"
#include "support/RealWaits.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

using namespace tarvello;
using namespace tarvello::testing;
using tarvello::testing::eventually;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::Not;
namespace KeyCode = platform::KeyCode;
namespace EventFlag = platform::EventFlag;
namespace EventType = platform::EventType;
using BadgeContext = GlobalKeyEventMonitor::BadgeContext;

namespace {

constexpr std::uint16_t rightCommand = 54;
constexpr std::uint16_t leftOption = 58;
constexpr std::uint16_t leftShift = 56;

std::size_t dueMainWork(const platform::TestScheduler& scheduler) {
    auto tasks = scheduler.pendingTasks(platform::DispatchQueue::main());
    return std::count_if(tasks.begin(), tasks.end(),
                         [](const auto& task) { return task.dueIn <= 0; });
}

bool hasDueMainWork(const platform::TestScheduler& scheduler) {
    return dueMainWork(scheduler) > 0;
}

// Modifier presses at chosen times (seconds of event time) through the running tap.
class ModifierTriggersTest : public EventTapTest {
protected:
    void SetUp() override {
        world.env.defaults().set(TarvelloSettingsKeys::hintModeEnabled, true);
        startTap();
    }

    void modifier(std::uint16_t keyCode, std::uint64_t flags, double at) {
        auto event = key(EventType::flagsChanged, keyCode, flags);
        event.timestamp = static_cast<std::uint64_t>(at * 1e9);
        EXPECT_TRUE(send(event).reachedApplication());
    }
    // A press of one modifier key from `down` to `up`, alone.
    void tap(std::uint16_t keyCode, std::uint64_t flag, double down, double up) {
        modifier(keyCode, flag, down);
        modifier(keyCode, 0, up);
    }
    // Another application (process 600) to come to the front, its launch's calls read.
    void launchTerminal() {
        platform::ApplicationSetup terminal;
        terminal.processIdentifier = 600;
        terminal.bundleIdentifier = "com.example.terminal";
        world.sim->launchApplication(terminal);
        calls();
    }
};

TEST_F(ModifierTriggersTest, TheLauncherTriggerTapsUpToTwoTenthsOfASecond) {
    struct Case {
        double held;
        bool toggles;
    };
    for (auto test : {Case{0.15, true}, Case{0.2, true}, Case{0.25, false}}) {
        tap(rightCommand, EventFlag::command, 10, 10 + test.held);
        auto made = calls();
        EXPECT_EQ(std::count(made.begin(), made.end(), "launcher.toggle 2"), test.toggles ? 1 : 0)
            << test.held;
    }
}

TEST_F(ModifierTriggersTest, AnythingJoiningThePressMakesItNoTap) {
    // Shift.
    modifier(rightCommand, EventFlag::command, 1);
    modifier(leftShift, EventFlag::command | EventFlag::shift, 1.02);
    modifier(leftShift, EventFlag::command, 1.04);
    modifier(rightCommand, 0, 1.06);
    // A click.
    modifier(rightCommand, EventFlag::command, 2);
    send(mouse(EventType::leftMouseDown, 10, 10));
    modifier(rightCommand, 0, 2.05);
    // A key.
    modifier(rightCommand, EventFlag::command, 3);
    send(keyDown(KeyCode::j, EventFlag::command));
    modifier(rightCommand, 0, 3.05);
    // The left one pressed first, as a tool typing the right one's key symbol does (it holds
    // the modifier's first key with it).
    modifier(KeyCode::leftCommand, EventFlag::command, 3.5);
    modifier(rightCommand, EventFlag::command, 3.51);
    modifier(KeyCode::leftCommand, EventFlag::command, 3.6);
    modifier(rightCommand, 0, 3.61);
    EXPECT_THAT(calls(), Not(Contains("launcher.toggle 2")));

    // Another application comes to the front between the press and the release.
    modifier(rightCommand, EventFlag::command, 4);
    platform::ApplicationSetup other;
    other.processIdentifier = 600;
    world.sim->launchApplication(other);
    world.sim->activateApplication(600);
    world.env.scheduler().runUntilIdle();
    modifier(rightCommand, 0, 4.05);
    EXPECT_THAT(calls(), Not(Contains("launcher.toggle 2")));
}

// The main thread, busy, takes in another application's activation only after the tap thread
// read a tap's press (and maybe its release) and stamped it with the application before. The tap
// counts when its press came after the activation by event time: it was made under the
// application frontmost now.
TEST_F(ModifierTriggersTest, ATapIsJudgedByTheApplicationFrontmostWhenItsPressBegan) {
    launchTerminal();
    struct Case {
        const char* name;
        int activated;
        std::int64_t pressedAfterActivation; // nanoseconds
        bool takenInWhileHeld;
        bool toggles;
    };
    for (auto test :
         {Case{"pressed after the activation", 600, 100'000'000, false, true},
          Case{"pressed before the activation", frontmost, -300'000'000, false, false},
          Case{"pressed at the same moment", 600, 0, false, false},
          Case{"pressed after, taken in while held", frontmost, 100'000'000, true, true},
          Case{"pressed before, taken in while held", 600, -300'000'000, true, false}}) {
        SCOPED_TRACE(test.name);
        world.env.scheduler().advance(10);
        // Made on another thread, the activation's notice waits for a turn of the main queue.
        std::thread([&] { world.sim->activateApplication(test.activated); }).join();
        auto activatedAt = platform::Clock::current().uptimeNanoseconds();
        for (auto [flags, after] : {std::pair(EventFlag::command, std::int64_t(0)),
                                    std::pair(std::uint64_t(0), std::int64_t(100'000'000))}) {
            auto event = key(EventType::flagsChanged, rightCommand, flags);
            event.timestamp = activatedAt + test.pressedAfterActivation + after;
            EXPECT_TRUE(events.deliver(event)->waitForFate(10));
            if (test.takenInWhileHeld) {
                world.env.scheduler().runUntilIdle();
            }
        }
        auto made = calls();
        EXPECT_EQ(std::count(made.begin(), made.end(), "launcher.toggle 2"), test.toggles ? 1 : 0);
    }
}

// The same for the Launcher trigger held and the badge trigger tapped: the combination's Launcher
// press, no longer a tap of its own, is carried over too.
TEST_F(ModifierTriggersTest, TheCombinationIsJudgedByTheApplicationFrontmostWhenItsPressBegan) {
    launchTerminal();
    struct Case {
        const char* name;
        int activated;
        std::int64_t pressedAfterActivation; // nanoseconds
        bool opens;
    };
    for (auto test : {Case{"pressed after the activation", 600, 100'000'000, true},
                      Case{"pressed before the activation", frontmost, -300'000'000, false}}) {
        SCOPED_TRACE(test.name);
        world.env.scheduler().advance(10);
        std::thread([&] { world.sim->activateApplication(test.activated); }).join();
        auto pressedAt =
            platform::Clock::current().uptimeNanoseconds() + test.pressedAfterActivation;
        struct Step {
            std::uint16_t keyCode;
            std::uint64_t flags;
            std::int64_t after;
        };
        for (auto step : {Step{rightCommand, EventFlag::command, 0},
                          Step{leftOption, EventFlag::command | EventFlag::option, 50'000'000},
                          Step{leftOption, EventFlag::command, 100'000'000},
                          Step{rightCommand, 0, 150'000'000}}) {
            auto event = key(EventType::flagsChanged, step.keyCode, step.flags);
            event.timestamp = pressedAt + step.after;
            EXPECT_TRUE(events.deliver(event)->waitForFate(10));
            // Taken in while both triggers are down.
            if (step.flags == (EventFlag::command | EventFlag::option)) {
                world.env.scheduler().runUntilIdle();
            }
        }
        auto made = calls();
        EXPECT_EQ(std::count(made.begin(), made.end(), "launcher.presentShowingBadges 2"),
                  test.opens ? 1 : 0);
    }
}

// The badge trigger's release reads the Launcher panel on the main queue, which first takes in
// an activation waiting there. The tap counts when its press came after the activation.
TEST_F(ModifierTriggersTest, ABadgeTriggerTapIsJudgedByTheApplicationFrontmostWhenItsPressBegan) {
    launchTerminal();
    struct Case {
        const char* name;
        int activated;
        std::int64_t pressedAfterActivation; // nanoseconds
        bool shows;
    };
    for (auto test : {Case{"pressed after the activation", 600, 100'000'000, true},
                      Case{"pressed before the activation", frontmost, -300'000'000, false},
                      Case{"the next tap, pressed after", 600, 100'000'000, true}}) {
        SCOPED_TRACE(test.name);
        world.env.scheduler().advance(10);
        monitor.setActiveBadgeContext(std::nullopt, std::nullopt);
        calls();
        std::thread([&] { world.sim->activateApplication(test.activated); }).join();
        auto activatedAt = platform::Clock::current().uptimeNanoseconds();
        // The notice's first hop: the monitor's own turn now waits on the main queue.
        ASSERT_TRUE(world.env.scheduler().runOneTurn());
        auto press = key(EventType::flagsChanged, leftOption, EventFlag::option);
        press.timestamp = activatedAt + test.pressedAfterActivation;
        ASSERT_TRUE(events.deliver(press)->waitForFate(10));
        // The release is read before the main queue runs; its read of the Launcher panel waits
        // there behind the notice.
        auto waiting = dueMainWork(world.env.scheduler());
        auto release = key(EventType::flagsChanged, leftOption, 0);
        release.timestamp = press.timestamp + 100'000'000;
        auto delivery = events.deliver(release);
        ASSERT_TRUE(eventually(
            [&] {
                return dueMainWork(world.env.scheduler()) > waiting || delivery->waitForFate(0);
            },
            "the tap's read waiting on the main queue"));
        EXPECT_TRUE(
            platform::pumpUntilSettled(*delivery, world.env.scheduler(), 10).reachedApplication());
        auto made = calls();
        EXPECT_EQ(std::count(made.begin(), made.end(), "workspace.showBadges"), test.shows ? 1 : 0);
    }
}

TEST_F(ModifierTriggersTest, TriggersSharingAKeyLeaveTheLauncherTriggerInert) {
    world.env.defaults().set(TarvelloSettingsKeys::badgeTriggerModifierKey,
                             std::string("leftOrRightCommand"));
    tap(rightCommand, EventFlag::command, 1, 1.1);
    auto made = calls();
    EXPECT_THAT(made, Not(Contains("launcher.toggle 2")));
    EXPECT_THAT(made, Contains("workspace.showBadges")); // the badge trigger still works
}

TEST_F(ModifierTriggersTest, TheLauncherTriggerEndsScrollModeAtItsPress) {
    enterScrollMode();
    modifier(rightCommand, EventFlag::command, 1);
    EXPECT_THAT(calls(), Contains("scroll.deactivate"));
}

TEST_F(ModifierTriggersTest, CommandHeldAndOptionTappedOpensTheLauncherWithBadges) {
    modifier(rightCommand, EventFlag::command, 1);
    modifier(leftOption, EventFlag::command | EventFlag::option, 1.3);
    modifier(leftOption, EventFlag::command, 1.45);
    modifier(rightCommand, 0, 1.5);
    EXPECT_THAT(calls(),
                AllOf(Contains("launcher.presentShowingBadges 2"),
                      Not(Contains("launcher.toggle 2")), Not(Contains("workspace.showBadges"))));

    // Option first: nothing arms, and Option makes no badge tap.
    modifier(leftOption, EventFlag::option, 2);
    modifier(rightCommand, EventFlag::command | EventFlag::option, 2.02);
    modifier(leftOption, EventFlag::command, 2.05);
    modifier(rightCommand, 0, 2.3);
    EXPECT_THAT(calls(), AllOf(Not(Contains("launcher.presentShowingBadges 2")),
                               Not(Contains("workspace.showBadges"))));
    // Option held 0.3 s: the combination does not complete.
    modifier(rightCommand, EventFlag::command, 3);
    modifier(leftOption, EventFlag::command | EventFlag::option, 3.01);
    modifier(leftOption, EventFlag::command, 3.31);
    modifier(rightCommand, 0, 3.32);
    EXPECT_THAT(calls(),
                AllOf(Not(Contains("launcher.presentShowingBadges 2")),
                      Not(Contains("launcher.toggle 2")), Not(Contains("workspace.showBadges"))));
}

TEST_F(ModifierTriggersTest, BadgeTriggerTapsByTheLayerThatWasUp) {
    tap(leftOption, EventFlag::option, 1, 1.1);
    EXPECT_THAT(calls(), Contains("workspace.showBadges"));
    EXPECT_EQ(monitor.activeBadgeContext(), BadgeContext::workspace);
    tap(leftOption, EventFlag::option, 2, 2.1);
    EXPECT_THAT(calls(), Contains("workspace.hideBadges quiet"));
    EXPECT_EQ(monitor.activeBadgeContext(), std::nullopt);

    enterScrollMode();
    tap(leftOption, EventFlag::option, 3, 3.1);
    EXPECT_THAT(calls(), Contains("scroll.handOverToHintMode 500"));
    monitor.elementHintState().withLock(
        [](auto& fields) { fields.isScrollModeActiveFlag = false; });

    world.answers->hasHiddenBars = true;
    tap(leftOption, EventFlag::option, 4, 4.1);
    EXPECT_THAT(calls(), AllOf(Contains("workspace.revealHiddenBars"),
                               Not(Contains("workspace.showBadges"))));

    world.answers->showsBadges = false;
    tap(leftOption, EventFlag::option, 5, 5.1);
    calls();
    EXPECT_EQ(monitor.activeBadgeContext(), std::nullopt);
}

// Hint labels' scan starts at the press, before the tap is decided; a press that ends as no tap
// drops it, and one over the badges already up (a tap that ends them) starts none.
TEST_F(ModifierTriggersTest, TheBadgeTriggerPressBeginsTheHintScanAndANonTapDropsIt) {
    auto& answers = *world.answers;
    answers.showsBadges = false;
    struct Case {
        const char* name;
        std::function<void(double)> press;
        int dropped;
    };
    const std::vector<Case> cases{
        {"a tap", [&](double at) { tap(leftOption, EventFlag::option, at, at + 0.1); }, 0},
        {"held too long", [&](double at) { tap(leftOption, EventFlag::option, at, at + 0.5); }, 1},
        {"a chord",
         [&](double at) {
             modifier(leftOption, EventFlag::option, at);
             send(keyDown(KeyCode::j, EventFlag::option));
             modifier(leftOption, 0, at + 0.05);
         },
         1},
        {"a click",
         [&](double at) {
             modifier(leftOption, EventFlag::option, at);
             send(mouse(EventType::leftMouseDown, 10, 10));
             modifier(leftOption, 0, at + 0.05);
         },
         1}};
    double at = 1;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const int begun = answers.earlyHintScans;
        const int dropped = answers.droppedEarlyHintScans;
        at += 1;
        test.press(at);
        calls();
        EXPECT_EQ(answers.earlyHintScans - begun, 1);
        EXPECT_EQ(answers.droppedEarlyHintScans - dropped, test.dropped);
    }

    answers.showsBadges = true;
    tap(leftOption, EventFlag::option, at + 1, at + 1.1);
    EXPECT_THAT(calls(), Contains("workspace.showBadges"));
    const int begun = answers.earlyHintScans;
    tap(leftOption, EventFlag::option, at + 2, at + 2.1);
    EXPECT_THAT(calls(), Contains("workspace.hideBadges quiet"));
    EXPECT_EQ(answers.earlyHintScans, begun) << "the tap that ends the badges scans nothing";
}

TEST_F(ModifierTriggersTest, WithTheLauncherOpenTheBadgeTriggerShowsItsBadges) {
    world.answers->isLauncherVisible = true;
    tap(leftOption, EventFlag::option, 1, 1.1);
    EXPECT_THAT(calls(), Contains("launcher.refreshVisibleContent"));
    EXPECT_EQ(monitor.activeBadgeContext(), BadgeContext::launcher);
    // While the Launcher's own badges show, modifiers are its keys, not triggers.
    tap(leftOption, EventFlag::option, 1.5, 1.6);
    EXPECT_THAT(calls(), Not(Contains("launcher.hideBadges")));
    EXPECT_EQ(monitor.activeBadgeContext(), BadgeContext::launcher);

    // Badges the panel shows by itself are hidden by a tap.
    monitor.setActiveBadgeContext(std::nullopt, std::nullopt);
    world.answers->isLauncherBadgeModeActive = true;
    tap(leftOption, EventFlag::option, 2, 2.1);
    EXPECT_THAT(calls(), Contains("launcher.hideBadges"));
    EXPECT_EQ(monitor.activeBadgeContext(), std::nullopt);
    world.answers->isLauncherBadgeModeActive = false;

    // Held 0.5 s: the badges show from 0.2 s until the release, and no tap follows.
    modifier(leftOption, EventFlag::option, 3);
    world.env.scheduler().advance(0.19);
    EXPECT_THAT(calls(), Not(Contains("launcher.refreshVisibleContent")));
    world.env.scheduler().advance(0.01);
    EXPECT_THAT(calls(), Contains("launcher.refreshVisibleContent"));
    EXPECT_TRUE(monitor.isLauncherTemporaryBadgeModeActive);
    world.env.scheduler().advance(0.3);
    modifier(leftOption, 0, 3.5);
    EXPECT_EQ(monitor.activeBadgeContext(), std::nullopt);
    EXPECT_FALSE(monitor.isLauncherTemporaryBadgeModeActive);
    EXPECT_THAT(calls(), AllOf(Contains("launcher.hideBadges"),
                               Not(Contains("launcher.refreshVisibleContent"))));

    // Held 0.15 s: no temporary mode, a tap.
    modifier(leftOption, EventFlag::option, 4);
    world.env.scheduler().advance(0.15);
    modifier(leftOption, 0, 4.15);
    world.env.scheduler().advance(0.1);
    EXPECT_THAT(calls(), Contains("launcher.refreshVisibleContent"));
    EXPECT_FALSE(monitor.isLauncherTemporaryBadgeModeActive);
    EXPECT_EQ(monitor.activeBadgeContext(), BadgeContext::launcher);
}

TEST_F(ModifierTriggersTest, TheReleaseWaitsForABusyMainQueueWithoutDeadlock) {
    world.answers->isLauncherVisible = true;
    modifier(leftOption, EventFlag::option, 1);
    auto release = key(EventType::flagsChanged, leftOption, 0);
    release.timestamp = 1'100'000'000;
    // Main runs nothing meanwhile: the tap waits for its read of the Launcher panel.
    auto delivery = events.deliver(release);
    EXPECT_FALSE(delivery->waitForFate(0.2));
    EXPECT_EQ(platform::pumpUntilSettled(*delivery, world.env.scheduler(), 10).kind,
              platform::EventFate::Kind::application);
    EXPECT_THAT(calls(), Contains("launcher.refreshVisibleContent"));
}

// A stop while the tap thread waits for its read of the Launcher panel on a main queue that runs
// nothing meanwhile (the monitor's end joins that thread from the main thread): the read is
// cancelled and answers "not shown", and the tap goes on without a turn of the main queue.
TEST_F(ModifierTriggersTest, AStopCancelsTheTapsReadOfTheMainQueue) {
    world.answers->isLauncherVisible = true;
    modifier(leftOption, EventFlag::option, 1);
    auto release = key(EventType::flagsChanged, leftOption, 0);
    release.timestamp = 1'100'000'000;
    // Only the tap's handling of the release adds main-queue work that is due now.
    world.env.scheduler().runUntilIdle();
    auto delivery = events.deliver(release);
    ASSERT_TRUE(eventually([&] { return hasDueMainWork(world.env.scheduler()); },
                           "the tap's read waiting on the main queue"));
    monitor.stop(0, true);
    EXPECT_TRUE(delivery->waitForFate(120));
    EXPECT_THAT(calls(), Not(Contains("launcher.refreshVisibleContent")));
}

// The same read when the monitor itself ends, on a thread other than the main one, which runs
// nothing meanwhile: the end cancels the read and joins the tap thread instead of waiting for ever.
TEST_F(EventTapTest, TheMonitorsEndCancelsTheTapsReadOfTheMainQueue) {
    world.env.defaults().set(TarvelloSettingsKeys::hintModeEnabled, true);
    world.answers->isLauncherVisible = true;
    auto ending = GlobalKeyEventMonitor::make();
    std::weak_ptr<GlobalKeyEventMonitor> ended = ending;
    std::optional<ScopedSlot<GlobalKeyEventMonitor>> installed;
    installed.emplace(ending);
    ending->start();
    ASSERT_TRUE(events.waitUntilTapEnabled(platform::EventTapLocation::hid, 60));
    world.env.scheduler().runUntilIdle();
    auto press = key(EventType::flagsChanged, leftOption, EventFlag::option);
    press.timestamp = 1'000'000'000;
    ASSERT_TRUE(send(press).reachedApplication());
    auto release = key(EventType::flagsChanged, leftOption, 0);
    release.timestamp = 1'100'000'000;
    // Only the tap's handling of the release adds main-queue work that is due now.
    world.env.scheduler().runUntilIdle();
    auto delivery = events.deliver(release);
    ASSERT_TRUE(eventually([&] { return hasDueMainWork(world.env.scheduler()); },
                           "the tap's read waiting on the main queue"));

    installed.reset();
    RealThreads end;
    end.start([&] { ending.reset(); });
    end.joinAll("the monitor's end");
    EXPECT_TRUE(ended.expired());
    EXPECT_TRUE(delivery->waitForFate(120));
}

TEST(LauncherPanelNavigationKeyTest, KeysTheLauncherKeepsWhileItsBadgesShow) {
    struct Case {
        const char* name;
        std::uint16_t keyCode;
        std::uint64_t flags;
        bool kept;
    };
    const Case cases[] = {
        {"Command-1", KeyCode::digit1, EventFlag::command, true},
        {"Command-2", KeyCode::digit2, EventFlag::command, true},
        {"Command-3", KeyCode::digit3, EventFlag::command, false},
        {"Shift-Command-[", KeyCode::leftBracket, EventFlag::shift | EventFlag::command, true},
        {"Control-N", KeyCode::n, EventFlag::control, true},
        {"Option-Down", 125, EventFlag::option, true},
        {"Option-Left", 123, EventFlag::option, false},
        {"Tab", KeyCode::tab, 0, true},
        {"Shift-Tab", KeyCode::tab, EventFlag::shift, true},
        {"Control-Tab", KeyCode::tab, EventFlag::control, false},
        {"Left", 123, 0, true},
        {"J", KeyCode::j, 0, false},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(isLauncherPanelNavigationKey(test.keyCode, test.flags), test.kept) << test.name;
    }
}

TEST(ModifierPressTrackerTest, BothSidesOfAKeyAreOnePress) {
    IsolatedModifierPressTracker press;
    auto either = TarvelloModifierKey::leftOrRightCommand;
    EXPECT_EQ(press.recordKeyChange(55, either), ModifierKeyChange::down);
    EXPECT_EQ(press.recordKeyChange(54, either), ModifierKeyChange::unchanged);
    EXPECT_EQ(press.recordKeyChange(55, either), ModifierKeyChange::unchanged);
    EXPECT_EQ(press.recordKeyChange(54, either), ModifierKeyChange::up);
    // Keys of a trigger no longer configured are forgotten.
    EXPECT_EQ(press.recordKeyChange(55, either), ModifierKeyChange::down);
    EXPECT_EQ(press.recordKeyChange(58, TarvelloModifierKey::leftOption), ModifierKeyChange::down);
}

} // namespace
