#include "platform/ui/CachedPainting.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tarvello::platform;

namespace {

void roundedCard(QPainter& painter, const QRectF& bounds) {
    QPainterPath shape;
    shape.addRoundedRect(bounds.adjusted(1.5, 1.5, -1.5, -1.5), 10, 10);
    painter.fillPath(shape, QColor(40, 120, 200, 150));
    painter.strokePath(shape, QPen(QColor(250, 90, 20, 200), 1));
}

// The picture of `paint` on a grey backdrop, `scale` pixels a point, drawn at `origin` under
// `opacity`.
template <class Paint>
QImage drawn(Paint paint, double scale, QPointF origin, double opacity = 1) {
    QImage image(QSize(60, 40) * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(QColor(128, 128, 128));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity);
    paint(painter, QRectF(origin, QSizeF(40, 24)));
    return image;
}

int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            auto p = a.pixel(x, y);
            auto q = b.pixel(x, y);
            for (int shift : {0, 8, 16, 24}) {
                largest = std::max(largest,
                                   std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff)));
            }
        }
    }
    return largest;
}

TEST(CachedPainting, DrawsWhatDirectPaintingDrawsAndPaintsEachLookOnce) {
    struct Case {
        double scale;
        QPointF origin;
        double opacity;
        int paints; // how often the drawing runs over three repaints
    };
    const Case cases[] = {
        {1, {5, 7}, 1, 1},
        {2, {5, 7}, 1, 1},
        {1.5, {2, 4}, 1, 1},
        // Half a pixel off the grid and part opacity are painted directly each time.
        {1, {5.5, 7}, 1, 3},
        {2, {5, 7}, 0.5, 3},
    };
    double look = 0;
    for (const auto& c : cases) {
        // A look no other case shares, so each case starts without a kept image.
        look += 1;
        int paints = 0;
        auto cached = [&](QPainter& painter, const QRectF& bounds) {
            paintCached(painter, bounds, {look}, [&](QPainter& inner, const QRectF& area) {
                ++paints;
                roundedCard(inner, area);
            });
        };
        auto direct = drawn(roundedCard, c.scale, c.origin, c.opacity);
        for (int repaint = 0; repaint < 3; ++repaint) {
            EXPECT_LE(largestDifference(drawn(cached, c.scale, c.origin, c.opacity), direct), 2)
                << c.scale << " " << c.origin.x();
        }
        EXPECT_EQ(paints, c.paints) << c.scale << " " << c.origin.x() << " " << c.opacity;
    }
}

// A kept drawing is rasterised again only when its look changes, off the painting thread, and
// looks as painted directly.
TEST(CachedPainting, AKeptDrawingIsRasterisedAgainOnlyForANewLook) {
    KeptDrawing kept;
    int paints = 0;
    auto keptCard = [&](double look, QPointF origin) {
        return drawn(
            [&](QPainter& painter, const QRectF& bounds) {
                kept.paint(painter, bounds, {look}, [&](QPainter& inner, const QRectF& area) {
                    ++paints;
                    roundedCard(inner, area);
                });
            },
            2, origin);
    };
    const auto direct = drawn(roundedCard, 2, {5, 7});
    for (double look : {1.0, 1.0, 2.0, 2.0}) {
        EXPECT_LE(largestDifference(keptCard(look, {5, 7}), direct), 2) << look;
    }
    EXPECT_EQ(paints, 2);
    // Half a pixel off the grid it is painted directly.
    EXPECT_LE(largestDifference(keptCard(2, {5.25, 7}), drawn(roundedCard, 2, {5.25, 7})), 2);
    EXPECT_EQ(paints, 3);
}

} // namespace
