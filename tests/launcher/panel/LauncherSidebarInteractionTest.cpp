#include "launcher/panel/LauncherSidebarInteraction.h"
#include "LauncherContentTestSupport.h"
#include "foundation/TarvelloPalette.h"
#include "launcher/panel/LauncherPanelController.h"
#include "launcher/panel/LauncherSidebarCell.h"
#include "platform/sim/SimulatedApplicationHandlers.h"
#include "storage/learning/LearningRecorderFixture.h"
#include "tracking/Applications.h"
#include "tracking/TrackingTestSupport.h"

#include <gmock/gmock.h>

namespace tarvello {
namespace {

using ::testing::ElementsAre;
using Row = LauncherSidebarRow;
using Kind = Row::Kind;

// Every call the sidebar hands on, as text.
class RecordingDelegate final : public LauncherPanelContentDelegate {
public:
    void openApplicationItem(const LauncherApplicationItem& item) override {
        calls.push_back("open " + item.name);
    }
    void openRecentItem(const LauncherRecentItem& item) override {
        calls.push_back("open " + item.title);
    }
    void performApplicationAction(LauncherSidebarApplicationAction action,
                                  const LauncherApplicationItem& item) override {
        calls.push_back(std::string(rawValue(action)) + " " + item.name);
    }
    void performFileAction(LauncherSidebarFileAction action,
                           const LauncherRecentItem& item) override {
        calls.push_back(std::string(rawValue(action)) + " " + item.title);
    }
    void openFileWithApplication(const LauncherRecentItem& item,
                                 const std::string& application) override {
        calls.push_back("open " + item.title + " with " + application);
    }
    void performGlobalSidebarAction(const LauncherGlobalSidebarAction& action) override {
        calls.push_back("global " + action.title());
    }
    void performMenuCommand(const LauncherAXMenuCommandItem& command,
                            const LauncherApplicationItem&) override {
        calls.push_back("command " + command.title);
    }
    void removeUserFolder(const LauncherGlobalSidebarAction& action) override {
        calls.push_back("remove " + action.title());
    }
    std::vector<std::string> calls;
};

LauncherAXMenuNode command(std::string title, bool enabled = true) {
    LauncherAXMenuNode node;
    node.id = "k::" + title;
    node.title = title;
    node.command = LauncherAXMenuCommandItem{node.id, {"k", title}, title, "", "", enabled};
    return node;
}

LauncherAXMenuNode submenu(std::string id, std::string title,
                           std::vector<LauncherAXMenuNode> children) {
    LauncherAXMenuNode node;
    node.id = std::move(id);
    node.title = std::move(title);
    node.children = std::move(children);
    return node;
}

// An editor that runs, with recent documents, over a recording host and delegate.
class LauncherSidebarInteractionTest : public testing::LearningRecorderFixture {
protected:
    LauncherSidebarInteractionTest() {
        editor.name = "Editor";
        editor.target = LauncherApplicationTarget::installedApplication(makeBundle("Editor.app"));
        editor.runningState = LauncherApplicationItem::RunningState::noWindows;
        model.setDelegate(delegate);
        model.applySnapshot({editor}, {note}, false);
        env.scheduler().runUntilIdle();
    }
    void selectEditor() {
        model.selectTab(LauncherContentTab::applications);
        model.selectEntry(LauncherGridEntry::application(editor), false);
        model.menuCommandsSelectionKey = editor.canonicalPath();
    }
    void selectNote() {
        model.selectTab(LauncherContentTab::files);
        model.selectEntry(LauncherGridEntry::recentItem(note), false);
    }
    std::vector<std::string> shown() const {
        std::vector<std::string> texts;
        for (const auto& row : model.cachedSidebarRows) {
            auto identity = row.identity();
            texts.push_back(identity.kind + ":" + identity.value);
        }
        return texts;
    }
    int rowOf(const std::string& kind, const std::string& value) const {
        const auto& rows = model.cachedSidebarRows;
        for (std::size_t index = 0; index < rows.size(); ++index) {
            if (rows[index].identity() == LauncherSidebarRowIdentity{kind, value}) {
                return static_cast<int>(index);
            }
        }
        return -1;
    }

