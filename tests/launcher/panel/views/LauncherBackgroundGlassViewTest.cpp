#include "foundation/TarvelloSettings.h"
#include "launcher/panel/views/LauncherPanel.h"
#include "platform/ui/OffscreenApplication.h"
#include "platform/ui/QtApplicationAppearance.h"
#include "platform/ui/WidgetImage.h"
#include "support/TestEnvironment.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include <gtest/gtest.h>

#include <filesystem>

using namespace tarvello;
using Style = TarvelloSettings::InterfaceStyle;

namespace {

void useStyle(Style style) {
    TarvelloSettings::setInterfaceStyle(style);
    TarvelloSettings::applyInterfaceStyle();
}

class LauncherBackgroundGlassViewTest : public ::testing::Test {
protected:
    ~LauncherBackgroundGlassViewTest() override { useStyle(Style::followSystem); }

    QApplication& application = platform::ensureApplication();
    tarvello::testing::TestEnvironment env;
    // The program's appearance service, which hands a forced appearance to every window.
    platform::ScopedServiceOverride<platform::ApplicationAppearance> appearance{
        std::make_shared<platform::QtApplicationAppearance>()};
};

TEST_F(LauncherBackgroundGlassViewTest, TheGlassTellsOfEveryAppearanceChange) {
    QtLauncherPanelWindow window{[] {}};
    window.setFrame({6, 48, 548, 600});
    EXPECT_EQ(window.currentFrame(), (platform::ScreenRect{6, 48, 548, 600}));
    window.makeKeyAndOrderFront(false);
    auto& glass = window.panel().glassView();
    EXPECT_EQ(glass.geometry(), window.panel().rect()) << "it fills the panel";
    int changes = 0;
    glass.onEffectiveAppearanceChange = [&] { ++changes; };
    useStyle(Style::light);
    changes = 0;
    useStyle(Style::dark);
    EXPECT_GT(changes, 0) << "the interface style";
    changes = 0;
    std::unique_ptr<QStyle> style(QStyleFactory::create("Fusion"));
    glass.setStyle(style.get());
    EXPECT_GT(changes, 0) << "a style";
    changes = 0;
    QPalette palette = glass.palette();
    palette.setColor(QPalette::Window, Qt::red);
    glass.setPalette(palette);
    EXPECT_GT(changes, 0) << "a palette";
    glass.setStyle(nullptr);

    for (auto [look, name] :
         {std::pair{Style::light, "glass-light.png"}, std::pair{Style::dark, "glass-dark.png"}}) {
        useStyle(look);
        window.refreshAppearance();
        ASSERT_TRUE(
            platform::writeWidgetPng(window.panel(),
                                     std::filesystem::path(tarvello::testing::buildDirectory()) /
                                         "test-output" / "launcher" / name,
                                     2));
    }
}

} // namespace
