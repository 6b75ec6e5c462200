#include "PerformanceViewsTesting.h"
#include "performance/sampling/PerformanceDemoFixtures.h"
#include "performance/views/PerformanceCPUCoreGridView.h"
#include "performance/views/PerformanceGraphView.h"
#include "performance/views/PerformanceLegendSwatchView.h"
#include "performance/views/PerformanceMemoryDonutView.h"
#include "performance/views/PerformancePalette.h"

using namespace tarvello;
using platform::Appearance;
namespace Palette = PerformancePalette;

namespace {

class PerformanceDrawingViewsTest : public tarvello::testing::PerformanceViewsTest {
protected:
    static bool hasInk(const QImage& image, const QRect& area, const QColor& background) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (image.pixelColor(x, y) != background) {
                    return true;
                }
            }
        }
        return false;
    }
    static QColor background(Appearance appearance) {
        return platform::paletteFor(appearance).color(QPalette::Window);
    }
};

TEST_F(PerformanceDrawingViewsTest, GraphDrawsItsGridAndLinesInBothLooks) {
    auto history = makeDemoPerformanceSnapshots(120);
    PerformanceGraphView graph(Palette::performanceCoralColor(), Palette::performanceTealColor(),
                               Palette::performanceAmberColor());
    for (const auto& snapshot : history) {
        graph.primaryValues.push_back(snapshot.cpuUsagePercent);
        graph.secondaryValues.push_back(snapshot.cpuPerformanceCoreUsagePercent);
        graph.tertiaryValues.push_back(snapshot.cpuEfficiencyCoreUsagePercent);
    }
    graph.secondaryValues[60] = std::nullopt;
    graph.fixedMaximum = 100;
    graph.resize(400, 80);
    for (auto appearance : {Appearance::light, Appearance::dark}) {
        useAppearance(appearance);
        auto image = render(graph, "graph", appearance);
        // The middle grid line, 40 points above the bottom.
        EXPECT_NE(image.pixelColor(200, 40), background(appearance));
    }

    // No values: the grid alone.
    PerformanceGraphView empty(Palette::performanceCoralColor(), Palette::performanceTealColor(),
                               Palette::performanceAmberColor());
    empty.primaryValues = {42};
    empty.resize(100, 40);
    auto image = render(empty, "graph-empty", Appearance::dark);
    EXPECT_TRUE(hasInk(image, QRect(0, 19, 100, 2), background(Appearance::dark)));
    EXPECT_FALSE(hasInk(image, QRect(0, 0, 100, 8), background(Appearance::dark)));
}

TEST_F(PerformanceDrawingViewsTest, DonutDrawsItsArcsFromTheTopAndItsText) {
    PerformanceMemoryDonutView donut;
    EXPECT_EQ(donut.centerText, "--");
    EXPECT_EQ(donut.sizeHint(), QSize(66, 66));
    donut.items = {{"App", "6.2G", 0.24, Palette::performanceBlueColor()},
                   {"Wired", "3.1G", 0.12, Palette::performanceVioletColor()},
                   {"Compressed", "1.0G", 0.04, Palette::performanceAmberColor()},
                   {"Cached", "8.4G", 0.33, Palette::performanceTealColor()}};
    donut.centerText = "73%";
    donut.resize(66, 66);
    for (auto appearance : {Appearance::light, Appearance::dark}) {
        useAppearance(appearance);
        auto image = render(donut, "donut", appearance);
        // Just right of the top lies the first item's arc; just left, the track.
        auto first = image.pixelColor(36, 4);
        EXPECT_GT(first.blue(), first.red() + 60);
        EXPECT_NE(image.pixelColor(30, 4), first);
        EXPECT_TRUE(hasInk(image, QRect(25, 28, 16, 10), background(appearance)));
    }
}

TEST_F(PerformanceDrawingViewsTest, SwatchKeepsTheColourOfItsCreation) {
    useAppearance(Appearance::light);
    PerformanceLegendSwatchView swatch(Palette::performanceLabelColor());
    useAppearance(Appearance::dark);
    EXPECT_EQ(swatch.resolvedColor(), Palette::performanceLabelColor().light);
}

TEST_F(PerformanceDrawingViewsTest, CoreGridDrawsEachLayout) {
    struct Case {
        const char* name;
        std::size_t cores;
        int width;
    };
    const Case cases[] = {{"core-grid-waiting", 0, 238},
                          {"core-grid-one", 1, 238},
                          {"core-grid-twelve", 12, 238},
                          {"core-grid-thirteen", 13, 296},
                          {"core-grid-sixty-four", 64, 296}};
    for (const auto& c : cases) {
        PerformanceCPUCoreGridView grid;
        for (std::size_t core = 0; core < c.cores; ++core) {
            grid.coreUsagePercents.push_back(
                core == 2 ? std::nullopt : std::optional(std::fmod(core * 37.0 + 5, 110)));
        }
        // Fewer kinds than cores: the rest are unknown.
        grid.coreKinds = {PerformanceCPUCoreKind::performance, PerformanceCPUCoreKind::performance,
                          PerformanceCPUCoreKind::efficiency, PerformanceCPUCoreKind::efficiency};
        grid.resize(c.width, 48);
        for (auto appearance : {Appearance::light, Appearance::dark}) {
            useAppearance(appearance);
            auto image = render(grid, c.name, appearance);
            EXPECT_TRUE(hasInk(image, QRect(0, 0, c.width, 48), background(appearance))) << c.name;
        }
    }
}

} // namespace
