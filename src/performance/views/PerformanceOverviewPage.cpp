// The Overview tab: five summary cards over five history graphs.
#include "performance/views/PerformanceDetailView.h"
#include "performance/views/PerformanceGraphCardView.h"
#include "performance/views/PerformancePageCards.h"
#include "performance/views/PerformancePagePresentation.h"
#include "performance/views/PerformancePageView.h"
#include "performance/views/PerformancePalette.h"
#include "performance/views/PerformanceRateSummaryCardView.h"
#include "performance/views/PerformanceSummaryCardView.h"

#include <array>

namespace tarvello {

namespace {

namespace Palette = PerformancePalette;
constexpr int overviewCardHeight = 70;
constexpr int overviewHistoryHeight = 78;
constexpr int overviewGap = 8;

struct OverviewHistory {
    const char* title;
    const platform::DynamicColor& primary;
    const platform::DynamicColor& secondary;
    PerformanceHistoryContent (*content)(const PerformanceSnapshots&);
};

} // namespace

PerformancePagePresentation PerformanceDetailView::makeOverviewPage() {
    const auto* newest = newestSnapshot(currentSnapshots_);
    auto* cpu = makeCPUSummaryCard(newest, false);
    auto* gpu = makeGPUSummaryCard(newest);
    auto* memory = makeMemorySummaryCard(newest);
    auto* disk = new PerformanceDiskSummaryCardView;
    auto* network = new PerformanceNetworkSummaryCardView;
    updateDiskSummaryCard(*disk, newest);
    updateNetworkSummaryCard(*network, newest);

    auto* page = new PerformancePageView;
    page->addRow(makePerformanceCardRow({cpu, gpu, memory, disk, network}), overviewCardHeight);
    const std::array<OverviewHistory, 5> kinds{{
        {"CPU History", Palette::performanceCoralColor(), Palette::performanceVioletColor(),
         cpuHistoryContent},
        {"GPU History", Palette::performanceAmberColor(), Palette::performanceVioletColor(),
         gpuHistoryContent},
        {"Memory History", Palette::performanceBlueColor(), Palette::performanceVioletColor(),
         memoryHistoryContent},
        {"Disk I/O", Palette::performanceCyanColor(), Palette::performanceCopperColor(),
         diskIOHistoryContent},
        {"Network History", Palette::performanceGreenColor(), Palette::performanceVioletColor(),
         networkHistoryContent},
    }};
    std::array<PerformanceGraphCardView*, 5> histories{};
    for (std::size_t index = 0; index < kinds.size(); ++index) {
        histories[index] =
            makeHistoryCard(kinds[index].title, kinds[index].primary, kinds[index].secondary);
        applyHistoryContent(*histories[index], kinds[index].content(currentSnapshots_));
        page->addRow(histories[index], overviewHistoryHeight, overviewGap);
    }

    auto apply = [=](const std::vector<PerformanceSnapshot>& snapshots) {
        const auto* latest = newestSnapshot(snapshots);
        updateCPUSummaryCard(*cpu, latest, false);
        applyCardTexts(*gpu, gpuCardTexts(latest));
        applyCardTexts(*memory, memoryCardTexts(latest));
        updateDiskSummaryCard(*disk, latest);
        updateNetworkSummaryCard(*network, latest);
        for (std::size_t index = 0; index < kinds.size(); ++index) {
            applyHistoryContent(*histories[index], kinds[index].content(snapshots));
        }
    };
    auto refresh = [=] {
        for (PerformanceAppearanceRefreshable* card :
             {static_cast<PerformanceAppearanceRefreshable*>(cpu),
              static_cast<PerformanceAppearanceRefreshable*>(gpu),
              static_cast<PerformanceAppearanceRefreshable*>(memory),
              static_cast<PerformanceAppearanceRefreshable*>(disk),
              static_cast<PerformanceAppearanceRefreshable*>(network)}) {
            card->refreshAppearance();
        }
        for (auto* history : histories) {
            history->refreshAppearance();
        }
        page->update();
    };
    return {page, apply, refresh};
}

} // namespace tarvello
