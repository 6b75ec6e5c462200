#include "foundation/TarvelloSettings.h"
#include "launcher/panel/LauncherPanelController.h"
#include "launcher/panel/views/LauncherPanel.h"
#include "platform/sim/SimulatedDesktop.h"
#include "platform/ui/OffscreenApplication.h"
#include "platform/ui/QtApplicationAppearance.h"
#include "platform/ui/WidgetImage.h"
#include "support/TestEnvironment.h"
#include "support/TestPaths.h"

#include "launcher/panel/PanelControllerDoubles.h"

#include <QApplication>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace tarvello;
using Style = TarvelloSettings::InterfaceStyle;

namespace {

void useStyle(Style style) {
    TarvelloSettings::setInterfaceStyle(style);
    TarvelloSettings::applyInterfaceStyle();
}

class LauncherPanelRebuildTest : public ::testing::Test {
protected:
    ~LauncherPanelRebuildTest() override { useStyle(Style::followSystem); }

    QApplication& application = platform::ensureApplication();
    tarvello::testing::TestEnvironment env;
    // The program's appearance service, which hands a forced appearance to every window.
    platform::ScopedServiceOverride<platform::ApplicationAppearance> appearance{
        std::make_shared<platform::QtApplicationAppearance>()};
};

TEST_F(LauncherPanelRebuildTest, TheGlassTellsOfEveryAppearanceChange) {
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

// The program's panel: the real window around one content view that outlives every window.
class QtPanelController {
public:
    explicit QtPanelController(QWidget& content) {
        LauncherPanelServices services;
        services.catalog = std::make_shared<tarvello::testing::SilentCatalog>();
        controller = LauncherPanelController::make(services, [this, &content] {
            auto window = std::make_shared<QtLauncherPanelWindow>([] {});
            window->panel().setContentView(&content);
            windows.push_back(window);
            return window;
        });
    }
    std::vector<std::weak_ptr<QtLauncherPanelWindow>> windows;
    std::shared_ptr<LauncherPanelController> controller;
};

TEST_F(LauncherPanelRebuildTest, ARebuildMovesTheContentIntoANewVisibleWindow) {
    auto sim = platform::SimulatedDesktop::make();
    platform::ScopedDesktop installed(sim);
    sim->addDisplay(platform::DisplaySetup{.id = 1, .bounds = {0, 0, 1440, 900}});
    QWidget content;
    QtPanelController panel(content);
    ASSERT_TRUE(panel.controller->present({}, false, false));
    QPointer<LauncherPanel> first = &panel.windows.front().lock()->panel();
    panel.controller->rebuildPanelForAppearanceChange();
    ASSERT_EQ(panel.windows.size(), 2u);
    EXPECT_TRUE(panel.windows.front().expired()) << "the old window is gone";
    EXPECT_TRUE(first.isNull());
    auto current = panel.windows.back().lock();
    ASSERT_TRUE(current);
    EXPECT_TRUE(current->isVisible());
    EXPECT_EQ(content.parentWidget(), &current->panel().glassView())
        << "the old window's end leaves the content where it went";
    EXPECT_EQ(current->panel().geometry().size(), QSize(548, 600));
    panel.controller->dismiss(false);
}

} // namespace
