#include "keyboard/layers/views/HintOverlay.h"

#include "foundation/TarvelloSettings.h"
#include "keyboard/layers/views/HintLabelView.h"
#include "platform/sim/SimulatedDesktop.h"
#include "platform/ui/OffscreenApplication.h"
#include "platform/ui/WidgetImage.h"
#include "support/TestEnvironment.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QPainter>

#include <gtest/gtest.h>

#include <filesystem>

namespace tarvello {
namespace {

using platform::ScreenRect;
using Style = TarvelloSettings::InterfaceStyle;

// Two displays side by side, the second lower, with a window on each.
class HintOverlayTest : public ::testing::Test {
protected:
    HintOverlayTest() {
        sim->addDisplay({.id = 1,
                         .bounds = {0, 0, 1280, 800},
                         .visibleBounds = platform::DesktopRect{0, 24, 1280, 776}});
        sim->addDisplay({.id = 2, .bounds = {1280, 0, 1024, 768}});
        platform::ApplicationSetup editor;
        for (const auto& frame : windows) {
            editor.windows.push_back(platform::WindowSetup{.frame = frame});
        }
        sim->launchApplication(editor);
    }

    const std::vector<platform::DesktopRect> windows{{80, 80, 700, 460}, {1380, 120, 600, 420}};

    // Element frames in screen space (y up from the bottom of the 800 pt primary display).
    static ScreenRect element(double x, double topY, double width, double height) {
        return {x, 800 - topY - height, width, height};
    }

    void showFixture(HintOverlay& overlay, std::optional<HintDisplayRange> range) {
        overlay.show({element(100, 110, 28, 24), element(140, 110, 28, 24),
                      element(100, 160, 300, 22), element(104, 170, 300, 22),
                      element(108, 180, 300, 22), element(500, 300, 200, 24),
                      element(1400, 150, 80, 20), element(1400, 150, 80, 20),
                      element(2200, 0, 24, 24), element(2230, 0, 24, 24)},
                     {"za", "zs", "zd", "zf", "zg", "zh", "zj", "zk", "zl", "zq"},
                     {"AXButton", "AXButton", "AXRow", "AXRow", "AXRow", "AXTextField", "AXLink",
                      "AXCheckBox", "AXMenuBarItem", "AXMenuBarItem"},
                     {false, false, false, false, false, false, false, false, true, true},
                     element(80, 80, 700, 460), range);
    }

    // What a person sees on each display: the simulated windows, the panel over them.
    void writePictures(HintOverlay& overlay, const std::string& appearance) {
        const auto displays = sim->windowServer().displays();
        for (std::size_t index = 0; index < displays.size(); ++index) {
            const auto& bounds = displays[index].bounds;
            QImage picture(int(bounds.width * 2), int(bounds.height * 2), QImage::Format_ARGB32);
            picture.fill(appearance == "dark" ? QColor(40, 44, 52) : QColor(200, 214, 230));
            QPainter painter(&picture);
            painter.scale(2, 2);
            for (const auto& window : windows) {
                QRectF frame(window.x - bounds.x, window.y - bounds.y, window.width, window.height);
                painter.fillRect(frame, appearance == "dark" ? QColor(70, 74, 82) : Qt::white);
                painter.fillRect(QRectF(frame.x(), frame.y(), frame.width(), 28),
                                 appearance == "dark" ? QColor(90, 94, 102)
                                                      : QColor(232, 232, 236));
            }
            painter.resetTransform();
            auto panel = platform::renderWidget(*overlay.screenPanels()[index].panel, 2);
            panel.setDevicePixelRatio(1); // pixel for pixel over the backdrop
            painter.drawImage(0, 0, panel);
            painter.end();
            auto file =
                std::filesystem::path(testing::buildDirectory()) / "views" / "keyboard-layers" /
                ("hint-overlay-display" + std::to_string(index + 1) + "-" + appearance + ".png");
            std::filesystem::create_directories(file.parent_path());
            ASSERT_TRUE(picture.save(QString::fromStdString(file.string())));
        }
    }

