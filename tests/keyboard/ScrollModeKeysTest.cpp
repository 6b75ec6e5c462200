#include "EventTapTestSupport.h"
#include "platform/sim/SimulatedInputSources.h"

#include <gmock/gmock.h>

using namespace tarvello;
using namespace tarvello::testing;
using platform::EventFate;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace KeyCode = platform::KeyCode;
namespace EventFlag = platform::EventFlag;

namespace {

class ScrollModeKeysTest : public EventTapTest {
protected:
    void SetUp() override {
        startTap();
        enterScrollMode();
    }
};

TEST_F(ScrollModeKeysTest, CommandCGoesToTheApplicationAndEndsScrollMode) {
    EXPECT_TRUE(send(keyDown(KeyCode::c, EventFlag::command, u"c")).reachedApplication());
    EXPECT_THAT(calls(), ElementsAre("scroll.deactivate"));
    EXPECT_TRUE(send(keyUp(KeyCode::c, EventFlag::command)).reachedApplication());
    EXPECT_THAT(calls(), IsEmpty());
}

TEST_F(ScrollModeKeysTest, SpaceGoesToTheApplicationAndForgetsAPendingG) {
    EXPECT_TRUE(send(keyDown(KeyCode::space, 0, u" ")).reachedApplication());
    EXPECT_THAT(calls(), ElementsAre("scroll.forgetPrefix"));
    EXPECT_TRUE(monitor.elementHintState().isScrollModeActive());
}

TEST_F(ScrollModeKeysTest, AHeldKeyIsTakenAndRepeats) {
    EXPECT_EQ(send(keyDown(KeyCode::j, 0, u"j")).kind, EventFate::Kind::swallowedByHIDTap);
    EXPECT_TRUE(monitor.elementHintState().snapshot().scrollModeOwnedKeyCodes.count(KeyCode::j));
    EXPECT_EQ(send(keyRepeat(KeyCode::j)).kind, EventFate::Kind::swallowedByHIDTap);
    EXPECT_EQ(send(keyRepeat(KeyCode::j)).kind, EventFate::Kind::swallowedByHIDTap);
    EXPECT_EQ(send(keyUp(KeyCode::j)).kind, EventFate::Kind::swallowedByHIDTap);
    EXPECT_THAT(calls(), ElementsAre("scroll.handleKey j 38", "scroll.handleKey j 38 repeat",
                                     "scroll.handleKey j 38 repeat", "scroll.releaseHeldKey 38"));
}

TEST_F(ScrollModeKeysTest, ShiftIsReportedAndDoesNotEndScrollMode) {
    EXPECT_EQ(send(keyDown(KeyCode::g, EventFlag::shift, u"G")).kind,
              EventFate::Kind::swallowedByHIDTap);
    EXPECT_THAT(calls(), ElementsAre("scroll.handleKey G 5 shift"));
}

TEST_F(ScrollModeKeysTest, CharactersComeFromTheEventElseTheLayoutElseTheANSITable) {
    // The event's own text wins.
    send(keyDown(KeyCode::a, 0, u"x"));
    // No text: the French layout types q on the a key.
    world.sim->simulatedInputSources().selectInputSource(
        platform::SimulatedInputSources::frenchIdentifier);
    world.env.scheduler().runUntilIdle();
    send(keyDown(KeyCode::a));
    // No layout: the US ANSI table.
    world.sim->simulatedInputSources().selectInputSource(std::nullopt);
    world.env.scheduler().runUntilIdle();
    send(keyDown(KeyCode::a));
    // A key the table does not know: no character, the key code alone.
    send(keyDown(KeyCode::leftArrow));
    EXPECT_THAT(calls(), ElementsAre("scroll.handleKey x 0", "scroll.handleKey q 0",
                                     "scroll.handleKey a 0", "scroll.handleKey none 123"));
}

TEST_F(ScrollModeKeysTest, TypedAndTranslatedCharacters) {
    auto event = keyDown(KeyCode::e, 0, u"é");
    EXPECT_EQ(GlobalKeyEventMonitor::typedCharacter(event), U'é');
    event.unicodeString = platform::KeyText::fromUTF16(u"ab");
    EXPECT_EQ(GlobalKeyEventMonitor::typedCharacter(event), std::nullopt);
    event.unicodeString = platform::KeyText::fromUTF16(u"\xD83D");
    EXPECT_EQ(GlobalKeyEventMonitor::typedCharacter(event), std::nullopt);
    auto french = platform::simulatedKeyboardLayout("french");
    EXPECT_EQ(GlobalKeyEventMonitor::translateKeyCode(*french, KeyCode::digit2), U'é');
    EXPECT_EQ(GlobalKeyEventMonitor::translateKeyCode(*french, KeyCode::leftShift), std::nullopt);
}

} // namespace