    platform::ScopedDesktop installedDesktop{platform::SimulatedDesktop::make()};
    platform::ScopedServiceOverride<platform::ApplicationHandlers> installedHandlers{
        std::make_shared<platform::SimulatedApplicationHandlers>()};
    testing::ScopedTrackingModel tracking;
    platform::ScopedServiceOverride<Applications> installedApplications{
        std::make_shared<Applications>()};
    std::shared_ptr<testing::RecordingContentServices> services =
        std::make_shared<testing::RecordingContentServices>();
    LauncherPanelContentModel model{services};
    testing::RecordingContentHost host;
    LauncherSidebarInteraction sidebar{model, host};
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    LauncherApplicationItem editor;
    LauncherRecentItem note{"note.txt", "/tmp/note.txt"};
};

TEST_F(LauncherSidebarInteractionTest, AReloadKeepsTheSelectedRowByIdentityOnlyWithSidebarFocus) {
    selectEditor();
    sidebar.reloadSidebar();
    model.keyboardFocusArea = LauncherKeyboardFocusArea::sidebar;
    host.selectSidebarRow(rowOf("application-action", "quit"));
    const int before = *host.sidebarSelection;

    model.menuRootNodes = {submenu("file", "File", {command("Save")}), command("About")};
    sidebar.reloadSidebar();
    EXPECT_EQ(host.sidebarSelection, rowOf("application-action", "quit"));
    EXPECT_EQ(host.sidebarSelection, before) << "the menu rows come below the actions";
    EXPECT_FALSE(model.isReloadingCommandTable);

    host.sidebarSelection = rowOf("menu-node", "k::About");
    model.menuRootNodes.pop_back();
    sidebar.reloadSidebar();
    EXPECT_FALSE(host.sidebarSelection) << "a vanished row: nothing selected";

    model.keyboardFocusArea = LauncherKeyboardFocusArea::grid;
    host.sidebarSelection = 2;
    sidebar.reloadSidebar();
    EXPECT_EQ(host.sidebarSelection, 2) << "the grid's focus remembers nothing";
}

TEST_F(LauncherSidebarInteractionTest, RecentFilesOpenAndBackSelectsTheRowAgain) {
    selectEditor();
    model.applyResolvedApplicationRecentItems({note}, {note}, editor.canonicalPath());
    sidebar.reloadSidebar();
    ASSERT_TRUE(sidebar.activateSidebarRow(rowOf("application-recents", "")));
    EXPECT_EQ(host.sidebarSelection, 1) << "the first document, under Back";
    EXPECT_EQ(model.cachedSidebarRows[0].kind(), Kind::back);

    ASSERT_TRUE(sidebar.activateSidebarRow(1));
    EXPECT_THAT(delegate->calls,
                ElementsAre("open note.txt with " + editor.installedApplicationURL().value()));
    ASSERT_TRUE(sidebar.activateSidebarRow(0)); // Back
    EXPECT_EQ(host.sidebarSelection, rowOf("application-recents", ""));
    EXPECT_FALSE(sidebar.navigateSidebarBack()) << "nothing left to go back from";
}

TEST_F(LauncherSidebarInteractionTest, SubmenusOpenByTheirPlaceAtTheLevel) {
    selectEditor();
    model.menuRootNodes = {submenu("same", "Edit", {command("Copy")}),
                           submenu("same", "Edit again", {command("Paste")}),
                           command("Quit Editor", false)};
    sidebar.reloadSidebar();
    EXPECT_FALSE(sidebar.activateSidebarRow(rowOf("menu-node", "k::Quit Editor")))
        << "a disabled command";
    const int second = static_cast<int>(model.cachedSidebarRows.size()) - 2;
    ASSERT_TRUE(sidebar.activateSidebarRow(second));
    EXPECT_EQ(model.menuNavigationIndices, (std::vector<int>{0})) << "the first of equal ids";
    EXPECT_THAT(shown(), ElementsAre("back:Back|Back to top level", "menu-node:k::Copy"));
    ASSERT_TRUE(sidebar.activateSidebarRow(1));
    EXPECT_THAT(delegate->calls, ElementsAre("command Copy"));
    ASSERT_TRUE(sidebar.navigateSidebarBack());
    EXPECT_TRUE(model.menuNavigationIndices.empty());

    model.menuCommandsSelectionKey = "/Applications/Other.app";
    sidebar.reloadSidebar();
    EXPECT_EQ(rowOf("menu-node", "same"), -1) << "another application's tree is never shown";
}

TEST_F(LauncherSidebarInteractionTest, FileRowsActOnlyWhenEnabledAndDemoRunsNothing) {
    selectNote();
    sidebar.reloadSidebar();
    ASSERT_TRUE(sidebar.activateSidebarRow(rowOf("file-action", "copyPath")));
    EXPECT_THAT(delegate->calls, ElementsAre("copyPath note.txt"));
    EXPECT_FALSE(sidebar.activateSidebarRow(-1));
    EXPECT_FALSE(sidebar.activateSidebarRow(99));

    model.isShowingFileOpenWithOverflow = true;
    EXPECT_TRUE(sidebar.navigateSidebarBack()) << "a file selected: Back closes the overflow";
    EXPECT_FALSE(model.isShowingFileOpenWithOverflow);
    selectEditor();
    model.isShowingFileOpenWithOverflow = true;
    EXPECT_FALSE(sidebar.navigateSidebarBack()) << "no file: the overflow is not looked at";

    env.process().setArguments({"tarvello", "--tarvello-demo-mode"});
    selectNote();
    sidebar.reloadSidebar();
    delegate->calls.clear();
    EXPECT_TRUE(sidebar.activateSidebarRow(rowOf("file-action", "open")));
    EXPECT_TRUE(delegate->calls.empty());
}

TEST_F(LauncherSidebarInteractionTest, OnlyRecommendedCommandsAndFilesTabFoldersHaveMenus) {
    const auto folder = makeBundle("Work");
    model.cachedSidebarRows = {
        Row::globalAction(LauncherGlobalSidebarAction::userFolder(folder)),
        Row::globalAction(LauncherGlobalSidebarAction::quickAction(LauncherQuickAction::settings)),
        Row::recommendedCommand(*command("Save").command), Row::menuNode(command("Save"))};
    EXPECT_FALSE(sidebar.sidebarContextMenu(0)) << "applications tab";
    model.activeTab = LauncherContentTab::files;
    ASSERT_TRUE(sidebar.sidebarContextMenu(0));
    EXPECT_EQ(sidebar.sidebarContextMenu(0)->title(), "Remove from Sidebar");
    EXPECT_FALSE(sidebar.sidebarContextMenu(1));
    EXPECT_EQ(sidebar.sidebarContextMenu(2)->title(), "Remove from History");
    EXPECT_FALSE(sidebar.sidebarContextMenu(3));
    EXPECT_FALSE(sidebar.sidebarContextMenu(4));

    sidebar.performContextMenuItem(*sidebar.sidebarContextMenu(0));
    EXPECT_THAT(delegate->calls, ElementsAre("remove Work"));

    env.process().setArguments({"tarvello", "--tarvello-demo-mode"});
    EXPECT_FALSE(sidebar.sidebarContextMenu(2));
}

TEST_F(LauncherSidebarInteractionTest, RemovingFromHistoryDropsTheRecommendation) {
    selectEditor();
    auto save = command("Save");
    save.command->usageKey = {editor.canonicalPath(), "File > Save"};
    model.menuRootNodes = {submenu("file", "File", {save})};
    database->recordMenuCommandUsage(editor.canonicalPath(), "File > Save");
    sidebar.reloadSidebar();
    const int recommended = rowOf("recommended-command", "k::Save");
    ASSERT_GE(recommended, 0);
    sidebar.performContextMenuItem(*sidebar.sidebarContextMenu(recommended));
    EXPECT_EQ(rowOf("recommended-command", "k::Save"), -1);
    EXPECT_GE(rowOf("menu-node", "file"), 0) << "the menu row stays";
}

TEST(LauncherSidebarCellTest, HeightsWeightsAndToolTipsFollowTheRowKind) {
    auto header = makeLauncherSidebarCell(Row::sectionHeader("Open with"), "1");
    EXPECT_EQ(header.height, 24);
    EXPECT_FALSE(header.badgeText) << "a header is never badged";
    EXPECT_FALSE(header.isEnabled);
    EXPECT_EQ(header.titleWeight, LauncherSidebarTitleWeight::medium);
    EXPECT_EQ(makeLauncherSidebarCell(Row::back("Back", "A > B"), std::nullopt).height, 40);
    auto window = makeLauncherSidebarCell(Row::window({1, "Notes", "", "macwindow", {}}), "2");
    EXPECT_EQ(window.height, 34);
    EXPECT_EQ(window.badgeText, "2");
    EXPECT_EQ(window.toolTip, "Notes");
    auto minimised =
        makeLauncherSidebarCell(Row::window({1, "Notes", "Minimized", "macwindow", {}}), {});
    EXPECT_EQ(minimised.height, 44);
    EXPECT_EQ(minimised.toolTip, "Minimized > Notes");
    auto disabled =
        makeLauncherSidebarCell(Row::applicationAction({LauncherSidebarApplicationAction::quit,
                                                        "Quit", "⌘Q", "xmark.circle.fill", false}),
                                {});
    EXPECT_EQ(disabled.height, 34);
    EXPECT_FALSE(disabled.isEnabled);
    EXPECT_EQ(disabled.toolTip, "Ctrl+Q > Quit");
    auto addFolder =
        makeLauncherSidebarCell(Row::globalAction(LauncherGlobalSidebarAction::addFolder()), {});
    EXPECT_EQ(addFolder.leadingTint, TarvelloPalette::systemBlueTintColor());
    auto star = makeLauncherSidebarCell(Row::recommendedCommand(*command("Save").command), {});
    EXPECT_FALSE(star.toolTip) << "menu commands have the hover panel instead";
    EXPECT_EQ(star.leadingSymbol, "star.fill");
    auto more = makeLauncherSidebarCell(Row::fileOpenWithMore("More", "3 more apps"), {});
    EXPECT_TRUE(more.hasBlankLeadingImage);
    EXPECT_EQ(more.height, 44);
    auto leaf = makeLauncherSidebarCell(Row::menuNode(command("Copy")), {});
    EXPECT_FALSE(leaf.leadingSymbol);
    EXPECT_EQ(leaf.titleWeight, LauncherSidebarTitleWeight::regular);
    auto menu = makeLauncherSidebarCell(Row::menuNode(submenu("e", "Edit", {command("Copy")})), {});
    EXPECT_EQ(menu.leadingSymbol, "square.grid.2x2");
}

TEST(LauncherAddFolderPanelFrameTest, ThePanelStandsBesideTheLauncherInsideTheScreen) {
    const platform::ScreenRect visible{0, 0, 1440, 900};
    EXPECT_EQ(launcherAddFolderPanelFrame({0, 200, 554, 600}, visible),
              (platform::ScreenRect{647, 200, 700, 500}));
    auto narrow = launcherAddFolderPanelFrame({0, 200, 1100, 600}, visible);
    EXPECT_EQ(narrow.width, 480);
    EXPECT_LE(narrow.maxX(), visible.maxX() - 12) << "kept inside the visible frame";
    EXPECT_GE(narrow.minX(), visible.minX() + 12);
    auto low = launcherAddFolderPanelFrame({0, 0, 554, 300}, {0, 0, 1440, 400});
    EXPECT_EQ(low.y, 12);
}

} // namespace
} // namespace tarvello

