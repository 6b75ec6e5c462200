#include "platform/ui/OpaquePixels.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

using namespace tarvello::platform;

namespace {

int alphaAt(const QImage& image, int x, int y) {
    return image.rect().contains(x, y) ? qAlpha(image.pixel(x, y)) : 0;
}

// Pixel by pixel, as the rectangles of the region must come out: five eighths opaque, or half
// opaque with the four neighbours so too.
QRegion opaqueOneByOne(const QImage& image, const QRect& area) {
    QRegion region;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const int alpha = alphaAt(image, x, y);
            bool inside = alphaAt(image, x - 1, y) >= 128 && alphaAt(image, x + 1, y) >= 128 &&
                          alphaAt(image, x, y - 1) >= 128 && alphaAt(image, x, y + 1) >= 128;
            if (alpha >= 160 || (alpha >= 128 && inside)) {
                region += QRect(x, y, 1, 1);
            }
        }
    }
    return region;
}

QImage clearImage(QSize size, QImage::Format format = QImage::Format_ARGB32_Premultiplied) {
    QImage image(size, format);
    image.fill(Qt::transparent);
    return image;
}

// A rounded panel with a soft edge and a rounded frame with a clear inside: what the overlay's
// translucent windows paint.
QImage paintedShapes() {
    auto image = clearImage({90, 50});
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 40, 40, 230));
    painter.drawRoundedRect(QRectF(2.5, 3.5, 38, 40), 10, 10);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 120, 255, 230), 2.5));
    painter.drawRoundedRect(QRectF(50.5, 5.5, 35, 38), 6, 6);
    return image;
}

// Lines one pixel high: each pixel an edge.
QImage thresholds() {
    auto image = clearImage({6, 1});
    const int alphas[] = {127, 128, 159, 160, 255};
    for (int x = 0; x < 5; ++x) {
        image.setPixel(x, 0, qRgba(0, 0, 0, alphas[x]));
    }
    return image;
}

// A body painted at 150: inside shown, its edge left out.
QImage halfOpaqueBody() {
    auto image = clearImage({7, 7});
    QPainter(&image).fillRect(QRect(1, 1, 5, 5), QColor(200, 200, 200, 150));
    return image;
}

TEST(OpaquePixelsTest, TheRegionHoldsTheOpaquePixelsLessTheirSoftEdge) {
    const auto shapes = paintedShapes();
    auto otherFormat = shapes.convertToFormat(QImage::Format_RGBA8888);
    const auto body = halfOpaqueBody();
    struct Case {
        const char* name;
        QImage image;
        QRect area;
    } cases[] = {
        {"rounded panel and frame", shapes, shapes.rect()},
        {"a part of them", shapes, QRect(30, 10, 40, 30)},
        {"an area past the picture's edge", shapes, QRect(70, 30, 50, 50)},
        {"the thresholds", thresholds(), QRect(0, 0, 6, 1)},
        {"a half-opaque body", body, body.rect()},
        {"a part of it, its edge outside", body, QRect(2, 2, 3, 3)},
        {"a format read by conversion", otherFormat, QRect(5, 5, 70, 40)},
        {"a part of it read by conversion", body.convertToFormat(QImage::Format_RGBA8888),
         QRect(2, 2, 3, 3)},
        {"nothing painted", clearImage({16, 16}), QRect(0, 0, 16, 16)},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        auto region = opaquePixels(item.image, item.area);
        auto expected = opaqueOneByOne(item.image, item.area);
        EXPECT_TRUE(region.xored(expected).isEmpty())
            << region.rectCount() << " rectangles against " << expected.rectCount();
    }
    EXPECT_EQ(opaquePixels(thresholds(), QRect(0, 0, 6, 1)), QRegion(3, 0, 2, 1));
    EXPECT_EQ(opaquePixels(body, body.rect()), QRegion(2, 2, 3, 3));
    EXPECT_EQ(opaquePixels(body.convertToFormat(QImage::Format_RGBA8888), QRect(2, 2, 1, 3)),
              QRegion(2, 2, 1, 3));
}

TEST(OpaquePixelsTest, TheFramesClearInsideAndTheCornersAreLeftOut) {
    const auto region = opaquePixels(paintedShapes(), QRect(0, 0, 90, 50));
    EXPECT_TRUE(region.contains(QPoint(20, 20)));
    EXPECT_FALSE(region.contains(QPoint(3, 4))) << "the panel's rounded corner";
    EXPECT_TRUE(region.contains(QPoint(51, 24))) << "the frame's left side";
    EXPECT_FALSE(region.contains(QPoint(68, 24))) << "inside the frame";
    // Rows alike are joined: a panel's straight sides are a few rectangles, not one per row.
    EXPECT_LT(region.rectCount(), 60);
}

TEST(OpaquePixelsTest, APictureWithoutAlphaIsOpaqueWithinIt) {
    QImage opaque(20, 10, QImage::Format_RGB32);
    opaque.fill(Qt::black);
    EXPECT_EQ(opaquePixels(opaque, QRect(10, 5, 30, 30)), QRegion(10, 5, 10, 5));
    EXPECT_TRUE(opaquePixels(opaque, QRect(30, 0, 5, 5)).isEmpty());
}

} // namespace
