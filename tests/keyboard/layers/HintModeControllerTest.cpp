#include "HintTestSupport.h"

#include "keyboard/layers/HintElementActions.h"
#include "keyboard/layers/HintLabels.h"
#include "keyboard/layers/HintModeController.h"
#include "platform/sim/SimulatedAccessibility.h"
#include "workspace/core/RunModeMirror.h"

#include <gtest/gtest.h>

#include <functional>

namespace tarvello::testing {
namespace {

namespace AXRole = platform::AXRole;
using platform::DesktopRect;
using platform::ElementSetup;

TEST(HintLabels, FirstLettersEachTakeTheAlphabet) {
    auto z = makeHintLabels(30, {'z'});
    ASSERT_EQ(z.size(), 26u) << "elements 27 to 30 get no label";
    EXPECT_EQ(z.front(), "za");
    EXPECT_EQ(z[1], "zs");
    EXPECT_EQ(z.back(), "zm");
    auto xy = makeHintLabels(27, {'x', 'y'});
    ASSERT_EQ(xy.size(), 27u);
    EXPECT_EQ(xy[26], "ya");
    EXPECT_TRUE(makeHintLabels(0, {'a'}).empty());
    EXPECT_TRUE(makeHintLabels(5, {}).empty());
}

TEST(HintLabels, ApplicationKeysPreferBundleThenPathsThenProcess) {
    auto make = [](std::optional<std::string> bundle, std::optional<std::string> executable,
                   std::optional<std::string> bundlePath) {
        platform::RunningApplicationState state;
        state.processIdentifier = 42;
        state.bundleIdentifier = std::move(bundle);
        state.bundlePath = std::move(bundlePath);
        state.executablePath = std::move(executable);
        return platform::RunningApplication(state);
    };
    auto bundled = make("org.example.b", "/bin/b", "/Apps/B.app");
    EXPECT_EQ(hintApplicationKey(&bundled), "bundle:org.example.b");
    auto executable = make("", "/bin/b", "/Apps/B.app");
    EXPECT_EQ(hintApplicationKey(&executable), "path:/bin/b");
    auto bundlePath = make(std::nullopt, std::nullopt, "/Apps/B.app");
    EXPECT_EQ(hintApplicationKey(&bundlePath), "path:/Apps/B.app");
    auto bare = make(std::nullopt, "", std::nullopt);
    EXPECT_EQ(hintApplicationKey(&bare), "pid:42");
    EXPECT_EQ(hintApplicationKey(nullptr), std::nullopt);
}

struct ControllerWorld : HintWorld {
    ControllerWorld() { writeRunModeMirror(0); }
    ~ControllerWorld() { writeRunModeMirror(0); }

    int launchButtons(int count, std::optional<std::string> bundle = "org.example.app") {
        std::vector<ElementSetup> buttons;
        for (int index = 0; index < count; ++index) {
            buttons.push_back(button({150.0 + 30 * (index % 25), 150.0 + 30 * (index / 25), 20, 20},
                                     std::to_string(index)));
        }
        return launch(buttons, {100, 100, 1000, 700}, std::move(bundle));
    }
    void start(int process, std::vector<char> letters = {'z'}) {
        controller.restoreDisplayRange(sim->workspace().runningApplication(process));
        controller.activate(letters);
        env.scheduler().runUntilIdle();
    }
    ElementHintTapState::Fields tap() {
        return GlobalKeyEventMonitor::shared().elementHintState().snapshot();
    }

