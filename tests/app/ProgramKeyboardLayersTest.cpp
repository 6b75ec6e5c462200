#include "app/ProgramKeyboardLayers.h"
#include "keyboard/KeyboardLayerServices.h"
#include "platform/sim/SimulatedDesktop.h"
#include "platform/ui/OffscreenApplication.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tarvello;

namespace {

TEST(ProgramKeyboardLayersTest, ElementSearchWithoutABarShowsInTheProgramsPanel) {
    platform::ensureApplication();
    tarvello::testing::TestEnvironment env;
    auto sim = platform::SimulatedDesktop::make();
    platform::ScopedDesktop desktop{sim};
    sim->addDisplay({.id = 1, .bounds = {0, 0, 1440, 900}});
    platform::ScopedServiceOverride<KeyboardLayerServices> layers(
        std::make_shared<KeyboardLayerServices>());
    installProgramKeyboardLayers();

    auto search = KeyboardLayerServices::current().makeElementSearchPanelController();
    ElementSearchItem save;
    save.title = "Save";
    save.role = "AXButton";
    search->present(
        {save}, 1u, [](bool) {}, [](const std::optional<ElementSearchItem>&) {});
    EXPECT_TRUE(search->isPresented());
    search->dismiss(false);
    EXPECT_FALSE(search->isPresented());
    EXPECT_NE(KeyboardLayerServices::current().makeScrollModeCursorIndicator(), nullptr);
}

} // namespace
