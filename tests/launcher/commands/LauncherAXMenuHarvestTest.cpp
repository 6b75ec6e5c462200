#include "launcher/commands/LauncherAXMenuHarvest.h"

#include "platform/core/Clock.h"
#include "platform/desktop/AXNames.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/TestEnvironment.h"

#include <gmock/gmock.h>

namespace tarvello {
namespace {

using platform::ElementSetup;
using ::testing::ElementsAre;
namespace AXRole = platform::AXRole;

const std::string key = "/Applications/Editor.app";

ElementSetup item(std::string title, std::map<std::string, platform::AXValue> attributes = {},
                  std::vector<ElementSetup> submenu = {}) {
    ElementSetup made{.role = AXRole::menuItem, .title = std::move(title)};
    made.attributes = std::move(attributes);
    if (!submenu.empty()) {
        made.children = {ElementSetup{.role = AXRole::menu, .children = std::move(submenu)}};
    }
    return made;
}

ElementSetup separator() {
    return ElementSetup{.role = AXRole::menuItem, .title = ""};
}

ElementSetup menu(std::string title, std::vector<ElementSetup> items) {
    ElementSetup made{.role = AXRole::menuBarItem, .title = std::move(title)};
    made.children = {ElementSetup{.role = AXRole::menu, .children = std::move(items)}};
    return made;
}

std::vector<std::string> titles(const std::vector<LauncherAXMenuNode>& nodes) {
    std::vector<std::string> made;
    for (const auto& node : nodes) {
        made.push_back(node.title);
    }
    return made;
}

class LauncherAXMenuHarvestTest : public ::testing::Test {
protected:
    int launch(std::vector<ElementSetup> menuBar) {
        return sim->launchApplication({.bundleIdentifier = "co.editor",
                                       .localizedName = "Editor",
                                       .bundlePath = key,
                                       .menuBar = std::move(menuBar)});
    }
    std::size_t callsNamed(const std::string& operation) {
        std::size_t count = 0;
        for (const auto& call : sim->accessibilityCalls()) {
            count += call.operation == operation;
        }
        return count;
    }

