#include "launcher/commands/LauncherRecommendedMenuCommands.h"

#include "storage/learning/LearningRecorderFixture.h"

#include <gmock/gmock.h>

namespace tarvello {
namespace {

using ::testing::ElementsAre;

const std::string editor = "/Applications/Editor.app";

LauncherAXMenuNode command(std::string path, std::string title, bool enabled = true) {
    LauncherAXMenuNode node;
    node.id = editor + "::" + path + title;
    node.title = title;
    node.menuPathDescription = path;
    auto key = path.empty() ? title : path + " > " + title;
    node.command = LauncherAXMenuCommandItem{node.id, {editor, key}, title, path, "", enabled};
    return node;
}

LauncherAXMenuNode menu(std::string title, std::vector<LauncherAXMenuNode> children) {
    LauncherAXMenuNode node;
    node.id = "node::" + title;
    node.title = title;
    node.children = std::move(children);
    return node;
}

std::vector<std::string> sortTexts(const std::vector<LauncherAXMenuCommandItem>& commands) {
    std::vector<std::string> texts;
    for (const auto& item : commands) {
        texts.push_back(menuCommandSortText(item));
    }
    return texts;
}

class LauncherRecommendedMenuCommandsTest : public testing::LearningRecorderFixture {
protected:
    void use(const std::string& key, int times) {
        for (int use = 0; use < times; ++use) {
            database->recordMenuCommandUsage(editor, key);
        }
    }
};

TEST_F(LauncherRecommendedMenuCommandsTest, TheMostUsedEnabledCommandsComeFirst) {
    std::vector<LauncherAXMenuNode> roots{
        menu("File", {command("File", "Save"), command("File", "Close"),
                      command("File", "Print", false), command("File", "Never")}),
        menu("Edit", {command("Edit", "Copy"), command("Edit", "Paste"), command("Edit", "Undo"),
                      command("Edit", "Redo")}),
    };
    use("File > Save", 5);
    use("Edit > Copy", 5);
    use("File > Close", 2);
    use("File > Print", 9);
    use("Edit > Paste", 1);
    use("Edit > Undo", 1);
    use("Edit > Redo", 1);
    EXPECT_THAT(sortTexts(recommendedMenuCommands(roots)),
                ElementsAre("Edit > Copy", "File > Save", "File > Close", "Edit > Paste"))
        << "equal counts by text; the disabled command never; at most four";
}

TEST_F(LauncherRecommendedMenuCommandsTest, TextsCompareAsFileNames) {
    LauncherMenuCommandUsageCounts none;
    auto item2 = *command("Window", "Item 2").command;
    auto item10 = *command("Window", "Item 10").command;
    EXPECT_TRUE(menuCommandPrecedes(item2, item10, none));
    EXPECT_FALSE(menuCommandPrecedes(item10, item2, none));
    auto bare = *command("", "About").command;
    EXPECT_EQ(menuCommandSortText(bare), "About");
    EXPECT_TRUE(menuCommandPrecedes(bare, item2, none));
    LauncherMenuCommandUsageCounts counts{{item10.usageKey, 1}};
    EXPECT_TRUE(menuCommandPrecedes(item10, item2, counts)) << "the count decides first";
}

TEST_F(LauncherRecommendedMenuCommandsTest, NothingEnabledReadsNoStoredUsage) {
    auto statements = recordStatements();
    EXPECT_TRUE(recommendedMenuCommands({menu("File", {command("File", "Print", false)})}).empty());
    EXPECT_TRUE(recommendedMenuCommands({menu("Empty", {})}).empty());
    EXPECT_TRUE(statements->empty());
    EXPECT_TRUE(recommendedMenuCommands({command("File", "Save")}).empty()) << "never used";
}

TEST_F(LauncherRecommendedMenuCommandsTest, ANodeWithACommandIsTheCommand) {
    auto both = command("File", "Export");
    both.children = {command("File > Export", "PDF")};
    EXPECT_THAT(sortTexts(flattenMenuCommands({both, menu("Edit", {command("Edit", "Copy")})})),
                ElementsAre("File > Export", "Edit > Copy"));
}

} // namespace
} // namespace tarvello
