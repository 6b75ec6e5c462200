#include "bar/ContextMenuSources.h"
#include "bar/TarvelloWindowContextMenuController.h"
#include "launcher/commands/LauncherAXMenuHarvest.h"
#include "platform/core/Clock.h"
#include "platform/desktop/AXNames.h"
#include "platform/sim/SimulatedDesktop.h"
#include "platform/ui/MenuModel.h"
#include "platform/ui/QtMenuPresenter.h"
#include "platform/ui/RecordingMenuPresenter.h"
#include "platform/ui/WidgetImage.h"
#include "tracking/Application.h"
#include "tracking/TrackingTestSupport.h"
#include "tracking/Window.h"
#include "workspace/core/ModelDidChange.h"

#include "BarViewTestSupport.h"

#include <QMenu>

#include <gtest/gtest.h>

#include <csignal>

using namespace tarvello;
using tarvello::testing::fixturePath;
using tarvello::testing::insertWindow;
using tarvello::testing::makeApplication;

namespace {

// Window 21 "Notes" of the application bundle Editor (501), window 31 (blank title) of a tool
// without a bundle (502), window 41 (no title) of a nameless process (503).
class WindowContextMenuTest : public ::testing::Test, protected tarvello::testing::BarViewTest {
protected:
    WindowContextMenuTest() {
        sim->addDisplay(platform::DisplaySetup{
            .id = 1, .bounds = {0, 0, 1440, 900}, .isBuiltIn = true, .spaces = {{.id = 1}}});
        launch(501, "Editor", "/Applications/Editor.app", 21, "Notes");
        launch(502, "tool", std::nullopt, 31, "  ");
        launch(503, std::nullopt, std::nullopt, 41, std::nullopt);
        host.setGeometry(300, 300, 400, 42);
        host.setAttribute(Qt::WA_DontShowOnScreen);
        button = new QWidget(&host);
        button->setGeometry(100, 7, 120, 28);
        host.show();
        posts =
            env.notifications().addObserver(tarvelloModelDidChangeNotification,
                                            [this](const platform::Notification&) { ++changes; });
    }

    void launch(int pid, std::optional<std::string> name, std::optional<std::string> bundle,
                std::uint32_t id, std::optional<std::string> title) {
        sim->launchApplication(
            platform::ApplicationSetup{.processIdentifier = pid,
                                       .localizedName = name,
                                       .bundlePath = bundle,
                                       .launchDate = platform::Date{100.0 + pid},
                                       .windows = {{.number = id, .title = title}}});
        auto application = makeApplication(pid);
        auto window = Window::make(application, id, sim->windowElement(id), title);
        insertWindow(*application, window);
        applications[pid] = application;
    }
    TarvelloWindowContextMenuController::Services services() {
        TarvelloWindowContextMenuController::Services made;
        made.beep = [this] { ++beeps; };
        made.windowFocus.focus = [this](Window& window) { focused.push_back(window.id); };
        made.showAlert = [this](const std::string& message, const std::string& information) {
            alerts.push_back(message + ": " + information);
        };
        made.revealFile = [this](const std::string& path) { revealed.push_back(path); };
        made.copyWindowScreenshot = [](std::uint32_t, auto done) {
            done({std::nullopt, "The window is no longer available for capture."});
        };
        made.saveWindowScreenshot = [](std::uint32_t, auto, auto, auto done) {
            done({"/home/me/Desktop/shot.png", {}});
        };
        return made;
    }
    // An application menu waits for what it gathers.
    const platform::MenuModel& open(std::uint32_t windowID) {
        controller->presentMenu(windowID, *button);
        env.scheduler().runUntilIdle();
        if (!menus->open()) {
            throw std::logic_error("no menu");
        }
        return *menus->open()->menu;
    }
    static std::vector<std::string> titles(const platform::MenuModel& menu) {
        std::vector<std::string> made;
        for (const auto& item : menu.items) {
            made.push_back(item.isSeparator ? "-" : item.title);
        }
        return made;
    }
    static const platform::MenuItem& item(const platform::MenuModel& menu, const char* title) {
        for (const auto& item : menu.items) {
            if (item.title == title) {
                return item;
            }
            if (item.submenu) {
                if (const auto* inner = item.submenu->item(title)) {
                    return *inner;
                }
            }
        }
        throw std::invalid_argument(title);
    }
    WindowPtr window(std::uint32_t id) { return Windows::lookupWindow(id); }

