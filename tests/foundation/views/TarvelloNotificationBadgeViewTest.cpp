#include "foundation/views/TarvelloNotificationBadgeView.h"
#include "foundation/TarvelloPalette.h"
#include "foundation/TarvelloSettings.h"
#include "foundation/views/BadgeText.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/OffscreenApplication.h"
#include "platform/ui/WidgetImage.h"
#include "support/TestEnvironment.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>

#include <gtest/gtest.h>

#include <filesystem>

using namespace tarvello;
using platform::Appearance;
using Style = TarvelloSettings::InterfaceStyle;

namespace {

// Counts the layout requests a parent receives from its children.
struct LayoutRequests final : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::LayoutRequest;
        return false;
    }
};

double distance(QColor a, QColor b) {
    return std::abs(a.redF() - b.redF()) + std::abs(a.greenF() - b.greenF()) +
           std::abs(a.blueF() - b.blueF());
}

class TarvelloNotificationBadgeViewTest : public ::testing::Test {
protected:
    QApplication& application = platform::ensureApplication();
    tarvello::testing::TestEnvironment env;

    void useStyle(Style style) {
        TarvelloSettings::setInterfaceStyle(style);
        TarvelloSettings::applyInterfaceStyle();
    }

    // The badge as a person sees it: on the window colour of the appearance, 8 pixels a point.
    static QImage picture(TarvelloNotificationBadgeView& badge, Appearance appearance) {
        badge.resize(badge.sizeHint());
        return platform::renderWidget(badge, 8,
                                      platform::paletteFor(appearance).color(QPalette::Window));
    }
};

TEST_F(TarvelloNotificationBadgeViewTest, NewBadgeIsHiddenAndShadowedOnlyWhenAsked) {
    TarvelloNotificationBadgeView plain(false);
    EXPECT_TRUE(plain.isHidden());
    EXPECT_EQ(plain.normalizedText(), std::nullopt);
    EXPECT_EQ(plain.sizeHint(), QSize(0, 0));
    EXPECT_EQ(plain.graphicsEffect(), nullptr);

    TarvelloNotificationBadgeView shadowed(true);
    auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(shadowed.graphicsEffect());
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->color(), QColor::fromRgbF(0, 0, 0, 0.16f));
    EXPECT_EQ(shadow->blurRadius(), 1);
    EXPECT_EQ(shadow->offset(), QPointF(0, 0.5));
}

TEST_F(TarvelloNotificationBadgeViewTest, TextIsTrimmedAndBlankHides) {
    QWidget icon;
    auto* layout = new QHBoxLayout(&icon);
    auto* badge = new TarvelloNotificationBadgeView(true);
    layout->addWidget(badge);
    icon.show();
    LayoutRequests requests;
    icon.installEventFilter(&requests);

    badge->setText(" 3 ");
    EXPECT_EQ(badge->normalizedText(), "3");
    EXPECT_TRUE(badge->isVisible());
    QApplication::processEvents();
    EXPECT_EQ(badge->size(), notificationBadgeSize("3").toSize());
    EXPECT_EQ(badge->sizeHint().height(), 16);
    int afterFirst = requests.count;
    EXPECT_GT(afterFirst, 0);

    badge->setText("3");
    QApplication::processEvents();
    EXPECT_EQ(requests.count, afterFirst) << "the same text asks for no new layout";

    badge->setText("q");
    EXPECT_EQ(badge->normalizedText(), "q") << "the view never upper-cases";
    for (auto blank : {std::optional<std::string>(" \n\t"), std::optional<std::string>(""),
                       std::optional<std::string>()}) {
        badge->setText("99+");
        badge->setText(blank);
        EXPECT_FALSE(badge->isVisible());
        EXPECT_EQ(badge->normalizedText(), std::nullopt);
        EXPECT_EQ(badge->sizeHint(), QSize(0, 0));
    }
}

