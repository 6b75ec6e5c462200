#include "foundation/views/DetailPanelChrome.h"
#include "foundation/TarvelloPalette.h"
#include "platform/ui/OffscreenApplication.h"
#include "support/TestEnvironment.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace tarvello;
using platform::Appearance;

namespace {

QImage painted(Appearance appearance) {
    QImage image(200, 120, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    DetailPanelChrome::resolved(TarvelloPalette::panelBorderColor(), appearance)
        .paint(painter, QRectF(image.rect()));
    return image;
}

TEST(DetailPanelChromeTest, TheGlassHidesWhatLiesBehindThePanelInBothAppearances) {
    platform::ensureApplication();
    tarvello::testing::TestEnvironment env;
    const QImage light = painted(Appearance::light);
    const QImage dark = painted(Appearance::dark);
    for (const QImage* image : {&light, &dark}) {
        EXPECT_EQ(image->pixelColor(100, 60).alpha(), 255) << "the glass";
        EXPECT_EQ(image->pixelColor(0, 0).alpha(), 0) << "outside the rounded corner";
    }
    EXPECT_GT(light.pixelColor(100, 60).lightness(), dark.pixelColor(100, 60).lightness());
}

} // namespace