    tarvello::testing::ScopedTrackingModel model;
    std::shared_ptr<platform::SimulatedDesktop> sim = platform::SimulatedDesktop::make();
    platform::ScopedDesktop installed{sim};
    platform::ScopedRecordingMenuPresenter menus;
    std::map<int, ApplicationPtr> applications;
    QWidget host;
    QWidget* button = nullptr;
    int beeps = 0;
    int changes = 0;
    platform::ObserverToken posts;
    std::vector<std::uint32_t> focused;
    std::vector<std::string> alerts;
    std::vector<std::string> revealed;
    std::shared_ptr<TarvelloWindowContextMenuController> controller =
        std::make_shared<TarvelloWindowContextMenuController>(services());
};

TEST_F(WindowContextMenuTest, TheThreeKindsAndTheirGroups) {
    controller->presentMenu(99, *button);
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(menus->presentations().empty());

    const auto& editor = open(21);
    EXPECT_EQ(editor.title, "Editor");
    EXPECT_EQ(titles(editor), (std::vector<std::string>{"Menu", "-", "Minimize Window",
                                                        "Zoom Window", "Close Window"}));
    EXPECT_EQ(titles(*item(editor, "Menu").submenu),
              (std::vector<std::string>{"Copy Window Screenshot", "Save Window Screenshot"}));
    EXPECT_EQ(controller->presentationGeneration(), 1);
    menus->dismiss();

    const auto& tool = open(31);
    EXPECT_EQ(tool.title, "tool");
    EXPECT_EQ(titles(tool), (std::vector<std::string>{"tool", "-", "Menu"}));
    EXPECT_EQ(item(tool, "tool").symbolName(), "macwindow");
    menus->dismiss();
    EXPECT_EQ(open(41).title, "Window");
    menus->dismiss();

    auto settings = controller->makeSettingsWindowMenu(41);
    EXPECT_EQ(titles(*settings), (std::vector<std::string>{"Settings", "-", "Menu", "-",
                                                           "Minimize Window", "Close Window"}));
}

TEST_F(WindowContextMenuTest, MinimisedAndUnresponsiveWindows) {
    window(21)->isMinimized = true;
    applications[501]->isUnresponsive = true;
    const auto& editor = open(21);
    EXPECT_EQ(titles(editor),
              (std::vector<std::string>{"Menu", "-", "Restore Window", "Zoom Window",
                                        "Close Window", "-", "Force Quit app"}));
    EXPECT_EQ(item(editor, "Restore Window").symbolName(), "macwindow");
    EXPECT_FALSE(item(editor, "Zoom Window").isEnabled);
    EXPECT_FALSE(item(editor, "Copy Window Screenshot").isEnabled);
    EXPECT_FALSE(item(editor, "Save Window Screenshot").isEnabled);
    menus->dismiss();

    applications[502]->isUnresponsive = true;
    EXPECT_EQ(titles(open(31)),
              (std::vector<std::string>{"tool", "-", "Menu", "-", "Force Quit app"}));
}

TEST_F(WindowContextMenuTest, TheMenuStandsCentredSixPointsAboveTheButton) {
    menus->menuSize = QSizeF(200, 100);
    open(21);
    EXPECT_EQ(menus->open()->point, QPointF(60 - 100, -6 - 100));
    menus->dismiss();
    // A menu that cannot tell its size counts 260 wide and here 22 per item (five of them
    // outweigh 24 + 8 + 3 × 22).
    menus->menuSize = QSizeF();
    open(21);
    EXPECT_EQ(menus->open()->point, QPointF(60 - 130, -6 - 5 * 22));
}

TEST_F(WindowContextMenuTest, MinimiseMarksTheWindowAtOnceAndRestoreFocuses) {
    window(21)->setFocused(true);
    env.scheduler().runUntilIdle();
    changes = 0;
    open(21);
    ASSERT_TRUE(menus->choose({"Minimize Window"}));
    env.scheduler().runUntilIdle();
    EXPECT_TRUE(window(21)->isMinimized);
    EXPECT_FALSE(window(21)->isFocused);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(beeps, 0);

    open(21);
    ASSERT_TRUE(menus->choose({"Restore Window"}));
    env.scheduler().runUntilIdle();
    EXPECT_EQ(focused, (std::vector<std::uint32_t>{21}));
    int writes = 0;
    for (const auto& call : sim->accessibilityCalls()) {
        writes += call.operation == "setAttributeValue" && call.name == "AXMinimized";
        EXPECT_FALSE(call.onMainThread) << call.operation << " " << call.name;
    }
    EXPECT_EQ(writes, 1);
}

TEST_F(WindowContextMenuTest, ClosingAHungWindowTimesOutMarksItAndOffersForceQuit) {
    sim->setUnresponsive(501, true);
    open(21);
    auto start = platform::Clock::current().uptime();
    ASSERT_TRUE(menus->choose({"Close Window"}));
    env.scheduler().runUntilIdle();
    EXPECT_NEAR(platform::Clock::current().uptime() - start, 1.0, 1e-6);
    EXPECT_TRUE(applications[501]->isUnresponsive);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(titles(open(21)).back(), "Force Quit app");
}

TEST_F(WindowContextMenuTest, ForceQuitEndsOnlyTheProcessTheMenuWasMadeFor) {
    applications[501]->isUnresponsive = true;
    open(21);
    // The process ends and another launch takes its identifier before the choice.
    sim->quitApplication(501);
    sim->launchApplication(platform::ApplicationSetup{
        .processIdentifier = 501, .localizedName = "Other", .launchDate = platform::Date{900}});
    ASSERT_TRUE(menus->choose({"Force Quit app"}));
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(sim->sentSignals().empty());

    applications[502]->isUnresponsive = true;
    open(31);
    ASSERT_TRUE(menus->choose({"Force Quit app"}));
    ASSERT_EQ(sim->sentSignals().size(), 1u);
    EXPECT_EQ(sim->sentSignals()[0].processIdentifier, 502);
    EXPECT_EQ(sim->sentSignals()[0].signal, SIGKILL);
}

TEST_F(WindowContextMenuTest, ScreenshotsRevealTheFileOrAlert) {
    open(21);
    ASSERT_TRUE(menus->choose({"Menu", "Save Window Screenshot"}));
    EXPECT_EQ(revealed, (std::vector<std::string>{"/home/me/Desktop/shot.png"}));
    open(21);
    ASSERT_TRUE(menus->choose({"Menu", "Copy Window Screenshot"}));
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(alerts,
              (std::vector<std::string>{
                  "Window Screenshot Failed: The window is no longer available for capture."}));
}

TEST_F(WindowContextMenuTest, ADemoWindowShowsItsApplicationMenu) {
    controller->presentMenu(900002, *button, "Calculator");
    EXPECT_EQ(beeps, 1);
    env.process().setArguments({"tarvello", "--tarvello-demo-mode"});
    controller->presentMenu(900002, *button, "Calculator");
    env.scheduler().runUntilIdle();
    ASSERT_NE(menus->open(), nullptr);
    EXPECT_EQ(menus->open()->menu->title, "Calculator");

    using Action = LauncherSidebarApplicationAction;
    ContextMenuRows rows{LauncherSidebarRow::window(
                             {21, "Notes", "Frontmost window", "record.circle.fill", std::nullopt}),
                         LauncherSidebarRow::applicationRecentFiles(
                             {{{"Plan.txt", "/home/me/Plan.txt"}, "Plan.txt", "", true}}),
                         LauncherSidebarRow::applicationAction(
                             {Action::toggleVisibility, "Hide", "⌘H", "eye.slash.fill", true}),
                         LauncherSidebarRow::applicationAction(
                             {Action::quit, "Quit", "⌘Q", "xmark.circle.fill", true})};
    auto menu = controller->makeApplicationMenu(21, "Editor", "/Applications/Editor.app", rows);
    EXPECT_EQ(titles(*menu), (std::vector<std::string>{"Notes", "-", "Recent Files", "-", "Menu",
                                                       "-", "Minimize Window", "Zoom Window",
                                                       "Close Window", "-", "Hide", "Quit"}));
    for (auto appearance : {platform::Appearance::light, platform::Appearance::dark}) {
        env.appearance().setForcedAppearance(appearance);
        auto shown = platform::QtMenuPresenter::makeMenu(*menu, nullptr);
        shown->adjustSize();
        EXPECT_GT(shown->height(), 4 * 20);
        platform::writeWidgetPng(
            *shown,
            outputFile(std::string("window-menu-") +
                       (appearance == platform::Appearance::dark ? "dark" : "light") + ".png"),
            2);
    }
}

// The scenario's editor: its harvested menu bar under "Menu", two commands starred above it.
TEST_F(WindowContextMenuTest, AScenarioApplicationShowsItsHarvestedAndStarredCommands) {
    const std::string key = "/Applications/Editor.app";
    FetchedAXMenuTree tree;
    {
        std::string error;
        auto scenario =
            platform::SimulatedDesktop::fromScenarioFile(fixturePath("sim/menu-bar.json"), &error);
        ASSERT_TRUE(scenario) << error;
        platform::ScopedDesktop scenarioDesktop{scenario};
        tree = readApplicationMenuBar(501, key);
    }
    ResolvedMenuCommands resolved;
    ContextMenuRows rows{LauncherSidebarRow::window(
        {21, "Notes.txt", "Frontmost window", "record.circle.fill", std::nullopt})};
    for (const auto& command : tree.commands) {
        resolved[command.displayItem.id] = command;
        if (command.displayItem.title == "Save" || command.displayItem.title == "PDF") {
            rows.push_back(LauncherSidebarRow::recommendedCommand(command.displayItem));
        }
    }
    ASSERT_EQ(rows.size(), 3u);
    auto menu = controller->makeApplicationMenu(21, "Editor", key, rows, tree.rootNodes, resolved);
    EXPECT_EQ(titles(*menu),
              (std::vector<std::string>{"Notes.txt", "-", "Save", "PDF", "Menu", "-",
                                        "Minimize Window", "Zoom Window", "Close Window"}));
    EXPECT_EQ(item(*menu, "Save").symbolName(), "star.fill");
    const auto& harvested = *item(*menu, "Menu").submenu;
    ASSERT_GE(harvested.items.size(), 4u);
    EXPECT_EQ(harvested.items[3].title, "File");
    EXPECT_EQ(harvested.items[3].submenu->item("Save")->keyEquivalent, "s");

    for (auto appearance : {platform::Appearance::light, platform::Appearance::dark}) {
        env.appearance().setForcedAppearance(appearance);
        const std::string suffix =
            appearance == platform::Appearance::dark ? "dark.png" : "light.png";
        for (auto [shown, name] :
             {std::pair<const platform::MenuModel*, std::string>{menu.get(), "harvested-menu-"},
              {&harvested, "harvested-menu-commands-"},
              {harvested.items[3].submenu.get(), "harvested-menu-file-"}}) {
            auto widget = platform::QtMenuPresenter::makeMenu(*shown, nullptr);
            widget->adjustSize();
            platform::writeWidgetPng(*widget, outputFile(name + suffix), 2);
        }
    }
}

} // namespace

