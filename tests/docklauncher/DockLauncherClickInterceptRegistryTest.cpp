#include "docklauncher/DockLauncherClickInterceptRegistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace tarvello {
namespace {

using Registry = DockLauncherClickInterceptRegistry;
using Kind = DockLauncherMouseDownClaim::Kind;

constexpr std::int32_t ownProcess = 10;
constexpr std::int32_t otherApplication = 20;
constexpr std::int32_t dockProcess = 77;
constexpr std::uint64_t millisecond = 1'000'000;
const platform::DesktopRect tileFrame{100, 900, 50, 50};
const platform::DesktopPoint onTile{120, 920};

DockLauncherClickInterceptSnapshot dockSnapshot() {
    return {7, tileFrame, {80, 880, 90, 90}, dockProcess, {6, 5}, 0, true};
}

void publish(Registry& registry, DockLauncherClickInterceptSnapshot snapshot = dockSnapshot()) {
    registry.withLock([&](Registry::Locked& locked) { locked.publishSnapshot(snapshot); });
}

DockMouseEvent press(platform::DesktopPoint location = onTile, std::uint64_t timestamp = 1000) {
    DockMouseEvent event;
    event.windowNumbers.insert(5);
    event.targetProcessIdentifier = dockProcess;
    event.ownProcessIdentifier = ownProcess;
    event.mouseEventNumber = 4;
    event.timestamp = timestamp;
    event.location = location;
    return event;
}

struct ClaimCase {
    std::string name;
    std::function<void(Registry&)> arrange;
    std::function<void(DockMouseEvent&)> alter;
    Kind expected;
};

TEST(DockLauncherClickInterceptRegistry, ClaimMouseDownClassifiesEveryPress) {
    const auto frontmost = [](std::int32_t process) {
        return [process](Registry& r) {
            r.updateFrontmostProcessIdentifier(process);
            publish(r);
        };
    };
    const auto nothing = [](DockMouseEvent&) {};
    const auto visibleWithLaggingMotion = [](Registry& r) {
        publish(r);
        r.updateVisibleLauncherDockToggle(true, platform::DesktopRect{0, 850, 400, 200});
        ASSERT_TRUE(r.hitTestDock(onTile)); // motion outran the published geometry
    };
    const std::vector<ClaimCase> cases = {
        {"no snapshot, Launcher hidden", [](Registry&) {}, nothing, Kind::notClaimed},
        {"no snapshot, hidden, another application frontmost",
         [](Registry& r) { r.updateFrontmostProcessIdentifier(otherApplication); }, nothing,
         Kind::notClaimed},
        {"another application frontmost", frontmost(otherApplication), nothing, Kind::owned},
        {"Command held", frontmost(otherApplication),
         [](DockMouseEvent& e) { e.modifiersHeld = true; }, Kind::notClaimed},
        {"outside the tile", frontmost(otherApplication),
         [](DockMouseEvent& e) {
             e.location = {99, 920};
         },
         Kind::notClaimed},
        {"on the far edge of the tile", frontmost(otherApplication),
         [](DockMouseEvent& e) {
             e.location = {150, 920};
         },
         Kind::notClaimed},
        {"motion lags, Launcher visible, inside both frames", visibleWithLaggingMotion, nothing,
         Kind::passThroughVisibleClose},
        {"motion lags, Launcher hidden",
         [](Registry& r) {
             r.updateFrontmostProcessIdentifier(otherApplication);
             publish(r);
             ASSERT_TRUE(r.hitTestDock(onTile));
         },
         nothing, Kind::notClaimed},
        {"program frontmost, hidden, no settings window key", frontmost(ownProcess), nothing,
         Kind::notClaimed},
        {"program frontmost, settings window key",
         [](Registry& r) {
             r.updateFrontmostProcessIdentifier(ownProcess);
             r.updateFocusedSettingsWindowID(42);
             publish(r);
         },
         nothing, Kind::owned},
        {"no frontmost, Launcher visible",
         [](Registry& r) {
             publish(r);
             r.updateVisibleLauncherDockToggle(true, std::nullopt);
         },
         nothing, Kind::owned},
        {"no frontmost, Launcher hidden", [](Registry& r) { publish(r); }, nothing,
         Kind::notClaimed},
        {"target process 0", frontmost(otherApplication),
         [](DockMouseEvent& e) { e.targetProcessIdentifier = 0; }, Kind::notClaimed},
        {"negative target process", frontmost(otherApplication),
         [](DockMouseEvent& e) { e.targetProcessIdentifier = -3; }, Kind::notClaimed},
        {"no target process", frontmost(otherApplication),
         [](DockMouseEvent& e) { e.targetProcessIdentifier.reset(); }, Kind::notClaimed},
        {"another process", frontmost(otherApplication),
         [](DockMouseEvent& e) { e.targetProcessIdentifier = dockProcess + 1; }, Kind::notClaimed},
        {"windows sharing none with the Dock's", frontmost(otherApplication),
         [](DockMouseEvent& e) {
             e.windowNumbers = {};
             e.windowNumbers.insert(9);
         },
         Kind::notClaimed},
        {"no windows reported", frontmost(otherApplication),
         [](DockMouseEvent& e) { e.windowNumbers = {}; }, Kind::owned},
        {"NaN location", frontmost(otherApplication),
         [](DockMouseEvent& e) {
             e.location = {std::nan(""), 920};
         },
         Kind::notClaimed},
        {"infinite location", frontmost(otherApplication),
         [](DockMouseEvent& e) {
             e.location = {120, std::numeric_limits<double>::infinity()};
         },
         Kind::notClaimed},
        {"empty tile frame",
         [](Registry& r) {
             r.updateFrontmostProcessIdentifier(otherApplication);
             auto snapshot = dockSnapshot();
             snapshot.eventTapFrame = {120, 920, 0, 0};
             publish(r, snapshot);
         },
         [](DockMouseEvent& e) {
             e.location = {120, 920};
         },
         Kind::notClaimed},
        {"no snapshot, Launcher visible, on the Dock last known",
         [](Registry& r) {
             publish(r);
             r.withLock([](Registry::Locked& l) { l.invalidateSnapshot(); });
             r.updateVisibleLauncherDockToggle(true, std::nullopt);
         },
         nothing, Kind::passThroughVisibleClose},
        {"no snapshot, Launcher visible, no Dock known",
         [](Registry& r) { r.updateVisibleLauncherDockToggle(true, std::nullopt); }, nothing,
         Kind::notClaimed},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        Registry registry;
        testCase.arrange(registry);
        auto event = press();
        testCase.alter(event);
        auto claim = registry.claimMouseDown(event);
        EXPECT_EQ(claim.kind, testCase.expected);
        EXPECT_EQ(registry.ownedCycle().has_value(), testCase.expected == Kind::owned);
        EXPECT_EQ(claim.request.has_value(), testCase.expected == Kind::passThroughVisibleClose);
        EXPECT_EQ(registry.passThroughVisibleCloseCycle().has_value(), claim.request.has_value());
    }
}

TEST(DockLauncherClickInterceptRegistry, OwnedAndPassThroughPressesCarryTheirIdentity) {
    Registry registry;
    registry.updateFrontmostProcessIdentifier(ownProcess);
    registry.updateFocusedSettingsWindowID(42);
    publish(registry);
    ASSERT_EQ(registry.claimMouseDown(press()).kind, Kind::owned);
    auto owned = registry.ownedCycle();
    ASSERT_TRUE(owned);
    const auto counters = registry.generations();
    EXPECT_EQ(owned->snapshotGeneration, 7u);
    EXPECT_EQ(owned->originProcessIdentifier, ownProcess);
    EXPECT_EQ(owned->frontmostGeneration, counters.frontmostGeneration);
    EXPECT_FALSE(owned->requiredVisibleLauncherToggleGeneration);
    EXPECT_EQ(owned->requiredFocusedSettingsOrigin,
              (DockFocusedSettingsOrigin{42, counters.focusedSettingsGeneration}));
    EXPECT_TRUE(registry.isOwnedClickStillCurrent(*owned));
    registry.updateFocusedSettingsWindowID(std::nullopt);
    EXPECT_FALSE(registry.isOwnedClickStillCurrent(*owned));

    registry.updateVisibleLauncherDockToggle(true, platform::DesktopRect{0, 850, 400, 200});
    EXPECT_FALSE(registry.hitTestDock(onTile)); // no motion refresh while a cycle is owned
    registry.claimMouseDown(press({0, 0}));     // a press elsewhere ends the owned cycle
    EXPECT_FALSE(registry.ownedCycle());
    ASSERT_TRUE(registry.hitTestDock(onTile));
    auto claim = registry.claimMouseDown(press(onTile, 5'000));
    ASSERT_EQ(claim.kind, Kind::passThroughVisibleClose);
    const auto& request = *claim.request;
    const auto now = registry.generations();
    EXPECT_EQ(request.cycleIdentifier, now.physicalMouseDownSequence);
    EXPECT_EQ(request.requiredVisibleLauncherToggleGeneration,
              now.visibleLauncherDockToggleGeneration);
    EXPECT_EQ(request.motionSequence, now.motionSequence);
    EXPECT_EQ(request.dockProcessIdentifier, dockProcess);
    EXPECT_EQ(request.proofDeadlineUptimeNanoseconds, 5'000 + 350 * millisecond);
    EXPECT_EQ(request.nativeReopenDeadlineUptimeNanoseconds, 5'000 + 2'000 * millisecond);

    // A press at the end of the uptime clock keeps its deadlines at the end instead of wrapping.
    auto late = registry.claimMouseDown(press(onTile, UINT64_MAX - 10));
    ASSERT_EQ(late.kind, Kind::passThroughVisibleClose);
    EXPECT_EQ(late.request->proofDeadlineUptimeNanoseconds, UINT64_MAX);
}

TEST(DockLauncherClickInterceptRegistry, CloseReceiptSurvivesExactlyOneFurtherPress) {
    struct ReceiptCase {
        const char* name;
        int pressesAfterClick;
        std::uint64_t pressTimestamp;
        bool preserves;
        bool resetTap;
        bool kept;
    };
    const std::vector<ReceiptCase> cases = {
        {"the next press within the deadline", 1, 1'500 * millisecond, false, false, true},
        {"the press after that", 2, 1'500 * millisecond, false, false, false},
        {"the next press after the deadline", 1, 2'000 * millisecond + 1, false, false, false},
        {"the next press at the deadline", 1, 2'000 * millisecond, false, false, true},
        {"after a tap reset", 1, 1'500 * millisecond, false, true, false},
        {"a receipt that keeps a competing entry", 1, 1'500 * millisecond, true, false, false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        Registry registry;
        registry.claimMouseDown(press(onTile, 0)); // the proven click, S
        const auto counters = registry.generations();
        DockLauncherValidatedPassThroughVisibleCloseReceipt receipt;
        receipt.token.cycleIdentifier = counters.physicalMouseDownSequence;
        receipt.token.eventTapLifecycleGeneration = counters.eventTapLifecycleGeneration;
        receipt.token.nativeReopenDeadlineUptimeNanoseconds = 2'000 * millisecond;
        if (testCase.preserves) {
            receipt.token.disposition.preservedEntryBoundary =
                DockLauncherNativeReopenCycleIdentity{counters.eventTapLifecycleGeneration,
                                                      counters.physicalMouseDownSequence};
        }
        registry.storeValidatedReceipt(receipt);
        if (testCase.resetTap) {
            registry.resetForEventTapLifecycle();
        }
        for (int i = 0; i < testCase.pressesAfterClick; ++i) {
            registry.claimMouseDown(press(onTile, testCase.pressTimestamp));
        }
        EXPECT_EQ(registry.validatedReceipt().has_value(), testCase.kept);
    }
}

TEST(DockLauncherClickInterceptRegistry, DragsInvalidateTheGeometryAtMostEvery100Ms) {
    Registry registry;
    publish(registry);
    registry.claimMouseDown(press()); // not owned: nothing frontmost, Launcher hidden
    ASSERT_TRUE(registry.markMotionRefreshNeeded(dockProcess));
    EXPECT_FALSE(registry.markMotionRefreshNeeded(dockProcess)); // one cycle at a time
    const auto lifecycle = [&] { return registry.generations().snapshotLifecycleGeneration; };
    const auto before = lifecycle();
    EXPECT_TRUE(registry.requestMotionRefresh(false, 1'000 * millisecond));
    EXPECT_FALSE(registry.requestMotionRefresh(false, 1'050 * millisecond));
    EXPECT_EQ(lifecycle(), before + 1);
    EXPECT_FALSE(registry.withLock([](Registry::Locked& l) {
        return l.canPublishSnapshot(0, true);
    })); // a moving Dock holds publication back
    EXPECT_TRUE(registry.requestMotionRefresh(false, 1'100 * millisecond));
    EXPECT_EQ(lifecycle(), before + 2);

    EXPECT_EQ(registry.invalidateForEventTapInterruption(), 1);
    EXPECT_EQ(registry.invalidateForEventTapInterruption(), 2);
    EXPECT_TRUE(registry.requestMotionRefresh(true, 1'200 * millisecond)); // the release
    EXPECT_FALSE(registry.requestMotionRefresh(true, 1'300 * millisecond));
    EXPECT_EQ(registry.invalidateForEventTapInterruption(), 0);
    const auto current = lifecycle();
    EXPECT_TRUE(registry.withLock(
        [&](Registry::Locked& l) { return l.canPublishSnapshot(current, false); }));
}

TEST(DockLauncherClickInterceptRegistry, ToggleEligibilityMovesItsGenerationOnlyOnChange) {
    Registry registry;
    registry.updateVisibleLauncherDockToggle(true, platform::DesktopRect{0, 0, 10, 10});
    const auto generation = registry.generations().visibleLauncherDockToggleGeneration;
    publish(registry);
    registry.updateVisibleLauncherDockToggle(true, platform::DesktopRect{0, 850, 400, 200});
    EXPECT_EQ(registry.generations().visibleLauncherDockToggleGeneration, generation);
    ASSERT_TRUE(registry.hitTestDock(onTile));
    // The new frame is the one a lagging press is tested against.
    EXPECT_EQ(registry.claimMouseDown(press()).kind, Kind::passThroughVisibleClose);

    for (bool preserves : {false, true}) {
        SCOPED_TRACE(preserves);
        registry.updateVisibleLauncherDockToggle(false, std::nullopt);
        EXPECT_FALSE(registry.passThroughVisibleCloseCycle()); // the toggle change drops it
        DockLauncherValidatedPassThroughVisibleCloseReceipt receipt;
        if (preserves) {
            receipt.token.disposition.preservedEntryBoundary =
                DockLauncherNativeReopenCycleIdentity{1, 1};
        }
        registry.storeValidatedReceipt(receipt);
        registry.updateVisibleLauncherDockToggle(true, std::nullopt);
        EXPECT_EQ(registry.validatedReceipt().has_value(), preserves);
    }
}

TEST(DockLauncherClickInterceptRegistry, EveryCounterWrapsFromItsMaximumToOne) {
    constexpr auto maximum = std::numeric_limits<std::uint64_t>::max();
    using Counter = std::uint64_t Registry::Generations::*;
    struct WrapCase {
        const char* name;
        Counter counter;
        std::function<void(Registry&)> advance;
    };
    const std::vector<WrapCase> cases = {
        {"physical press", &Registry::Generations::physicalMouseDownSequence,
         [](Registry& r) { r.claimMouseDown(press()); }},
        {"snapshot lifecycle", &Registry::Generations::snapshotLifecycleGeneration,
         [](Registry& r) { r.withLock([](Registry::Locked& l) { l.invalidateSnapshot(); }); }},
        {"tap lifecycle", &Registry::Generations::eventTapLifecycleGeneration,
         [](Registry& r) { r.resetForEventTapLifecycle(); }},
        {"motion", &Registry::Generations::motionSequence,
         [](Registry& r) {
             publish(r);
             r.hitTestDock(onTile);
         }},
        {"frontmost", &Registry::Generations::frontmostGeneration,
         [](Registry& r) { r.updateFrontmostProcessIdentifier(otherApplication); }},
        {"toggle", &Registry::Generations::visibleLauncherDockToggleGeneration,
         [](Registry& r) { r.updateVisibleLauncherDockToggle(true, std::nullopt); }},
        {"settings focus", &Registry::Generations::focusedSettingsGeneration,
         [](Registry& r) { r.updateFocusedSettingsWindowID(3); }},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        Registry registry;
        Registry::Generations counters;
        counters.*testCase.counter = maximum;
        registry.setGenerationsForTesting(counters);
        testCase.advance(registry);
        EXPECT_EQ(registry.generations().*testCase.counter, 1u);
    }
}

} // namespace
} // namespace tarvello

namespace tarvello {
namespace {

// The tap and the main thread drive the registry at once; every answer must stay coherent.
TEST(DockLauncherClickInterceptRegistry, TapAndMainThreadsShareItSafely) {
    Registry registry;
    constexpr int steps = 100'000;
    std::thread tap([&] {
        for (int i = 0; i < steps; ++i) {
            const auto at = static_cast<std::uint64_t>(i);
            auto claim = registry.claimMouseDown(press(onTile, at));
            if (claim.kind == Kind::passThroughVisibleClose) {
                EXPECT_GT(claim.request->cycleIdentifier, 0u);
                registry.validatePassThroughVisibleClose(*claim.request);
                registry.completePassThroughVisibleCloseValidation(*claim.request, tileFrame, at);
            }
            auto release = press(onTile, at + 1);
            release.isRelease = true;
            registry.advancePassThroughCycle(release);
            registry.hitTestDock(onTile);
            registry.markMotionRefreshNeeded(dockProcess);
            registry.requestMotionRefresh(i % 2 == 0, static_cast<std::uint64_t>(i) * millisecond);
            if (i % 1000 == 0) {
                registry.invalidateForEventTapInterruption();
            }
        }
    });
    for (int i = 0; i < steps; ++i) {
        registry.updateFrontmostProcessIdentifier(i % 3 == 0 ? ownProcess : otherApplication);
        registry.updateVisibleLauncherDockToggle(i % 5 == 0, tileFrame);
        registry.withLock([](Registry::Locked& l) {
            if (l.canPublishSnapshot(0, true)) {
                l.publishSnapshot(dockSnapshot());
            }
        });
        if (auto owned = registry.ownedCycle()) {
            registry.isOwnedClickStillCurrent(*owned);
        }
        registry.finishMotionRefresh(0);
        const auto now = static_cast<std::uint64_t>(i);
        registry.revalidatePassThroughVisibleClose(i % 2 == 0, now);
        auto seen = registry.resolveGlobalMouseEvent(0, now, onTile);
        if (seen.deferral) {
            registry.resolveValidatedCloseReceipt(*seen.deferral, now + 1);
        }
        if (auto receipt = registry.validatedReceipt()) {
            registry.transferReceiptToMainActor(receipt->token, now);
            registry.isReceiptPresentationCurrent(receipt->token, i % 2 == 0);
        }
        registry.consumeReceiptForNativeReopen(now);
    }
    tap.join();
    const auto counters = registry.generations();
    EXPECT_EQ(counters.physicalMouseDownSequence, static_cast<std::uint64_t>(steps));
    EXPECT_GT(counters.snapshotLifecycleGeneration, 0u);
}

} // namespace
} // namespace tarvello
