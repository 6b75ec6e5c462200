#include "VisibilityPanel.h"
#include "launcher/commands/LauncherRecommendedMenuCommands.h"
#include "launcher/panel/LauncherPanelController.h"
#include "platform/desktop/AXNames.h"
#include "platform/sim/SimulatedDesktop.h"
#include "storage/learning/LearningRecorderFixture.h"

#include <gmock/gmock.h>

namespace tarvello {
namespace {

using platform::ElementSetup;
using ::testing::ElementsAre;
namespace AXRole = platform::AXRole;

ElementSetup menuItem(std::string title, bool enabled = true) {
    ElementSetup made{.role = AXRole::menuItem, .title = std::move(title)};
    if (!enabled) {
        made.attributes["AXEnabled"] = platform::AXValue(false);
    }
    return made;
}

ElementSetup menu(std::string title, std::vector<ElementSetup> items) {
    ElementSetup made{.role = AXRole::menuBarItem, .title = std::move(title)};
    made.children = {ElementSetup{.role = AXRole::menu, .children = std::move(items)}};
    return made;
}

class Content final : public LauncherPanelContent {
public:
    bool isLocked() const override { return locked; }
    bool locked = false;
};

class Opening final : public LauncherPanelOpening {
public:
    void beep() override { ++beeps; }
    void recordApplicationLaunch(const std::string&) override {}
    int beeps = 0;
};

// Editor (bundle, pid from the desktop) with File > Save, Print (disabled), Close.
class LauncherPanelMenuCommandsTest : public testing::LearningRecorderFixture {
protected:
    LauncherPanelMenuCommandsTest() {
        sim->addDisplay(platform::DisplaySetup{.id = 1, .bounds = {0, 0, 1440, 900}});
        editorPath = makeBundle("Editor.app");
        pid = launchEditor(false);
        editor.name = "Editor";
        editor.target = LauncherApplicationTarget::installedApplication(editorPath);
        editor.bundleIdentifier = "co.editor";
        editor.runningState = LauncherApplicationItem::RunningState::currentSpaceWindow;
        LauncherPanelServices services;
        services.content = content;
        services.opening = opening;
        controller = LauncherPanelController::make(services, [this] { return panel; });
        LauncherPresentationRequest request;
        request.preferredDisplayID = 1;
        controller->present(request, false, false);
    }
    int launchEditor(bool hidden) {
        return sim->launchApplication(
            {.bundleIdentifier = "co.editor",
             .localizedName = "Editor",
             .bundlePath = editorPath,
             .hidden = hidden,
             .menuBar = {
                 menu("File", {menuItem("Save"), menuItem("Print", false), menuItem("Close")})}});
    }
    // Lets every delayed step (the load, the presses) run and finish.
    void settle() {
        env.scheduler().advance(0.1);
        env.scheduler().runUntilIdle();
    }
    // Loads and lets the harvest come back.
    void harvest() {
        controller->loadMenuCommands(editor);
        settle();
    }
    LauncherAXMenuCommandItem command(const std::string& path) {
        return controller->resolvedMenuCommandsByID().at(key() + "::" + path).displayItem;
    }
    std::string key() const { return editor.canonicalPath(); }
    std::int64_t uses(const std::string& commandKey) {
        auto counts = database->loadMenuCommandUsage({{key(), commandKey}});
        auto found = counts.find({key(), commandKey});
        return found == counts.end() ? 0 : found->second;
    }

