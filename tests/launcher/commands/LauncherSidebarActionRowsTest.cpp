#include "launcher/commands/LauncherSidebarActionRows.h"

#include "foundation/TarvelloPalette.h"
#include "launcher/catalog/CatalogTestSupport.h"
#include "platform/sim/SimulatedApplicationHandlers.h"
#include "platform/sim/SimulatedDesktop.h"
#include "platform/sim/SimulatedProcessTable.h"
#include "support/TemporaryFolder.h"
#include "support/TestEnvironment.h"
#include "tracking/Applications.h"
#include "tracking/TrackingTestSupport.h"

#include <gmock/gmock.h>

namespace tarvello {
namespace {

using ::testing::ElementsAre;
using RunningState = LauncherApplicationItem::RunningState;

template <class Item>
std::vector<std::string> titles(const std::vector<Item>& items) {
    std::vector<std::string> made;
    for (const auto& item : items) {
        made.push_back(item.title);
    }
    return made;
}

LauncherApplicationItem installed(std::string url, std::optional<std::string> identifier,
                                  std::optional<RunningState> state = RunningState::noWindows) {
    LauncherApplicationItem item;
    item.name = "Editor";
    item.target = LauncherApplicationTarget::installedApplication(std::move(url));
    item.bundleIdentifier = std::move(identifier);
    item.runningState = state;
    return item;
}

// The desktop's file manager, the default application for folders.
class WithFileManager {
public:
    explicit WithFileManager(std::optional<std::string> name = "Files") {
        if (name) {
            const std::string entry = "/usr/share/applications/org.example.Files.desktop";
            handlers->setHandlersForContentType("public.folder", {{entry}, entry});
            handlers->setApplicationInformation(entry, {{"CFBundleDisplayName", *name}});
        }
    }

private:
    std::shared_ptr<platform::SimulatedApplicationHandlers> handlers =
        std::make_shared<platform::SimulatedApplicationHandlers>();
    platform::ScopedServiceOverride<platform::ApplicationHandlers> installed{handlers};
};

TEST(LauncherSidebarActionRowsTest, FileActionsNameTheKind) {
    WithFileManager files;
    auto file = makeFileActionItems({"a.txt", "/tmp/a.txt", LauncherRecentItem::Kind::file});
    auto folder = makeFileActionItems({"Work", "/tmp/Work", LauncherRecentItem::Kind::folder});
    EXPECT_THAT(titles(file), ElementsAre("Open file", "Files", "Terminal", "Editor", "Quick Look",
                                          "Get Info", "Copy file", "Copy Path"));
    EXPECT_EQ(file[0].systemImageName, "doc.fill");
    EXPECT_EQ(folder[0].title, "Open folder");
    EXPECT_EQ(folder[0].systemImageName, "folder.fill");
    EXPECT_EQ(folder[6].title, "Copy folder");
    EXPECT_EQ(file[7].shortcutText, "⌘⌥C");
    EXPECT_EQ(file[4].shortcutText, "Space, ⌘Y");
    for (std::size_t index = 1; index < 8; ++index) {
        if (index != 6) {
            EXPECT_EQ(file[index], folder[index]) << index;
        }
    }
}

// Revealing names the file manager that does it, and is left out where none is installed.
TEST(LauncherSidebarActionRowsTest, RevealingIsTheFileManagersAndLeftOutWithoutOne) {
    {
        WithFileManager dolphin("Dolphin");
        EXPECT_EQ(makeFileActionItems({"a", "/tmp/a", LauncherRecentItem::Kind::file})[1].title,
                  "Dolphin");
    }
    WithFileManager none(std::nullopt);
    auto file = makeFileActionItems({"a.txt", "/tmp/a.txt", LauncherRecentItem::Kind::file});
    EXPECT_THAT(titles(file), ElementsAre("Open file", "Terminal", "Editor", "Quick Look",
                                          "Get Info", "Copy file", "Copy Path"));
    EXPECT_THAT(titles(makeApplicationActionItems(installed("/Apps/Editor.app", "co.editor"))),
                ElementsAre("Open", "Hide", "Quit"));
}

TEST(LauncherSidebarActionRowsTest, ApplicationActionsFollowTheTargetAndTheRunningState) {
    WithFileManager files;
    auto running = makeApplicationActionItems(installed("/Apps/Editor.app", "co.editor"));
    EXPECT_THAT(titles(running), ElementsAre("Open", "Files", "Hide", "Quit"));
    EXPECT_EQ(running[2].systemImageName, "eye.slash.fill");
    EXPECT_TRUE(running[2].isEnabled && running[3].isEnabled);

    auto stopped = makeApplicationActionItems(installed("/Apps/Editor.app", "co.editor", {}));
    EXPECT_FALSE(stopped[2].isEnabled);
    EXPECT_FALSE(stopped[3].isEnabled);
    EXPECT_TRUE(stopped[0].isEnabled);

    auto hidden = makeApplicationActionItems(
        installed("/Apps/Editor.app", "co.editor", RunningState::hidden));
    EXPECT_EQ(hidden[2].title, "Show");
    EXPECT_EQ(hidden[2].systemImageName, "eye.fill");

    LauncherApplicationItem wine;
    wine.name = "Game";
    wine.target = LauncherApplicationTarget::bundlelessWine({42, 1, 2, "/wine/game.exe"});
    wine.runningState = RunningState::currentSpaceWindow;
    EXPECT_THAT(titles(makeApplicationActionItems(wine)), ElementsAre("Focus", "Hide", "Quit"));
}

// Editor (501) runs from a link to the item's bundle, Other (502) elsewhere with the same
// identifier.
class LauncherSidebarWindowItemsTest : public ::testing::Test {
protected:
    LauncherSidebarWindowItemsTest() {
        sim->addDisplay(platform::DisplaySetup{.id = 1, .bounds = {0, 0, 1440, 900}});
        current->isCurrent = true;
        bundle = testing::makeApplicationBundle(folder, "Apps/Editor.app");
        link = folder.makeLink("Linked.app", bundle);
    }

