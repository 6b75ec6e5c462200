#include "platform/core/InMemoryApplicationAppearance.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tarvello::platform;
using tarvello::testing::TestEnvironment;

namespace {

class ApplicationAppearanceTest : public ::testing::Test {
protected:
    TestEnvironment env;
    std::shared_ptr<InMemoryApplicationAppearance> app =
        std::make_shared<InMemoryApplicationAppearance>(Appearance::light);
    ScopedServiceOverride<ApplicationAppearance> installedAppearance{app};
};

TEST_F(ApplicationAppearanceTest, ForcingSetsTheApplicationThenEachWindowInOrder) {
    app->addWindow("bar");
    app->addWindow("settings");
    app->setForcedAppearance(Appearance::dark);
    app->setForcedAppearance(std::nullopt);

    using A = InMemoryApplicationAppearance::Assignment;
    EXPECT_EQ(app->assignments(), (std::vector<A>{{"application", Appearance::dark},
                                                  {"bar", Appearance::dark},
                                                  {"settings", Appearance::dark},
                                                  {"application", std::nullopt},
                                                  {"bar", std::nullopt},
                                                  {"settings", std::nullopt}}));
    EXPECT_EQ(app->windowAppearance("bar"), std::nullopt);
    EXPECT_EQ(app->effectiveAppearance(), Appearance::light);
}

TEST_F(ApplicationAppearanceTest, PostsOnlyWhenTheEffectiveAppearanceChanges) {
    std::vector<Appearance> posted;
    auto token = NotificationCenter::defaultCenter().addObserver(
        effectiveAppearanceDidChangeNotification, [&](const Notification& note) {
            posted.push_back(std::any_cast<Appearance>(note.userInfo.at(appearanceKey)));
        });

    app->setForcedAppearance(Appearance::light); // already light
    app->setSystemAppearance(Appearance::dark);  // forced light wins
    app->setForcedAppearance(std::nullopt);      // now follows the dark system
    app->setSystemAppearance(Appearance::light);

    EXPECT_EQ(posted, (std::vector<Appearance>{Appearance::dark, Appearance::light}));
}

TEST_F(ApplicationAppearanceTest, ColoursResolveUnderTheInnermostDrawingAppearance) {
    DynamicColor color{{1, 1, 1, 1}, {0, 0, 0, 1}};
    app->setSystemAppearance(Appearance::dark);
    EXPECT_EQ(layerColor(color), color.dark);
    performAsCurrentDrawingAppearance(Appearance::light, [&] {
        EXPECT_EQ(layerColor(color), color.light);
        performAsCurrentDrawingAppearance(Appearance::dark,
                                          [&] { EXPECT_EQ(layerColor(color), color.dark); });
        EXPECT_EQ(currentDrawingAppearance(), Appearance::light);
    });
    EXPECT_EQ(currentDrawingAppearance(), Appearance::dark);
    EXPECT_EQ(DynamicColor::fixed(color.light).resolved(Appearance::dark), color.light);
}

} // namespace
