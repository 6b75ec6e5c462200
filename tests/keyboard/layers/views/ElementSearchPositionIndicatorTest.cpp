#include "keyboard/layers/views/ElementSearchPositionIndicator.h"

#include "foundation/TarvelloSettings.h"
#include "platform/sim/SimulatedDesktop.h"
#include "platform/ui/Animator.h"
#include "platform/ui/OffscreenApplication.h"
#include "platform/ui/WidgetImage.h"
#include "support/TestEnvironment.h"
#include "support/TestPaths.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <filesystem>

namespace tarvello {
namespace {

using platform::ScreenRect;

class ElementSearchPositionIndicatorTest : public ::testing::Test {
protected:
    ElementSearchPositionIndicatorTest() {
        sim->addDisplay({.id = 1, .bounds = {0, 0, 1280, 800}});
        sim->addDisplay({.id = 2, .bounds = {1280, 0, 1024, 768}});
        animator.setInstant(true);
        animator.setRecording(true);
        animator.clearRecords();
    }
    ~ElementSearchPositionIndicatorTest() override {
        animator.setInstant(false);
        animator.setRecording(false);
        animator.clearRecords();
    }
    std::vector<std::string> recorded(QObject& target) {
        std::vector<std::string> lines;
        for (const auto& record : animator.records(target)) {
            lines.push_back(record.keyPath + " " + std::to_string(int(record.duration * 100)));
        }
        return lines;
    }

    QApplication& application = platform::ensureApplication();
    testing::TestEnvironment env;
    std::shared_ptr<platform::SimulatedDesktop> sim = platform::SimulatedDesktop::make();
    platform::ScopedDesktop desktop{sim};
    platform::Animator& animator = platform::Animator::shared();
};

TEST_F(ElementSearchPositionIndicatorTest, TheMarkerFadesInThenMovesAndPulses) {
    ElementSearchPositionIndicator indicator;
    // A 4 x 4 element 100 pt from the left and 100 pt up from the bottom of the 800 pt display.
    indicator.show(ScreenRect{100, 100, 4, 4});
    ASSERT_TRUE(indicator.panel().isVisible());
    EXPECT_EQ(indicator.panel().geometry(), QRect(0, 0, 2304, 800));
    EXPECT_EQ(indicator.indicatorView().geometry(), QRect(93, 800 - 93 - 18, 18, 18));
    EXPECT_EQ(recorded(indicator.indicatorView()),
              (std::vector<std::string>{"opacity 8", "opacity 16", "opacity 16"}));
    EXPECT_DOUBLE_EQ(indicator.indicatorView().alpha(), 1);

    animator.clearRecords();
    indicator.show(ScreenRect{1400, 300, 100, 20});
    EXPECT_EQ(indicator.indicatorView().geometry(), QRect(1395, 800 - 295 - 30, 110, 30));
    EXPECT_EQ(recorded(indicator.indicatorView()),
              (std::vector<std::string>{"frame 12", "opacity 16", "opacity 16"}))
        << "moved, not faded in again";

    for (auto [style, name] : {std::pair{TarvelloSettings::InterfaceStyle::light, "light"},
                               std::pair{TarvelloSettings::InterfaceStyle::dark, "dark"}}) {
        TarvelloSettings::setInterfaceStyle(style);
        TarvelloSettings::applyInterfaceStyle();
        ASSERT_TRUE(platform::writeWidgetPng(
            indicator.indicatorView(),
            std::filesystem::path(testing::buildDirectory()) / "views" / "keyboard-layers" /
                (std::string("search-marker-") + name + ".png"),
            2, std::string(name) == "dark" ? QColor(40, 44, 52) : QColor(255, 255, 255)));
    }

    indicator.show(ScreenRect{5000, 5000, 10, 10});
    EXPECT_FALSE(indicator.panel().isVisible()) << "on no display";
    EXPECT_FALSE(indicator.indicatorView().isVisible());
}

} // namespace
} // namespace tarvello
