#include "platform/ui/QtApplicationAppearance.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/OffscreenApplication.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace tarvello::platform;

namespace {

class QtApplicationAppearanceTest : public ::testing::Test {
protected:
    QApplication& application = ensureApplication();
    tarvello::testing::TestEnvironment env;
    QPalette systemPalette = QApplication::palette();
    std::shared_ptr<QtApplicationAppearance> appearance = installQtApplicationAppearance();
    std::vector<Appearance> posted;
    ObserverToken observer = NotificationCenter::defaultCenter().addObserver(
        effectiveAppearanceDidChangeNotification, [this](const Notification& note) {
            EXPECT_EQ(note.object, &ApplicationAppearance::current());
            posted.push_back(std::any_cast<Appearance>(note.userInfo.at(appearanceKey)));
        });

    ~QtApplicationAppearanceTest() override {
        appearance->setForcedAppearance(std::nullopt);
        QApplication::setPalette(systemPalette);
    }

    static bool looksDark(const QWidget& widget) {
        return appearanceOfPalette(widget.palette()) == Appearance::dark;
    }
};

TEST_F(QtApplicationAppearanceTest, SystemAppearanceComesFromTheApplicationPalette) {
    EXPECT_EQ(appearance->effectiveAppearance(), Appearance::light);

    QApplication::setPalette(paletteFor(Appearance::dark));
    EXPECT_EQ(appearance->effectiveAppearance(), Appearance::dark);
    QApplication::setPalette(paletteFor(Appearance::dark));
    QApplication::setPalette(systemPalette);

    EXPECT_EQ(appearance->effectiveAppearance(), Appearance::light);
    EXPECT_EQ(posted, (std::vector{Appearance::dark, Appearance::light}));
}

TEST_F(QtApplicationAppearanceTest, ForcedAppearanceReachesEveryWindowAndLaterOnes) {
    QWidget shown;
    auto* label = new QLabel("text", &shown);
    shown.show();
    QWidget hidden;

    appearance->setForcedAppearance(Appearance::dark);
    EXPECT_EQ(appearance->effectiveAppearance(), Appearance::dark);
    EXPECT_EQ(appearance->forcedAppearance(), Appearance::dark);
    for (const QWidget* widget : {&shown, &hidden, static_cast<QWidget*>(label)}) {
        EXPECT_EQ(widgetAppearance(*widget), Appearance::dark);
        EXPECT_TRUE(looksDark(*widget));
    }
    QWidget later;
    later.ensurePolished();
    EXPECT_TRUE(looksDark(later));
    EXPECT_EQ(widgetAppearance(later), Appearance::dark);

    appearance->setForcedAppearance(std::nullopt);
    for (const QWidget* widget : {&shown, &hidden, &later, static_cast<QWidget*>(label)}) {
        EXPECT_EQ(widgetAppearance(*widget), Appearance::light);
        EXPECT_FALSE(looksDark(*widget));
    }
    EXPECT_EQ(posted, (std::vector{Appearance::dark, Appearance::light}));
}

TEST_F(QtApplicationAppearanceTest, ForcedLightHoldsOverDarkSystemAndItsChanges) {
    QWidget window;
    appearance->setForcedAppearance(Appearance::light);
    QApplication::setPalette(paletteFor(Appearance::dark));

    EXPECT_EQ(appearance->effectiveAppearance(), Appearance::light);
    EXPECT_EQ(widgetAppearance(window), Appearance::light);
    EXPECT_FALSE(looksDark(window));
    EXPECT_TRUE(posted.empty());

    appearance->setForcedAppearance(std::nullopt);
    EXPECT_EQ(widgetAppearance(window), Appearance::dark);
    EXPECT_TRUE(looksDark(window));
    EXPECT_EQ(posted, std::vector{Appearance::dark});
}

TEST_F(QtApplicationAppearanceTest, OneWindowCanDifferFromTheApplication) {
    QWidget window;
    QWidget child(&window);
    QtApplicationAppearance::setWindowAppearance(window, Appearance::dark);
    EXPECT_EQ(widgetAppearance(child), Appearance::dark);
    EXPECT_EQ(appearance->effectiveAppearance(), Appearance::light);

    QtApplicationAppearance::setWindowAppearance(window, std::nullopt);
    EXPECT_EQ(widgetAppearance(child), Appearance::light);
    EXPECT_FALSE(looksDark(child));
}

TEST(AppearanceColorTest, DynamicColoursResolvePerAppearanceAndDrawingBlock) {
    DynamicColor color{{1, 0, 0, 0.5}, {0, 0, 1, 1}};
    EXPECT_EQ(resolvedQColor(color, Appearance::light), QColor::fromRgbF(1, 0, 0, 0.5));
    EXPECT_EQ(resolvedQColor(color, Appearance::dark), QColor(0, 0, 255));
    performAsCurrentDrawingAppearance(Appearance::dark,
                                      [&] { EXPECT_EQ(layerQColor(color), QColor(0, 0, 255)); });
}

} // namespace