    QApplication& application = platform::ensureApplication();
    testing::TestEnvironment env;
    std::shared_ptr<platform::SimulatedDesktop> sim = platform::SimulatedDesktop::make();
    platform::ScopedDesktop desktop{sim};
};

TEST_F(HintOverlayTest, LabelsLandOnTheirDisplaysInBothAppearances) {
    for (auto [style, name] : {std::pair{Style::light, "light"}, std::pair{Style::dark, "dark"}}) {
        TarvelloSettings::setInterfaceStyle(style);
        TarvelloSettings::applyInterfaceStyle();
        HintOverlay overlay;
        showFixture(overlay, HintDisplayRange::expanded);
        ASSERT_EQ(overlay.screenPanels().size(), 2u);
        const auto& views = overlay.labelViews();
        EXPECT_EQ(views[0]->parentWidget(), overlay.screenPanels()[0].panel.get());
        EXPECT_EQ(views[6]->parentWidget(), overlay.screenPanels()[0].panel.get())
            << "kept inside the target window";
        EXPECT_EQ(views[8]->parentWidget(), overlay.screenPanels()[1].panel.get())
            << "status items use every display";
        EXPECT_EQ(views[0]->label(), "ZA");
        // The three rows share the column's left edge, 2 pt apart.
        EXPECT_EQ(views[2]->geometry().x(), views[3]->geometry().x());
        EXPECT_EQ(views[3]->geometry().top() - views[2]->geometry().bottom() - 1, 2);
        EXPECT_EQ(overlay.screenPanels()[1].panel->geometry(), QRect(1280, 0, 1024, 768));
        for (const auto& panel : overlay.screenPanels()) {
            EXPECT_TRUE(panel.panel->isVisible());
            EXPECT_TRUE(panel.panel->testAttribute(Qt::WA_ShowWithoutActivating));
            EXPECT_TRUE(panel.panel->windowFlags().testFlag(Qt::WindowTransparentForInput));
            EXPECT_EQ(panel.displayRangeStatusView->text(), "Hint range 2/3");
            EXPECT_TRUE(panel.displayRangeStatusView->isVisible());
        }
        overlay.updateVisibleLabels(1, {0, 1, 2, 3, 4, 5, 8});
        EXPECT_EQ(views[0]->typedPrefixLength(), 1);
        EXPECT_FALSE(views[6]->isVisible());
        writePictures(overlay, name);
    }
}

// A control right at the edge between the displays: its label stays whole, on one of them.
TEST_F(HintOverlayTest, ALabelOverTheEdgeBetweenDisplaysLiesWhollyOnOne) {
    HintOverlay overlay;
    auto frames =
        overlay.show({element(1270, 300, 40, 20), element(1260, 340, 60, 20)}, {"aa", "as"},
                     {"AXButton", "AXButton"}, {false, false}, std::nullopt, std::nullopt);
    ASSERT_EQ(frames.size(), 2u);
    for (std::size_t index = 0; index < frames.size(); ++index) {
        const auto* view = overlay.labelViews()[index];
        EXPECT_TRUE(view->parentWidget()->rect().contains(view->geometry())) << index;
        const bool onFirst = frames[index].x + frames[index].width <= 1280;
        const bool onSecond = frames[index].x >= 1280;
        EXPECT_TRUE(onFirst || onSecond) << frames[index].x;
    }
}

TEST_F(HintOverlayTest, ListsAreCutGlyphsWidenAndThePoolShrinksOnHide) {
    HintOverlay overlay;
    auto frames = overlay.show({element(100, 100, 40, 20), element(200, 100, 40, 20),
                                element(300, 100, 40, 20), element(400, 100, 40, 20),
                                element(500, 100, 40, 20)},
                               {"aa", "aa", "ad", "af"}, {"AXButton", "", "AXButton", "", ""},
                               {false, false, false, false, false}, std::nullopt, std::nullopt);
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0].width - frames[1].width, 15) << "a glyph adds 15 pt";
    EXPECT_GE(frames[1].width, 16);
    EXPECT_FALSE(overlay.screenPanels()[0].displayRangeStatusView->isVisible()) << "no range";
    // A display without labels maps no window: shown, its one pixel would stand for a window over
    // the whole display.
    ASSERT_EQ(overlay.screenPanels().size(), 2u);
    EXPECT_TRUE(overlay.screenPanels()[0].panel->isVisible());
    EXPECT_FALSE(overlay.screenPanels()[1].panel->isVisible());
    EXPECT_FALSE(overlay.screenPanels()[1].panel->mask().intersects(
        overlay.screenPanels()[1].panel->rect()));

