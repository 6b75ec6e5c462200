#include "keyboard/layers/views/ElementSearchPanelController.h"

#include "bar/search/TarvelloElementSearchView.h"
#include "foundation/TarvelloSettings.h"
#include "keyboard/GlobalKeyEventMonitor.h"
#include "platform/sim/SimulatedDesktop.h"
#include "platform/ui/OffscreenApplication.h"
#include "platform/ui/WidgetImage.h"
#include "support/TestEnvironment.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <filesystem>

namespace tarvello {
namespace {

using platform::ScreenRect;

class ElementSearchPanelControllerTest : public ::testing::Test {
protected:
    ElementSearchPanelControllerTest() {
        sim->addDisplay({.id = 1,
                         .bounds = {0, 0, 2000, 1100},
                         .visibleBounds = platform::DesktopRect{0, 25, 2000, 1075}});
    }
    static std::vector<ElementSearchItem> items() {
        return {{"Save", "Button", "AXButton", {"Native", "Press"}, ScreenRect{10, 10, 40, 20}, {}},
                {"Subject",
                 "Text",
                 "AXTextField",
                 {"Native", "Focus"},
                 ScreenRect{10, 40, 90, 20},
                 {}}};
    }
    void press(int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&controller->searchView().searchField(), &event);
    }
    bool searchFlag() {
        return GlobalKeyEventMonitor::shared()
            .elementHintState()
            .snapshot()
            .isElementSearchActiveFlag;
    }

    QApplication& application = platform::ensureApplication();
    testing::TestEnvironment env;
    std::shared_ptr<platform::SimulatedDesktop> sim = platform::SimulatedDesktop::make();
    platform::ScopedDesktop desktop{sim};
    platform::ScopedServiceOverride<GlobalKeyEventMonitor> monitor{GlobalKeyEventMonitor::make()};
    std::shared_ptr<ElementSearchPanelController> controller =
        std::make_shared<ElementSearchPanelController>();
    std::vector<std::string> calls;
};

TEST_F(ElementSearchPanelControllerTest, CancelHandlersRunOnceWithWhyThePanelClosed) {
    std::vector<std::string> selections;
    controller->present(
        items(), ScreenRect{0, 0, 600, 875},
        [&](bool back) { calls.push_back(back ? "first true" : "first false"); },
        [&](const ElementSearchItem* item) { selections.push_back(item ? item->title : "none"); });
    EXPECT_TRUE(controller->isPresented());
    EXPECT_TRUE(searchFlag());
    EXPECT_EQ(controller->panel().geometry().width(), 576);
    EXPECT_EQ(selections, std::vector<std::string>{"Save"});
    press(Qt::Key_Down);
    EXPECT_EQ(selections.back(), "Subject");

    controller->present(
        items(), std::nullopt,
        [&](bool back) { calls.push_back(back ? "second true" : "second false"); }, nullptr);
    EXPECT_EQ(calls, std::vector<std::string>{"first false"}) << "the old handler, with false";
    EXPECT_EQ(controller->panel().geometry().width(), 720) << "a 2000 pt display";
    // 12 pt below the visible frame's top, which lies 25 pt below the display's.
    EXPECT_EQ(controller->panel().geometry().top(), 25 + 12);

    for (auto [style, name] : {std::pair{TarvelloSettings::InterfaceStyle::light, "light"},
                               std::pair{TarvelloSettings::InterfaceStyle::dark, "dark"}}) {
        TarvelloSettings::setInterfaceStyle(style);
        TarvelloSettings::applyInterfaceStyle();
        ASSERT_TRUE(platform::writeWidgetPng(
            controller->panel(),
            std::filesystem::path(testing::buildDirectory()) / "views" / "keyboard-layers" /
                (std::string("element-search-panel-") + name + ".png"),
            2, std::string(name) == "dark" ? QColor(40, 44, 52) : QColor(200, 214, 230)));
    }

    press(Qt::Key_Escape);
    controller->dismiss(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"first false", "second true"}))
        << "Escape closes once; a second dismissal is ignored";
    EXPECT_FALSE(searchFlag());

    controller->present(
        items(), ScreenRect{0, 0, 600, 875},
        [&](bool back) { calls.push_back(back ? "third true" : "third false"); }, nullptr);
    controller->windowDidResignKey();
    EXPECT_EQ(calls.back(), "third false") << "another application took the keyboard";
    EXPECT_FALSE(controller->isPresented());
}

} // namespace
} // namespace tarvello
