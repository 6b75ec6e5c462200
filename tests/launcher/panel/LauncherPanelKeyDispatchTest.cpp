#include "LauncherContentTestSupport.h"

#include "launcher/panel/LauncherPanelKeyDispatch.h"

#include <gtest/gtest.h>

namespace tarvello {
namespace {

using testing::key;
namespace K = platform::KeyCode;
namespace M = platform::ModifierFlag;

class RecordingPanel final : public LauncherPanelKeyTarget {
public:
    bool isPanelVisible() const override { return visible; }
    bool moveToNextDisplay() override {
        calls.push_back("move");
        return displays > 1;
    }
    bool openSettings() override {
        calls.push_back("settings");
        return visible;
    }
    bool forwardShortcutToBar(const LauncherKeyEvent& event) override {
        calls.push_back("bar " + std::to_string(event.keyCode));
        return barHandles;
    }
    bool visible = true;
    int displays = 1;
    bool barHandles = true;
    std::vector<std::string> calls;
};

class RecordingDelegate final : public LauncherPanelContentDelegate {
public:
    void openApplicationItem(const LauncherApplicationItem&) override {}
    void openRecentItem(const LauncherRecentItem&) override {}
    void performApplicationAction(LauncherSidebarApplicationAction action,
                                  const LauncherApplicationItem& item) override {
        calls.push_back("app " + std::to_string(static_cast<int>(action)) + " " + item.name);
    }
    void performFileAction(LauncherSidebarFileAction action,
                           const LauncherRecentItem& item) override {
        calls.push_back("file " + std::to_string(static_cast<int>(action)) + " " + item.title);
    }
    std::vector<std::string> calls;
};

class LauncherPanelKeyDispatchTest : public ::testing::Test {
protected:
    LauncherPanelKeyDispatchTest() { world.model.setDelegate(delegate); }

    bool press(platform::VirtualKeyCode code, platform::ModifierFlags flags = 0,
               std::string characters = {}) {
        return dispatchLauncherPanelKeyEvent(key(code, flags, std::move(characters)), panel,
                                             &world.interaction);
    }
    void showFiles(int count) {
        world.model.activeTab = LauncherContentTab::files;
        world.present(0, count);
    }

    testing::ContentWorld world;
    RecordingPanel panel;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(LauncherPanelKeyDispatchTest, PanelKeysAreTakenOnlyWhenThePanelActs) {
    world.present(4);
    EXPECT_FALSE(press(K::grave, M::command)) << "one display: the panel stays";
    panel.displays = 2;
    EXPECT_TRUE(press(K::grave, M::command));
    EXPECT_FALSE(press(K::grave, M::command | M::shift)) << "exact modifiers only";
    EXPECT_TRUE(press(K::comma, M::command));
    panel.visible = false;
    EXPECT_FALSE(press(K::comma, M::command));
    EXPECT_EQ(panel.calls, (std::vector<std::string>{"move", "move", "settings", "settings"}));
}

TEST_F(LauncherPanelKeyDispatchTest, CommandQGoesToTheBarUnlessAnEntryIsSelected) {
    world.present(4);
    EXPECT_TRUE(press(K::q, M::command));
    EXPECT_EQ(panel.calls, std::vector<std::string>{"bar 12"});
    EXPECT_TRUE(delegate->calls.empty());

    // The bar declines: the item command runs and beeps, with nothing selected.
    panel.barHandles = false;
    EXPECT_TRUE(press(K::q, M::command));
    EXPECT_EQ(world.services->beeps, 1);

    panel.calls.clear();
    world.model.selectSlot(1);
    EXPECT_TRUE(press(K::q, M::command));
    EXPECT_TRUE(panel.calls.empty()) << "a selected application is quit, not offered to the bar";
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"app 3 App 101"});
}

TEST_F(LauncherPanelKeyDispatchTest, CopyLeavesEditedTextToTheFieldButCopiesPathsAlways) {
    showFiles(2);
    world.model.selectSlot(0);
    world.host.responder = testing::RecordingContentHost::Responder::searchField;
    EXPECT_FALSE(press(K::c, M::command)) << "the field copies its own text";
    EXPECT_TRUE(press(K::c, M::command | M::option));
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"file 7 file100"});
    panel.visible = false;
    EXPECT_FALSE(press(K::c, M::command | M::option));
}

