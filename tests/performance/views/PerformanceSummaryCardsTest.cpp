#include "PerformanceViewsTesting.h"
#include "foundation/views/TarvelloLabel.h"
#include "performance/sampling/PerformanceDemoFixtures.h"
#include "performance/sampling/PerformanceFormatting.h"
#include "performance/views/PerformanceCPUCoreGridView.h"
#include "performance/views/PerformanceCardAppearance.h"
#include "performance/views/PerformanceLegendSwatchView.h"
#include "performance/views/PerformanceMemoryDonutView.h"
#include "performance/views/PerformanceMemorySummaryCardView.h"
#include "performance/views/PerformancePalette.h"
#include "performance/views/PerformanceRateSummaryCardView.h"
#include "performance/views/PerformanceSummaryCardView.h"

using namespace tarvello;
using platform::Appearance;
namespace Palette = PerformancePalette;

namespace {

class PerformanceSummaryCardsTest : public tarvello::testing::PerformanceViewsTest {
protected:
    PerformanceSnapshot snapshot = makeDemoPerformanceSnapshots(1).back();

    std::vector<PerformanceBreakdownItem> memoryItems() const {
        auto total = static_cast<double>(snapshot.memoryTotalBytes);
        auto part = [&](const char* title, std::uint64_t bytes,
                        const platform::DynamicColor& color) {
            return PerformanceBreakdownItem{
                title, formatPerformanceBytes(static_cast<double>(bytes)), bytes / total, color};
        };
        return {
            part("App", snapshot.memoryAppBytes, Palette::performanceBlueColor()),
            part("Wired", snapshot.memoryWiredBytes, Palette::performanceVioletColor()),
            part("Compressed", snapshot.memoryCompressedBytes, Palette::performanceAmberColor()),
            part("Cached", snapshot.memoryCachedBytes, Palette::performanceTealColor()),
            part("Free", snapshot.memoryFreeBytes, Palette::performanceGreenColor())};
    }

