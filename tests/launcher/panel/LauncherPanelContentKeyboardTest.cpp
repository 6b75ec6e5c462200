#include "launcher/panel/LauncherPanelContentModel.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace tarvello {
namespace {

class RecordingServices final : public LauncherPanelContentServices {
public:
    bool searchFiles(const std::string&, FileDelivery, FileDelivery) override { return false; }
    void cancelFileSearch() override {}
    void refreshApplicationIndex(LauncherApplicationIndex::Completion) override {}
    void cancelApplicationIndexCompletions() override {}
    bool isDemoMode() const override { return demoMode; }
    void beep() override { ++beeps; }
    bool areLauncherBadgesVisible() const override { return badgesVisible; }
    void setLauncherBadgesVisible(bool visible) override { badgesVisible = visible; }
    void reevaluateAutomaticEntry() override { ++reevaluations; }

    bool demoMode = false;
    int beeps = 0;
    bool badgesVisible = false;
    int reevaluations = 0;
};

class RecordingDelegate final : public LauncherPanelContentDelegate {
public:
    void openApplicationItem(const LauncherApplicationItem& item) override {
        calls.push_back("open app " + item.name);
    }
    void openRecentItem(const LauncherRecentItem& item) override {
        calls.push_back("open file " + item.title);
    }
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

LauncherApplicationItem app(int number) {
    const auto name = "App " + std::string(1, static_cast<char>('a' + number / 26)) +
                      std::string(1, static_cast<char>('a' + number % 26));
    return {.name = name,
            .target =
                LauncherApplicationTarget::installedApplication("/nonexistent/" + name + ".app")};
}

class LauncherPanelContentKeyboardTest : public ::testing::Test {
protected:
    LauncherPanelContentKeyboardTest() {
        LauncherPanelContentModel::Hooks hooks;
        hooks.reloadSidebar = [this] { ++sidebarReloads; };
        hooks.restoreFirstResponder = [this] { ++focusRestores; };
        hooks.closeQuickLookPreview = [this] { ++previewCloses; };
        hooks.activateSidebarRow = [this](int row) {
            activatedRows.push_back(row);
            return true;
        };
        model.setHooks(std::move(hooks));
        model.setDelegate(delegate);
    }
    void show(int count) {
        std::vector<LauncherApplicationItem> apps;
        for (int index = 0; index < count; ++index)
            apps.push_back(app(index));
        model.prepareForPresentation();
        model.applySnapshot(apps, {}, true);
        env.scheduler().runUntilIdle(); // the applications are prepared off the main thread
    }
    void showFile() {
        model.activeTab = LauncherContentTab::files;
        model.prepareForPresentation();
        model.applySnapshot({}, {{.title = "Report", .url = "/d/report.txt"}}, true);
        model.selectSlot(0);
    }

    testing::TestEnvironment env;
    std::shared_ptr<RecordingServices> services = std::make_shared<RecordingServices>();
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    LauncherPanelContentModel model{services};
    int sidebarReloads = 0;
    int focusRestores = 0;
    int previewCloses = 0;
    std::vector<int> activatedRows;
};

TEST_F(LauncherPanelContentKeyboardTest, MovesStayOnThePageAndStopAtEmptyCells) {
    using enum LauncherGridMoveDirection;
    struct Case {
        std::optional<int> from;
        LauncherGridMoveDirection direction;
        std::optional<int> to;
    };
    // 22 entries: page 1 holds slots 20 and 21 in its first row.
    for (const auto& [from, direction, to] : std::vector<Case>{{std::nullopt, up, 19},
                                                               {std::nullopt, down, 0},
                                                               {std::nullopt, right, 0},
                                                               {3, right, 3},
                                                               {4, left, 4},
                                                               {5, up, 1},
                                                               {1, up, 1},
                                                               {17, down, 17},
                                                               {21, right, 21},
                                                               {20, down, 20},
                                                               {20, right, 21}}) {
        show(22);
        if (from)
            model.selectSlot(*from);
        model.moveGridSelection(direction);
        EXPECT_EQ(model.selectedSlotIndex(), to)
            << from.value_or(-1) << " " << static_cast<int>(direction);
    }
}

TEST_F(LauncherPanelContentKeyboardTest, SelectionOnAnotherPageIsIgnoredByMoves) {
    show(22);
    model.selectSlot(21);
    EXPECT_EQ(model.currentPage, 1);
    model.currentPage = 0;
    model.moveGridSelection(LauncherGridMoveDirection::up);
    EXPECT_EQ(model.selectedSlotIndex(), 19);
}

TEST_F(LauncherPanelContentKeyboardTest, ReturnOpensTheSelectionOrThePagesFirstEntry) {
    show(3);
    model.activateSelectedEntry();
    model.selectSlot(2);
    model.activateSelectedEntry();
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"open app App aa", "open app App ac"}));

    show(0);
    model.activateSelectedEntry();
    EXPECT_EQ(services->beeps, 1);

    services->demoMode = true;
    show(3);
    model.activateSelectedEntry();
    EXPECT_EQ(delegate->calls.size(), 2u);
    EXPECT_EQ(services->beeps, 1);
}