TEST_F(LauncherPanelKeyDispatchTest, TabKeysSwitchAndWrapButNeverReselectTheActiveTab) {
    showFiles(2);
    EXPECT_FALSE(press(K::digit2, M::command, "2")) << "files is active already";
    EXPECT_FALSE(press(K::digit3, M::command, "3")) << "there is no third tab";
    EXPECT_EQ(world.model.activeTab, LauncherContentTab::files);
    EXPECT_TRUE(press(K::rightBracket, M::command | M::shift, "}"));
    EXPECT_EQ(world.model.activeTab, LauncherContentTab::applications) << "wrapped around";
    EXPECT_EQ(world.host.segment, LauncherContentTab::applications);
    EXPECT_TRUE(press(K::digit2, M::command, "2"));
    EXPECT_EQ(world.model.activeTab, LauncherContentTab::files);
}

TEST_F(LauncherPanelKeyDispatchTest, SidebarKeysActOnlyWithFocusInTheSidebar) {
    world.present(4);
    EXPECT_FALSE(press(K::downArrow, M::option | M::function)) << "focus in the grid";
    world.model.keyboardFocusArea = LauncherKeyboardFocusArea::sidebar;
    EXPECT_TRUE(press(K::downArrow, M::option | M::function));
    EXPECT_TRUE(press(K::upArrow, M::command | M::function));
    EXPECT_EQ(world.host.calls, (std::vector<std::string>{"sidebar step 1", "sidebar first row"}));

    world.host.calls.clear();
    EXPECT_TRUE(press(K::deleteKey));
    world.model.isSearchPresented = true;
    EXPECT_FALSE(press(K::deleteKey)) << "the search field deletes";
    EXPECT_FALSE(press(K::downArrow, M::option | M::function)) << "search is presented";
    EXPECT_EQ(world.host.calls, std::vector<std::string>{"sidebar back"});
}

TEST_F(LauncherPanelKeyDispatchTest, CommandFOpensSearchOrRefocusesItLeavingBadgeModeEachTime) {
    world.present(4);
    world.model.refreshForPresentation();
    ASSERT_TRUE(world.model.isBadgeModeActive());
    EXPECT_TRUE(press(K::f, M::command));
    EXPECT_TRUE(world.model.isSearchPresented);
    EXPECT_FALSE(world.model.isBadgeModeActive());
    EXPECT_TRUE(world.host.chrome.isSearchRowShown);
    EXPECT_TRUE(world.host.isSearchFieldFocused());

    world.host.responder = testing::RecordingContentHost::Responder::content;
    world.model.refreshForPresentation();
    EXPECT_TRUE(press(K::f, M::command));
    EXPECT_TRUE(world.host.isSearchFieldFocused());
    EXPECT_FALSE(world.model.isBadgeModeActive());
    EXPECT_FALSE(press(K::f, M::command | M::shift)) << "exact modifiers only";
}

TEST_F(LauncherPanelKeyDispatchTest, LockAndPagesFollowCommandKeysEvenUnderAPreview) {
    world.present(30);
    EXPECT_TRUE(press(K::rightArrow, M::command | M::function));
    EXPECT_EQ(world.model.currentPage, 1);
    EXPECT_FALSE(press(K::rightArrow, M::command | M::function)) << "the last page";
    EXPECT_EQ(world.services->beeps, 1);
    EXPECT_FALSE(press(K::leftArrow, M::command | M::control | M::function));

    world.interaction.showQuickLookPreview(testing::recentFile(1));
    EXPECT_TRUE(press(K::l, M::command));
    EXPECT_TRUE(world.model.isLocked);
    EXPECT_EQ(world.host.lock.symbolName, "lock.fill");
    EXPECT_TRUE(press(K::l, M::command));
    EXPECT_FALSE(world.model.isLocked);
    EXPECT_FALSE(press(K::l, M::command | M::option));
}

TEST_F(LauncherPanelKeyDispatchTest, WithoutContentOnlyThePanelsOwnKeysAct) {
    panel.displays = 2;
    EXPECT_TRUE(dispatchLauncherPanelKeyEvent(key(K::grave, M::command), panel, nullptr));
    EXPECT_FALSE(dispatchLauncherPanelKeyEvent(key(K::l, M::command), panel, nullptr));
    EXPECT_TRUE(dispatchLauncherPanelKeyEvent(key(K::o, M::command), panel, nullptr));
    panel.barHandles = false;
    EXPECT_FALSE(dispatchLauncherPanelKeyEvent(key(K::o, M::command), panel, nullptr));
}

} // namespace
} // namespace tarvello
