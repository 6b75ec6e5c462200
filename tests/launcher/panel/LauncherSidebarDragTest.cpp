#include "launcher/panel/LauncherSidebarDrag.h"
#include "LauncherContentTestSupport.h"
#include "launcher/commands/LauncherGlobalSidebarEntries.h"
#include "platform/core/UserDefaults.h"

#include <gtest/gtest.h>

namespace tarvello {
namespace {

using Row = LauncherSidebarRow;
using Action = LauncherGlobalSidebarAction;

// The files tab: 0 the header, 1-3 quick actions, 4-6 the folders A, B, C, 7 "Add Folder...".
class LauncherSidebarDragTest : public ::testing::Test {
protected:
    LauncherSidebarDragTest() {
        model.activeTab = LauncherContentTab::files;
        model.cachedSidebarRows = {
            Row::sectionHeader("Locations"),
            Row::globalAction(Action::quickAction(LauncherQuickAction::systemApplicationsFolder)),
            Row::globalAction(Action::quickAction(LauncherQuickAction::userApplicationsFolder)),
            Row::globalAction(Action::quickAction(LauncherQuickAction::settings)),
            Row::globalAction(Action::userFolder("/home/me/A")),
            Row::globalAction(Action::userFolder("/home/me/B")),
            Row::globalAction(Action::userFolder("/home/me/C")),
            Row::globalAction(Action::addFolder()),
        };
    }
    std::optional<std::vector<std::string>> storedOrder() const {
        return platform::UserDefaults::standard().stringArray(launcherFileTabSidebarOrderKey);
    }
    static std::vector<std::string> order(std::initializer_list<const char*> names) {
        std::vector<std::string> keys;
        for (const auto* name : names) {
            keys.push_back(std::string("path:/home/me/") + name);
        }
        return keys;
    }

    testing::ContentWorld world;
    LauncherPanelContentModel& model = world.model;
    int reloads = 0;
    LauncherSidebarDrag drag{model, [this] { ++reloads; }};
};

TEST_F(LauncherSidebarDragTest, FoldersMoveAmongThemselvesAndTheOrderIsStored) {
    EXPECT_EQ(drag.userFolderDropLimit(), 7);
    struct Case {
        int source;
        int drop;
        std::vector<std::string> stored;
    };
    const std::vector<Case> cases{
        {5, 7, order({"A", "C", "B"})},  // B below C
        {6, 4, order({"C", "A", "B"})},  // C above A
        {5, 1, order({"B", "A", "C"})},  // above a quick action: first among the folders
        {4, 99, order({"B", "C", "A"})}, // past the limit: clamped to it
        {4, -3, {}},                     // clamped to 0: A stays first among the folders
    };
    for (const auto& c : cases) {
        platform::UserDefaults::standard().removeObject(launcherFileTabSidebarOrderKey);
        const bool moved = drag.moveUserFolderRow(c.source, c.drop);
        EXPECT_EQ(moved, true) << c.source << " to " << c.drop;
        if (!c.stored.empty()) {
            EXPECT_EQ(storedOrder(), c.stored) << c.source << " to " << c.drop;
        }
    }
    EXPECT_EQ(reloads, 5);
    EXPECT_EQ(storedOrder(), order({"A", "B", "C"}));
}

TEST_F(LauncherSidebarDragTest, ADropWhereTheFolderAlreadyIsOrOfAnotherRowChangesNothing) {
    EXPECT_FALSE(drag.moveUserFolderRow(5, 5));
    EXPECT_FALSE(drag.moveUserFolderRow(5, 6));
    EXPECT_FALSE(drag.moveUserFolderRow(2, 7)) << "a quick action is not reordered";
    EXPECT_FALSE(storedOrder());
    EXPECT_EQ(reloads, 0);
}

TEST_F(LauncherSidebarDragTest, DropsTakeOnlyAStrictReorderStringBetweenRows) {
    EXPECT_TRUE(drag.validateDrop("5", true, 7));
    EXPECT_FALSE(drag.validateDrop("5", true, 8)) << "below the last folder's gap";
    EXPECT_FALSE(drag.validateDrop("5", false, 6)) << "onto a row";
    EXPECT_FALSE(drag.validateDrop(std::nullopt, true, 6)) << "files from elsewhere";
    for (const char* refused : {"", "x3", "3 ", " 3", "+-3", "3.0", "99999999999999999999"}) {
        EXPECT_FALSE(parseLauncherSidebarReorderRow(refused)) << '"' << refused << '"';
        EXPECT_FALSE(drag.acceptDrop(std::string(refused), 7));
    }
    EXPECT_EQ(parseLauncherSidebarReorderRow("+3"), 3);
    EXPECT_EQ(parseLauncherSidebarReorderRow("-2"), -2);
    EXPECT_TRUE(drag.acceptDrop("+5", 7));
    EXPECT_EQ(storedOrder(), order({"A", "C", "B"}));

    // The rows moved during the drag: row 5 is no longer a folder.
    model.cachedSidebarRows.erase(model.cachedSidebarRows.begin() + 1,
                                  model.cachedSidebarRows.begin() + 3);
    EXPECT_FALSE(drag.acceptDrop("6", 4));
}

TEST_F(LauncherSidebarDragTest, RowsThatStandForFilesDragThemOut) {
    const auto item = drag.pasteboardItemForRow(4);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->string(launcherSidebarReorderPasteboardType), "4");
    EXPECT_EQ(item->string(platform::PasteboardTypes::fileURL), "file:///home/me/A");
    const auto applications = drag.pasteboardItemForRow(1);
    ASSERT_TRUE(applications);
    EXPECT_EQ(applications->string(platform::PasteboardTypes::fileURL), "file:///usr/share/applications");
    EXPECT_FALSE(applications->string(launcherSidebarReorderPasteboardType));
    EXPECT_FALSE(drag.pasteboardItemForRow(3)) << "Settings is no file";
    EXPECT_FALSE(drag.pasteboardItemForRow(0));
    EXPECT_FALSE(drag.pasteboardItemForRow(7));

    auto recent = [](std::string path) {
        return Row::applicationRecentItem({LauncherRecentItem{"x", path}, "x", "", true});
    };
    model.activeTab = LauncherContentTab::applications;
    model.cachedSidebarRows = {recent("/home/me/Tool.app"), recent("/home/me/Game.xcodeproj"),
                               Row::globalAction(Action::userFolder("/home/me/A"))};
    EXPECT_FALSE(drag.pasteboardItemForRow(0)) << "applications never leave the panel";
    EXPECT_TRUE(drag.pasteboardItemForRow(1)) << "project packages do";
    EXPECT_FALSE(drag.pasteboardItemForRow(2)->string(launcherSidebarReorderPasteboardType))
        << "no reordering on the applications tab";
    EXPECT_EQ(drag.userFolderDropLimit(), -1);
    EXPECT_FALSE(drag.validateDrop("2", true, 0));
}

TEST_F(LauncherSidebarDragTest, DemoModeDragsNothing) {
    world.env.process().setArguments({"tarvello", "--tarvello-demo-mode"});
    EXPECT_FALSE(drag.pasteboardItemForRow(4));
    EXPECT_FALSE(drag.pasteboardItemForRow(1));
    EXPECT_FALSE(drag.acceptDrop("5", 7));
}

} // namespace
} // namespace tarvello
