#include "bar/BarPanel.h"
#include "bar/PanelButtons.h"
#include "bar/WindowsItemButton.h"
#include "bar/WindowsView.h"
#include "bar/model/BarLayout.h"
#include "performance/views/PerformanceDisplayView.h"
#include "platform/ui/Animator.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/QtApplicationAppearance.h"
#include "platform/ui/QtDisplays.h"
#include "platform/ui/SyntheticInput.h"
#include "platform/ui/WidgetImage.h"

#include "BarViewTestSupport.h"

#include <QAccessible>
#include <QScreen>

#include <gtest/gtest.h>

using namespace tarvello;
using platform::ScreenRect;

namespace {

class BarPanelTest : public ::testing::Test, protected tarvello::testing::BarViewTest {
protected:
    BarPanelTest() {
        // Demo windows are not in the model: the window server is asked for them.
        services->windowFocus.activateThroughWindowServer = [this](std::uint32_t id) {
            activated.push_back(id);
            return false;
        };
        services->toggleLauncherPanel = [this](BarPanel&) { ++launcherToggles; };
    }

    static platform::DisplayDescription display(ScreenRect frame, std::uint32_t id = 2) {
        platform::DisplayDescription made;
        made.displayID = id;
        made.frame = frame;
        made.visibleFrame = frame;
        return made;
    }
    std::shared_ptr<BarPanel> make(TarvelloDisplayMode mode = TarvelloDisplayMode::regular,
                                   ScreenRect frame = {0, 0, 1440, 900}) {
        return BarPanel::make(display(frame), mode, services);
    }
    // The demo bar's windows: the Clock focused, Calculator, All Fonts.
    static std::vector<WindowsViewItem> demoItems() {
        return {item(900001, "Clock", true, symbolIcon("clock.fill")),
                item(900002, "Calculator", false, symbolIcon("plus.forwardslash.minus")),
                item(900003, "All Fonts", false, symbolIcon("textformat"))};
    }

