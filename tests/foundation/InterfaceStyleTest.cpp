#include "foundation/DemoAppearanceOverride.h"
#include "foundation/TarvelloSettings.h"
#include "platform/core/InMemoryApplicationAppearance.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tarvello;
using platform::Appearance;
using Style = TarvelloSettings::InterfaceStyle;
namespace Keys = TarvelloSettingsKeys;

namespace {

class InterfaceStyleTest : public ::testing::Test {
protected:
    tarvello::testing::TestEnvironment env;
    std::shared_ptr<platform::InMemoryApplicationAppearance> app =
        std::make_shared<platform::InMemoryApplicationAppearance>(Appearance::dark);
    platform::ScopedServiceOverride<platform::ApplicationAppearance> installedAppearance{app};
    const platform::DynamicColor color{{1, 1, 1, 1}, {0.1, 0.1, 0.1, 1}};

    void launch(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "tarvello");
        env.process().setArguments(std::move(arguments));
    }
};

TEST_F(InterfaceStyleTest, StoredStyleParsesExactly) {
    const std::pair<const char*, Style> cases[] = {
        {"light", Style::light},
        {"dark", Style::dark},
        {"Dark", Style::followSystem},
        {"", Style::followSystem},
        {"followSystem", Style::followSystem},
    };
    for (auto [stored, expected] : cases) {
        env.defaults().set(Keys::interfaceStyle, stored);
        EXPECT_EQ(TarvelloSettings::interfaceStyle(), expected) << stored;
    }
    TarvelloSettings::setInterfaceStyle(Style::light);
    EXPECT_EQ(env.defaults().string(Keys::interfaceStyle), "light");
}

TEST_F(InterfaceStyleTest, DemoModeTakesTheDemoAppearanceAndKeepsTheStoredStyle) {
    env.defaults().set(Keys::interfaceStyle, "dark");
    EXPECT_EQ(demoAppearanceOverride(), std::nullopt);

    struct Case {
        std::vector<std::string> arguments;
        std::optional<std::string> variable;
        Style expected;
    };
    const Case cases[] = {
        {{"--tarvello-demo-mode"}, std::nullopt, Style::followSystem},
        {{"--tarvello-demo-mode", "--tarvello-demo-appearance=light"}, std::nullopt, Style::light},
        {{"--tarvello-demo-mode"}, "dark", Style::dark},
        {{"--tarvello-demo-mode", "--tarvello-demo-appearance=sepia"}, "dark", Style::followSystem},
        {{"--tarvello-demo-mode", "--tarvello-demo-appearance=dark",
          "--tarvello-demo-appearance=light"},
         std::nullopt,
         Style::dark},
    };
    for (const auto& c : cases) {
        launch(c.arguments);
        env.process().setEnvironmentValue("TARVELLO_DEMO_APPEARANCE", c.variable);
        EXPECT_EQ(demoAppearanceOverride(), c.expected);
        EXPECT_EQ(TarvelloSettings::interfaceStyle(), c.expected);
    }
    TarvelloSettings::setInterfaceStyle(Style::light);
    EXPECT_EQ(env.defaults().string(Keys::interfaceStyle), "dark");
}

TEST_F(InterfaceStyleTest, ApplyingForcesTheStyleOnTheApplicationAndEveryWindow) {
    app->addWindow("bar");
    app->addWindow("settings");
    TarvelloSettings::setInterfaceStyle(Style::light);
    TarvelloSettings::applyInterfaceStyle();
    EXPECT_EQ(app->forcedAppearance(), Appearance::light);
    EXPECT_EQ(app->windowAppearance("settings"), Appearance::light);

    TarvelloSettings::setInterfaceStyle(Style::followSystem);
    TarvelloSettings::applyInterfaceStyle();
    EXPECT_EQ(app->forcedAppearance(), std::nullopt);
    EXPECT_EQ(app->windowAppearance("bar"), std::nullopt);
    EXPECT_EQ(app->windowAppearance("settings"), std::nullopt);
    EXPECT_EQ(app->effectiveAppearance(), Appearance::dark);
}

TEST_F(InterfaceStyleTest, ResolvedAppearanceFallsBackToTheEffectiveOne) {
    EXPECT_EQ(TarvelloSettings::resolvedAppearance(), Appearance::dark);
    TarvelloSettings::setInterfaceStyle(Style::light);
    EXPECT_EQ(TarvelloSettings::resolvedAppearance(), Appearance::light);
    app->setProvidable(Appearance::light, false);
    EXPECT_EQ(TarvelloSettings::resolvedAppearance(), Appearance::dark);
    TarvelloSettings::applyInterfaceStyle();
    EXPECT_EQ(app->forcedAppearance(), std::nullopt);
}

TEST_F(InterfaceStyleTest, LayerColoursResolveUnderTheStyleOrAnExplicitAppearance) {
    // The system is dark; a light style wins without an explicit appearance.
    TarvelloSettings::setInterfaceStyle(Style::light);
    EXPECT_EQ(TarvelloSettings::resolvedCGColor(color), color.light);
    EXPECT_EQ(TarvelloSettings::resolvedCGColor(color, Appearance::dark), color.dark);

    std::optional<platform::RGBAColor> slot;
    platform::performAsCurrentDrawingAppearance(
        Appearance::dark, [&] { TarvelloSettings::storeResolvedCGColor(color, slot); });
    EXPECT_EQ(slot, color.dark);
}

} // namespace
