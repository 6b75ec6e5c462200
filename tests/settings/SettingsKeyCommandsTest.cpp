#include "settings/SettingsKeyCommands.h"
#include "settings/KeyRecorder.h"

#include "platform/desktop/KeyCodes.h"
#include "platform/desktop/ModifierFlags.h"

#include <gtest/gtest.h>

using namespace tarvello;
namespace Flag = platform::ModifierFlag;
namespace Keys = SettingsKeyCommands;

namespace {

platform::KeyInput key(std::uint16_t code, platform::ModifierFlags flags, std::string text) {
    return {code, flags, std::move(text)};
}

constexpr std::uint16_t digitOne = 18;
constexpr std::uint16_t digitSix = 22;
constexpr std::uint16_t digitSeven = 26;

TEST(SettingsKeyCommandsTest, TabShortcutsNameOrStepThroughSixTabs) {
    auto commandShift = Flag::command | Flag::shift;
    struct Case {
        platform::KeyInput key;
        std::size_t selected;
        std::optional<std::size_t> target;
    };
    const Case cases[] = {
        {key(digitOne, Flag::command, "1"), 5, 0},
        {key(digitSix, Flag::command, "6"), 0, 5},
        {key(digitSeven, Flag::command, "7"), 0, std::nullopt},
        {key(platform::KeyCode::rightBracket, commandShift, "}"), 5, 0},
        {key(platform::KeyCode::leftBracket, commandShift, "{"), 0, 5},
        // A layout whose bracket keys type braces without Shift, at other places.
        {key(50, commandShift, "{"), 1, 0},
        {key(42, commandShift, "}"), 4, 5},
        {key(digitOne, Flag::command | Flag::option, "1"), 3, std::nullopt},
        {key(digitOne, Flag::command | Flag::control, "1"), 3, std::nullopt},
        {key(platform::KeyCode::rightBracket, Flag::command, "]"), 3, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Keys::tabShortcutTarget(c.key, c.selected, 6), c.target)
            << c.key.keyCode << " " << c.key.modifierFlags;
    }
}

TEST(SettingsKeyCommandsTest, TextFieldCommandsGoByKeyCodeAndCloseByCodeOrLetter) {
    struct Case {
        platform::KeyInput key;
        std::optional<StandardEditCommand> command;
    };
    // Key codes 0, 7, 8, 9 and 6 on a layout that types other letters there.
    const Case cases[] = {
        {key(0, Flag::command, "ф"), StandardEditCommand::selectAll},
        {key(7, Flag::command, "ч"), StandardEditCommand::cut},
        {key(8, Flag::command, "с"), StandardEditCommand::copy},
        {key(9, Flag::command, "м"), StandardEditCommand::paste},
        {key(6, Flag::command, "я"), StandardEditCommand::undo},
        {key(6, Flag::command | Flag::shift, "Я"), StandardEditCommand::redo},
        {key(1, Flag::command, "a"), std::nullopt},
        {key(0, Flag::command | Flag::option, "a"), std::nullopt},
        {key(7, Flag::command | Flag::shift, "X"), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Keys::fieldEditorCommand(c.key), c.command) << c.key.keyCode;
    }

    EXPECT_TRUE(Keys::isCloseWindowKey(key(platform::KeyCode::w, Flag::command, "ц")));
    EXPECT_TRUE(Keys::isCloseWindowKey(key(44, Flag::command, "W")));
    EXPECT_FALSE(
        Keys::isCloseWindowKey(key(platform::KeyCode::w, Flag::command | Flag::shift, "W")));
    EXPECT_FALSE(Keys::isCloseWindowKey(key(platform::KeyCode::w, Flag::none, "w")));
}

TEST(SettingsKeyCommandsTest, TheContentGrowsOnlyForGeneralWithItsTimingExpanded) {
    EXPECT_EQ(Keys::preferencesContentHeightFor(true, true), 562);
    EXPECT_EQ(Keys::preferencesContentHeightFor(true, false), 536);
    EXPECT_EQ(Keys::preferencesContentHeightFor(false, true), 536);
}

TEST(KeyRecorderTest, RecordsOneKeyAndEscapeOnlyEndsRecording) {
    KeyRecorder recorder;
    EXPECT_EQ(recorder.title(), "-");
    recorder.beginRecording();
    EXPECT_EQ(recorder.title(), "Press key");
    EXPECT_EQ(recorder.recordKey(KeyRecorder::escapeKeyCode, "\x1b"), std::nullopt);
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(recorder.title(), "-");

    recorder.beginRecording();
    auto recorded = recorder.recordKey(40, "k");
    ASSERT_TRUE(recorded);
    EXPECT_EQ(*recorded, (TarvelloRecordedKey{40, "K"}));
    EXPECT_EQ(recorder.title(), "K");
    recorder.beginRecording();
    recorder.endRecording();
    EXPECT_EQ(recorder.title(), "K");
}

} // namespace