namespace {

// Sources the test drives: the snapshot and the recent documents wait for the test, the menu
// bar is read on the menu-command queue, the process can change in between.
class FakeSources final : public ContextMenuSources {
public:
    void requestSnapshot(std::function<void(RecentItems)> completion) override {
        snapshotCompletions.push_back(std::move(completion));
    }
    void requestRecentDocuments(const std::string&, RecentItems source, std::size_t limit,
                                std::function<void(RecentItems)> completion) override {
        requestedLimit = limit;
        if (source.size() > limit) {
            source.resize(limit);
        }
        recentCompletions.push_back([completion, source] { completion(source); });
    }
    std::optional<std::int32_t> runningProcess(const std::string&) override { return process; }
    ContextMenuMenuTree readApplicationMenuTree(std::int32_t, const std::string&) override {
        return tree;
    }
    const platform::DispatchQueue& menuCommandQueue() override { return queue; }
    ContextMenuRows buildRows(const std::string&, const std::vector<LauncherAXMenuNode>&,
                              const RecentItems& recentItems) override {
        ContextMenuRows rows = baseRows;
        std::vector<LauncherSidebarApplicationRecentItem> files;
        for (const auto& item : recentItems) {
            files.push_back({item, item.title, "", true});
        }
        rows.push_back(LauncherSidebarRow::applicationRecentFiles(files));
        return rows;
    }

