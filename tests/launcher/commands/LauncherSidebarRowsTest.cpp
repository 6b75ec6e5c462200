#include "launcher/commands/LauncherSidebarRows.h"

#include "platform/core/ServiceSlot.h"
#include "platform/sim/SimulatedApplicationHandlers.h"
#include "platform/sim/SimulatedDesktop.h"
#include "storage/learning/LearningRecorderFixture.h"
#include "tracking/Applications.h"
#include "tracking/TrackingTestSupport.h"

#include <gmock/gmock.h>

namespace tarvello {
namespace {

using ::testing::ElementsAre;
using Row = LauncherSidebarRow;
using Kind = Row::Kind;

// "kind:value" of each row, the way a test reads a sidebar.
std::vector<std::string> shown(const std::vector<Row>& rows) {
    std::vector<std::string> texts;
    for (const auto& row : rows) {
        auto identity = row.identity();
        texts.push_back(identity.value.empty() ? identity.kind
                                               : identity.kind + ":" + identity.value);
    }
    return texts;
}

LauncherAXMenuNode node(std::string title, std::vector<LauncherAXMenuNode> children = {}) {
    LauncherAXMenuNode made;
    made.id = title;
    made.title = title;
    made.children = std::move(children);
    return made;
}

class LauncherSidebarRowsTest : public testing::LearningRecorderFixture {
protected:
    LauncherSidebarRowsTest() {
        editor.name = "Editor";
        editor.target = LauncherApplicationTarget::installedApplication(makeBundle("Editor.app"));
        editor.bundleIdentifier = "co.editor";
        editor.runningState = LauncherApplicationItem::RunningState::noWindows;
        const std::string files = "/usr/share/applications/org.example.Files.desktop";
        handlers->setHandlersForContentType("public.folder", {{files}, files});
        handlers->setApplicationInformation(files, {{"CFBundleDisplayName", "Files"}});
    }
    // `count` applications that open text files.
    void offerApplications(int count) {
        std::vector<std::string> paths;
        for (int index = 0; index < count; ++index) {
            paths.push_back(makeBundle("App" + std::to_string(index) + ".app"));
        }
        handlers->setHandlersForExtension("txt", {.applications = paths});
    }
    std::vector<Row> fileRows(bool overflow) {
        return buildLauncherSidebarRows(LauncherContentTab::applications, std::nullopt, note, {},
                                        {}, {}, {}, false, overflow);
    }
    std::vector<Row> applicationRows(const std::vector<LauncherRecentItem>& documents,
                                     const std::vector<LauncherAXMenuNode>& roots = {},
                                     const std::vector<int>& navigation = {},
                                     bool showingRecents = false) {
        return buildLauncherSidebarRows(LauncherContentTab::applications, editor, std::nullopt,
                                        documents, {}, roots, navigation, showingRecents, false);
    }
    static std::vector<LauncherRecentItem> documents(int count) {
        std::vector<LauncherRecentItem> made;
        for (int index = 0; index < count; ++index) {
            made.push_back({"d" + std::to_string(index), "/tmp/d" + std::to_string(index)});
        }
        return made;
    }
    static long countOf(const std::vector<Row>& rows, Kind kind) {
        return std::count_if(rows.begin(), rows.end(),
                             [kind](const Row& row) { return row.kind() == kind; });
    }

