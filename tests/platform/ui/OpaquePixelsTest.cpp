#include "platform/ui/OpaquePixels.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

using namespace tarvello::platform;

namespace {

// Pixel by pixel, as the rectangles of the region must come out.
QRegion opaqueOneByOne(const QImage& image, const QRect& area) {
    QRegion region;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.rect().contains(x, y) && qAlpha(image.pixel(x, y)) >= 128) {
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

TEST(OpaquePixelsTest, TheRegionHoldsExactlyThePixelsAtLeastHalfOpaque) {
    const auto shapes = paintedShapes();
    auto threshold = clearImage({4, 1});
    threshold.setPixel(1, 0, qRgba(0, 0, 0, 127));
    threshold.setPixel(2, 0, qRgba(0, 0, 0, 128));
    auto otherFormat = shapes.convertToFormat(QImage::Format_RGBA8888);
    struct Case {
        const char* name;
        QImage image;
        QRect area;
    } cases[] = {
        {"rounded panel and frame", shapes, shapes.rect()},
        {"a part of them", shapes, QRect(30, 10, 40, 30)},
        {"an area past the picture's edge", shapes, QRect(70, 30, 50, 50)},
        {"the half-opaque threshold", threshold, threshold.rect()},
        {"a format read by conversion", otherFormat, QRect(5, 5, 70, 40)},
        {"nothing painted", clearImage({16, 16}), QRect(0, 0, 16, 16)},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        auto region = opaquePixels(item.image, item.area);
        auto expected = opaqueOneByOne(item.image, item.area);
        EXPECT_TRUE(region.xored(expected).isEmpty())
            << region.rectCount() << " rectangles against " << expected.rectCount();
    }
    EXPECT_EQ(opaquePixels(threshold, threshold.rect()), QRegion(2, 0, 1, 1));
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
