#include "platform/desktop/KeyCodes.h"
#include "workspace/WorkspaceTestSupport.h"

#include <gtest/gtest.h>

using namespace tarvello;
using namespace tarvello::platform;
using tarvello::testing::WorkspaceTestDesktop;

namespace {

using Item = TarvelloSelectableItemID;

WindowsViewItem windowItem(std::uint32_t windowID) {
    return {windowID, "w" + std::to_string(windowID), nullptr, false, false, std::nullopt};
}

// Bars on display 1 (left) and display 2 (right); a test may add display 3 below display 1.
class WorkspaceNavigationTest : public ::testing::Test, protected WorkspaceTestDesktop {
protected:
    WorkspaceNavigationTest() { startInBarMode(); }

    void fill(std::uint32_t displayID, std::vector<std::uint32_t> windows) {
        std::vector<WindowsViewItem> items;
        for (auto id : windows) {
            items.push_back(windowItem(id));
        }
        bar(displayID)->applyItems(1, {}, {}, std::move(items));
    }
    std::optional<Item> selected(std::uint32_t displayID) {
        return bar(displayID)->selectedItemID();
    }
};

TEST_F(WorkspaceNavigationTest, MovingPastTheLastItemEntersTheBarToTheRight) {
    fill(1, {101, 102});
    fill(2, {201, 202});
    workspace->keyboardSelectionDisplayID = 1;
    bar(1)->model->setSelectedItemID(Item::window(102));
    EXPECT_TRUE(workspace->moveKeyboardSelection(1));
    EXPECT_EQ(workspace->keyboardSelectionDisplayID, 2u);
    EXPECT_EQ(selected(1), std::nullopt);
    EXPECT_EQ(selected(2), Item::window(201));
    // Backwards past the first item of the right bar: the left bar's last item.
    EXPECT_TRUE(workspace->moveKeyboardSelection(-1));
    EXPECT_EQ(selected(1), Item::window(102));

    // Past the right bar's last item the selection comes round to the left bar.
    workspace->keyboardSelectionDisplayID = 2;
    bar(1)->clearItemSelection();
    bar(2)->model->setSelectedItemID(Item::window(202));
    EXPECT_TRUE(workspace->moveKeyboardSelection(1));
    EXPECT_EQ(selected(1), Item::window(101));

    EXPECT_TRUE(workspace->activateKeyboardSelection());
    EXPECT_EQ(bar(1)->activations, (std::vector<Item>{Item::window(101)}));
    EXPECT_EQ(workspace->keyboardSelectionDisplayID, std::nullopt);
    EXPECT_EQ(selected(1), std::nullopt);
}

TEST_F(WorkspaceNavigationTest, ABarWithNothingSelectableIsSkippedAndOneBarWraps) {
    fill(1, {101, 102});
    fill(2, {});
    workspace->keyboardSelectionDisplayID = 1;
    bar(1)->model->setSelectedItemID(Item::window(102));
    EXPECT_TRUE(workspace->moveKeyboardSelection(1));
    EXPECT_EQ(workspace->keyboardSelectionDisplayID, 1u);
    EXPECT_EQ(selected(1), Item::window(101));
    EXPECT_TRUE(bar(1)->isVisible);
}

TEST_F(WorkspaceNavigationTest, DisplaysAtTheSameLeftEdgeGoFromUpperToLower) {
    sim->addDisplay(DisplaySetup{.id = 3, .bounds = {0, 900, 1440, 900}, .spaces = {{.id = 31}}});
    env.scheduler().advance(0.4);
    env.scheduler().runUntilIdle();
    fill(1, {101});
    fill(2, {201});
    fill(3, {301});
    workspace->keyboardSelectionDisplayID = 1;
    bar(1)->model->setSelectedItemID(Item::window(101));
    EXPECT_TRUE(workspace->moveKeyboardSelection(1));
    EXPECT_EQ(workspace->keyboardSelectionDisplayID, 3u);
    EXPECT_TRUE(workspace->moveKeyboardSelection(1));
    EXPECT_EQ(workspace->keyboardSelectionDisplayID, 2u);
}

TEST_F(WorkspaceNavigationTest, NoNavigationScreenEndsNavigation) {
    fill(1, {});
    fill(2, {});
    bar(2)->model->setSelectedItemID(std::nullopt);
    workspace->keyboardSelectionDisplayID = 9;
    EXPECT_FALSE(workspace->moveKeyboardSelection(1));
    EXPECT_EQ(workspace->keyboardSelectionDisplayID, std::nullopt);
    EXPECT_FALSE(workspace->activateKeyboardSelection());
}

TEST_F(WorkspaceNavigationTest, CommandQIsRefusedWhereQuittingIsNotAllowed) {
    struct Case {
        const char* name;
        ModifierFlags flags;
        bool allowQuit;
        bool consulted;
    };
    const Case cases[] = {
        {"Command-Q", ModifierFlag::command, false, false},
        {"Command-Q with Caps Lock", ModifierFlag::command | ModifierFlag::capsLock, false, false},
        {"Command-Shift-Q", ModifierFlag::command | ModifierFlag::shift, false, true},
        {"Command-Q where quitting is allowed", ModifierFlag::command, true, true},
    };
    for (const auto& test : cases) {
        bar(2)->menuKeyEquivalents.clear();
        bool handled =
            workspace->performBarMenuKeyEquivalent(2, KeyCode::q, test.flags, test.allowQuit);
        EXPECT_EQ(handled, test.consulted) << test.name;
        EXPECT_EQ(bar(2)->menuKeyEquivalents.size(), test.consulted ? 1u : 0u) << test.name;
    }
    // Without the display's bar, the first bar by display identifier answers.
    EXPECT_TRUE(workspace->performBarMenuKeyEquivalent(7, KeyCode::q, ModifierFlag::command, true));
    EXPECT_EQ(bar(1)->menuKeyEquivalents.size(), 1u);
}

} // namespace
