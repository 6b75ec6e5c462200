#include "platform/x11/X11TestDesktopFixture.h"

#include "launcher/commands/LauncherAXMenuHarvest.h"
#include "platform/desktop/AXNames.h"
#include "platform/desktop/AXReads.h"
#include "platform/x11/X11DesktopEvents.h"

#include <algorithm>
#include <map>
#include <string>

namespace tarvello::testing {
namespace {

using namespace platform;

// The menu bar of a real GTK application (the toolkit's demo application: File, Preferences,
// Help), read through the accessibility bus as the launcher harvests menu commands.
class X11MenuHarvest : public X11DesktopTest {
protected:
    static void SetUpTestSuite() {
        TestDesktop::useFixtureDesktopEntries();
        auto* desktop = TestDesktop::shared();
        if (!desktop) {
            return;
        }
        pid = desktop->launch("gtk3-demo-application", {}).value_or(0);
        window = desktop->waitForWindow(pid).value_or(0);
    }
    static void TearDownTestSuite() {
        if (auto* desktop = TestDesktop::shared(); desktop && pid) {
            desktop->stop(pid);
        }
    }

    static inline int pid = 0;
    static inline std::uint32_t window = 0;
};

TEST_F(X11MenuHarvest, CommandsAreHarvestedWithTheirMenuPathsAndAPressOneOpensItsWindow) {
    ASSERT_TRUE(window);
    auto& ax = Accessibility::current();
    AXElement windowElement(pid, X11Element::window(window));
    ASSERT_EQ(ax.setAttributeValue(windowElement, AXAttribute::main, true), AXError::success);
    // The toolkit joins the bus a moment after its window maps.
    FetchedAXMenuTree tree;
    ASSERT_TRUE(until(
        [&] {
            tree = readApplicationMenuTree(pid, "demo");
            return !tree.commands.empty();
        },
        "the menu bar's commands"));
    EXPECT_TRUE(tree.isComplete);
    std::map<std::string, ResolvedAXMenuCommand> byTitle;
    for (const auto& command : tree.commands) {
        byTitle.emplace(command.displayItem.title, command);
    }
    std::vector<std::string> menus;
    for (const auto& node : tree.rootNodes) {
        menus.push_back(node.title);
    }
    EXPECT_EQ(menus, (std::vector<std::string>{"Application", "Preferences", "Help"}));
    std::string titles;
    for (const auto& [title, command] : byTitle) {
        titles += title + "|" + command.displayItem.menuPathDescription + "; ";
    }
    for (const char* title : {"New", "Quit", "About"}) {
        EXPECT_TRUE(byTitle.count(title)) << title << " among " << titles;
    }
    ASSERT_TRUE(byTitle.count("About"));
    const auto& about = byTitle.at("About");
    EXPECT_EQ(about.processIdentifier, pid);
    EXPECT_NE(about.displayItem.menuPathDescription.find("Help"), std::string::npos)
        << about.displayItem.menuPathDescription;

    // Pressing the harvested command finds its live item by its path and opens the dialog.
    auto item = resolveMenuItemElement(about.visibleIndexPath, pid);
    ASSERT_TRUE(item);
    EXPECT_EQ(copyStringAttribute(ax, *item, AXAttribute::title), "About");
    ax.setMessagingTimeout(*item, 30);
    ASSERT_EQ(ax.performAction(*item, AXAction::press), AXError::success);
    auto application = ax.applicationElement(pid);
    EXPECT_TRUE(until(
        [&] { return copyElementsAttribute(ax, application, AXAttribute::windows).size() >= 2; },
        "the about dialog"));
}

} // namespace
} // namespace tarvello::testing
