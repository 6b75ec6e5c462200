#include "bar/BarShortcutBadges.h"
#include "bar/SpaceItemButton.h"
#include "bar/SpaceStackView.h"
#include "bar/TimeDisplayView.h"
#include "bar/WindowsItemButton.h"
#include "bar/WindowsView.h"
#include "performance/views/PerformanceDisplayView.h"
#include "platform/ui/QtDisplays.h"
#include "platform/ui/SyntheticInput.h"
#include "platform/ui/WidgetImage.h"
#include "stash/views/StashView.h"

#include "BarLayersTestSupport.h"

#include <QPainter>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tarvello;
using Content = BarServices::DetailContent;
using platform::ScreenRect;

namespace {

class ShortcutBadgesTest : public ::testing::Test, protected tarvello::testing::BarLayersTest {
protected:
    // The label each item of the bar shows, by item: "s<window>", "w<window>", or the item's name.
    static std::map<std::string, std::string> shownLabels(BarPanel& bar) {
        std::map<std::string, std::string> shown;
        auto add = [&](const QWidget& target, const std::string& name) {
            auto* badge = bar.shortcutBadges().badge(target);
            if (badge && badge->textStorage()) {
                shown[name] = *badge->textStorage();
            }
        };
        for (auto* button : bar.spaceStackView().buttons()) {
            add(*button, "s" + std::to_string(button->tag()));
        }
        for (auto* button : bar.windowsView().itemButtons()) {
            add(*button, "w" + std::to_string(button->windowID()));
        }
        add(bar.stashView(), "stash");
        add(bar.performanceDisplayView(), "performance");
        add(bar.timeDisplayView(), "clock");
        return shown;
    }
    // A 1440-point bar with Space buttons and the demo windows, labelled; shown or hidden.
    std::shared_ptr<BarPanel> labelledDemoBar(std::size_t spaceCount, bool shown = true,
                                              ScreenRect frame = {0, 0, 1440, 900}) {
        auto bar = make(frame);
        bar->applyItems(8001, spaces(spaceCount, 11), {}, demoItems());
        if (shown) {
            bar->orderFrontRegardless();
        } else {
            bar->orderOut();
        }
        ShortcutBadgeLabelCursors labels;
        bar->presentShortcutBadges(labels);
        return bar;
    }
    static std::vector<WindowsViewItem> windows(std::size_t count) {
        std::vector<WindowsViewItem> made;
        for (std::uint32_t id = 1; id <= count; ++id) {
            made.push_back(item(100 + id, "Window " + std::to_string(id)));
        }
        return made;
    }
};

TEST_F(ShortcutBadgesTest, ThePanelFloatsJustAboveTheBarAndNeverTakesAClickOrTheKeyboard) {
    auto bar = labelledDemoBar(2);

    auto* panel = bar->shortcutBadges().panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(platform::QtDisplays::screenRect(panel->geometry()), (ScreenRect{0, 44, 1440, 24}));
    EXPECT_TRUE(bar->shortcutBadges().isPanelAttached());
    EXPECT_EQ(panel->windowHandle()->transientParent(), bar->window().windowHandle());
    auto flags = panel->windowHandle()->flags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTransparentForInput));
    EXPECT_FALSE(TarvelloShortcutBadgePanel::canBecomeKeyWindow());
    EXPECT_FALSE(TarvelloShortcutBadgePanel::canBecomeMainWindow());

    // No point of the panel, badges included, takes a click; clicking does not activate it.
    for (int x = 0; x < panel->width(); x += 3) {
        for (int y = 0; y < panel->height(); y += 3) {
            ASSERT_EQ(panel->childAt(x, y), nullptr) << x << ", " << y;
        }
    }
    platform::SyntheticInput(*panel).click({40, 12});
    EXPECT_NE(QApplication::activeWindow(), panel);

    EXPECT_EQ(shownLabels(*bar), (std::map<std::string, std::string>{{"s11", "a"},
                                                                     {"s12", "b"},
                                                                     {"w900001", "c"},
                                                                     {"w900002", "d"},
                                                                     {"w900003", "e"},
                                                                     {"stash", "1"},
                                                                     {"performance", "2"},
                                                                     {"clock", "3"}}));
    // Each badge is centred over its item: a window button's over its icon.
    auto* button = bar->windowsView().itemButton(900002);
    auto* badge = bar->shortcutBadges().badge(*button);
    double iconMiddle = button->mapTo(&bar->window(), button->badgeAnchor().center()).x();
    EXPECT_EQ(badge->geometry(), QRect(static_cast<int>(std::floor(iconMiddle - 9)), 3, 18, 18));

    // A moved bar takes its panel along; a closed one leaves it detached and hidden.
    bar->attachToScreen(display({1440, -200, 1920, 1080}, 2));
    EXPECT_EQ(platform::QtDisplays::screenRect(panel->geometry()),
              (ScreenRect{1440, -156, 1920, 24}));
    bar->close();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(bar->shortcutBadges().isPanelAttached());
    EXPECT_EQ(panel->windowHandle()->transientParent(), nullptr);
}