    LauncherApplicationItem editor;
    LauncherRecentItem note{"note.txt", "/tmp/note.txt"};
    std::shared_ptr<platform::SimulatedApplicationHandlers> handlers =
        std::make_shared<platform::SimulatedApplicationHandlers>();
    platform::ScopedServiceOverride<platform::ApplicationHandlers> installedHandlers{handlers};
    std::shared_ptr<platform::SimulatedDesktop> desktop = platform::SimulatedDesktop::make();
    platform::ScopedDesktop installedDesktop{desktop};
    testing::ScopedTrackingModel model;
    platform::ScopedServiceOverride<Applications> installedApplications{
        std::make_shared<Applications>()};
};

TEST_F(LauncherSidebarRowsTest, ASelectedFileWinsAndItsOpenWithListOverflows) {
    offerApplications(9);
    auto both = buildLauncherSidebarRows(LauncherContentTab::applications, editor, note, {}, {}, {},
                                         {}, false, false);
    EXPECT_EQ(both.front().kind(), Kind::fileAction) << "the file view";

    auto rows = fileRows(false);
    EXPECT_EQ(countOf(rows, Kind::fileAction), 8);
    EXPECT_EQ(countOf(rows, Kind::fileOpenWith), 8);
    EXPECT_EQ(rows[8], Row::sectionHeader("Open with"));
    EXPECT_EQ(rows.back(), Row::fileOpenWithMore("More", "1 more apps"));

    auto overflow = fileRows(true);
    ASSERT_EQ(overflow.size(), 2u);
    EXPECT_EQ(overflow[0], Row::back("Back", "Open with"));
    EXPECT_EQ(overflow[1].kind(), Kind::fileOpenWith);
}

TEST_F(LauncherSidebarRowsTest, EightCandidatesNeverOverflowAndNoneShowNoHeader) {
    offerApplications(8);
    auto rows = fileRows(true);
    EXPECT_EQ(countOf(rows, Kind::fileOpenWith), 8);
    EXPECT_EQ(countOf(rows, Kind::fileOpenWithMore), 0);
    EXPECT_EQ(countOf(rows, Kind::back), 0);

    offerApplications(0);
    rows = fileRows(false);
    EXPECT_EQ(rows.size(), 8u);
    EXPECT_EQ(countOf(rows, Kind::sectionHeader), 0);
}

TEST_F(LauncherSidebarRowsTest, TheTopLevelListsActionsDocumentsAndTheMenuBar) {
    auto roots = std::vector{node("File", {node("Save")}), node("About")};
    auto rows = applicationRows(documents(25), roots);
    EXPECT_THAT(shown(rows),
                ElementsAre("application-action:open", "application-action:revealInFinder",
                            "application-action:toggleVisibility", "application-action:quit",
                            "application-recents", "menu-node:File", "menu-node:About"));
    EXPECT_EQ(rows[4].as<Row::ApplicationRecentFiles>()->items.size(), 20u);

    auto opened = applicationRows(documents(25), roots, {}, true);
    EXPECT_EQ(opened.size(), 21u);
    EXPECT_EQ(opened[0], Row::back("Back", "Editor"));
    EXPECT_EQ(countOf(opened, Kind::applicationRecentItem), 20);

    EXPECT_EQ(applicationRows({}, roots, {}, true), applicationRows({}, roots))
        << "the opened list without documents is the ordinary view";

    editor.target = LauncherApplicationTarget::bundlelessWine({42, 1, 2, "/wine/game.exe"});
    EXPECT_EQ(countOf(applicationRows(documents(3)), Kind::applicationRecentFiles), 0);
}

TEST_F(LauncherSidebarRowsTest, MenuNavigationOpensLevelsAndVoidsOnAnyBadIndex) {
    auto roots = std::vector{node("A", {node("B", {node("C", {node("Leaf")})}), node("Other")})};
    auto topLevel = applicationRows({}, roots);
    for (const auto& navigation : std::vector<std::vector<int>>{{1}, {-1}, {0, 2}, {0, 0, 5}}) {
        EXPECT_EQ(applicationRows({}, roots, navigation), topLevel) << navigation.size();
    }
    EXPECT_THAT(shown(applicationRows({}, roots, {0})),
                ElementsAre("back:Back|Back to top level", "menu-node:B", "menu-node:Other"));
    EXPECT_THAT(shown(applicationRows({}, roots, {0, 0, 0})),
                ElementsAre("back:Back|A > B", "menu-node:Leaf"));
    EXPECT_THAT(shown(applicationRows({}, roots, {0, 1, 3})),
                ElementsAre("back:Back|Back to top level", "menu-node:B", "menu-node:Other"))
        << "an index at a command stops there";
    EXPECT_EQ(resolveMenuNavigation(roots, {0, 0}).path, (std::vector<std::string>{"A", "B"}));
}

TEST_F(LauncherSidebarRowsTest, DemoModeShowsActionsAndDocumentsOnly) {
    env.process().setArguments({"tarvello", "--tarvello-demo-mode"});
    auto rows = applicationRows(documents(2), {node("File", {node("Save")})});
    EXPECT_THAT(shown(rows),
                ElementsAre("application-action:open", "application-action:revealInFinder",
                            "application-action:toggleVisibility", "application-action:quit",
                            "application-recents"));
    EXPECT_THAT(shown(buildLauncherSidebarRows(LauncherContentTab::files, std::nullopt,
                                               std::nullopt, {}, {}, {}, {}, false, false)),
                ElementsAre("section:Locations", "demo-folder:Product Assets",
                            "demo-folder:Release Kit", "demo-folder:Screenshots",
                            "demo-folder:Press Notes"));
}

} // namespace
} // namespace tarvello
