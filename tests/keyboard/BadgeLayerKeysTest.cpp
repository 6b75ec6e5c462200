#include "EventTapTestSupport.h"
#include "foundation/TarvelloRecordedKey.h"
#include "foundation/TarvelloSettingsKeys.h"
#include "workspace/core/RunModeMirror.h"

#include <gmock/gmock.h>

using namespace tarvello;
using namespace tarvello::testing;
using platform::EventFate;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;
namespace KeyCode = platform::KeyCode;
namespace EventFlag = platform::EventFlag;
namespace EventType = platform::EventType;
using BadgeContext = GlobalKeyEventMonitor::BadgeContext;
using Kind = EventFate::Kind;

namespace {

constexpr std::uint16_t leftOption = 58;

class BadgeLayerKeysTest : public EventTapTest {
protected:
    void SetUp() override {
        world.env.defaults().set(TarvelloSettingsKeys::hintModeEnabled, true);
        writeRunModeMirror(runModeMirrorBar);
        startTap();
    }
    void TearDown() override { writeRunModeMirror(runModeMirrorBar); }

    void holdOption() { send(key(EventType::flagsChanged, leftOption, EventFlag::option)); }
    void releaseOption() { send(key(EventType::flagsChanged, leftOption, 0)); }
    Kind fate(const platform::InputEvent& event) { return send(event).kind; }
};

TEST_F(BadgeLayerKeysTest, ItemNavigationMovesWhileTheTriggerIsHeldAndItsReleaseActivates) {
    holdOption();
    EXPECT_EQ(fate(keyDown(KeyCode::rightBracket, EventFlag::option, u"]")),
              Kind::swallowedByHIDTap);
    EXPECT_EQ(fate(keyRepeat(KeyCode::rightBracket, EventFlag::option)), Kind::swallowedByHIDTap);
    EXPECT_EQ(fate(keyUp(KeyCode::rightBracket, EventFlag::option)), Kind::swallowedByHIDTap);
    // The repeat stopped with the key's release.
    EXPECT_EQ(fate(keyRepeat(KeyCode::rightBracket, EventFlag::option)), Kind::application);
    releaseOption();
    EXPECT_THAT(calls(), AllOf(Contains("workspace.moveKeyboardSelection 1"),
                               Contains("workspace.activateKeyboardSelection"),
                               Not(Contains("workspace.showBadges"))));
    auto moves = world.log->calls();

    // With Shift the window item moves; with Control it is no shortcut.
    holdOption();
    EXPECT_EQ(fate(keyDown(KeyCode::leftBracket, EventFlag::option | EventFlag::shift)),
              Kind::swallowedByHIDTap);
    EXPECT_EQ(fate(keyDown(KeyCode::leftBracket, EventFlag::option | EventFlag::control)),
              Kind::application);
    EXPECT_THAT(calls(), AllOf(Contains("workspace.moveCurrentWindowItem -1"),
                               Not(Contains("workspace.moveKeyboardSelection -1"))));
    releaseOption();
    calls();
}

TEST_F(BadgeLayerKeysTest, InScrollModeItNavigatesOnceAndEndsScrollMode) {
    enterScrollMode();
    holdOption();
    EXPECT_EQ(fate(keyDown(KeyCode::rightBracket, EventFlag::option)), Kind::swallowedByHIDTap);
    EXPECT_EQ(fate(keyRepeat(KeyCode::rightBracket, EventFlag::option)), Kind::swallowedByHIDTap);
    EXPECT_THAT(calls(), AllOf(Contains("scroll.deactivate"),
                               Contains("workspace.moveKeyboardSelection 1")));
    auto made = world.log->calls();
    EXPECT_EQ(std::count(made.begin(), made.end(), "workspace.moveKeyboardSelection 1"), 0);
}

TEST_F(BadgeLayerKeysTest, WithoutBarsAMoveOnlyClearsTheSelection) {
    writeRunModeMirror(runModeMirrorDockLauncher);
    holdOption();
    EXPECT_EQ(fate(keyDown(KeyCode::rightBracket, EventFlag::option)), Kind::application);
    monitor.elementHintState().withLock([](auto& fields) { fields.isScrollModeActiveFlag = true; });
    EXPECT_NE(fate(keyDown(KeyCode::rightBracket, EventFlag::option)), Kind::swallowedByHIDTap);
    EXPECT_THAT(calls(), Not(Contains("workspace.moveKeyboardSelection 1")));
}

TEST_F(BadgeLayerKeysTest, SpaceWithTheTriggerAloneTogglesTheLauncher) {
    holdOption();
    EXPECT_EQ(fate(keyDown(KeyCode::space, EventFlag::option)), Kind::swallowedByHIDTap);
    EXPECT_EQ(fate(keyRepeat(KeyCode::space, EventFlag::option)), Kind::swallowedByHIDTap);
    EXPECT_EQ(fate(keyUp(KeyCode::space, EventFlag::option)), Kind::swallowedByHIDTap);
    releaseOption();
    auto made = calls();
    EXPECT_EQ(std::count(made.begin(), made.end(), "launcher.toggle 2"), 1);
    EXPECT_THAT(made, Not(Contains("workspace.showBadges"))); // the Space made it no tap

    // Shift-Space passes, and its repeat with the bar badges up hides them.
    holdOption();
    monitor.setActiveBadgeContext(BadgeContext::workspace, std::nullopt);
    auto shifted = EventFlag::option | EventFlag::shift;
    EXPECT_EQ(fate(keyDown(KeyCode::space, shifted)), Kind::application);
    EXPECT_EQ(monitor.activeBadgeContext(), std::nullopt); // the key down ended them already
    monitor.setActiveBadgeContext(BadgeContext::workspace, std::nullopt);
    EXPECT_EQ(fate(keyRepeat(KeyCode::space, shifted)), Kind::application);
    EXPECT_EQ(monitor.activeBadgeContext(), std::nullopt);
    EXPECT_EQ(fate(keyUp(KeyCode::space, shifted)), Kind::application);
    releaseOption();
}

TEST_F(BadgeLayerKeysTest, APassedThroughSpaceInScrollMode) {
    // A Shift trigger, so that a Space passes without Control, Option or Command held.
    world.env.defaults().set(TarvelloSettingsKeys::badgeTriggerModifierKey,
                             std::string("leftOrRightShift"));
    world.env.defaults().set(TarvelloSettingsKeys::hintModeEnabled, false);
    send(key(EventType::flagsChanged, 56, EventFlag::shift));
    auto flags = EventFlag::shift | EventFlag::secondaryFunction;
    EXPECT_EQ(fate(keyDown(KeyCode::space, flags)), Kind::application);
    enterScrollMode();
    calls();
    EXPECT_EQ(fate(keyRepeat(KeyCode::space, flags)), Kind::application);
    EXPECT_THAT(calls(), ElementsAre("scroll.forgetPrefix"));
    EXPECT_EQ(fate(keyRepeat(KeyCode::space, flags | EventFlag::command)), Kind::application);
    EXPECT_THAT(calls(), ElementsAre("scroll.deactivate"));
}

TEST_F(BadgeLayerKeysTest, TheLauncherKeepsItsNavigationKeysWhileItsBadgesShow) {
    monitor.setActiveBadgeContext(BadgeContext::launcher, std::nullopt);
    EXPECT_EQ(fate(keyDown(KeyCode::digit2, EventFlag::command)), Kind::application);
    EXPECT_EQ(monitor.activeBadgeContext(), BadgeContext::launcher);
    // Command-3 is no Launcher key: a command key ends its badges and passes.
    EXPECT_EQ(fate(keyDown(KeyCode::digit3, EventFlag::command)), Kind::application);
    EXPECT_EQ(monitor.activeBadgeContext(), std::nullopt);
}

// One row per kind of key of the bar badges' context, with hint mode on.
TEST_F(BadgeLayerKeysTest, HintModeKeys) {
    struct Case {
        const char* name;
        platform::InputEvent event;
        Kind fate;
        std::vector<std::string> mainCalls; // each must appear
        std::optional<BadgeContext> contextAfter;
    };
    auto typed = [](std::uint16_t code, const char16_t* text, std::uint64_t flags = 0) {
        return keyDown(code, flags, text);
    };
    const Case cases[] = {
        {"Space", keyDown(KeyCode::space), Kind::application, {"tracker.refresh"}, std::nullopt},
        {"slash",
         typed(KeyCode::slash, u"/"),
         Kind::swallowedByHIDTap,
         {"search.activate"},
         std::nullopt},
        {"slash with Control",
         typed(KeyCode::slash, u"/", EventFlag::control),
         Kind::application,
         {"workspace.hideBadges reactivating"},
         std::nullopt},
        {"period",
         typed(KeyCode::period, u"."),
         Kind::swallowedByHIDTap,
         {"hint.rangeStatus"},
         BadgeContext::workspace},
        {"equals",
         typed(KeyCode::equal, u"="),
         Kind::swallowedByHIDTap,
         {"hint.stepRange 1"},
         BadgeContext::workspace},
        {"minus",
         typed(KeyCode::minus, u"-"),
         Kind::swallowedByHIDTap,
         {"hint.stepRange -1"},
         BadgeContext::workspace},
        {"hint letter",
         typed(KeyCode::d, u"d"),
         Kind::swallowedByHIDTap,
         {"hint.letter d 0"},
         BadgeContext::workspace},
        {"hint letter with Command",
         typed(KeyCode::d, u"d", EventFlag::command),
         Kind::swallowedByHIDTap,
         {"hint.letter d 1"},
         BadgeContext::workspace},
        {"Control-Return",
         keyDown(KeyCode::returnKey, EventFlag::control),
         Kind::swallowedByHIDTap,
         {"workspace.popUpBarMenu"},
         std::nullopt},
        {"Control-letter",
         typed(KeyCode::k, u"\x0B", EventFlag::control),
         Kind::swallowedByHIDTap,
         {"workspace.openItemMenu k"},
         std::nullopt},
        {"Return",
         keyDown(KeyCode::returnKey),
         Kind::swallowedByHIDTap,
         {"workspace.activateBadgeSelection"},
         std::nullopt},
        {"Tab",
         keyDown(KeyCode::tab),
         Kind::swallowedByHIDTap,
         {"workspace.expandSpaces"},
         BadgeContext::workspace},
        {"right key",
         keyDown(KeyCode::rightBracket),
         Kind::swallowedByHIDTap,
         {"workspace.moveBadgeSelection 1"},
         BadgeContext::workspace},
        {"Left arrow",
         keyDown(123),
         Kind::swallowedByHIDTap,
         {"workspace.moveBadgeSelection -1"},
         BadgeContext::workspace},
        {"badge label",
         typed(KeyCode::k, u"K"),
         Kind::swallowedByHIDTap,
         {"workspace.activateBadge k"},
         std::nullopt},
        {"Escape",
         keyDown(53),
         Kind::swallowedByHIDTap,
         {"workspace.hideBadges reactivating"},
         std::nullopt},
        {"other key",
         keyDown(122),
         Kind::swallowedByHIDTap,
         {"workspace.hideBadges reactivating"},
         std::nullopt},
    };
    for (const auto& test : cases) {
        monitor.elementHintState().withLock([](auto& fields) {
            fields.isHintActive = true;
            fields.hintFirstLetters = {'d'};
            fields.isHintAccumulating = false;
        });
        monitor.setActiveBadgeContext(BadgeContext::workspace, std::nullopt);
        calls();
        EXPECT_EQ(fate(test.event), test.fate) << test.name;
        auto made = calls();
        for (const auto& call : test.mainCalls) {
            EXPECT_THAT(made, Contains(call)) << test.name;
        }
        EXPECT_EQ(monitor.activeBadgeContext(), test.contextAfter) << test.name;
    }
    // A typed label swallows its key up too.
    monitor.setActiveBadgeContext(BadgeContext::workspace, std::nullopt);
    monitor.elementHintState().withLock([](auto& fields) {
        fields.isHintActive = true;
        fields.hintFirstLetters = {'d'};
    });
    EXPECT_EQ(fate(keyUp(KeyCode::d)), Kind::swallowedByHIDTap);
}

// The hint controller here never notes a first letter, as a busy main thread has not yet.
TEST_F(BadgeLayerKeysTest, ALabelsSecondLetterTypedBeforeTheFirstIsReadStaysWithTheHints) {
    monitor.elementHintState().withLock([](auto& fields) {
        fields.isHintActive = true;
        fields.hintFirstLetters = {'d'};
    });
    monitor.setActiveBadgeContext(BadgeContext::workspace, std::nullopt);
    calls();
    // A first letter's release does not claim the next key; its press does.
    EXPECT_EQ(fate(keyUp(KeyCode::d)), Kind::swallowedByHIDTap);
    EXPECT_FALSE(monitor.elementHintState().snapshot().isHintAccumulating);
    EXPECT_EQ(fate(keyDown(KeyCode::d, 0, u"d")), Kind::swallowedByHIDTap);
    // "k" begins no label but is the bar's own "K" badge.
    EXPECT_EQ(fate(keyDown(KeyCode::k, 0, u"k")), Kind::swallowedByHIDTap);
    EXPECT_THAT(calls(), AllOf(Contains("hint.letter d 0"), Contains("hint.letter k 0"),
                               Not(Contains("workspace.activateBadge k"))));
    EXPECT_EQ(monitor.activeBadgeContext(), BadgeContext::workspace);
}

TEST_F(BadgeLayerKeysTest, EscapeReturnsToScrollModeWhenBadgesCameFromIt) {
    monitor.setActiveBadgeContext(BadgeContext::workspace, frontmost);
    EXPECT_EQ(fate(keyDown(53)), Kind::swallowedByHIDTap);
    EXPECT_THAT(calls(),
                AllOf(Contains("workspace.hideBadges quiet"), Contains("scroll.activate 500")));
}

TEST_F(BadgeLayerKeysTest, ContextualControlKeys) {
    world.env.defaults().set(TarvelloSettingsKeys::hintModeEnabled, false);
    monitor.setAutomaticEntryAllowedForRun(false);
    // Control-Z passes while automatic entry is already off and scroll mode inactive.
    EXPECT_EQ(fate(keyDown(KeyCode::z, EventFlag::control)), Kind::application);
    // Control-I is swallowed and forces entry, the target reported first.
    EXPECT_EQ(fate(keyDown(KeyCode::i, EventFlag::control)), Kind::swallowedByAnnotatedTap);
    EXPECT_THAT(calls(), ElementsAre("tracker.target 500", "tracker.forcedEntry 500"));
    EXPECT_TRUE(monitor.automaticScrollEntryControlState().isAutomaticEntryAllowedForRun);
    EXPECT_EQ(fate(keyUp(KeyCode::i, EventFlag::control)), Kind::swallowedByAnnotatedTap);
    // Now Control-Z switches automatic entry off again.
    EXPECT_EQ(fate(keyDown(KeyCode::z, EventFlag::control)), Kind::swallowedByAnnotatedTap);
    EXPECT_THAT(calls(), Contains("tracker.availability off"));

    // A press recorded before an input-source switch is ignored.
    monitor.keyboardInputSourceDidChange("com.example.other");
    world.env.scheduler().runUntilIdle();
    auto controlI = keyDown(KeyCode::i, EventFlag::control);
    monitor.recordInitialKeyDown(controlI.timestamp, KeyCode::i, 40, false,
                                 monitor.eventTapLifecycleGeneration());
    monitor.keyboardInputSourceDidChange("com.example.third");
    world.env.scheduler().runUntilIdle();
    EXPECT_EQ(monitor.handleContextualTapEvent(EventType::keyDown, controlI,
                                               monitor.eventTapLifecycleGeneration()),
              &controlI);
}

TEST(TarvelloRecordedKeyTest, DisplayNames) {
    struct Case {
        std::uint16_t keyCode;
        std::optional<std::string> characters;
        const char* name;
    };
    const Case cases[] = {
        {76, std::nullopt, "Return"},
        {36, "\r", "Return"},
        {49, " ", "Space"},
        {123, std::nullopt, "Left Arrow"},
        {12, "q", "Q"},
        {50, "`", "`"},
        {71, "\x1B", "Esc"},
        {71, "\x01", "Key 71"},
        {71, std::nullopt, "Key 71"},
        {71, "", "Key 71"},
        {41, "ö", "Ö"},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(TarvelloRecordedKey::makeDisplayName(test.keyCode, test.characters), test.name)
            << test.keyCode;
    }
}

} // namespace
