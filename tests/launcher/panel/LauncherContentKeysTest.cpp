#include "LauncherContentTestSupport.h"

#include <gtest/gtest.h>

namespace tarvello {
namespace {

using testing::key;
using Responder = testing::RecordingContentHost::Responder;
namespace K = platform::KeyCode;
namespace M = platform::ModifierFlag;

class LauncherContentKeysTest : public ::testing::Test {
protected:
    testing::ContentWorld world;
    LauncherContentInteraction& content = world.interaction;
};

TEST_F(LauncherContentKeysTest, PrintableKeysOpenTheSearchWithThemselves) {
    world.present(8);
    EXPECT_TRUE(content.handleKeyDown(key(K::a, M::shift, "A")));
    EXPECT_TRUE(world.model.isSearchPresented);
    EXPECT_EQ(world.host.fieldText, "A");
    EXPECT_TRUE(world.host.isSearchFieldFocused());

    struct Case {
        platform::VirtualKeyCode code;
        platform::ModifierFlags flags;
        const char* characters;
    };
    // Command, Option and Control turn keys into commands; white space and control characters
    // type nothing to search for.
    for (const auto& [code, flags, characters] : std::vector<Case>{{K::b, M::command, "b"},
                                                                   {K::b, M::option, "\u222B"},
                                                                   {K::b, M::control, "\x02"},
                                                                   {K::space, 0, " "},
                                                                   {K::returnKey, 0, "\r"},
                                                                   {K::tab, 0, "\t"}}) {
        testing::ContentWorld fresh;
        fresh.present(8);
        fresh.interaction.handleKeyDown(key(code, flags, characters));
        EXPECT_FALSE(fresh.model.isSearchPresented) << characters;
    }
}

TEST_F(LauncherContentKeysTest, ControlLettersMoveOnlyWithControlAloneAndArrowsIgnoreModifiers) {
    world.present(30);
    EXPECT_TRUE(content.handleKeyDown(key(K::f, M::control)));
    EXPECT_EQ(world.model.selectedSlotIndex(), 0);
    EXPECT_TRUE(content.handleKeyDown(key(K::f, M::control)));
    EXPECT_EQ(world.model.selectedSlotIndex(), 1);
    EXPECT_FALSE(content.handleKeyDown(key(K::f, M::control | M::shift)))
        << "falls through to the key table, which has no F";
    EXPECT_EQ(world.model.selectedSlotIndex(), 1);
    EXPECT_TRUE(content.handleKeyDown(key(K::leftArrow, M::control | M::function)));
    EXPECT_EQ(world.model.selectedSlotIndex(), 0);
    EXPECT_TRUE(content.handleKeyDown(key(K::e, M::control)));
    EXPECT_EQ(world.model.currentPage, 1);
    EXPECT_TRUE(content.handleKeyDown(key(K::pageDown, M::function)));
    EXPECT_EQ(world.services->beeps, 1) << "no page after the last";
}

TEST_F(LauncherContentKeysTest, EscapeClosesTheSearchThenThePreviewThenThePanel) {
    world.model.activeTab = LauncherContentTab::files;
    world.present(0, 3);
    content.showQuickLookPreview(testing::recentFile(0));
    world.model.isSearchPresented = true;
    content.escapeCascade();
    EXPECT_FALSE(world.model.isSearchPresented);
    EXPECT_TRUE(content.isShowingQuickLookPreview());
    EXPECT_TRUE(content.handleTextFieldCommand(platform::TextEditingCommand::cancelOperation));
    EXPECT_FALSE(content.isShowingQuickLookPreview());
    EXPECT_EQ(world.host.dismissals, 0);
    EXPECT_TRUE(content.handleKeyDown(key(K::escape, M::shift)));
    EXPECT_EQ(world.host.dismissals, 1);
}

TEST_F(LauncherContentKeysTest, TextFieldCommandsMoveTheGridAndTurnPagesWhereTheyCan) {
    world.present(30);
    using enum platform::TextEditingCommand;
    EXPECT_TRUE(content.handleTextFieldCommand(moveRight));
    EXPECT_EQ(world.model.selectedSlotIndex(), 0);
    EXPECT_FALSE(content.handleTextFieldCommand(moveToBeginningOfLine))
        << "page 0: the editor moves the caret to the line start";
    EXPECT_EQ(world.services->beeps, 1);
    EXPECT_TRUE(content.handleTextFieldCommand(moveToEndOfLine));
    EXPECT_EQ(world.model.currentPage, 1);
}

TEST_F(LauncherContentKeysTest, TabMovesFocusBetweenSidebarAndGrid) {
    world.present(4);
    content.handleKeyDown(key(K::tab));
    EXPECT_EQ(world.host.calls, std::vector<std::string>{"focus sidebar"});
    world.model.keyboardFocusArea = LauncherKeyboardFocusArea::sidebar;
    content.handleKeyDown(key(K::tab, M::shift));
    EXPECT_EQ(world.model.keyboardFocusArea, LauncherKeyboardFocusArea::grid);
    EXPECT_EQ(world.host.responder, Responder::content);
}

TEST_F(LauncherContentKeysTest, TheLockStartsOpenAtEachPresentationAndTogglesItsLook) {
    world.present(4);
    content.toggleLock();
    EXPECT_EQ(world.host.lock, launcherLockToggleAppearance(true));
    EXPECT_EQ(world.host.lock.toolTip, "Launcher stays open after actions \u2014 Ctrl+L to unlock");
    content.toggleLock();
    EXPECT_EQ(world.host.lock.accessibilityLabel, "Launcher unlocked");
    content.toggleLock();
    world.present(4);
    EXPECT_FALSE(world.model.isLocked);
    EXPECT_EQ(world.host.lock, launcherLockToggleAppearance(false));
}

} // namespace
} // namespace tarvello