    platform::ScopedInstantAnimations animations;
    std::shared_ptr<BarServices> services = std::make_shared<BarServices>();
    std::vector<std::uint32_t> activated;
    int launcherToggles = 0;
};

TEST_F(BarPanelTest, LiesAlongTheBottomOfTheDisplaysFullFrameAndKeepsThere) {
    auto bar = make(TarvelloDisplayMode::regular, {1440, -200, 1920, 1080});
    EXPECT_EQ(bar->managedFrame(), (ScreenRect{1440, -200, 1920, 42}));
    auto managed = platform::QtDisplays::toolkitRect(bar->managedFrame());
    EXPECT_EQ(bar->window().geometry(), managed);
    EXPECT_EQ(bar->displayID(), 2u);

    // The bar's own changes queue nothing.
    bar->orderFrontRegardless();
    env.scheduler().runUntilIdle();
    EXPECT_EQ(bar->frameRestores(), 0u);

    // Anybody else's move is undone on the next turn.
    bar->window().move(managed.topLeft() + QPoint(0, -300));
    bar->window().resize(800, 42);
    EXPECT_NE(bar->window().geometry(), managed);
    env.scheduler().runOneTurn();
    EXPECT_EQ(bar->window().geometry(), managed);
    EXPECT_EQ(bar->frameRestores(), 1u);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(bar->frameRestores(), 1u);
}

TEST_F(BarPanelTest, CoversTheBottom42PixelsOfARealScreen) {
    auto* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    auto geometry = screen->geometry();
    auto bar = make(TarvelloDisplayMode::regular, platform::QtDisplays::screenRect(geometry));
    EXPECT_EQ(bar->window().geometry(),
              QRect(geometry.x(), geometry.bottom() - 41, geometry.width(), 42));
    auto& window = bar->window();
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(window.testAttribute(Qt::WA_ShowWithoutActivating));
}

TEST_F(BarPanelTest, TheSameSpaceAgainKeepsWhatTheBarHeldAndOrdersOnlyARegularBarFront) {
    std::vector<TarvelloSpaceItem> compact{{5, nullptr, 11, "A", false}};
    auto expanded = compact;
    expanded.push_back({6, nullptr, 12, "B", false});
    for (auto mode : {TarvelloDisplayMode::regular, TarvelloDisplayMode::fullscreen}) {
        auto bar = make(mode);
        bar->applyItems(4, compact, expanded, demoItems());
        bar->model().setOtherSpacesExpanded(true);
        ASSERT_TRUE(bar->model().isOtherSpacesExpanded);
        bar->orderOut();
        bar->updateCurrentSpaceID(4);
        EXPECT_TRUE(bar->model().isOtherSpacesExpanded);
        EXPECT_EQ(bar->window().isVisible(), mode == TarvelloDisplayMode::regular);

        bar->updateCurrentSpaceID(7);
        EXPECT_FALSE(bar->model().isOtherSpacesExpanded);
    }
}

TEST_F(BarPanelTest, AClickActsWhileAnotherWindowStaysActive) {
    QWidget other;
    other.setGeometry(100, 100, 300, 200);
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_EQ(QApplication::activeWindow(), &other);

    auto bar = make();
    bar->applyItems(4, {}, {}, demoItems());
    bar->orderFrontRegardless();
    platform::SyntheticInput input(bar->window());
    auto* button = bar->windowsView().itemButton(900002);
    ASSERT_NE(button, nullptr);
    input.click(button->mapTo(&bar->window(), button->rect().center()));
    input.click(QPointF(bar->launcherButton().geometry().center()));
    EXPECT_EQ(activated, (std::vector<std::uint32_t>{900002}));
    EXPECT_EQ(launcherToggles, 1);
    EXPECT_EQ(QApplication::activeWindow(), &other);
}

TEST_F(BarPanelTest, DraggingReordersTheBarsWindows) {
    auto bar = make();
    bar->applyItems(4, {}, {}, demoItems());
    bar->orderFrontRegardless();
    platform::SyntheticInput input(bar->window());
    auto& list = bar->windowsView();
    auto from = list.itemButton(900001)->geometry().center();
    auto to = list.itemButton(900003)->geometry().center() + QPoint(20, 0);
    input.drag(list.mapTo(&bar->window(), from), list.mapTo(&bar->window(), to), 6);
    std::vector<std::uint32_t> order;
    for (const auto& entry : bar->model().items) {
        order.push_back(entry.windowID);
    }
    EXPECT_EQ(order, (std::vector<std::uint32_t>{900002, 900003, 900001}));
}

TEST_F(BarPanelTest, AnAppearanceSwitchReTintsTheLauncherIcon) {
    auto bar = make();
    auto& launcher = bar->launcherButton();
    auto centre = [&] {
        auto image = platform::renderWidget(launcher, 2).convertToFormat(QImage::Format_ARGB32);
        // The grid's top left square, where the symbol has ink.
        QColor darkest(255, 255, 255, 0);
        for (int y = 10; y < image.height() - 10; ++y) {
            for (int x = 10; x < image.width() - 10; ++x) {
                auto pixel = image.pixelColor(x, y);
                if (pixel.alpha() > darkest.alpha()) {
                    darkest = pixel;
                }
            }
        }
        return darkest;
    };
    useStyle(TarvelloSettings::InterfaceStyle::light);
    auto light = centre();
    useStyle(TarvelloSettings::InterfaceStyle::dark);
    auto dark = centre();
    EXPECT_GT(light.alpha(), 0);
    EXPECT_GT(dark.lightness(), light.lightness() + 100);
}

TEST_F(BarPanelTest, RendersTheDemoBarInBothAppearances) {
    for (auto [style, name] : {std::pair{TarvelloSettings::InterfaceStyle::light, "light"},
                               std::pair{TarvelloSettings::InterfaceStyle::dark, "dark"}}) {
        useStyle(style);
        auto bar = make(TarvelloDisplayMode::regular, {0, 0, 1280, 800});
        bar->applyItems(8001, {}, {}, demoItems());
        bar->orderFrontRegardless();
        EXPECT_EQ(bar->windowsView().lastVisibleWindowIDs().size(), 3u);
        ASSERT_TRUE(platform::writeWidgetPng(
            bar->window(), outputFile(std::string("demo-bar-") + name + ".png"), 2));
    }
}

// Every button of the bar paints its icon or title: a screen reader reads it by its name.
TEST_F(BarPanelTest, AScreenReaderReadsEachOfTheBarsButtonsByName) {
    auto bar = make(TarvelloDisplayMode::regular, {0, 0, 1280, 800});
    bar->applyItems(8001, {}, {}, demoItems());
    bar->orderFrontRegardless();
    const auto read = [](QWidget& widget) {
        auto* accessible = QAccessible::queryAccessibleInterface(&widget);
        return accessible ? std::pair{accessible->role(),
                                      accessible->text(QAccessible::Name).toStdString()}
                          : std::pair{QAccessible::NoRole, std::string()};
    };
    EXPECT_EQ(read(bar->launcherButton()), std::pair(QAccessible::Button, std::string("Launcher")));
    EXPECT_EQ(read(bar->timeDividerButton()),
              std::pair(QAccessible::Button, std::string("Show Desktop")));
    // The Space stack keeps what the divider does current.
    EXPECT_EQ(read(bar->spaceDividerButton()),
              std::pair(QAccessible::Button, std::string("No windows from other Spaces")));
    EXPECT_EQ(read(bar->performanceDisplayView()),
              std::pair(QAccessible::Button, std::string("Performance Monitor")));
    for (const auto& item : demoItems()) {
        auto* button = bar->windowsView().itemButton(item.windowID);
        ASSERT_TRUE(button);
        EXPECT_EQ(read(*button), std::pair(QAccessible::Button, item.title));
    }
    auto renamed = demoItems();
    renamed[1].title = "Calculator \u2014 Scientific";
    bar->applyItems(8001, {}, {}, renamed);
    EXPECT_EQ(read(*bar->windowsView().itemButton(900002)).second, renamed[1].title);
}

// The lines after the Space stack and in the Show Desktop strip darken the glass as the
// window list's dividers do.
TEST_F(BarPanelTest, TheBarsOwnDividersMatchTheWindowListsOnTheGlass) {
    for (auto style :
         {TarvelloSettings::InterfaceStyle::light, TarvelloSettings::InterfaceStyle::dark}) {
        useStyle(style);
        auto bar = make(TarvelloDisplayMode::regular, {0, 0, 1280, 800});
        bar->applyItems(8001, {}, {}, demoItems());
        bar->orderFrontRegardless();
        auto image = platform::renderWidget(bar->window(), 1);
        auto colourAt = [&](QWidget& child, ViewRect line) {
            auto centre = QPoint(static_cast<int>(line.midX()), static_cast<int>(line.midY()));
            return image.pixelColor(child.mapTo(&bar->window(), centre));
        };
        auto lineIn = [&](QWidget& strip) {
            return colourAt(strip, BarLayout::dividerLine({0, 0, static_cast<double>(strip.width()),
                                                           static_cast<double>(strip.height())}));
        };
        auto* last = bar->windowsView().itemButton(900003);
        ASSERT_TRUE(last);
        auto listDivider = colourAt(*last, last->partLayout().rightDivider);
        if (style == TarvelloSettings::InterfaceStyle::light) {
            EXPECT_EQ(listDivider, QColor(196, 196, 196));
        }
        EXPECT_EQ(lineIn(bar->spaceDividerButton()), listDivider)
            << listDivider.name().toStdString();
        EXPECT_EQ(lineIn(bar->timeDividerButton()), listDivider)
            << listDivider.name().toStdString();
    }
}

} // namespace