    std::shared_ptr<platform::SimulatedDesktop> sim = platform::SimulatedDesktop::make();
    platform::ScopedDesktop installedDesktop{sim};
    std::shared_ptr<testing::VisibilityPanel> panel = std::make_shared<testing::VisibilityPanel>();
    std::shared_ptr<Content> content = std::make_shared<Content>();
    std::shared_ptr<Opening> opening = std::make_shared<Opening>();
    std::shared_ptr<LauncherPanelController> controller;
    std::string editorPath;
    int pid = 0;
    LauncherApplicationItem editor;
};

TEST_F(LauncherPanelMenuCommandsTest, AHarvestArrivesOnlyWhileItsSelectionLasts) {
    controller->loadMenuCommands(editor);
    EXPECT_TRUE(controller->isInspectingMenuCommands());
    env.scheduler().advance(0.02);
    EXPECT_TRUE(controller->resolvedMenuCommandsByID().empty());
    settle();
    EXPECT_FALSE(controller->isInspectingMenuCommands());
    EXPECT_EQ(controller->resolvedMenuCommandsByID().size(), 3u);

    // Another selection while the harvest waits on its queue: the old result is dropped.
    env.scheduler().hold(controller->menuCommandQueue());
    controller->loadMenuCommands(editor);
    env.scheduler().advance(0.05);
    controller->loadMenuCommands(std::nullopt);
    EXPECT_TRUE(controller->isInspectingMenuCommands()) << "until the running read ends";
    env.scheduler().release(controller->menuCommandQueue());
    settle();
    EXPECT_TRUE(controller->resolvedMenuCommandsByID().empty());
    EXPECT_FALSE(controller->isInspectingMenuCommands());

    // A dismissal meanwhile, and a process replaced meanwhile.
    controller->loadMenuCommands(editor);
    controller->dismiss(false);
    settle();
    EXPECT_TRUE(controller->resolvedMenuCommandsByID().empty());
    EXPECT_FALSE(controller->isInspectingMenuCommands());

    LauncherPresentationRequest request;
    request.preferredDisplayID = 1;
    controller->present(request, false, false);
    env.scheduler().hold(controller->menuCommandQueue());
    controller->loadMenuCommands(editor);
    env.scheduler().advance(0.05);
    sim->quitApplication(pid);
    launchEditor(false);
    env.scheduler().release(controller->menuCommandQueue());
    settle();
    EXPECT_TRUE(controller->resolvedMenuCommandsByID().empty());

    auto stopped = editor;
    stopped.runningState.reset();
    controller->loadMenuCommands(stopped);
    EXPECT_FALSE(controller->isInspectingMenuCommands()) << "not running: nothing to read";
}

TEST_F(LauncherPanelMenuCommandsTest, StoredUsageOfVanishedCommandsIsPrunedOncePerMonth) {
    database->recordMenuCommandUsage(key(), "File > Gone");
    database->recordMenuCommandUsage(key(), "File > Save");
    harvest();
    env.scheduler().advance(9);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(uses("File > Gone"), 1) << "the prune waits 10 s";
    env.scheduler().advance(1);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(uses("File > Gone"), 0);
    EXPECT_EQ(uses("File > Save"), 1);

    database->recordMenuCommandUsage(key(), "File > Gone");
    harvest();
    env.scheduler().advance(20);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(uses("File > Gone"), 1) << "within 30 days of the last prune";

    // A read that met a failed call prunes nothing, even after 30 days.
    env.scheduler().setWallClock(now().addingSeconds(31 * day));
    ElementSetup broken = menuItem("Broken");
    broken.attributeErrors = {{"AXEnabled", platform::AXError::cannotComplete}};
    sim->scriptMenuBarReads(pid, {{menu("File", {menuItem("Save"), broken})}});
    harvest();
    env.scheduler().advance(20);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(uses("File > Gone"), 1);
}

TEST_F(LauncherPanelMenuCommandsTest, AnEnabledItemIsPressedAtOnceAndCounted) {
    harvest();
    controller->performMenuCommand(command("0.0"), editor);
    EXPECT_FALSE(panel->visible) << "dismissed at the choice";
    env.scheduler().advance(0.01);
    EXPECT_TRUE(sim->menuItemPresses(pid).empty());
    settle();
    EXPECT_THAT(sim->menuItemPresses(pid), ElementsAre("Save"));
    EXPECT_TRUE(sim->applicationActivationCalls().empty());
    EXPECT_EQ(uses("File > Save"), 1);
    EXPECT_EQ(opening->beeps, 0);
}

TEST_F(LauncherPanelMenuCommandsTest, ADisabledItemActivatesRetriesAndBeeps) {
    sim->quitApplication(pid);
    pid = launchEditor(true);
    content->locked = true;
    harvest();
    controller->performMenuCommand(command("0.1"), editor);
    EXPECT_TRUE(panel->visible) << "a locked panel stays";
    settle();
    EXPECT_TRUE(sim->menuItemPresses(pid).empty());
    ASSERT_EQ(sim->applicationActivationCalls().size(), 1u);
    EXPECT_EQ(sim->applicationActivationCalls()[0].options,
              platform::ApplicationActivationOptions::none);
    EXPECT_FALSE(platform::Workspace::current().runningApplication(pid)->isHidden());
    EXPECT_EQ(opening->beeps, 1);
    EXPECT_EQ(uses("File > Print"), 0);
}

TEST_F(LauncherPanelMenuCommandsTest, RefusalsBeepAndPressNothing) {
    content->locked = true;
    LauncherAXMenuCommandItem unknown{key() + "::9", {key(), "X"}, "X", "", "", true};
    controller->performMenuCommand(unknown, editor);
    EXPECT_EQ(opening->beeps, 1) << "empty table";
    harvest();
    controller->performMenuCommand(unknown, editor);
    EXPECT_EQ(opening->beeps, 2) << "unknown command";

    // The item at the remembered place is another one now: nothing is pressed.
    auto close = command("0.2");
    sim->scriptMenuBarReads(
        pid, {{menu("File", {menuItem("Save"), menuItem("Print"), menuItem("Quit")})}});
    controller->performMenuCommand(close, editor);
    settle();
    EXPECT_TRUE(sim->menuItemPresses(pid).empty());
    EXPECT_EQ(opening->beeps, 3);
    EXPECT_EQ(uses("File > Close"), 0);

    // The process changed between the choice and the press.
    harvest();
    controller->performMenuCommand(command("0.0"), editor);
    sim->quitApplication(pid);
    launchEditor(false);
    settle();
    EXPECT_EQ(opening->beeps, 4);
}

} // namespace
} // namespace tarvello