    std::vector<std::function<void(RecentItems)>> snapshotCompletions;
    std::vector<std::function<void()>> recentCompletions;
    std::size_t requestedLimit = 0;
    std::optional<std::int32_t> process = 501;
    ContextMenuMenuTree tree;
    ContextMenuRows baseRows;
    platform::DispatchQueue queue{"co.morvane.Tarvello.launcher-menu-commands"};
};

class ApplicationMenuGatheringTest : public WindowContextMenuTest {
protected:
    ApplicationMenuGatheringTest() {
        LauncherAXMenuNode save;
        save.id = "save";
        save.title = "Save";
        save.command = LauncherAXMenuCommandItem{"save", {}, "Save", "File > Save", "⌘S", true};
        LauncherAXMenuNode file;
        file.id = "file";
        file.title = "File";
        file.children = {save};
        sources->tree.rootNodes = {file};
        sources->tree.commands = {
            {*save.command,
             {0, 0},
             501,
             LauncherMenuShortcutPresentation{
                 "⌘S", "s", LauncherMenuShortcutPresentation::Modifiers::command}}};
        using Action = LauncherSidebarApplicationAction;
        sources->baseRows = {LauncherSidebarRow::window({21, "Notes", "Editor", "macwindow"}),
                             LauncherSidebarRow::applicationAction(
                                 {Action::open, "Open", "", "arrow.up.forward", true}),
                             LauncherSidebarRow::applicationAction(
                                 {Action::quit, "Quit", "⌘Q", "xmark.circle", true})};
    }
    static LauncherRecentItem
    recent(std::string title, LauncherRecentItem::Kind kind = LauncherRecentItem::Kind::file) {
        return {title, "/home/me/" + title, kind};
    }
    void deliverSnapshot(std::size_t index, ContextMenuSources::RecentItems items) {
        sources->snapshotCompletions.at(index)(std::move(items));
    }

