#include "foundation/views/BadgeTextDrawing.h"
#include "foundation/views/BadgeText.h"
#include "foundation/views/OpticalOffset.h"
#include "platform/ui/OffscreenApplication.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

using namespace tarvello;
using platform::AttributedText;
using platform::TextLine;

namespace {

const platform::DynamicColor white = platform::DynamicColor::fixed({1, 1, 1, 1});

AttributedText badgeText(const char* text, double size = 11) {
    return makeBadgeAttributedString(text, makeNotificationBadgeFont(text, size), white);
}

bool isWhole(double value) {
    return std::abs(value - std::round(value)) < 1e-9;
}

// Centre of the ink drawn onto a black canvas, in points.
struct Ink {
    QPointF centroid;
    QRectF bounds;
    double total = 0;
};

Ink inkOf(const QImage& image, double scale) {
    Ink ink;
    double x = 0, y = 0;
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int row = 0; row < image.height(); ++row) {
        for (int column = 0; column < image.width(); ++column) {
            double value = qGray(image.pixel(column, row));
            if (value <= 10) {
                continue;
            }
            ink.total += value;
            x += (column + 0.5) * value;
            y += (row + 0.5) * value;
            left = std::min(left, column);
            right = std::max(right, column);
            top = std::min(top, row);
            bottom = std::max(bottom, row);
        }
    }
    if (ink.total > 0) {
        ink.centroid = QPointF(x / ink.total, y / ink.total) / scale;
        ink.bounds = QRectF(left, top, right - left + 1, bottom - top + 1);
        ink.bounds = QRectF(ink.bounds.topLeft() / scale, ink.bounds.size() / scale);
    }
    return ink;
}

template <typename Draw>
Ink drawnInk(Draw draw, QRectF rect, double scale = 8) {
    QImage canvas(QSize(40, 40) * scale, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        draw(&painter, rect);
    }
    return inkOf(canvas, scale);
}

class BadgeTextDrawingTest : public ::testing::Test {
protected:
    void SetUp() override { platform::ensureApplication(); }
};

TEST_F(BadgeTextDrawingTest, SnappingRoundsDeviceCoordinatesHalvesAwayFromZero) {
    QTransform doubled = QTransform::fromScale(2, 2);
    EXPECT_EQ(snappedToDevicePixels({1.25, -1.25}, doubled), QPointF(1.5, -1.5));
    EXPECT_EQ(snappedToDevicePixels({1.2, 0.7}, doubled), QPointF(1, 0.5));
    auto shifted = QTransform::fromTranslate(0.3, 0.3);
    EXPECT_EQ(shifted.map(snappedToDevicePixels({4.45, 4.1}, shifted)), QPointF(5, 4));
    EXPECT_EQ(snappedVerticallyToDevicePixels({1.3, 1.3}, doubled), QPointF(1.3, 1.5));

    for (auto flat : {QTransform(0, 1, -1, 0, 0, 0), QTransform::fromScale(0, 2),
                      QTransform::fromScale(2, 0)}) {
        EXPECT_EQ(snappedToDevicePixels({1.3, 2.7}, flat), QPointF(1.3, 2.7));
        EXPECT_EQ(snappedVerticallyToDevicePixels({1.3, 2.7}, flat), QPointF(1.3, 2.7));
    }
}

TEST_F(BadgeTextDrawingTest, OnlyOpticalCentringLeavesTheHorizontalOriginBetweenPixels) {
    QTransform device = QTransform::fromScale(2, 2).translate(0.1, 0.2);
    QRectF rect(0.3, 0.4, 21, 16);
    TextLine line(badgeText("99+"));

    auto typographic = device.map(*centeredTextOrigin(line, rect, device));
    EXPECT_TRUE(isWhole(typographic.x()) && isWhole(typographic.y())) << typographic.x();
    auto imageBounds = device.map(*imageBoundsCenteredTextOrigin(line, rect, device));
    EXPECT_TRUE(isWhole(imageBounds.x()) && isWhole(imageBounds.y()));

    auto optical = opticallyCenteredTextOrigin(line, rect, device, {5.03, 3});
    EXPECT_DOUBLE_EQ(optical.x(), rect.center().x() - 5.03);
    EXPECT_TRUE(isWhole(device.map(optical).y()));
    EXPECT_NEAR(optical.y(), rect.center().y() + line.capHeight() / 2, 0.25);
}

