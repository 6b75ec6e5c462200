#include "bar/TarvelloWindowContextMenuController.h"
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
    const platform::MenuModel& open(std::uint32_t windowID) {
        controller->presentMenu(windowID, *button);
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
    ASSERT_NE(menus->open(), nullptr);
    EXPECT_EQ(menus->open()->menu->title, "Calculator");

    auto menu = controller->makeApplicationMenu(21, "Editor");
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

} // namespace
