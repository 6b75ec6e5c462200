#include "DockLauncherPassThroughFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvello {
namespace {

using namespace docklauncher_testing;

struct ProofStep {
    enum class Kind { complete, drag, release } kind;
    std::uint64_t at;
    platform::DesktopPoint location{};
    std::optional<platform::DesktopRect> frame{};
};

struct ProofCase {
    const char* name;
    std::vector<ProofStep> steps;
    bool proves;
};

TEST(DockLauncherPassThroughProof, ProvesOnlyAClickThatStaysOnTheItemWithinTheWindow) {
    using K = ProofStep::Kind;
    const std::vector<ProofCase> cases = {
        {"frame, then a release on the item",
         {{K::complete, 100 * millisecond, {}, exactItem}, {K::release, 200 * millisecond, down}},
         true},
        {"released before the frame arrived",
         {{K::release, 100 * millisecond, down}, {K::complete, 150 * millisecond, {}, exactItem}},
         false},
        {"frame completed at 350 ms",
         {{K::complete, 350 * millisecond, {}, exactItem}, {K::release, 360 * millisecond, down}},
         false},
        {"item not found",
         {{K::complete, 100 * millisecond, {}, std::nullopt},
          {K::release, 200 * millisecond, down}},
         false},
        {"released at the proof deadline",
         {{K::complete, 100 * millisecond, {}, exactItem}, {K::release, 350 * millisecond, down}},
         false},
        {"dragged 7 points away and back",
         {{K::complete, 100 * millisecond, {}, exactItem},
          {K::drag, 150 * millisecond, {127, 920}},
          {K::release, 200 * millisecond, down}},
         false},
        {"dragged 6 points, released there",
         {{K::complete, 100 * millisecond, {}, exactItem},
          {K::drag, 150 * millisecond, {126, 920}},
          {K::release, 200 * millisecond, {126, 920}}},
         true},
        {"released off the exact item",
         {{K::complete, 100 * millisecond, {}, platform::DesktopRect{110, 905, 12, 30}},
          {K::release, 200 * millisecond, {123, 920}}},
         false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        Registry registry;
        const auto request = openPassThrough(registry);
        std::vector<DockLauncherPassThroughCloseValidationToken> tokens;
        for (const auto& step : testCase.steps) {
            std::optional<DockLauncherPassThroughCloseValidationToken> token;
            if (step.kind == K::complete) {
                token = registry.completePassThroughVisibleCloseValidation(request, step.frame,
                                                                           step.at);
            } else {
                token = registry
                            .advancePassThroughCycle(
                                mouse(step.location, step.at, step.kind == K::release))
                            .token;
            }
            if (token) {
                tokens.push_back(*token);
            }
        }
        ASSERT_EQ(tokens.size(), testCase.proves ? 1u : 0u);
        if (testCase.proves) {
            EXPECT_EQ(tokens[0].cycleIdentifier, request.cycleIdentifier);
            EXPECT_FALSE(tokens[0].disposition.preservesCompetingLauncherEntry());
            EXPECT_FALSE(registry.passThroughVisibleCloseCycle()); // the receipt carries on
            ASSERT_TRUE(registry.validatedReceipt());
            EXPECT_EQ(registry.validatedReceipt()->token, tokens[0]);
            // Resolving again hands out nothing more.
            EXPECT_FALSE(
                registry.advancePassThroughCycle(mouse(down, 210 * millisecond, true)).hadCycle);
            EXPECT_FALSE(registry.completePassThroughVisibleCloseValidation(request, exactItem,
                                                                            220 * millisecond));
        } else {
            auto cycle = registry.passThroughVisibleCloseCycle();
            ASSERT_TRUE(cycle);
            EXPECT_EQ(cycle->resolution, Resolution::rejected);
            EXPECT_FALSE(registry.validatedReceipt());
        }
    }
}

TEST(DockLauncherPassThroughProof, AReleaseThatLeavesTheDockPressIsInvalid) {
    struct Case {
        const char* name;
        void (*change)(DockMouseEvent&);
        bool invalid;
    };
    const std::vector<Case> cases = {
        {"unchanged", [](DockMouseEvent&) {}, false},
        {"7 points away", [](DockMouseEvent& e) { e.location.x += 7; }, true},
        {"a modifier held", [](DockMouseEvent& e) { e.modifiersHeld = true; }, true},
        {"no target process", [](DockMouseEvent& e) { e.targetProcessIdentifier.reset(); }, true},
        {"another target process", [](DockMouseEvent& e) { e.targetProcessIdentifier = 78; }, true},
        {"another mouse event", [](DockMouseEvent& e) { e.mouseEventNumber = 5; }, true},
        {"no mouse event number", [](DockMouseEvent& e) { e.mouseEventNumber = 0; }, false},
        {"another window",
         [](DockMouseEvent& e) { e.windowNumbers = {}, e.windowNumbers.insert(6); }, true},
        {"no window under the pointer", [](DockMouseEvent& e) { e.windowNumbers = {}; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Registry registry;
        openPassThrough(registry);
        auto release = mouse(down, 200 * millisecond, true);
        c.change(release);
        ASSERT_TRUE(registry.advancePassThroughCycle(release).hadCycle);
        auto cycle = registry.passThroughVisibleCloseCycle();
        ASSERT_TRUE(cycle);
        EXPECT_EQ(cycle->isInvalid, c.invalid);
        EXPECT_EQ(cycle->upTimestamp, 200 * millisecond);
    }
}

TEST(DockLauncherPassThroughProof, AStaleRequestIsNotValidated) {
    Registry registry;
    const auto request = openPassThrough(registry);
    auto other = request;
    other.mouseEventNumber += 1;
    EXPECT_FALSE(registry.validatePassThroughVisibleClose(other));
    EXPECT_FALSE(registry.completePassThroughVisibleCloseValidation(other, exactItem, 1));
    registry.updateVisibleLauncherDockToggle(false, std::nullopt); // the Launcher went away
    EXPECT_FALSE(registry.validatePassThroughVisibleClose(request));
}

} // namespace
} // namespace tarvello
