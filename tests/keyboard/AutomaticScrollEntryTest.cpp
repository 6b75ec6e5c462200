#include "keyboard/AutomaticScrollEntry.h"
#include "keyboard/ScrollModeDocumentNavigationResolver.h"
#include "keyboard/SequenceCounter.h"
#include "platform/desktop/EventTypes.h"
#include "platform/desktop/KeyCodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tarvello;
namespace KeyCode = platform::KeyCode;

namespace {

TEST(AutomaticScrollEntryTest, SameWindowByNumberElseByOverlap) {
    platform::DesktopRect frame{0, 0, 100, 100};
    auto identity = [](std::int32_t pid, std::optional<std::uint32_t> number,
                       platform::DesktopRect rect) {
        return AutomaticScrollEntryWindowIdentity{pid, number, rect};
    };
    double nan = std::nan("");
    struct Case {
        AutomaticScrollEntryWindowIdentity a;
        AutomaticScrollEntryWindowIdentity b;
        bool expected;
    };
    for (const auto& c : std::vector<Case>{
             {identity(1, 7, frame), identity(1, 8, frame), false},
             {identity(1, 7, frame), identity(1, 7, {500, 500, 10, 10}), true},
             {identity(1, 7, frame), identity(2, 7, frame), false},
             {identity(1, {}, frame), identity(1, {}, {0, 0, 90, 100}), true},  // 0.90
             {identity(1, {}, frame), identity(1, {}, {0, 0, 89, 100}), false}, // 0.89
             {identity(1, 7, frame), identity(1, {}, {0, 0, 95, 100}), true},   // one number
             {identity(1, {}, frame), identity(1, {}, {100, 0, 100, 100}), false},
             {identity(1, {}, frame), identity(1, {}, {0, 0, 0, 100}), false},
             {identity(1, {}, frame), identity(1, {}, {nan, 0, 100, 100}), false},
         }) {
        EXPECT_EQ(c.a.isSameWindow(c.b), c.expected)
            << c.b.windowFrame.width << " " << c.b.processIdentifier;
    }
    AutomaticScrollEntryManualDismissalState dismissal;
    EXPECT_FALSE(dismissal.suppresses(identity(1, 7, frame)));
    dismissal.suppressedWindow = identity(1, 7, frame);
    EXPECT_TRUE(dismissal.suppresses(identity(1, 7, {1, 1, 1, 1})));
    EXPECT_FALSE(dismissal.suppresses(identity(1, 8, frame)));
}

TEST(AutomaticScrollEntryTest, ATakenKeyIsConsumedUntilItsRelease) {
    AutomaticScrollEntryControlState state;
    EXPECT_FALSE(state.consumeCommandKey(platform::EventType::keyDown, KeyCode::i));
    state.activeCommandKeyCodes.insert(KeyCode::i);
    EXPECT_TRUE(state.consumeCommandKey(platform::EventType::keyDown, KeyCode::i));
    EXPECT_FALSE(state.consumeCommandKey(platform::EventType::flagsChanged, KeyCode::i));
    EXPECT_TRUE(state.consumeCommandKey(platform::EventType::keyUp, KeyCode::i));
    EXPECT_FALSE(state.containsCommandKey(KeyCode::i));
    EXPECT_FALSE(state.consumeCommandKey(platform::EventType::keyUp, KeyCode::i));
}

TEST(ScrollModeDocumentNavigationResolverTest, Resolve) {
    using Kind = ScrollModeDocumentNavigationOutcome::Kind;
    struct Press {
        std::optional<std::string_view> characters;
        std::uint16_t keyCode;
        bool isShifted;
    };
    struct Case {
        const char* name;
        std::vector<Press> presses;
        ScrollModeDocumentNavigationOutcome last;
        bool awaitingAfter;
    };
    Press g{"g", KeyCode::g, false};
    for (const auto& c : std::vector<Case>{
             {"g g", {g, g}, {Kind::top}, false},
             {"g alone", {g}, {Kind::awaitingSecondG}, true},
             {"g j", {g, {"j", KeyCode::j, false}}, {Kind::cancelledPendingG, true}, false},
             {"g Escape",
              {g, {std::nullopt, KeyCode::escape, false}},
              {Kind::cancelledPendingG, false},
              false},
             {"g Escape typed",
              {g, {"\x1b", KeyCode::escape, false}},
              {Kind::cancelledPendingG, false},
              false},
             {"g then key 5 without text",
              {g, {std::nullopt, KeyCode::g, false}},
              {Kind::top},
              false},
             {"g then Left",
              {g, {std::nullopt, KeyCode::leftArrow, false}},
              {Kind::cancelledPendingG, true},
              false},
             {"shifted g", {{"G", KeyCode::g, true}}, {Kind::bottom}, false},
             {"End", {{std::nullopt, KeyCode::end, false}}, {Kind::bottom}, false},
             {"Home", {{std::nullopt, KeyCode::home, false}}, {Kind::top}, false},
             {"key 5 without text",
              {{std::nullopt, KeyCode::g, false}},
              {Kind::awaitingSecondG},
              true},
             {"shifted key 5 without text",
              {{std::nullopt, KeyCode::g, true}},
              {Kind::bottom},
              false},
             {"j", {{"j", KeyCode::j, false}}, {Kind::notHandled}, false},
         }) {
        ScrollModeDocumentNavigationResolver resolver;
        ScrollModeDocumentNavigationOutcome last;
        for (const auto& press : c.presses) {
            last = resolver.resolve(press.characters, press.keyCode, press.isShifted);
        }
        EXPECT_EQ(last, c.last) << c.name;
        EXPECT_EQ(resolver.isAwaitingSecondG, c.awaitingAfter) << c.name;
    }
}

TEST(ScrollModeDocumentNavigationResolverTest, EndLeavesTheStateAlone) {
    ScrollModeDocumentNavigationResolver resolver;
    EXPECT_EQ(resolver.resolve(std::nullopt, KeyCode::end, false).kind,
              ScrollModeDocumentNavigationOutcome::Kind::bottom);
    EXPECT_FALSE(resolver.isAwaitingSecondG);
}

TEST(SequenceCounterTest, SkipsZeroOnWrap) {
    EXPECT_EQ(nextSequence(0), 1u);
    EXPECT_EQ(nextSequence(41), 42u);
    EXPECT_EQ(nextSequence(std::numeric_limits<std::uint64_t>::max()), 1u);
}

} // namespace