namespace tarvello {
namespace {

using platform::KeyCode::downArrow;
using platform::KeyCode::upArrow;
namespace Flag = platform::ModifierFlag;

// Rows 0 a header, 1 and 2 actions, 3 a disabled action, 4 an action; or twelve plain rows.
class LauncherSidebarKeysTest : public ::testing::Test {
protected:
    LauncherSidebarKeysTest() { model.keyboardFocusArea = LauncherKeyboardFocusArea::sidebar; }
    static Row action(bool enabled) {
        return Row::applicationAction(
            {LauncherSidebarApplicationAction::open, "Open", "⌘O", "x", enabled});
    }
    void useMixedRows() {
        model.cachedSidebarRows = {Row::sectionHeader("H"), action(true), action(true),
                                   action(false), action(true)};
    }
    void useTwelveRows() {
        model.cachedSidebarRows.assign(12, action(true));
        world.host.visibleSidebarRows = {0, 1, 2, 3, 4};
    }
    bool press(platform::VirtualKeyCode code, platform::ModifierFlags flags = 0) {
        return sidebar.handleSidebarKeyDown(testing::key(code, flags));
    }

    testing::ContentWorld world;
    LauncherPanelContentModel& model = world.model;
    testing::RecordingContentHost& host = world.host;
    LauncherSidebarInteraction sidebar{model, host};
};

TEST_F(LauncherSidebarKeysTest, ArrowsStepThroughSelectableRowsWithoutWrapping) {
    useMixedRows();
    EXPECT_TRUE(press(downArrow));
    EXPECT_EQ(host.sidebarSelection, 1) << "nothing selected: the first";
    host.sidebarSelection.reset();
    EXPECT_TRUE(press(upArrow));
    EXPECT_EQ(host.sidebarSelection, 4) << "nothing selected: the last";
    host.sidebarSelection = 2;
    EXPECT_TRUE(press(downArrow, Flag::shift));
    EXPECT_EQ(host.sidebarSelection, 4) << "over the disabled row; Shift-Down is Down";
    EXPECT_TRUE(press(downArrow));
    EXPECT_EQ(host.sidebarSelection, 4);
    host.sidebarSelection = 1;
    EXPECT_TRUE(press(upArrow));
    EXPECT_EQ(host.sidebarSelection, 1);
    EXPECT_EQ(host.beeps, 0) << "the ends are silent";
    EXPECT_TRUE(press(downArrow, Flag::command));
    EXPECT_EQ(host.sidebarSelection, 4);
    EXPECT_TRUE(press(platform::KeyCode::p, Flag::control));
    EXPECT_EQ(host.sidebarSelection, 2);
    EXPECT_FALSE(press(platform::KeyCode::f, Flag::control)) << "Control-F goes on to the grid";
}

TEST_F(LauncherSidebarKeysTest, PagesMoveByTheVisibleSelectableRows) {
    useTwelveRows();
    host.sidebarSelection = 9;
    press(platform::KeyCode::pageDown);
    EXPECT_EQ(host.sidebarSelection, 11) << "clamped";
    press(platform::KeyCode::pageDown);
    EXPECT_EQ(host.beeps, 1);
    host.sidebarSelection = 2;
    press(platform::KeyCode::pageUp);
    EXPECT_EQ(host.sidebarSelection, 0);
    press(platform::KeyCode::pageUp);
    EXPECT_EQ(host.beeps, 2);
    host.sidebarSelection.reset();
    press(downArrow, Flag::option);
    EXPECT_EQ(host.sidebarSelection, 5) << "a full page from the first";
    model.isShowingQuickLookPreview = true;
    press(downArrow, Flag::option);
    EXPECT_EQ(host.sidebarSelection, 6) << "under a preview: a plain Down";
}

TEST_F(LauncherSidebarKeysTest, FocusMovesBetweenGridAndSidebar) {
    model.keyboardFocusArea = LauncherKeyboardFocusArea::grid;
    sidebar.focusSidebar();
    EXPECT_EQ(host.beeps, 1) << "an empty sidebar";
    EXPECT_EQ(model.keyboardFocusArea, LauncherKeyboardFocusArea::grid);
    model.cachedSidebarRows = {Row::sectionHeader("A"), Row::sectionHeader("B")};
    sidebar.focusSidebar();
    EXPECT_EQ(model.keyboardFocusArea, LauncherKeyboardFocusArea::sidebar);
    EXPECT_EQ(host.sidebarSelection, 0) << "headers only: row 0";
    EXPECT_TRUE(press(platform::KeyCode::b, Flag::control));
    EXPECT_EQ(model.keyboardFocusArea, LauncherKeyboardFocusArea::grid);
    EXPECT_FALSE(press(downArrow)) << "the grid has the keys";

    useMixedRows();
    model.keyboardFocusArea = LauncherKeyboardFocusArea::sidebar;
    host.sidebarSelection.reset();
    EXPECT_TRUE(press(platform::KeyCode::returnKey, Flag::command));
    EXPECT_EQ(host.beeps, 2) << "Return with nothing selected";
    EXPECT_FALSE(press(platform::KeyCode::deleteKey)) << "Delete at the top level";
    model.menuNavigationIndices = {0};
    EXPECT_TRUE(press(platform::KeyCode::deleteKey));
    EXPECT_TRUE(model.menuNavigationIndices.empty());
}

} // namespace
} // namespace tarvello