    testing::TestEnvironment env;
    std::shared_ptr<platform::SimulatedDesktop> sim = platform::SimulatedDesktop::make();
    platform::ScopedDesktop installed{sim};
};

TEST_F(LauncherAXMenuHarvestTest, TheSystemMenuAndEmptyMenusGiveNothing) {
    auto pid =
        launch({menu("Apple", {item("About This Mac")}), menu("  Apple ", {item("Also skipped")}),
                menu("apple", {item("Kept")}), menu("", {item("Untitled menu")}),
                menu("Separators", {separator(), separator()}),
                ElementSetup{.role = AXRole::menuBarItem, .title = "No menu"}});
    auto tree = readApplicationMenuBar(pid, key);
    EXPECT_THAT(titles(tree.rootNodes), ElementsAre("apple"));
    ASSERT_EQ(tree.commands.size(), 1u);
    EXPECT_EQ(tree.commands[0].visibleIndexPath, (std::vector<int>{0, 0}))
        << "positions count the visible menus only";
    EXPECT_TRUE(tree.isComplete);
}

TEST_F(LauncherAXMenuHarvestTest, CommandsCarryTheirPathShortcutAndState) {
    using platform::AXValue;
    auto pid = launch({
        menu("Edit", {item("Copy")}),
        menu("View", {item("Zoom")}),
        menu("File", {item("Export", {},
                           {item("PNG"), item("JPEG"), separator(), item("TIFF"), item("HEIC"),
                            item("PDF", {{"AXMenuItemCmdChar", AXValue("S")},
                                         {"AXMenuItemCmdModifiers", AXValue(1)}})}),
                      item("Print", {{"AXEnabled", AXValue(false)}}), item("Duplicate"),
                      item("Duplicate")}),
    });
    auto tree = readApplicationMenuBar(pid, key);
    ASSERT_EQ(tree.rootNodes.size(), 3u);
    const auto& pdfNode = tree.rootNodes[2].children[0].children[4];
    ASSERT_TRUE(pdfNode.command);
    const auto& pdf = *pdfNode.command;
    EXPECT_EQ(pdf.id, key + "::2.0.4") << "the separator takes no place";
    EXPECT_EQ(pdfNode.id, "node::" + key + "::2.0.4");
    EXPECT_EQ(tree.rootNodes[2].children[0].id, "node::" + key + "::2.0");
    EXPECT_EQ(pdf.usageKey, (LauncherMenuCommandUsageKey{key, "File > Export > PDF"}));
    EXPECT_EQ(pdf.menuPathDescription, "File > Export");
    EXPECT_EQ(pdf.shortcutText, "⇧⌘S");
    EXPECT_TRUE(pdf.isEnabled);

    const auto& png = *tree.rootNodes[2].children[0].children[0].command;
    EXPECT_EQ(png.shortcutText, "");
    const auto& pngResolved = tree.commands[2];
    EXPECT_EQ(pngResolved.displayItem, png);
    EXPECT_FALSE(pngResolved.shortcut);
    EXPECT_EQ(pngResolved.processIdentifier, pid);
    EXPECT_EQ(pngResolved.visibleIndexPath, (std::vector<int>{2, 0, 0}));

    EXPECT_FALSE(tree.rootNodes[2].children[1].command->isEnabled);
    const auto& first = *tree.rootNodes[2].children[2].command;
    const auto& second = *tree.rootNodes[2].children[3].command;
    EXPECT_NE(first.id, second.id);
    EXPECT_EQ(first.usageKey, second.usageKey);
    EXPECT_EQ(callsNamed("copyMultipleAttributeValues"), tree.commands.size())
        << "one call for the four shortcut attributes of each command";
}

TEST_F(LauncherAXMenuHarvestTest, UnreadableValuesReadAsAbsent) {
    ElementSetup unreadable = item("Undo");
    unreadable.attributeErrors = {{"AXEnabled", platform::AXError::cannotComplete}};
    ElementSetup attached{.role = AXRole::menuBarItem, .title = "Window", .menuAsAttribute = true};
    attached.children = {ElementSetup{.role = AXRole::menu, .children = {item("Minimize")}}};
    auto pid = launch({menu("Edit", {unreadable}), attached});
    auto tree = readApplicationMenuBar(pid, key);
    ASSERT_EQ(tree.rootNodes.size(), 2u);
    EXPECT_TRUE(tree.rootNodes[0].children[0].command->isEnabled);
    EXPECT_FALSE(tree.isComplete) << "a failed call";
    EXPECT_THAT(titles(tree.rootNodes[1].children), ElementsAre("Minimize"))
        << "a menu handed over as the item's attribute";

    sim->setAccessibilityTrusted(false);
    auto untrusted = readApplicationMenuTree(pid, key);
    EXPECT_TRUE(untrusted.rootNodes.empty());
    EXPECT_FALSE(untrusted.isComplete);
    EXPECT_TRUE(env.log().lines().empty());
}

// Edit holds "Loop", whose menu holds "Again", whose menu is its own: the walk ends, the
// vanished "Loop" keeps its place, and "Copy" stays at index 1.
TEST_F(LauncherAXMenuHarvestTest, ACyclicMenuEndsAndADroppedItemKeepsItsPlace) {
    ElementSetup again = item("Again");
    again.identifier = "again";
    ElementSetup loop = item("Loop", {}, {again});
    loop.children[0].identifier = "loop-menu";
    auto pid = launch({menu("Edit", {loop, item("Copy")})});
    sim->setAttribute(sim->elementWithIdentifier("again"), "AXMenu",
                      sim->elementWithIdentifier("loop-menu"));
    auto tree = readApplicationMenuBar(pid, key);
    ASSERT_EQ(tree.rootNodes.size(), 1u);
    ASSERT_EQ(tree.rootNodes[0].children.size(), 1u);
    EXPECT_EQ(tree.rootNodes[0].children[0].command->id, key + "::0.1");
}

TEST_F(LauncherAXMenuHarvestTest, TenThousandItemsAreRead) {
    std::vector<ElementSetup> items;
    for (int index = 0; index < 10000; ++index) {
        items.push_back(item("Item " + std::to_string(index)));
    }
    auto pid = launch({menu("Long", items)});
    auto tree = readApplicationMenuBar(pid, key);
    EXPECT_EQ(tree.commands.size(), 10000u);
    EXPECT_EQ(countMenuNodes(tree.rootNodes), 10001u);
}

TEST_F(LauncherAXMenuHarvestTest, RepeatedReadsKeepTheRichestAndStopWhenTwoAgree) {
    auto pid = launch({menu("File", {item("Open")})});
    auto& clock = platform::Clock::current();
    auto small = std::vector{menu("File", {item("Open")})};
    auto larger = std::vector{menu("File", {item("Open"), item("Save")})};
    auto largest =
        std::vector{menu("File", {item("Open"), item("Save")}), menu("Edit", {item("Copy")})};

    sim->scriptMenuBarReads(pid, {small, larger, largest, small});
    auto start = clock.uptimeNanoseconds();
    auto growing = readApplicationMenuTree(pid, key);
    EXPECT_THAT(titles(growing.rootNodes), ElementsAre("File", "Edit"));
    EXPECT_NEAR(static_cast<double>(clock.uptimeNanoseconds() - start) / 1e9, 0.24, 1e-6)
        << "four reads, three pauses";

    auto renamed = std::vector{menu("Datei", {item("Öffnen")})};
    sim->scriptMenuBarReads(pid, {small, renamed, larger});
    start = clock.uptimeNanoseconds();
    auto settled = readApplicationMenuTree(pid, key);
    EXPECT_THAT(titles(settled.rootNodes), ElementsAre("File")) << "the earlier of equal reads";
    EXPECT_NEAR(static_cast<double>(clock.uptimeNanoseconds() - start) / 1e9, 0.08, 1e-6);
}

TEST_F(LauncherAXMenuHarvestTest, ItemsAreFoundAgainByTheirVisiblePlace) {
    auto pid = launch({menu("Apple", {item("About")}),
                       menu("File", {separator(), item("Export", {}, {item("PDF")})})});
    auto found = resolveMenuItemElement({0, 0, 0}, pid);
    ASSERT_TRUE(found);
    EXPECT_EQ(platform::Accessibility::current().copyAttributeValue(*found, "AXTitle").string(),
              "PDF");
    for (const auto& path : std::vector<std::vector<int>>{{}, {1}, {0, 1}, {-1}, {0, 0, 1}}) {
        EXPECT_FALSE(resolveMenuItemElement(path, pid)) << path.size();
    }
    EXPECT_EQ(menuCommandIdentifier("k", {2, 0, 5}), "k::2.0.5");
}

} // namespace
} // namespace tarvello
