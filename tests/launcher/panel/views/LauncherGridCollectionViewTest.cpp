#include "launcher/panel/views/LauncherGridCollectionView.h"
#include "launcher/panel/views/LauncherGridCollectionItem.h"

#include "LauncherViewTestSupport.h"
#include "foundation/TarvelloPalette.h"

#include <gtest/gtest.h>

using namespace tarvello;
namespace support = tarvello::testing;
using Style = TarvelloSettings::InterfaceStyle;

namespace {

const QRectF gridBounds(0, 0, 370, 490);

TEST(LauncherSectionMarkerFrameTest, StandsBesideTheIconOfItsItem) {
    const LauncherGridFlowLayout metrics;
    struct Case {
        int marker;
        int columns;
        QRectF bounds;
        QRectF expected;
    };
    const Case cases[] = {
        // After the fourth tile of row 1: its cell starts at 8 + 3 × 90.
        {3, 4, gridBounds, {8 + 270 + 78 - 0.5, 8 + 8.5, 1, 45}},
        // After the first tile of row 2.
        {4, 4, gridBounds, {8 + 78 - 0.5, 8 + 96 + 8.5, 1, 45}},
        // No columns count as one: every item is a row of its own.
        {2, 0, gridBounds, {8 + 78 - 0.5, 8 + 2 * 96 + 8.5, 1, 45}},
        // Past the right content edge it stands on that edge.
        {3, 4, QRectF(0, 0, 300, 490), {300 - 8 - 0.5, 8 + 8.5, 1, 45}},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(launcherSectionMarkerFrame(each.marker, each.columns, metrics, each.bounds),
                  each.expected)
            << "marker " << each.marker << " of " << each.columns << " columns";
    }
    // An unflipped view measures the same band down from its top edge at maxY.
    EXPECT_EQ(launcherSectionMarkerFrame(0, 4, metrics, gridBounds, false),
              QRectF(78 + 8 - 0.5, 490 - 16.5 - 45, 1, 45));
}

// Cells for a handful of cells, some empty.
class FakeCells final : public LauncherGridCollectionView::DataSource {
public:
    int numberOfItems(LauncherGridCollectionView&) override { return count; }
    LauncherGridCollectionViewItem& itemForIndex(LauncherGridCollectionView& grid,
                                                 int index) override {
        const bool empty = index % 2 == 1;
        return *grid.makeItem(empty ? LauncherGridPlaceholderCollectionItem::identifier
                                    : LauncherGridCollectionItem::identifier);
    }
    int count = 3;
};

class LauncherGridCollectionViewTest : public ::testing::Test,
                                       protected support::LauncherViewFixture {
protected:
    LauncherGridCollectionViewTest() {
        grid.resize(370, 490);
        grid.registerItem(LauncherGridCollectionItem::identifier,
                          [](auto& parent) { return new LauncherGridCollectionItem(&parent); });
        grid.registerItem(LauncherGridPlaceholderCollectionItem::identifier, [](auto& parent) {
            return new LauncherGridPlaceholderCollectionItem(&parent);
        });
        grid.setDataSource(&cells);
        grid.onBackgroundClick = [this] { ++backgroundClicks; };
        grid.reloadData();
    }

    LauncherGridCollectionView grid;
    FakeCells cells;
    int backgroundClicks = 0;
};

TEST_F(LauncherGridCollectionViewTest, EmptySpaceAndBackgroundCellsReportBackgroundClicks) {
    ASSERT_EQ(grid.numberOfItems(), 3);
    EXPECT_EQ(grid.itemAt(1)->geometry(), QRect(98, 8, 84, 90));
    std::vector<int> asked;
    grid.isBackgroundIndex = [&](int index) {
        asked.push_back(index);
        return index == 1;
    };
    support::click(grid, {94, 50});  // between two tiles
    support::click(grid, {50, 300}); // below the last row
    EXPECT_EQ(backgroundClicks, 2);
    support::click(*grid.itemAt(1), {40, 40}); // a cell the owner calls background
    EXPECT_EQ(backgroundClicks, 3);
    EXPECT_EQ(asked, std::vector<int>{1});
}

TEST_F(LauncherGridCollectionViewTest, CellsAreReusedByKind) {
    auto* tile = grid.itemAt(0);
    auto* placeholder = grid.itemAt(1);
    grid.reloadData();
    EXPECT_EQ(grid.itemAt(0), tile);
    EXPECT_EQ(grid.itemAt(1), placeholder);
    cells.count = 1;
    grid.reloadData();
    EXPECT_TRUE(placeholder->isHidden()) << "a cell no longer shown waits for reuse";
}

TEST_F(LauncherGridCollectionViewTest, TheMarkerFollowsTheInterfaceStyleWithoutALayout) {
    grid.sectionMarker = 5;
    grid.markerColumns = 4;
    grid.markerMetrics = LauncherGridFlowLayout{};
    grid.layoutSectionMarker();
    ASSERT_TRUE(grid.sectionMarkerFrame());
    EXPECT_EQ(*grid.sectionMarkerFrame(), QRectF(98 + 78 - 0.5, 104 + 8.5, 1, 45));
    const auto& translucent = TarvelloPalette::sharedTranslucentLabelColor();
    EXPECT_EQ(grid.sectionMarkerColor(), translucent.light);
    useStyle(Style::dark);
    grid.setPalette(QPalette(Qt::black)); // what a change of appearance sends the view
    EXPECT_EQ(grid.sectionMarkerColor(), translucent.dark);
    grid.sectionMarker.reset();
    grid.layoutSectionMarker();
    EXPECT_FALSE(grid.sectionMarkerFrame());
}

TEST_F(LauncherGridCollectionViewTest, ALateActivationOfAReleasedCellIsDropped) {
    auto* item = new LauncherGridCollectionItem(nullptr);
    int activations = 0;
    item->onActivate = [&](const LauncherGridEntry&, const LauncherGridPointerEvent&) {
        ++activations;
    };
    item->forwardTileCallbacks();
    auto forwardActivation = item->launcherButton().onActivate;
    auto forwardDrag = item->launcherButton().onBeginDrag;
    const auto entry = LauncherGridEntry::application(support::applicationItem("Notes"));
    forwardActivation(entry, {});
    EXPECT_EQ(activations, 1);
    LauncherGridButton stranger;
    delete item;
    forwardActivation(entry, {});
    EXPECT_EQ(activations, 1);
    EXPECT_FALSE(forwardDrag(entry, {}, stranger));
}

} // namespace