TEST_F(ShortcutBadgesTest, BadgesStayInsideTheBarAndAnEmptyAnchorMeansTheWholeItem) {
    struct Case {
        double middle;
        double expected;
    };
    for (auto [middle, expected] :
         {Case{2, 4}, Case{13, 4}, Case{100.5, 91}, Case{1438, 1418}, Case{5000, 1418}}) {
        EXPECT_EQ(BarShortcutBadges::badgeX(middle, 1440), expected) << middle;
    }

    auto bar = make({0, 0, 1440, 900});
    bar->orderFrontRegardless();
    QWidget target(&bar->window());
    target.setGeometry(600, 4, 100, 34);
    auto& badges = bar->shortcutBadges();
    auto nan = std::numeric_limits<double>::quiet_NaN();
    for (auto anchor : {QRectF(10, 0, 0, 34), QRectF(10, 0, nan, 34), QRectF(0, 0, 40, -1)}) {
        badges.present(target, "q", anchor);
        badges.layout(bar->managedFrame());
        EXPECT_EQ(badges.badge(target)->x(), 650 - 9) << "the whole item's middle";
    }
    badges.present(target, "q", QRectF(0, 0, 40, 34));
    badges.layout(bar->managedFrame());
    EXPECT_EQ(badges.badge(target)->x(), 620 - 9);
    // No label and no entry: nothing is made.
    QWidget other(&bar->window());
    badges.present(other, std::nullopt, QRectF());
    EXPECT_EQ(badges.badge(other), nullptr);
}

TEST_F(ShortcutBadgesTest, TheSameTextAgainDoesNotRepaint) {
    TarvelloShortcutBadgeView badge;
    EXPECT_TRUE(badge.isHidden());
    badge.setBadgeText(" b ");
    badge.setBadgeText("b");
    EXPECT_EQ(badge.textStorage(), "b");
    EXPECT_EQ(badge.redrawRequests(), 1u);
    EXPECT_FALSE(badge.isHidden());
    badge.setBadgeText(" \n");
    EXPECT_EQ(badge.textStorage(), std::nullopt);
    EXPECT_TRUE(badge.isHidden());
    badge.setBadgeText(std::nullopt);
    EXPECT_EQ(badge.redrawRequests(), 2u);
    EXPECT_EQ(badge.objectName(), "TarvelloBadgeLabel");
}

TEST_F(ShortcutBadgesTest, AHiddenBarShowsNoBadgeUntilItComesBack) {
    auto bar = labelledDemoBar(1, false);
    auto* panel = bar->shortcutBadges().panel();
    EXPECT_TRUE(!panel || !panel->isVisible());
    auto* badge = bar->shortcutBadges().badge(bar->timeDisplayView());
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->textStorage(), "3");
    EXPECT_TRUE(badge->isHidden());

    // The panel comes and goes with its bar, badges and all.
    bar->orderFrontRegardless();
    panel = bar->shortcutBadges().panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(badge->isHidden());
    bar->orderOut();
    EXPECT_FALSE(panel->isVisible());
    bar->orderFrontRegardless();
    bar->clearShortcutBadges();
    EXPECT_FALSE(panel->isVisible()) << "no badge left to show";
    EXPECT_TRUE(badge->isHidden());
}

TEST_F(ShortcutBadgesTest, TheLettersGoToTheFirstTwentySixItemsAcrossBars) {
    auto first = make({0, 0, 4000, 1080}, 1);
    first->applyItems(1, spaces(10, 11), {}, windows(20));
    first->orderFrontRegardless();
    ASSERT_EQ(first->windowsView().lastVisibleWindowIDs().size(), 20u);
    auto second = make({4000, 0, 1920, 1080}, 2);
    second->applyItems(2, spaces(1, 51), {}, windows(1));
    second->orderFrontRegardless();

    ShortcutBadgeLabelCursors labels;
    first->presentShortcutBadges(labels);
    second->presentShortcutBadges(labels);
    auto shown = shownLabels(*first);
    EXPECT_EQ(shown["s11"], "a");
    EXPECT_EQ(shown["s20"], "j");
    EXPECT_EQ(shown["w101"], "k");
    EXPECT_EQ(shown["w116"], "z");
    for (auto id : {117, 118, 119, 120}) {
        EXPECT_EQ(shown.count("w" + std::to_string(id)), 0u) << id;
    }
    auto later = shownLabels(*second);
    EXPECT_EQ(later.count("s51"), 0u);
    EXPECT_EQ(later.count("w101"), 0u);
    EXPECT_EQ(later["stash"], "4") << "digits are their own";

    // A window button that goes takes its badge along.
    auto entries = first->shortcutBadges().entryCount();
    auto fewer = windows(20);
    fewer.erase(fewer.begin());
    first->applyItems(1, spaces(10, 11), {}, fewer);
    EXPECT_EQ(first->shortcutBadges().entryCount(), entries - 1);
}