TEST_F(BadgeTextDrawingTest, InkCentroidIsMeasuredFromTheLineOriginUpwards) {
    TextLine symmetric(badgeText("H", 22));
    auto h = measureInkCentroid(symmetric, 22);
    ASSERT_TRUE(h);
    auto bounds = symmetric.imageBounds();
    EXPECT_NEAR(h->x(), bounds.center().x(), 0.1);
    EXPECT_NEAR(h->y(), -bounds.center().y(), 0.1) << "counted upwards from the baseline";

    TextLine lopsided(badgeText("L", 22));
    auto l = measureInkCentroid(lopsided, 22);
    ASSERT_TRUE(l);
    EXPECT_LT(l->x(), lopsided.imageBounds().center().x() - 0.5);

    EXPECT_FALSE(measureInkCentroid(TextLine(badgeText(" ")), 11));
    EXPECT_FALSE(measureInkCentroid(TextLine(badgeText("")), 11));
}

TEST_F(BadgeTextDrawingTest, OpticalOffsetsAreCachedByTextFontAndSizeOnlyWhenMeasured) {
    EXPECT_EQ(opticalOffsetCacheKey(badgeText("A")), "A|Inter-SemiBold|10.5");
    EXPECT_EQ(opticalOffsetCacheKey(badgeText("7")), "7|Inter-Bold-MonospacedDigits|11.0");
    EXPECT_EQ(opticalOffsetCacheKey({"x", std::nullopt, white}), "x|?|0.0");
    EXPECT_EQ(opticalOffsetCacheKey(badgeText("", 9.25)), "|?|0.0");

    auto blank = badgeText("\u2003", 13);
    EXPECT_FALSE(opticalOffset(TextLine(blank)));
    EXPECT_FALSE(cachedOpticalOffset(opticalOffsetCacheKey(blank)));

    auto letter = badgeText("K", 13);
    auto measured = opticalOffset(TextLine(letter));
    ASSERT_TRUE(measured);
    EXPECT_EQ(cachedOpticalOffset(opticalOffsetCacheKey(letter)), measured);
    EXPECT_EQ(opticalOffset(TextLine(letter)), measured);
}

TEST_F(BadgeTextDrawingTest, OpticalCentringPutsTheInkCentroidOnTheCentre) {
    QRectF rect(3, 5, 20, 16);
    for (const char* text : {"A", "L", "W", "K"}) {
        auto ink = drawnInk(
            [&](QPainter* p, QRectF r) { drawBadgeTextOpticallyCentered(p, badgeText(text), r); },
            rect);
        ASSERT_GT(ink.total, 0) << text;
        EXPECT_NEAR(ink.centroid.x(), rect.center().x(), 0.1) << text;
    }
    auto capital =
        drawnInk([&](QPainter* p, QRectF r) { drawBadgeTextCentered(p, badgeText("H"), r); }, rect);
    EXPECT_NEAR(capital.bounds.center().y(), rect.center().y(), 0.3);
    EXPECT_NEAR(capital.bounds.center().x(), rect.center().x(), 0.3);
}

TEST_F(BadgeTextDrawingTest, NothingIsDrawnWithoutPainterOrInk) {
    QRectF rect(0, 0, 16, 16);
    drawBadgeTextCentered(nullptr, badgeText("1"), rect);
    drawBadgeTextOpticallyCentered(nullptr, badgeText("A"), rect);
    QPainter inactive;
    drawBadgeTextCentered(&inactive, badgeText("1"), rect);

    auto blank = drawnInk(
        [&](QPainter* p, QRectF r) { drawBadgeTextOpticallyCentered(p, badgeText(" "), r); }, rect);
    EXPECT_EQ(blank.total, 0);
    auto empty =
        drawnInk([&](QPainter* p, QRectF r) { drawBadgeTextCentered(p, badgeText(""), r); }, rect);
    EXPECT_EQ(empty.total, 0);
}

} // namespace