TEST_F(TarvelloNotificationBadgeViewTest, ShownBadgeStaysAboveTheIconItDecorates) {
    QWidget tile;
    tile.resize(40, 40);
    auto* badge = new TarvelloNotificationBadgeView(false, &tile);
    badge->setGeometry(20, 0, 16, 16);
    auto* icon = new QWidget(&tile);
    icon->setGeometry(0, 0, 40, 40);
    tile.show();
    EXPECT_EQ(tile.childAt(25, 5), icon);

    badge->setText("5");
    EXPECT_EQ(tile.childAt(25, 5), badge);
}

TEST_F(TarvelloNotificationBadgeViewTest, DrawsInTheInterfaceStyleOverTheSystem) {
    TarvelloNotificationBadgeView badge(false);
    badge.setText("7");
    const auto& fill = TarvelloPalette::notificationBadgeFillColor();
    // Left of the text, inside the capsule: pure fill over the background.
    auto fillAt = [&](Appearance background) {
        return picture(badge, background).pixelColor(3 * 8, 8 * 8);
    };

    env.appearance().setSystemAppearance(Appearance::dark);
    auto system = fillAt(Appearance::dark);
    useStyle(Style::light);
    auto forcedLight = fillAt(Appearance::dark);

    auto background = platform::paletteFor(Appearance::dark).color(QPalette::Window);
    auto over = [&](platform::RGBAColor color) {
        auto blend = [&](double top, double bottom) {
            return top * color.alpha + bottom * (1 - color.alpha);
        };
        return QColor::fromRgbF(blend(color.red, background.redF()),
                                blend(color.green, background.greenF()),
                                blend(color.blue, background.blueF()));
    };
    EXPECT_LT(distance(system, over(fill.dark)), 0.03);
    EXPECT_LT(distance(forcedLight, over(fill.light)), 0.03);
}

TEST_F(TarvelloNotificationBadgeViewTest, RendersRoundCentredLegibleBadges) {
    auto folder =
        std::filesystem::path(tarvello::testing::buildDirectory()) / "test-output" / "badges";
    std::filesystem::create_directories(folder);
    for (auto appearance : {Appearance::light, Appearance::dark}) {
        useStyle(appearance == Appearance::dark ? Style::dark : Style::light);
        auto background = platform::paletteFor(appearance).color(QPalette::Window);
        for (const char* text : {"1", "9", "42", "99+", "A"}) {
            TarvelloNotificationBadgeView badge(true);
            badge.setText(text);
            auto image = picture(badge, appearance);
            std::string name = std::string(appearance == Appearance::dark ? "dark" : "light") +
                               "-" + (std::string(text) == "99+" ? "99plus" : text) + ".png";
            ASSERT_TRUE(image.save(QString::fromStdString((folder / name).string()))) << name;

            // Round: the corners show the background, the middle of each end the fill.
            EXPECT_LT(distance(image.pixelColor(1, 1), background), 0.05) << name;
            EXPECT_GT(distance(image.pixelColor(8, image.height() / 2), background), 0.3) << name;

            // Legible and centred: near-white text ink on the fill, its box centred on the
            // badge. Only the inside of the capsule is scanned; its outline is near-white too.
            int left = image.width(), right = -1, top = image.height(), bottom = -1;
            for (int y = 3 * 8; y < 13 * 8; ++y) {
                for (int x = 4 * 8; x < image.width() - 4 * 8; ++x) {
                    auto pixel = image.pixelColor(x, y);
                    if (pixel.redF() > 0.85 && pixel.greenF() > 0.85) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                    }
                }
            }
            ASSERT_GE(right, left) << name;
            EXPECT_NEAR((left + right + 1) / 2.0, image.width() / 2.0, 8) << name;
            EXPECT_NEAR((top + bottom + 1) / 2.0, image.height() / 2.0, 8) << name;
            EXPECT_GT(bottom - top, 6 * 8) << name;
        }
    }
}

} // namespace
