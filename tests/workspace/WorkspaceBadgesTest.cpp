#include "foundation/TarvelloSettingsKeys.h"
#include "keyboard/GlobalKeyEventMonitor.h"
#include "workspace/WorkspaceTestSupport.h"

#include <gtest/gtest.h>

using namespace tarvello;
using namespace tarvello::platform;
using tarvello::testing::WorkspaceTestDesktop;

namespace {

using Item = TarvelloSelectableItemID;
using Labels = std::vector<std::pair<std::uint32_t, std::string>>;

WindowsViewItem windowItem(std::uint32_t windowID, bool focused = false) {
    return {windowID, "w" + std::to_string(windowID), nullptr, focused, false, std::nullopt};
}

TarvelloSpaceItem spaceItem(std::uint64_t space, std::optional<std::uint32_t> window) {
    return {space, nullptr, window, std::nullopt, false};
}

// Bars on display 1 and display 2, an application 700 frontmost.
class WorkspaceBadgesTest : public ::testing::Test, protected WorkspaceTestDesktop {
protected:
    WorkspaceBadgesTest() {
        startInBarMode();
        sim->launchApplication(ApplicationSetup{.processIdentifier = 700});
        sim->activateApplication(700);
        env.scheduler().runUntilIdle();
    }
    ~WorkspaceBadgesTest() { GlobalKeyEventMonitor::shared().setActiveBadgeContext({}, {}); }