TEST_F(ShortcutBadgesTest, DigitsRunOutOnTheFourthBarAndAHiddenStashTakesNone) {
    std::vector<std::shared_ptr<BarPanel>> bars;
    for (std::uint32_t id = 1; id <= 4; ++id) {
        bars.push_back(make({1920.0 * (id - 1), 0, 1920, 1080}, id));
        bars.back()->orderFrontRegardless();
    }
    ShortcutBadgeLabelCursors labels;
    for (auto& bar : bars) {
        bar->presentShortcutBadges(labels);
    }
    std::vector<std::map<std::string, std::string>> shown;
    for (auto& bar : bars) {
        shown.push_back(shownLabels(*bar));
    }
    EXPECT_EQ(shown[0], (std::map<std::string, std::string>{
                            {"stash", "1"}, {"performance", "2"}, {"clock", "3"}}));
    EXPECT_EQ(shown[2], (std::map<std::string, std::string>{
                            {"stash", "7"}, {"performance", "8"}, {"clock", "9"}}));
    EXPECT_EQ(shown[3], (std::map<std::string, std::string>{{"stash", "0"}}));

    env.defaults().set("TarvelloStashEnabled", false);
    bars[1]->updateFeatureItemVisibility();
    ShortcutBadgeLabelCursors again;
    for (auto& bar : bars) {
        bar->presentShortcutBadges(again);
    }
    EXPECT_EQ(shownLabels(*bars[1]),
              (std::map<std::string, std::string>{{"performance", "4"}, {"clock", "5"}}));
    EXPECT_EQ(shownLabels(*bars[3]),
              (std::map<std::string, std::string>{{"stash", "9"}, {"performance", "0"}}));
}

TEST_F(ShortcutBadgesTest, ALabelActivatesWindowsThenSpacesThenTrailingItems) {
    auto bar = labelledDemoBar(1); // a: Space, b-d: windows, 1-3: trailing items

    EXPECT_TRUE(bar->activateItemWithBadgeLabel("c"));
    EXPECT_EQ(activated, (std::vector<std::uint32_t>{900002}));
    EXPECT_EQ(badgeModeEnds, 0) << "a window keeps the keyboard where it is";
    EXPECT_TRUE(bar->activateItemWithBadgeLabel("a"));
    EXPECT_EQ(activated.back(), 11u);
    EXPECT_EQ(badgeModeEnds, 1);
    for (auto label : {"1", "2", "3"}) {
        EXPECT_TRUE(bar->activateItemWithBadgeLabel(label)) << label;
    }
    EXPECT_EQ(toggles,
              (std::vector<Content>{Content::stash, Content::performance, Content::clock}));
    EXPECT_EQ(badgeModeEnds, 4);

    // A label whose window left the list stops the window search; the others still answer.
    bar->applyItems(8001, spaces(1, 11), {}, {demoItems()[0]});
    EXPECT_FALSE(bar->activateItemWithBadgeLabel("d"));
    EXPECT_FALSE(bar->activateItemWithBadgeLabel("z"));
    EXPECT_TRUE(bar->activateItemWithBadgeLabel("a"));
}

TEST_F(ShortcutBadgesTest, RendersTheBadgesOverTheDemoBarInBothAppearances) {
    for (auto [style, name] : {std::pair{TarvelloSettings::InterfaceStyle::light, "light"},
                               std::pair{TarvelloSettings::InterfaceStyle::dark, "dark"}}) {
        useStyle(style);
        auto bar = labelledDemoBar(2, true, {0, 0, 1280, 800});
        auto* panel = bar->shortcutBadges().panel();
        ASSERT_NE(panel, nullptr);
        // The panel's row above the bar, 2 points apart, as on screen.
        auto badges = platform::renderWidget(*panel, 2);
        auto strip = platform::renderWidget(bar->window(), 2);
        QImage picture(strip.width(), badges.height() + 4 + strip.height(),
                       QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(2);
        picture.fill(name == std::string("dark") ? QColor(40, 44, 52) : QColor(200, 214, 230));
        QPainter painter(&picture);
        painter.drawImage(QPoint(0, 0), badges);
        painter.drawImage(QPoint(0, panel->height() + 2), strip);
        painter.end();
        auto file = outputFile(std::string("badges-demo-bar-") + name + ".png");
        std::filesystem::create_directories(file.parent_path());
        ASSERT_TRUE(picture.save(QString::fromStdString(file.string())));
    }
}

} // namespace
