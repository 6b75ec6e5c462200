#include "performance/views/PerformanceInsetRoundedView.h"

#include "PerformanceViewsTesting.h"
#include "performance/views/PerformanceCardAppearance.h"
#include "performance/views/PerformancePalette.h"

using namespace tarvello;
using platform::Appearance;
using platform::RGBAColor;

namespace {

class PerformanceInsetRoundedViewTest : public tarvello::testing::PerformanceViewsTest {};

TEST_F(PerformanceInsetRoundedViewTest, TheOutlineRunsInsideTheEdge) {
    struct Case {
        double radius;
        double inset;
        double width;
        QRectF rect;
        double strokeRadius;
    };
    const Case cases[] = {
        {14, 1, 1, QRectF(1.5, 1.5, 97, 37), 12.5},
        {10, 1, 1, QRectF(1.5, 1.5, 97, 37), 8.5},
        {14, 0, 2, QRectF(1, 1, 98, 38), 13},
        // Never a negative radius: square corners.
        {1, 1, 1, QRectF(1.5, 1.5, 97, 37), 0},
        {0, 1, 1, QRectF(1.5, 1.5, 97, 37), 0},
    };
    for (const auto& c : cases) {
        auto stroke = insetStroke(QRectF(0, 0, 100, 40), c.radius, c.inset, c.width);
        EXPECT_EQ(stroke.rect, c.rect) << c.radius;
        EXPECT_EQ(stroke.radius, c.strokeRadius) << c.radius;
    }
}

TEST_F(PerformanceInsetRoundedViewTest, LooksAreResolvedForTheViewsAppearance) {
    PerformanceInsetRoundedView view;
    EXPECT_EQ(view.cornerRadius(), 14);
    EXPECT_EQ(view.strokeInset(), 1);
    EXPECT_EQ(view.strokeWidth(), 1);
    EXPECT_FALSE(view.fillColor());
    EXPECT_FALSE(view.strokeColor());

    useAppearance(Appearance::dark);
    applyPerformanceCardAppearance(view);
    EXPECT_EQ(view.fillColor(), (RGBAColor{1, 1, 1, 0.035}));
    EXPECT_EQ(view.strokeColor(), (RGBAColor{0.58, 0.58, 0.58, 0.18}));
    applyPerformanceRowAppearance(view);
    EXPECT_EQ(view.fillColor(), (RGBAColor{1, 1, 1, 0.065}));
    EXPECT_EQ(view.strokeColor(), (RGBAColor{0.58, 0.58, 0.58, 0.12}));

    useAppearance(Appearance::light);
    applyPerformanceAccentCardAppearance(view, PerformancePalette::performanceBlueColor());
    // 0.22 of the blue at 0.15 and 0.78 of the light section fill (black at 0.07).
    auto fill = *view.fillColor();
    EXPECT_NEAR(fill.red, 0.22 * 0.42, 1e-9);
    EXPECT_NEAR(fill.blue, 0.22 * 0.96, 1e-9);
    EXPECT_NEAR(fill.alpha, 0.22 * 0.15 + 0.78 * 0.07, 1e-9);
    EXPECT_EQ(view.strokeColor(), (RGBAColor{0.42, 0.65, 0.96, 0.26}));

    view.resize(120, 40);
    auto image = render(view, "inset-rounded-view", Appearance::light);
    // Outside the rounded corner stays the background; the outline is inside the edge.
    EXPECT_EQ(image.pixelColor(0, 0),
              platform::paletteFor(Appearance::light).color(QPalette::Window));
    EXPECT_NE(image.pixelColor(1, 20), image.pixelColor(5, 20));
}

} // namespace