    overlay.updateVisibleLabels(5, {0});
    EXPECT_EQ(overlay.labelViews()[0]->typedPrefixLength(), 2);

    std::vector<ScreenRect> many(300, element(100, 100, 40, 20));
    overlay.show(many, std::vector<std::string>(300, "zz"), std::vector<std::string>(300, ""),
                 std::vector<bool>(300, false), std::nullopt, std::nullopt);
    EXPECT_EQ(overlay.labelViews().size(), 300u);
    overlay.hide();
    EXPECT_EQ(overlay.labelViews().size(), 256u);
    EXPECT_EQ(overlay.elementCount(), 0u);
    EXPECT_FALSE(overlay.screenPanels()[0].panel->isVisible());
}

// Made ahead and kept: the tap's labels find the windows and views there, and every later tap
// uses the same ones rather than making its own.
TEST_F(HintOverlayTest, PreparedWindowsAndViewsServeEveryShow) {
    HintOverlay overlay;
    overlay.prepare();
    ASSERT_EQ(overlay.screenPanels().size(), 2u);
    std::vector<WId> windows;
    for (const auto& panel : overlay.screenPanels()) {
        EXPECT_TRUE(panel.panel->testAttribute(Qt::WA_WState_Created)) << "its window made";
        EXPECT_FALSE(panel.panel->isVisible());
        windows.push_back(panel.panel->winId());
    }
    ASSERT_EQ(overlay.labelViews().size(), HintOverlay::preparedLabelViews);
    const auto views = overlay.labelViews();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        showFixture(overlay, std::nullopt);
        EXPECT_TRUE(overlay.screenPanels()[0].panel->isVisible());
        EXPECT_EQ(overlay.labelViews()[0]->label(), "ZA");
        overlay.hide();
        ASSERT_EQ(overlay.screenPanels().size(), 2u);
        for (std::size_t index = 0; index < windows.size(); ++index) {
            EXPECT_EQ(overlay.screenPanels()[index].panel->winId(), windows[index]);
        }
        EXPECT_EQ(overlay.labelViews(), views);
    }
}

// A label's drawn look is kept, but never one that no longer fits: a typed letter, the other
// appearance and another role each draw anew; the same look again draws the same pixels.
TEST_F(HintOverlayTest, AKeptLabelLookFollowsTheTypedPrefixAppearanceAndRole) {
    HintLabelView view;
    view.resize(40, 16);
    auto look = [&](Style style, int typed, const char* role) {
        TarvelloSettings::setInterfaceStyle(style);
        TarvelloSettings::applyInterfaceStyle();
        view.configure("za", HintControlAppearance::forRole(role));
        view.setTypedPrefixLength(typed);
        return platform::renderWidget(view, 2);
    };
    const auto plain = look(Style::light, 0, "AXButton");
    EXPECT_NE(look(Style::light, 1, "AXButton"), plain) << "the typed letter dims";
    EXPECT_NE(look(Style::dark, 0, "AXButton"), plain) << "the other appearance";
    EXPECT_NE(look(Style::light, 0, "AXLink"), plain) << "another role";
    EXPECT_EQ(look(Style::light, 0, "AXButton"), plain);
}

} // namespace
} // namespace tarvello