    ApplicationPtr launch(int pid, std::string path, std::optional<std::string> identifier) {
        sim->launchApplication(
            {.processIdentifier = pid, .bundleIdentifier = identifier, .bundlePath = path});
        auto application = testing::makeApplication(pid);
        applications->storage[pid] = application;
        return application;
    }
    WindowPtr window(const ApplicationPtr& owner, std::uint32_t id,
                     std::optional<std::string> title, double accessedAt, SpacePtr space) {
        auto made = Window::make(owner, id, owner->axUIElement, title.value_or(""));
        made->title = title;
        made->spaces = {space};
        made->frame = platform::DesktopRect{100, 100, 800, 600};
        made->displayID = 1;
        made->role = "AXWindow";
        made->subrole = "AXStandardWindow";
        made->roleDescription = "standard window";
        made->lastAccessedAt = platform::Date{accessedAt};
        testing::insertWindow(*owner, made);
        return made;
    }
    std::vector<std::uint32_t> windowIDs(const LauncherApplicationItem& item) {
        std::vector<std::uint32_t> ids;
        for (const auto& window : makeWindowItems(item)) {
            ids.push_back(window.windowID);
        }
        return ids;
    }

    testing::TestEnvironment env;
    testing::ScopedTrackingModel model;
    std::shared_ptr<platform::SimulatedDesktop> sim = platform::SimulatedDesktop::make();
    platform::ScopedDesktop installedDesktop{sim};
    std::shared_ptr<Applications> applications = std::make_shared<Applications>();
    platform::ScopedServiceOverride<Applications> installedApplications{applications};
    testing::TemporaryFolder folder;
    std::string bundle;
    std::string link;
    SpacePtr current = model.spaces().spaceForID(1);
    SpacePtr other = model.spaces().spaceForID(2);
};

TEST_F(LauncherSidebarWindowItemsTest, WindowsComeInFocusVisibilitySpaceAndRecencyOrder) {
    auto editor = launch(501, link, "co.editor");
    window(editor, 10, "Old", 100, current);
    window(editor, 11, "Recent", 200, current);
    window(editor, 12, "Elsewhere", 300, other);
    auto minimised = window(editor, 13, "  ", 400, current);
    minimised->isMinimized = true;
    minimised->isFocused = true;
    auto hiddenAway = window(editor, 14, "Minimised", 500, current);
    hiddenAway->isMinimized = true;

    auto items = makeWindowItems(installed(bundle, std::nullopt));
    EXPECT_THAT(titles(items), ElementsAre("Editor", "Recent", "Old", "Elsewhere", "Minimised"));
    EXPECT_EQ(items[0].windowID, 13u);
    EXPECT_EQ(items[0].subtitle, "Frontmost window") << "focused wins over minimised";
    EXPECT_EQ(items[0].systemImageName, "record.circle.fill");
    EXPECT_EQ(items[0].accentColor, TarvelloPalette::frontmostWindowMintColor());
    EXPECT_EQ(items[0].accentColor->light.alpha, 0.92);
    EXPECT_EQ(items[1].subtitle, "");
    EXPECT_EQ(items[1].systemImageName, "macwindow");
    EXPECT_EQ(items[4].subtitle, "Minimized");
    EXPECT_EQ(items[4].systemImageName, "macwindow.badge.minus");
    EXPECT_EQ(items[4].accentColor, TarvelloPalette::sharedTertiaryLabelColor());

    env.process().setArguments({"tarvello", "--tarvello-demo-mode"});
    EXPECT_TRUE(makeWindowItems(installed(bundle, std::nullopt)).empty());
}

TEST_F(LauncherSidebarWindowItemsTest, ApplicationsMatchByPlaceThenIdentifier) {
    auto elsewhere = launch(502, "/Other/Editor.app", " co.editor ");
    window(elsewhere, 20, "Copy", 100, current);
    EXPECT_THAT(windowIDs(installed(bundle, "co.editor")), ElementsAre(20u)) << "by identifier";
    EXPECT_TRUE(windowIDs(installed(bundle, std::nullopt)).empty());
    EXPECT_TRUE(runningApplicationMatchesItem(*elsewhere, installed(bundle, "co.editor")));

    auto linked = launch(501, link, std::nullopt);
    EXPECT_TRUE(runningApplicationMatchesItem(*linked, installed(bundle + "/", std::nullopt)));
    EXPECT_FALSE(runningApplicationMatchesItem(*linked, installed("/Other/Editor.app", "x")));
}

TEST_F(LauncherSidebarWindowItemsTest, AHiddenApplicationListsNoWindows) {
    auto editor = launch(501, bundle, "co.editor");
    window(editor, 10, "Doc", 100, current);
    EXPECT_THAT(windowIDs(installed(bundle, "co.editor")), ElementsAre(10u));
    sim->setApplicationHidden(501, true);
    EXPECT_TRUE(windowIDs(installed(bundle, "co.editor")).empty());
}

} // namespace
} // namespace tarvello