    std::shared_ptr<FakeSources> sources = std::make_shared<FakeSources>();
    platform::ScopedServiceOverride<ContextMenuSources> installedSources{sources};
};

TEST_F(ApplicationMenuGatheringTest, TheMenuWaitsForBothBranchesAndHoldsTheirRows) {
    controller->presentMenu(21, *button);
    env.scheduler().runUntilIdle();
    EXPECT_TRUE(menus->presentations().empty());
    deliverSnapshot(0, {recent("a.txt"), recent("b.txt")});
    deliverSnapshot(0, {recent("late.txt")}); // a second call counts for nothing
    EXPECT_EQ(sources->requestedLimit, 20u);
    ASSERT_EQ(sources->recentCompletions.size(), 1u);
    sources->recentCompletions[0]();
    env.scheduler().runUntilIdle();
    ASSERT_NE(menus->open(), nullptr);
    const auto& menu = *menus->open()->menu;
    EXPECT_EQ(titles(menu), (std::vector<std::string>{"Notes", "-", "Recent Files", "-", "Menu",
                                                      "-", "Minimize Window", "Zoom Window",
                                                      "Close Window", "-", "Quit"}));
    EXPECT_EQ(titles(*item(menu, "Recent Files").submenu),
              (std::vector<std::string>{"a.txt", "b.txt"}));
    const auto& submenu = *item(menu, "Menu").submenu;
    EXPECT_EQ(titles(submenu), (std::vector<std::string>{"Copy Window Screenshot",
                                                         "Save Window Screenshot", "-", "File"}));
    const auto& save = *submenu.items.back().submenu->item("Save");
    EXPECT_EQ(save.keyEquivalent, "s");
    EXPECT_EQ(save.keyEquivalentModifierMask, platform::ModifierFlag::command);
    EXPECT_EQ(item(menu, "Quit").toolTip, "Ctrl+Q");
}

TEST_F(ApplicationMenuGatheringTest, ALaterClickOrAReusedButtonShowsNothing) {
    controller->presentMenu(21, *button);
    controller->presentMenu(21, *button);
    deliverSnapshot(0, {recent("old.txt")});
    deliverSnapshot(1, {recent("new.txt")});
    for (auto& deliver : sources->recentCompletions) {
        deliver();
    }
    env.scheduler().runUntilIdle();
    ASSERT_EQ(menus->presentations().size(), 1u);
    EXPECT_EQ(titles(*item(*menus->open()->menu, "Recent Files").submenu),
              (std::vector<std::string>{"new.txt"}));
    menus->dismiss();

    // The bar gave the button another window before the data came.
    controller->presentMenu(21, *button);
    button->setObjectName("31");
    deliverSnapshot(2, {});
    sources->recentCompletions.back()();
    env.scheduler().runUntilIdle();
    EXPECT_EQ(menus->presentations().size(), 1u);
}

TEST_F(ApplicationMenuGatheringTest, AProcessChangeDropsTheCommandsAndDemoKeepsTwentyFiles) {
    auto& queue = sources->queue;
    env.scheduler().hold(queue);
    controller->presentMenu(21, *button);
    env.scheduler().runUntilIdle();
    sources->process = 777; // relaunched between the harvest and its receipt
    env.scheduler().release(queue);
    env.process().setArguments({"tarvello", "--tarvello-demo-mode"});
    ContextMenuSources::RecentItems many{recent("folder", LauncherRecentItem::Kind::folder)};
    for (int index = 0; index < 25; ++index) {
        many.push_back(recent("f" + std::to_string(index)));
    }
    deliverSnapshot(0, many);
    env.scheduler().runUntilIdle();
    ASSERT_NE(menus->open(), nullptr);
    const auto& menu = *menus->open()->menu;
    EXPECT_EQ(titles(*item(menu, "Menu").submenu),
              (std::vector<std::string>{"Copy Window Screenshot", "Save Window Screenshot"}));
    const auto& files = item(menu, "Recent Files").submenu->items;
    EXPECT_EQ(files.size(), 20u);
    EXPECT_EQ(files.front().title, "f0");
    EXPECT_TRUE(sources->recentCompletions.empty());
}

} // namespace