    void fill(std::uint32_t displayID, std::vector<TarvelloSpaceItem> spaces,
              std::vector<WindowsViewItem> windows) {
        bar(displayID)->applyItems(1, std::move(spaces), {}, std::move(windows));
    }
    void setHintMode(bool enabled) {
        env.defaults().set(TarvelloSettingsKeys::hintModeEnabled, enabled);
    }
    int frontmost() {
        env.scheduler().runUntilIdle(); // the application comes forward in a later turn
        auto application = platform::Workspace::current().frontmostApplication();
        return application ? application->processIdentifier() : 0;
    }
};

TEST_F(WorkspaceBadgesTest, LabelsContinueFromBarToBarAndTheRestGoToHintMode) {
    setHintMode(true);
    fill(1, {spaceItem(1, 11), spaceItem(2, std::nullopt)}, {windowItem(101), windowItem(102)});
    std::vector<WindowsViewItem> many;
    for (std::uint32_t id = 201; id <= 230; ++id) {
        many.push_back(windowItem(id));
    }
    fill(2, {}, many);
    bar(1)->shownFeatureItems = {BarFeatureItem::performance, BarFeatureItem::clock};
    bar(2)->shownFeatureItems = {BarFeatureItem::stash, BarFeatureItem::performance,
                                 BarFeatureItem::clock};

    ASSERT_TRUE(workspace->showBadges());
    const auto& first = bar(1)->model->shortcutBadgeLabels;
    EXPECT_EQ(first.spaces, (Labels{{11, "a"}})); // the placeholder takes no letter
    EXPECT_EQ(first.windows, (Labels{{101, "b"}, {102, "c"}}));
    // The hidden Stash button uses up no digit.
    EXPECT_EQ(first.features,
              (std::vector<std::pair<BarFeatureItem, std::string>>{
                  {BarFeatureItem::performance, "1"}, {BarFeatureItem::clock, "2"}}));
    const auto& second = bar(2)->model->shortcutBadgeLabels;
    ASSERT_EQ(second.windows.size(), 23u); // "d" to "z"; seven windows go without
    EXPECT_EQ(second.windows.front(), (std::pair<std::uint32_t, std::string>{201, "d"}));
    EXPECT_EQ(second.windows.back(), (std::pair<std::uint32_t, std::string>{223, "z"}));
    EXPECT_EQ(second.features.front().second, "3");
    EXPECT_EQ(workspace->badgeOriginApplication.lock()->processIdentifier(), 700);

    env.scheduler().runUntilIdle();
    EXPECT_EQ(layers.count("hint.restoreDisplayRange 700"), 1u);
    EXPECT_EQ(layers.count("hint.activate "), 1u); // every letter is on a bar
    EXPECT_EQ(bar(1)->hintPromptRange, HintDisplayRange::standard);
    EXPECT_EQ(bar(2)->hintPromptRange, HintDisplayRange::standard);

    // Fewer items hand the unused letters to hint mode.
    fill(2, {}, {windowItem(201)});
    layers.clear();
    workspace->hideBadges(false);
    ASSERT_TRUE(workspace->showBadges());
    env.scheduler().runUntilIdle();
    EXPECT_EQ(layers.count("hint.activate efghijklmnopqrstuvwxyz"), 1u);
}

TEST_F(WorkspaceBadgesTest, DockLauncherOnlyNeedsHintMode) {
    workspace->setRunMode(TarvelloRunMode::dockLauncher);
    layers.clear();
    EXPECT_FALSE(workspace->showBadges());
    EXPECT_FALSE(workspace->areBadgesVisible);
    EXPECT_TRUE(workspace->badgeOriginApplication.expired());
    EXPECT_TRUE(layers.calls->empty());

    setHintMode(true);
    EXPECT_TRUE(workspace->showBadges());
    env.scheduler().runUntilIdle();
    EXPECT_EQ(layers.count("hint.activate abcdefghijklmnopqrstuvwxyz"), 1u);
}

TEST_F(WorkspaceBadgesTest, TheOriginIsTheFirstFrontmostApplicationAndNeverThisProgram) {
    ASSERT_TRUE(workspace->showBadges());
    sim->launchApplication(ApplicationSetup{.processIdentifier = 800});
    sim->activateApplication(800);
    env.scheduler().runUntilIdle();
    ASSERT_TRUE(workspace->showBadges()); // again: the first origin stays
    EXPECT_EQ(workspace->badgeOriginApplication.lock()->processIdentifier(), 700);
    workspace->hideBadges(true);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(frontmost(), 700);
    EXPECT_TRUE(workspace->badgeOriginApplication.expired());
    EXPECT_EQ(layers.count("hint.deactivate"), 1u);

    sim->launchApplication(
        ApplicationSetup{.processIdentifier = env.process().processIdentifier()});
    sim->activateApplication(env.process().processIdentifier());
    env.scheduler().runUntilIdle();
    ASSERT_TRUE(workspace->showBadges());
    EXPECT_TRUE(workspace->badgeOriginApplication.expired());
    workspace->hideBadges(true);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(frontmost(), env.process().processIdentifier());
}

TEST_F(WorkspaceBadgesTest, TypedLabelsOpenMenusOrActivateItems) {
    fill(1, {spaceItem(1, 11)}, {windowItem(101), windowItem(102)});
    fill(2, {}, {windowItem(201)});
    bar(2)->shownFeatureItems = {BarFeatureItem::clock};

    // A capital letter opens the context menu of the window labelled in lower case.
    ASSERT_TRUE(workspace->showBadges());
    EXPECT_TRUE(workspace->openContextMenuForBadgeLabel("C"));
    EXPECT_EQ(bar(1)->contextMenuWindowIDs, (std::vector<std::uint32_t>{102}));
    EXPECT_FALSE(workspace->areBadgesVisible);
    EXPECT_TRUE(bar(1)->model->shortcutBadgeLabels.empty());

    // Space buttons are not matched for a menu; an unknown label ends badge mode quietly.
    sim->launchApplication(ApplicationSetup{.processIdentifier = 800});
    ASSERT_TRUE(workspace->showBadges());
    sim->activateApplication(800);
    EXPECT_FALSE(workspace->openContextMenuForBadgeLabel("a"));
    EXPECT_FALSE(workspace->areBadgesVisible);
    EXPECT_EQ(frontmost(), 800);

    // Activation by label: windows, Space buttons and the trailing items alike.
    struct Case {
        const char* key;
        bool activated;
        std::function<bool()> check;
    };
    const Case cases[] = {
        {"a", true, [&] { return bar(1)->activations.back() == Item::space(11); }},
        {"B", true, [&] { return bar(1)->activations.back() == Item::window(101); }},
        {"d", true, [&] { return bar(2)->activations.back() == Item::window(201); }},
        {"1", true, [&] { return bar(2)->pressedFeatureItems.back() == BarFeatureItem::clock; }},
        {"q", false, [] { return true; }},
    };
    for (const auto& test : cases) {
        sim->activateApplication(700);
        ASSERT_TRUE(workspace->showBadges());
        sim->activateApplication(800);
        EXPECT_EQ(workspace->activateBadgeLabel(test.key), test.activated) << test.key;
        EXPECT_TRUE(test.check()) << test.key;
        EXPECT_FALSE(workspace->areBadgesVisible) << test.key;
        // Only a label that matched nothing brings the origin back.
        EXPECT_EQ(frontmost(), test.activated ? 800 : 700) << test.key;
    }
}

TEST_F(WorkspaceBadgesTest, ConfirmMoveAndToggleInBadgeMode) {
    // The badge keys act on the display that shows the focused window.
    auto focused = window(application(500, "Editor"), 22, {1}, 1);
    focused->isFocused = true;
    env.scheduler().runUntilIdle();
    fill(1, {spaceItem(1, 11), spaceItem(2, 12)}, {windowItem(21), windowItem(22, true)});
    fill(2, {}, {});
    EXPECT_FALSE(workspace->moveBadgeSelection(1));
    EXPECT_FALSE(workspace->toggleOtherSpacesFromBadges());

    ASSERT_TRUE(workspace->showBadges());
    EXPECT_TRUE(workspace->moveBadgeSelection(1)); // wraps past the focused last window
    EXPECT_EQ(bar(1)->selectedItemID(), Item::space(11));
    EXPECT_TRUE(workspace->moveBadgeSelection(-1));
    EXPECT_EQ(bar(1)->selectedItemID(), Item::window(22));
    sim->launchApplication(ApplicationSetup{.processIdentifier = 800});
    sim->activateApplication(800);
    workspace->activateBadgeSelection();
    EXPECT_EQ(bar(1)->activations, (std::vector<Item>{Item::window(22)}));
    EXPECT_FALSE(workspace->areBadgesVisible);
    EXPECT_EQ(bar(1)->selectedItemID(), std::nullopt);
    EXPECT_EQ(frontmost(), 800);

    sim->activateApplication(700);
    ASSERT_TRUE(workspace->showBadges());
    sim->activateApplication(800);
    workspace->activateBadgeSelection(); // nothing selected: back to the origin
    EXPECT_FALSE(workspace->areBadgesVisible);
    EXPECT_EQ(frontmost(), 700);

    // Toggling the other Spaces hands the labels out again.
    bar(1)->applyItems(1, {spaceItem(1, 11)}, {spaceItem(1, 11), spaceItem(3, 31)},
                       {windowItem(21, true)});
    ASSERT_TRUE(workspace->showBadges());
    EXPECT_TRUE(workspace->toggleOtherSpacesFromBadges());
    EXPECT_EQ(bar(1)->model->shortcutBadgeLabels.spaces, (Labels{{11, "a"}, {31, "b"}}));
    EXPECT_EQ(bar(1)->model->shortcutBadgeLabels.windows, (Labels{{21, "c"}}));
}

TEST_F(WorkspaceBadgesTest, LeavingBadgeModeClearsEveryBarAndTheWorkspaceContext) {
    fill(1, {}, {windowItem(101)});
    ASSERT_TRUE(workspace->showBadges());
    GlobalKeyEventMonitor::shared().setActiveBadgeContext(
        GlobalKeyEventMonitor::BadgeContext::workspace, 700);
    bar(1)->model->setSelectedItemID(Item::window(101));
    workspace->isScrollModeActionsVisible = true;
    bar(1)->presentHintPrompt(HintDisplayRange::expanded);
    workspace->hideBadges(false);
    EXPECT_EQ(GlobalKeyEventMonitor::shared().activeBadgeContext(), std::nullopt);
    EXPECT_EQ(bar(1)->selectedItemID(), std::nullopt);
    EXPECT_TRUE(bar(1)->model->shortcutBadgeLabels.empty());
    EXPECT_EQ(bar(1)->hintPromptRange, std::nullopt);
    EXPECT_FALSE(workspace->isScrollModeActionsVisible);
    EXPECT_EQ(layers.count("hint.deactivate"), 0u); // a task of its own
    env.scheduler().runUntilIdle();
    EXPECT_EQ(layers.count("hint.deactivate"), 1u);
}

TEST_F(WorkspaceBadgesTest, ControlReturnPopsUpTheMenuOfTheSelectedBar) {
    EXPECT_FALSE(workspace->popUpBarMenuFromBadges()); // no badges shown
    ASSERT_TRUE(workspace->showBadges());
    workspace->keyboardSelectionDisplayID = 2;
    EXPECT_TRUE(workspace->popUpBarMenuFromBadges());
    EXPECT_EQ(bar(2)->menuPopUps, 1u);
    EXPECT_EQ(bar(1)->menuPopUps, 0u);
    EXPECT_FALSE(workspace->areBadgesVisible);
}

} // namespace