TEST_F(LauncherPanelContentKeyboardTest, ItemCommandsGoWhereTheEntryKindAllows) {
    using enum LauncherItemCommand;
    show(1);
    EXPECT_TRUE(model.performItemCommand(quit, false));
    EXPECT_EQ(services->beeps, 1) << "nothing selected";
    model.selectSlot(0);
    EXPECT_FALSE(model.performItemCommand(copyItem, true)) << "the search field copies";
    EXPECT_TRUE(model.performItemCommand(openInTerminal, false));
    EXPECT_TRUE(model.performItemCommand(quit, false));
    EXPECT_EQ(services->beeps, 2);

    showFile();
    EXPECT_TRUE(model.performItemCommand(toggleVisibility, false));
    EXPECT_TRUE(model.performItemCommand(copyPath, true));
    EXPECT_TRUE(model.performItemCommand(open, false));
    EXPECT_EQ(services->beeps, 3);
    EXPECT_EQ(delegate->calls,
              (std::vector<std::string>{"app 3 App aa", "file 7 Report", "open file Report"}))
        << "quit and copyPath as the sidebar's actions";

    model.isShowingQuickLookPreview = true;
    EXPECT_TRUE(model.performItemCommand(quickLook, false));
    EXPECT_TRUE(model.performItemCommand(showInfo, false));
    EXPECT_EQ(previewCloses, 1);
    EXPECT_EQ(services->beeps, 4);
}

TEST_F(LauncherPanelContentKeyboardTest, BadgeVisibilityChangesOnlyOnChange) {
    model.hideBadges();
    EXPECT_EQ(services->reevaluations, 0) << "nothing shown: nothing done";

    model.refreshForPresentation();
    model.refreshForPresentation();
    EXPECT_TRUE(services->badgesVisible);
    EXPECT_EQ(services->reevaluations, 1);
    EXPECT_EQ(focusRestores, 2);

    model.hideBadges();
    EXPECT_FALSE(services->badgesVisible);
    EXPECT_EQ(services->reevaluations, 2);
    EXPECT_FALSE(model.isBadgeModeActive());
}

TEST_F(LauncherPanelContentKeyboardTest, BadgeLettersSelectWithoutOpening) {
    show(3);
    model.refreshForPresentation();
    const auto entry = model.visibleEntries()[1];
    model.gridBadgeEntryByCharacter.emplace("f", entry);
    model.sidebarBadgeRowByCharacter.emplace("k", 4);
    const int restoresBefore = focusRestores;

    EXPECT_TRUE(model.activateBadge("F"));
    EXPECT_EQ(model.selectedEntryKey, entry.selectionKey());
    EXPECT_TRUE(delegate->calls.empty());
    EXPECT_EQ(focusRestores, restoresBefore);
    EXPECT_TRUE(model.activateBadge("k"));
    EXPECT_EQ(activatedRows, std::vector<int>{4});
    EXPECT_FALSE(model.activateBadge("z"));
}

TEST_F(LauncherPanelContentKeyboardTest, ShowPageRefusesWhatItCannotShow) {
    struct Case {
        int entries;
        int page;
        bool beep;
        bool changes;
    };
    for (const auto& [entries, page, beep, changes] : std::vector<Case>{{20, 1, true, false},
                                                                        {25, 0, true, false},
                                                                        {25, 0, false, false},
                                                                        {25, 2, true, false},
                                                                        {25, -1, true, false},
                                                                        {25, 1, true, true}}) {
        show(entries);
        model.selectSlot(3);
        const int beepsBefore = services->beeps;
        EXPECT_EQ(model.showPage(page, beep), changes) << entries << " " << page;
        EXPECT_EQ(services->beeps - beepsBefore, !changes && beep ? 1 : 0);
        EXPECT_EQ(model.currentPage, changes ? page : 0);
        EXPECT_EQ(model.selectedEntryKey.has_value(), !changes);
    }
}

} // namespace
} // namespace tarvello