    static int top(const QWidget& widget, const QWidget& within) {
        return widget.mapTo(&within, QPoint(0, 0)).y();
    }
};

TEST_F(PerformanceSummaryCardsTest, TheCPUCardShowsItsGridAtTheWidthOfItsCoreCount) {
    PerformanceSummaryCardView card("CPU", Palette::performanceCoralColor(), 18);
    EXPECT_EQ(card.titleLabel().text(), "CPU");
    EXPECT_EQ(card.titleLabel().textColor(), Palette::performanceCoralColor());
    EXPECT_EQ(card.valueLabel().text(), "--");
    EXPECT_EQ(card.valueLabel().fontSpec().pointSize, 18);
    EXPECT_EQ(card.detailLabel().text(), "--");
    EXPECT_TRUE(card.coreGridView().isHidden());
    EXPECT_EQ(card.coreGridWidth(), 0);

    struct Case {
        std::optional<std::vector<std::optional<double>>> percents;
        int width;
    };
    const Case cases[] = {{std::vector<std::optional<double>>(12, 40.0), 238},
                          {std::vector<std::optional<double>>(13, 40.0), 296},
                          {std::vector<std::optional<double>>(64, 40.0), 296},
                          {std::nullopt, 0}};
    for (const auto& c : cases) {
        card.updateCoreGrid(c.percents, {PerformanceCPUCoreKind::efficiency});
        EXPECT_EQ(card.coreGridWidth(), c.width);
        EXPECT_EQ(card.coreGridView().isHidden(), !c.percents);
        EXPECT_EQ(card.coreGridView().coreUsagePercents.size(),
                  c.percents ? c.percents->size() : 0);
        EXPECT_EQ(card.coreGridView().coreKinds.size(), c.percents ? 1u : 0u);
    }

    card.updateCoreGrid(snapshot.cpuCoreUsagePercents, snapshot.cpuCoreKinds);
    card.valueLabel().setText(
        QString::fromStdString(formatPerformancePercent(snapshot.cpuUsagePercent)));
    card.detailLabel().setText("8 cores / 4P + 4E");
    layOut(card, QSize(400, 76));
    EXPECT_EQ(card.coreGridView().geometry(), QRect(152, 9, 238, 58));
    for (auto appearance : {Appearance::light, Appearance::dark}) {
        useAppearance(appearance);
        card.refreshAppearance();
        render(card, "cpu-card", appearance);
    }
}

TEST_F(PerformanceSummaryCardsTest, RateCardsListUploadAboveDownloadAndReadAboveWrite) {
    PerformanceNetworkSummaryCardView network;
    EXPECT_EQ(network.titleLabel().text(), "Network");
    EXPECT_EQ(network.uploadSymbolLabel().text(), "\u2191");
    EXPECT_EQ(network.uploadSymbolLabel().textColor(), Palette::performanceVioletColor());
    EXPECT_EQ(network.downloadSymbolLabel().text(), "\u2193");
    EXPECT_EQ(network.downloadValueLabel().text(), "--");
    EXPECT_EQ(network.uploadValueLabel().lineBreak(), TarvelloLabel::LineBreak::clip);
    network.uploadValueLabel().setText(
        QString::fromStdString(formatPerformanceByteRate(snapshot.sentBytesPerSecond)));
    network.downloadValueLabel().setText(
        QString::fromStdString(formatPerformanceByteRate(snapshot.receivedBytesPerSecond)));
    layOut(network, QSize(140, 76));
    EXPECT_LT(top(network.uploadValueLabel(), network), top(network.downloadValueLabel(), network));
    EXPECT_LT(top(network.titleLabel(), network), top(network.uploadValueLabel(), network));
    EXPECT_EQ(network.uploadSymbolLabel().width(), 10);
    EXPECT_EQ(network.titleLabel().x(), 8);

    PerformanceDiskSummaryCardView disk;
    EXPECT_EQ(disk.titleLabel().text(), "Disk");
    EXPECT_EQ(disk.readSymbolLabel().text(), "R");
    EXPECT_EQ(disk.writeSymbolLabel().textColor(), Palette::performanceCopperColor());
    EXPECT_EQ(disk.readSymbolLabel().fontSpec().pointSize, 9.5);
    disk.readValueLabel().setText(
        QString::fromStdString(formatPerformanceByteRate(snapshot.diskReadBytesPerSecond)));
    disk.writeValueLabel().setText(
        QString::fromStdString(formatPerformanceByteRate(snapshot.diskWrittenBytesPerSecond)));
    layOut(disk, QSize(140, 76));
    EXPECT_LT(top(disk.readValueLabel(), disk), top(disk.writeValueLabel(), disk));
    EXPECT_EQ(disk.readSymbolLabel().width(), 11);

    for (auto appearance : {Appearance::light, Appearance::dark}) {
        useAppearance(appearance);
        network.refreshAppearance();
        disk.refreshAppearance();
        render(network, "network-card", appearance);
        render(disk, "disk-card", appearance);
    }
}

TEST_F(PerformanceSummaryCardsTest, TheMemoryCardReplacesItsLegendAndEchoesItsValue) {
    PerformanceMemorySummaryCardView card("--", "Waiting", {});
    EXPECT_EQ(card.titleLabel().text(), "Memory");
    EXPECT_EQ(card.detailLabel().text(), "Waiting");
    EXPECT_EQ(card.donutView().centerText, "--");
    EXPECT_TRUE(card.legendRows().empty());

    auto items = memoryItems();
    card.apply("78%", "18.7G / 24G", items);
    EXPECT_EQ(card.valueLabel().text(), "78%");
    EXPECT_EQ(card.donutView().centerText, card.valueLabel().text());
    EXPECT_EQ(card.donutView().items.size(), 5u);
    ASSERT_EQ(card.legendRows().size(), 5u);

    card.apply("80%", "19.2G / 24G", {items[0], items[1]});
    auto rows = card.legendRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(card.legendStack().findChildren<PerformanceLegendSwatchView*>().size(), 2);
    EXPECT_EQ(card.donutView().centerText, "80%");

    card.apply("81%", "19.4G / 24G", items);
    layOut(card, QSize(420, 86));
    EXPECT_EQ(card.donutView().geometry(), QRect(122, 10, 66, 66));
    rows = card.legendRows();
    ASSERT_EQ(rows.size(), 5u);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]->y(), rows[i - 1]->y() + 13);
        EXPECT_EQ(rows[i]->height(), 11);
    }
    auto labels = rows[0]->findChildren<TarvelloLabel*>();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0]->text().toStdString(), "App " + formatBreakdownPercent(items[0].fraction));
    EXPECT_EQ(labels[1]->text().toStdString(), items[0].value);
    EXPECT_EQ(labels[1]->geometry().right(), rows[0]->width() - 1);
    for (auto appearance : {Appearance::light, Appearance::dark}) {
        useAppearance(appearance);
        card.apply("81%", "19.4G / 24G", items);
        card.refreshAppearance();
        render(card, "memory-card", appearance);
    }
}

TEST_F(PerformanceSummaryCardsTest, AnAppearanceSwitchChangesFillAndOutlineButNotTheAccent) {
    useAppearance(Appearance::light);
    PerformanceSummaryCardView card("GPU", Palette::performanceVioletColor(), 18);
    PerformanceMemorySummaryCardView memory("--", "Waiting", memoryItems());
    auto* swatch = memory.legendStack().findChild<PerformanceLegendSwatchView*>();
    ASSERT_NE(swatch, nullptr);
    auto lightFill = card.fillColor();
    auto lightStroke = card.strokeColor();
    auto swatchColor = swatch->resolvedColor();

    useAppearance(Appearance::dark);
    card.refreshAppearance();
    memory.refreshAppearance();
    EXPECT_NE(card.fillColor(), lightFill);
    EXPECT_EQ(card.strokeColor(), lightStroke);
    EXPECT_EQ(swatch->resolvedColor(), swatchColor);

    // A plain card changes both.
    useAppearance(Appearance::light);
    PerformanceInsetRoundedView plain;
    applyPerformanceCardAppearance(plain);
    auto plainFill = plain.fillColor();
    auto plainStroke = plain.strokeColor();
    useAppearance(Appearance::dark);
    applyPerformanceCardAppearance(plain);
    EXPECT_NE(plain.fillColor(), plainFill);
    EXPECT_NE(plain.strokeColor(), plainStroke);
}

} // namespace
