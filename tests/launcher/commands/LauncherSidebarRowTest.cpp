#include "launcher/commands/LauncherSidebarRow.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace tarvello {
namespace {

using Row = LauncherSidebarRow;
using Identity = LauncherSidebarRowIdentity;

LauncherAXMenuCommandItem command(std::string id, bool enabled) {
    return {id, {"/Apps/Editor.app", "File > " + id}, id, "File", "", enabled};
}

LauncherAXMenuNode commandNode(std::string id, bool enabled) {
    LauncherAXMenuNode node;
    node.id = id;
    node.title = id;
    node.command = command(id, enabled);
    return node;
}

LauncherAXMenuNode submenu(std::string id, std::vector<LauncherAXMenuNode> children) {
    LauncherAXMenuNode node;
    node.id = id;
    node.title = id;
    node.children = std::move(children);
    return node;
}

TEST(LauncherSidebarRowTest, IdentitiesNameRowsApartFromTheirTexts) {
    testing::TemporaryFolder folder;
    const auto work = folder.makeFolder("Work");
    const auto link = folder.makeLink("Linked", work);
    LauncherRecentItem document{"a.txt", link + "/../Work/a.txt"};
    const std::vector<std::pair<Row, Identity>> table{
        {Row::sectionHeader("Open with"), {"section", "Open with"}},
        {Row::globalAction(LauncherGlobalSidebarAction::quickAction(LauncherQuickAction::settings)),
         {"quick-action", "settings"}},
        {Row::globalAction(LauncherGlobalSidebarAction::userFolder(work + "/")),
         {"user-folder", work}},
        {Row::globalAction(LauncherGlobalSidebarAction::userFolder(link)), {"user-folder", work}},
        {Row::globalAction(LauncherGlobalSidebarAction::demoFolder({"Press Notes", "", ""})),
         {"demo-folder", "Press Notes"}},
        {Row::globalAction(LauncherGlobalSidebarAction::addFolder()), {"add-folder", ""}},
        {Row::window({4711, "Notes", "", std::nullopt, std::nullopt}), {"window", "4711"}},
        {Row::applicationAction(
             {LauncherSidebarApplicationAction::toggleVisibility, "Hide", "⌘H", "eye", true}),
         {"application-action", "toggleVisibility"}},
        {Row::applicationRecentFiles({}), {"application-recents", ""}},
        {Row::applicationRecentItem({document, "a.txt", "", true}),
         {"application-recent-item", work + "/a.txt"}},
        {Row::fileAction({LauncherSidebarFileAction::copyPath, "Copy Path", "⌘⌥C", "doc", true}),
         {"file-action", "copyPath"}},
        {Row::fileOpenWith({link + "/", "Editor", "", std::nullopt, true}),
         {"file-open-with", work}},
        {Row::fileOpenWithMore("More", "3 more apps"), {"file-open-with-more", ""}},
        {Row::recommendedCommand(command("save", true)), {"recommended-command", "save"}},
        {Row::back("Back", "Open with"), {"back", "Back|Open with"}},
        {Row::back("Back", "Back to top level"), {"back", "Back|Back to top level"}},
        {Row::menuNode(commandNode("node::k::0.1", true)), {"menu-node", "node::k::0.1"}},
    };
    for (const auto& [row, identity] : table) {
        EXPECT_EQ(row.identity(), identity) << identity.kind << " " << identity.value;
        EXPECT_EQ(row.isGroupRow(), row.kind() == Row::Kind::sectionHeader) << identity.kind;
    }

    // Same identity, different documents: not the same value.
    LauncherSidebarApplicationRecentItem other{{"b.txt", "/tmp/b.txt"}, "b.txt", "", true};
    auto one = Row::applicationRecentFiles({{document, "a.txt", "", true}});
    auto two = Row::applicationRecentFiles({other});
    EXPECT_EQ(one.identity(), two.identity());
    EXPECT_NE(one, two);
}

TEST(LauncherSidebarRowTest, SelectabilityFollowsTheEnabledStates) {
    using Action = LauncherSidebarApplicationAction;
    const std::vector<std::pair<Row, bool>> table{
        {Row::sectionHeader("Locations"), false},
        {Row::globalAction(LauncherGlobalSidebarAction::addFolder()), true},
        {Row::globalAction(LauncherGlobalSidebarAction::demoFolder({"Demo", "", ""})), false},
        {Row::window({1, "w", "", std::nullopt, std::nullopt}), true},
        {Row::applicationAction({Action::quit, "Quit", "⌘Q", "x", false}), false},
        {Row::applicationAction({Action::quit, "Quit", "⌘Q", "x", true}), true},
        {Row::applicationRecentItem({{"a", "/a"}, "a", "", false}), false},
        {Row::fileOpenWith({"/Apps/A.app", "A", "", std::nullopt, false}), false},
        {Row::fileOpenWithMore("More", "1 more apps"), true},
        {Row::recommendedCommand(command("copy", false)), false},
        {Row::back("Back", "x"), true},
        {Row::menuNode(commandNode("disabled", false)), false},
        {Row::menuNode(submenu("menu", {commandNode("disabled", false)})), true},
        {Row::menuNode(submenu("empty", {})), true},
    };
    for (std::size_t index = 0; index < table.size(); ++index) {
        EXPECT_EQ(table[index].first.isSelectable(), table[index].second) << "row " << index;
    }
}

TEST(LauncherSidebarRowTest, ActionRawValuesAreExactBothWays) {
    EXPECT_EQ(launcherSidebarFileActionFromRawValue("openInEditor"),
              LauncherSidebarFileAction::openInEditor);
    for (const char* text : {"OpenInEditor", "open In Editor", "openineditor", ""}) {
        EXPECT_EQ(launcherSidebarFileActionFromRawValue(text), std::nullopt) << text;
    }
    for (auto action : {LauncherSidebarFileAction::open, LauncherSidebarFileAction::quickLook,
                        LauncherSidebarFileAction::copyPath}) {
        EXPECT_EQ(launcherSidebarFileActionFromRawValue(rawValue(action)), action);
        EXPECT_EQ(std::hash<LauncherSidebarFileAction>{}(action),
                  std::hash<std::string_view>{}(rawValue(action)));
    }
    EXPECT_EQ(rawValue(LauncherSidebarApplicationAction::toggleVisibility), "toggleVisibility");
    EXPECT_EQ(launcherSidebarApplicationActionFromRawValue("revealInFinder"),
              LauncherSidebarApplicationAction::revealInFinder);
    EXPECT_EQ(launcherSidebarApplicationActionFromRawValue("Quit"), std::nullopt);
}

// A chain 10,000 levels deep compares and goes away without exhausting the stack.
TEST(LauncherSidebarRowTest, DeepMenuNodesCompareWithoutRecursion) {
    auto chain = [](std::string leaf) {
        LauncherAXMenuNode root = commandNode(leaf, true);
        for (int level = 0; level < 10000; ++level) {
            LauncherAXMenuNode parent;
            parent.id = "level" + std::to_string(level);
            parent.children.push_back(std::move(root));
            root = std::move(parent);
        }
        return root;
    };
    EXPECT_TRUE(chain("save") == chain("save"));
    EXPECT_FALSE(chain("save") == chain("open"));
    EXPECT_EQ(Row::menuNode(chain("save")), Row::menuNode(chain("save")));
}

} // namespace
} // namespace tarvello