    std::shared_ptr<HintModeController> instance = std::make_shared<HintModeController>();
    platform::ScopedServiceOverride<HintModeController> installed{instance};
    HintModeController& controller = *instance;
};

TEST(HintModeController, LabelsTheScanAndActsOnTheTypedLabel) {
    ControllerWorld world;
    auto process = world.launchButtons(3);
    world.start(process);
    ASSERT_TRUE(world.controller.isActive());
    EXPECT_EQ(world.controller.orderedLabels(), (std::vector<std::string>{"za", "zs", "zd"}));
    EXPECT_EQ(world.record->calls, (std::vector<std::string>{"overlay.show", "inspector.start 3"}));
    EXPECT_TRUE(world.tap().isHintActive);
    EXPECT_EQ(world.tap().hintFirstLetters, std::set<char>{'z'});

    world.controller.handleTypedLetter('Z', HintActionMode::defaultAction);
    EXPECT_EQ(world.controller.typedFirstLetter(), 'z');
    EXPECT_TRUE(world.tap().isHintAccumulating);
    ASSERT_EQ(world.record->visibleLabelUpdates.size(), 1u);
    EXPECT_EQ(world.record->visibleLabelUpdates[0], (std::pair{1, std::set<std::size_t>{0, 1, 2}}));

    world.sim->clearAccessibilityCalls();
    world.controller.handleTypedLetter('a', HintActionMode::defaultAction);
    EXPECT_FALSE(world.controller.isActive());
    EXPECT_FALSE(world.tap().isHintActive);
    world.env.scheduler().runUntilIdle();
    EXPECT_EQ(world.callCount("performAction", "AXPress"), 1u);
    EXPECT_EQ(world.sim->accessibilityCallCount(true), 0u) << "nothing read on the main thread";
}

// The scan begun at the trigger's press stands in for the tap's own, when it is of the target,
// recent and not dropped: the labels then come in the activation's own turn, without a read.
TEST(HintModeController, AScanBegunAtThePressAnswersTheTapThatFollows) {
    struct Case {
        const char* name;
        std::function<void(ControllerWorld&)> betweenPressAndTap;
        bool scansAgain;
    };
    const std::vector<Case> cases{
        {"the tap follows", [](ControllerWorld&) {}, false},
        {"dropped as no tap", [](ControllerWorld& world) { world.controller.dropEarlyScan(); },
         true},
        {"from long ago",
         [](ControllerWorld& world) {
             world.env.scheduler().advance(HintModeController::earlyScanLifetime + 0.1);
         },
         true},
        {"another application came to the front",
         [](ControllerWorld& world) { world.launchButtons(2, "org.example.other"); }, true}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        ControllerWorld world;
        auto process = world.launchButtons(3);
        world.controller.beginEarlyScan();
        world.env.scheduler().runUntilIdle();
        test.betweenPressAndTap(world);
        world.sim->clearAccessibilityCalls();
        auto front = world.sim->workspace().frontmostApplication();
        world.controller.restoreDisplayRange(front);
        world.controller.activate({'z'});
        EXPECT_EQ(world.record->calls.size(), test.scansAgain ? 0u : 2u);
        EXPECT_FALSE(world.controller.hasEarlyScan());
        world.env.scheduler().runUntilIdle();
        EXPECT_EQ(world.sim->accessibilityCallCount(false) > 0, test.scansAgain);
        EXPECT_EQ(world.controller.orderedLabels().size(),
                  front->processIdentifier() == process ? 3u : 2u);
        EXPECT_EQ(world.record->calls.front(), "overlay.show");
    }
}

// A tap that comes while the press's scan still runs waits for it rather than scanning twice;
// the press's scan of a tap that ends hint mode first is dropped.
TEST(HintModeController, ATapTakesOverTheScanStillRunning) {
    ControllerWorld fresh;
    fresh.start(fresh.launchButtons(3));
    const auto oneScan = fresh.sim->accessibilityCallCount(false);

    ControllerWorld world;
    auto process = world.launchButtons(3);
    world.controller.beginEarlyScan();
    world.controller.restoreDisplayRange(world.sim->workspace().runningApplication(process));
    world.controller.activate({'z'});
    EXPECT_TRUE(world.controller.hasEarlyScan());
    world.controller.dropEarlyScan(); // a late word from the tap thread changes nothing
    world.env.scheduler().runUntilIdle();
    EXPECT_EQ(world.sim->accessibilityCallCount(false), oneScan);
    EXPECT_EQ(world.controller.orderedLabels(), (std::vector<std::string>{"za", "zs", "zd"}));

    world.controller.deactivate();
    world.controller.beginEarlyScan();
    world.controller.restoreDisplayRange(world.sim->workspace().runningApplication(process));
    world.controller.activate({'z'});
    world.controller.deactivate();
    world.record->calls.clear();
    world.env.scheduler().runUntilIdle();
    EXPECT_TRUE(world.record->calls.empty()) << "no labels after the end";
    EXPECT_FALSE(world.controller.hasEarlyScan());
}

TEST(HintModeController, AnUnknownLabelBeepsAndShowsEveryLabelAgain) {
    ControllerWorld world;
    world.start(world.launchButtons(1));
    world.controller.handleTypedLetter('q', 0);
    EXPECT_EQ(world.controller.typedFirstLetter(), std::nullopt) << "no label starts with q";
    EXPECT_EQ(world.record->beeps, 0);

    world.controller.handleTypedLetter('z', 0);
    world.controller.handleTypedLetter('b', 0);
    EXPECT_EQ(world.record->beeps, 1);
    EXPECT_TRUE(world.controller.isActive());
    EXPECT_EQ(world.record->visibleLabelUpdates.back(), (std::pair{0, std::set<std::size_t>{0}}));
    world.env.scheduler().runUntilIdle();
    EXPECT_EQ(world.callCount("performAction", "AXPress"), 0u);
}

TEST(HintModeController, StayingOpenRescansUnlessAFieldTakesFocus) {
    ControllerWorld world;
    world.env.defaults().set(TarvelloSettingsKeys::hintModeStaysOpen, true);
    ElementSetup field{
        .role = AXRole::textField, .title = "Field", .frame = DesktopRect{150, 300, 200, 20}};
    field.attributes["AXFocused"] = false;
    auto process = world.launch({button({150, 150, 40, 20}), field});
    world.start(process);
    ASSERT_EQ(world.controller.orderedLabels().size(), 2u);

    world.controller.handleTypedLetter('z', 0);
    world.controller.handleTypedLetter('a', 0);
    EXPECT_TRUE(world.controller.isAwaitingRescan());
    EXPECT_TRUE(world.tap().isHintActive && world.tap().suppressesBadgeClearOnClickFlag);
    const auto generation = world.controller.scanGeneration();
    world.env.scheduler().advance(0.27);
    EXPECT_EQ(world.controller.scanGeneration(), generation);
    world.env.scheduler().advance(0.01);
    world.env.scheduler().runUntilIdle();
    EXPECT_EQ(world.controller.scanGeneration(), generation + 1) << "re-scanned after 0.28 s";
    EXPECT_FALSE(world.controller.isAwaitingRescan());
    EXPECT_EQ(world.record->shownLabels.size(), 2u);

    // Command on the field still re-scans; no modifier focuses it and ends hint mode.
    world.controller.handleTypedLetter('z', 0);
    world.controller.handleTypedLetter('s', HintActionMode::commandClick);
    EXPECT_TRUE(world.controller.isAwaitingRescan());
    world.env.scheduler().advance(0.28);
    world.env.scheduler().runUntilIdle();
    world.controller.handleTypedLetter('z', 0);
    world.controller.handleTypedLetter('s', 0);
    EXPECT_FALSE(world.controller.isActive());
    world.env.scheduler().runUntilIdle();
    EXPECT_EQ(world.callCount("setAttributeValue", "AXFocused"), 1u);
}

// The labelled application tells what changes in it only while the layer is on.
TEST(HintModeController, HoldsTheApplicationsEventsOnlyWhileActive) {
    ControllerWorld world;
    auto process = world.launchButtons(2);
    auto& ax = static_cast<platform::SimulatedAccessibility&>(world.sim->accessibility());
    EXPECT_TRUE(ax.heldEventSubscriptions().empty());
    world.start(process);
    using Held = std::vector<std::pair<int, platform::AXEventKinds>>;
    EXPECT_EQ(ax.heldEventSubscriptions(), (Held{{process, platform::AXEventKind::all}}));
    world.controller.activate({'y'});
    EXPECT_EQ(ax.heldEventSubscriptions(), (Held{{process, platform::AXEventKind::all}}));
    world.controller.deactivate();
    EXPECT_EQ(ax.heldEventSubscriptions(), Held{});
}

TEST(HintModeController, StaleScanResultsAreIgnored) {
    ControllerWorld world;
    auto process = world.launchButtons(2);
    world.controller.restoreDisplayRange(world.sim->workspace().runningApplication(process));
    world.controller.activate({'z'});
    world.controller.deactivate();
    world.env.scheduler().runUntilIdle();
    EXPECT_TRUE(world.record->shownLabels.empty()) << "a result after deactivation";

    world.controller.restoreDisplayRange(world.sim->workspace().runningApplication(process));
    world.controller.activate({'z'});
    world.controller.activate({'y'});
    world.env.scheduler().runUntilIdle();
    ASSERT_EQ(world.record->shownLabels.size(), 1u) << "only the newer activation shows";
    EXPECT_EQ(world.record->shownLabels[0].front(), "ya");
}

TEST(HintModeController, FailedActivationsStartNoScan) {
    ControllerWorld world;
    world.env.process().setProcessIdentifier(4242);
    auto own = world.launchButtons(2, "co.morvane.Tarvello");
    (void)own;
    platform::ApplicationSetup self;
    self.processIdentifier = 4243;
    world.sim->launchApplication(self);
    auto other = world.launchButtons(2, "org.example.other");

    world.controller.restoreDisplayRange(world.sim->workspace().runningApplication(own));
    world.env.process().setProcessIdentifier(own);
    world.controller.activate({'z'});
    EXPECT_FALSE(world.controller.isActive()) << "never its own process";
    world.controller.restoreDisplayRange(world.sim->workspace().runningApplication(other));
    world.controller.activate({});
    EXPECT_FALSE(world.controller.isActive()) << "no first letters";
    world.env.defaults().set(TarvelloSettingsKeys::hintModeEnabled, false);
    world.controller.activate({'z'});
    EXPECT_FALSE(world.controller.isActive()) << "hint mode off";
    EXPECT_EQ(world.controller.scanGeneration(), 0);
    EXPECT_EQ(world.sim->accessibilityCallCount(false), 0u);
}

TEST(HintModeController, DockLauncherModeEndsOnAnEmptyScanAndShowsTheRange) {
    ControllerWorld world;
    writeRunModeMirror(1);
    GlobalKeyEventMonitor::shared().setActiveBadgeContext(
        GlobalKeyEventMonitor::BadgeContext::workspace, std::nullopt);
    world.start(world.launch({}));
    EXPECT_FALSE(world.controller.isActive());
    EXPECT_EQ(GlobalKeyEventMonitor::shared().activeBadgeContext(), std::nullopt);

    world.start(world.launchButtons(1, "org.example.second"));
    EXPECT_EQ(world.record->calls.back(), "inspector.start 1");
    EXPECT_EQ(world.record->calls[world.record->calls.size() - 2], "overlay.show range 0");
}

TEST(HintModeController, RangesStepWithinBoundsAndAreRememberedPerApplication) {
    ControllerWorld world;
    auto process = world.launchButtons(1);
    world.start(process);
    world.controller.stepDisplayRange(-1);
    EXPECT_EQ(world.record->beeps, 1) << "no range below standard";

    world.controller.stepDisplayRange(+1);
    world.env.scheduler().runUntilIdle();
    EXPECT_EQ(world.controller.displayRange(), HintDisplayRange::expanded);
    EXPECT_EQ(world.record->calls.back(), "inspector.start 1") << "re-scanned";
    EXPECT_NE(
        std::find(world.record->calls.begin(), world.record->calls.end(), "workspace.range 1"),
        world.record->calls.end());
    world.controller.stepDisplayRange(+1);
    world.controller.stepDisplayRange(+1);
    EXPECT_EQ(world.record->beeps, 2) << "no range above wide";
    world.env.scheduler().runUntilIdle();
    EXPECT_EQ(world.controller.rememberedDisplayRanges().valuesByKey().at("bundle:org.example.app"),
              HintDisplayRange::wide);

    world.controller.stepDisplayRange(-1);
    world.controller.stepDisplayRange(-1);
    world.env.scheduler().runUntilIdle();
    EXPECT_TRUE(world.controller.rememberedDisplayRanges().valuesByKey().empty())
        << "standard forgets the application";
}

TEST(HintModeController, TheLeastRecentlyUsedRangeIsForgottenPastTheLimit) {
    ControllerWorld world;
    std::vector<int> processes;
    for (int index = 0; index < 129; ++index) {
        auto process =
            world.launch({}, {100, 100, 400, 300}, "org.example.app" + std::to_string(index));
        processes.push_back(process);
        world.start(process);
        world.controller.stepDisplayRange(+1);
        world.controller.deactivate();
        world.env.scheduler().runUntilIdle();
        if (index == 127) {
            // Restoring the first makes it the most recently used.
            world.controller.restoreDisplayRange(
                world.sim->workspace().runningApplication(processes[0]));
        }
    }
    const auto& ranges = world.controller.rememberedDisplayRanges().valuesByKey();
    EXPECT_EQ(ranges.size(), 128u);
    EXPECT_TRUE(ranges.count("bundle:org.example.app0"));
    EXPECT_FALSE(ranges.count("bundle:org.example.app1"));
    EXPECT_EQ(world.controller.restoreDisplayRange(
                  world.sim->workspace().runningApplication(processes[0])),
              HintDisplayRange::expanded);
}

} // namespace
} // namespace tarvello::testing
