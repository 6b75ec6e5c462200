#include "bar/WindowsItemButton.h"
#include "bar/ApplicationIconImages.h"
#include "foundation/TarvelloPalette.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/QtApplicationAppearance.h"
#include "platform/ui/SyntheticInput.h"
#include "platform/ui/WidgetImage.h"

#include "BarViewTestSupport.h"

#include <QHBoxLayout>

#include <gtest/gtest.h>

using namespace tarvello;
using platform::SyntheticInput;

namespace {

class WindowsItemButtonTest : public ::testing::Test, protected tarvello::testing::BarViewTest {
protected:
    WindowsItemButtonTest() {
        host.resize(400, 60);
        host.show();
    }

    WindowsItemButton& make(WindowsViewItem item, int width = 140) {
        auto* button = new WindowsItemButton(std::move(item), true, &host);
        button->setGeometry(10, 4, width, 34);
        button->show();
        button->titleHoverHandler = [this](WindowsItemButton&, std::optional<std::string> title) {
            hoverCalls.push_back(title);
        };
        return *button;
    }
    std::optional<std::string> lastHover() const {
        return hoverCalls.empty() ? std::nullopt : hoverCalls.back();
    }

    std::vector<std::optional<std::string>> hoverCalls;
    QWidget host;
    SyntheticInput input{host};
    const std::string longTitle = "Quarterly planning notes for the whole design team";
};

TEST_F(WindowsItemButtonTest, ChromeFollowsFocusSelectionAndResponsiveness) {
    using Chrome = WindowsItemButton::ChromeState;
    auto& focused = make(item(1, "Notes", true));
    EXPECT_EQ(focused.appliedChromeState(), (Chrome{true, false, true, false}));
    EXPECT_EQ(focused.shadowOpacity(), 0.12);
    focused.setSelected(true);
    focused.applyChromeState();
    EXPECT_EQ(focused.appliedChromeState(), (Chrome{true, true, true, false}));
    auto appearance = platform::widgetAppearance(focused);
    EXPECT_EQ(focused.titleColor(),
              platform::resolvedQColor(TarvelloPalette::primaryTextColor(), appearance));

    auto& plain = make(item(2, "Mail"));
    EXPECT_EQ(plain.appliedChromeState(), (Chrome{}));
    EXPECT_EQ(plain.titleColor(),
              platform::resolvedQColor(TarvelloPalette::secondaryTextColor(), appearance));
}

TEST_F(WindowsItemButtonTest, AnUnresponsiveWindowIsGreyedAndFaded) {
    auto icon = symbolIcon("calendar");
    auto unresponsive = item(1, "Calendar", true, icon);
    unresponsive.isUnresponsive = true;
    auto& button = make(unresponsive);
    EXPECT_NEAR(button.titleColor().alphaF(), 0.45, 0.001);
    EXPECT_EQ(button.iconAlpha(), 0.55);
    EXPECT_EQ(button.shadowOpacity(), 0);
    auto shown = button.shownIcon().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(shown.isNull());
    int coloured = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            auto pixel = shown.pixel(x, y);
            coloured += qRed(pixel) != qGreen(pixel) || qGreen(pixel) != qBlue(pixel);
        }
    }
    EXPECT_EQ(coloured, 0);
    // One grey copy per source icon: the same icon again reuses it.
    auto before = button.shownIcon().cacheKey();
    button.updateItem(unresponsive, false);
    EXPECT_EQ(button.shownIcon().cacheKey(), before);

    auto plain = makeDesaturatedIcon(QImage());
    EXPECT_TRUE(plain.isNull());
}

TEST_F(WindowsItemButtonTest, NarrowButtonsShowTheIconAloneAndOfferTheTitleOnHover) {
    auto& narrow = make(item(1, "Short"), 44);
    EXPECT_FALSE(narrow.partLayout().showsTitle);
    EXPECT_EQ(narrow.partLayout().icon, (ViewRect{8, 3, 28, 28}));
    EXPECT_EQ(narrow.activeHoverTitle(), "Short");

    auto& fits = make(item(2, "Mail"), 140);
    EXPECT_EQ(fits.activeHoverTitle(), std::nullopt);
    EXPECT_TRUE(fits.toolTip().isEmpty());

    auto& elided = make(item(3, longTitle), 140);
    EXPECT_EQ(elided.activeHoverTitle(), longTitle);
}

TEST_F(WindowsItemButtonTest, TheHoverTitleWaitsAQuarterSecond) {
    auto& button = make(item(1, longTitle));
    auto centre = QPointF(button.geometry().center());
    input.moveMouse(centre);
    env.scheduler().advance(0.2);
    input.leave();
    env.scheduler().advance(1);
    EXPECT_EQ(button.presentedHoverTitle(), std::nullopt);
    EXPECT_EQ(lastHover(), std::nullopt);

    input.moveMouse(centre);
    env.scheduler().advance(0.24);
    EXPECT_EQ(lastHover(), std::nullopt);
    env.scheduler().advance(0.01);
    EXPECT_EQ(lastHover(), longTitle);
    // A press hides it at once.
    input.press(centre);
    EXPECT_EQ(lastHover(), std::nullopt);
}

TEST_F(WindowsItemButtonTest, ASelectedButtonShowsItsHoverTitleWithoutThePointer) {
    auto& button = make(item(1, longTitle));
    button.setSelected(true);
    button.updateHoverTitlePresentation();
    env.scheduler().advance(0.25);
    EXPECT_EQ(lastHover(), longTitle);
}

TEST_F(WindowsItemButtonTest, RendersFocusedSelectedUnresponsiveAndBadged) {
    for (auto [style, name] : {std::pair{TarvelloSettings::InterfaceStyle::light, "light"},
                               std::pair{TarvelloSettings::InterfaceStyle::dark, "dark"}}) {
        useStyle(style);
        QWidget row;
        row.resize(4 * 143 + 44 + 8, 42);
        auto focused = item(1, "Clock", true, symbolIcon("clock.fill"));
        auto badged = item(2, "Mail", false, symbolIcon("envelope.fill"));
        badged.notificationBadgeText = "3";
        auto unresponsive = item(3, "Calculator", false, symbolIcon("plus.forwardslash.minus"));
        unresponsive.isUnresponsive = true;
        auto selected = item(4, longTitle, false, symbolIcon("note.text"));
        auto narrow = item(5, "Font Book", false, symbolIcon("textformat"));
        int x = 4;
        for (const auto& [entry, width] :
             std::vector<std::pair<WindowsViewItem, int>>{{focused, 140},
                                                          {badged, 140},
                                                          {unresponsive, 140},
                                                          {selected, 140},
                                                          {narrow, 44}}) {
            auto* button = new WindowsItemButton(entry, true, &row);
            button->setGeometry(x, 4, width, 34);
            if (entry.windowID == 4) {
                button->setSelected(true);
                button->applyChromeState();
            }
            x += width + 3;
        }
        auto file = outputFile(std::string("window-buttons-") + name + ".png");
        ASSERT_TRUE(platform::writeWidgetPng(
            row, file, 2,
            platform::paletteFor(platform::widgetAppearance(row)).color(QPalette::Window)));
    }
}

} // namespace
