// The CPU, GPU, Memory and Network tabs: a row of cards, one history graph and the leading
// processes.
#include "performance/views/PerformanceDetailView.h"
#include "performance/views/PerformanceGraphCardView.h"
#include "performance/views/PerformanceMemorySummaryCardView.h"
#include "performance/views/PerformancePageCards.h"
#include "performance/views/PerformancePagePresentation.h"
#include "performance/views/PerformancePageView.h"
#include "performance/views/PerformancePalette.h"
#include "performance/views/PerformanceProcessListView.h"
#include "performance/views/PerformanceProcessOrdering.h"
#include "performance/views/PerformanceSummaryCardView.h"

namespace tarvello {

namespace {

namespace Palette = PerformancePalette;
using Style = PerformanceProcessMetricStyle;
constexpr int cardRowHeight = 86;
constexpr int historyHeight = 150;
constexpr int sectionGap = 10;

QString breakdownText(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

// One page of the template: `update` writes the cards from a new list; the history card and the
// list follow it.
PerformancePagePresentation PerformanceDetailView::makeResourcePage(
    std::vector<QWidget*> cards, PerformanceGraphCardView* history,
    PerformanceHistoryContent (*historyContent)(const PerformanceSnapshots&),
    PerformanceProcessListView* list,
    std::vector<PerformanceProcessSnapshot> (PerformanceDetailView::*rows)(std::int64_t) const,
    std::function<void(const PerformanceSnapshot*)> update) {
    auto* page = new PerformancePageView;
    page->addRow(makePerformanceCardRow(cards), cardRowHeight);
    applyHistoryContent(*history, historyContent(currentSnapshots_));
    page->addRow(history, historyHeight, sectionGap);
    page->addRow(list, std::nullopt, sectionGap);
    list->applyRows((this->*rows)(listLimit));

    auto apply = [this, history, historyContent, list, rows,
                  update](const std::vector<PerformanceSnapshot>& snapshots) {
        update(newestSnapshot(snapshots));
        applyHistoryContent(*history, historyContent(snapshots));
        list->applyRows((this->*rows)(listLimit));
    };
    auto refresh = [cards, history, list, page] {
        for (auto* card : cards) {
            if (auto* refreshable = dynamic_cast<PerformanceAppearanceRefreshable*>(card)) {
                refreshable->refreshAppearance();
            }
        }
        history->refreshAppearance();
        list->refreshAppearance();
        page->update();
    };
    return {page, apply, refresh};
}

PerformancePagePresentation PerformanceDetailView::makeCPUPage() {
    const auto* newest = newestSnapshot(currentSnapshots_);
    auto* cpu = makeCPUSummaryCard(newest, true);
    auto tertiary = Palette::performanceTealColor();
    auto* history = makeHistoryCard("CPU History", Palette::performanceCoralColor(),
                                    Palette::performanceAmberColor(), nullptr, true, &tertiary);
    auto* list = new PerformanceProcessListView("Leading Processes", Style::resources,
                                                "Waiting for process samples");
    return makeResourcePage(
        {cpu}, history, cpuCoresHistoryContent, list, &PerformanceDetailView::topProcesses,
        [cpu](const PerformanceSnapshot* latest) { updateCPUSummaryCard(*cpu, latest, true); });
}

PerformancePagePresentation PerformanceDetailView::makeGPUPage() {
    const auto* newest = newestSnapshot(currentSnapshots_);
    auto* gpu = makeGPUSummaryCard(newest);
    auto* unified = makeUnifiedMemoryCard(newest);
    auto* history = makeHistoryCard("GPU History", Palette::performanceAmberColor(),
                                    Palette::performanceVioletColor());
    auto* list = new PerformanceProcessListView("GPU Processes", Style::gpu,
                                                "Waiting for process GPU samples");
    return makeResourcePage({gpu, unified}, history, gpuHistoryContent, list,
                            &PerformanceDetailView::topGPUProcesses,
                            [gpu, unified](const PerformanceSnapshot* latest) {
                                applyCardTexts(*gpu, gpuCardTexts(latest));
                                applyCardTexts(*unified, unifiedMemoryCardTexts(latest));
                            });
}

PerformancePagePresentation PerformanceDetailView::makeMemoryPage() {
    const auto* newest = newestSnapshot(currentSnapshots_);
    auto texts = memoryBreakdownCardTexts(newest);
    auto* memory = new PerformanceMemorySummaryCardView(
        breakdownText(texts.value), breakdownText(texts.detail), makeMemoryBreakdownItems(newest));
    auto* history = makeHistoryCard("Memory History", Palette::performanceBlueColor(),
                                    Palette::performanceVioletColor());
    auto* list = new PerformanceProcessListView("Leading Processes", Style::resources,
                                                "Waiting for process samples");
    return makeResourcePage(
        {memory}, history, memoryHistoryContent, list, &PerformanceDetailView::topMemoryProcesses,
        [memory](const PerformanceSnapshot* latest) {
            auto texts = memoryBreakdownCardTexts(latest);
            memory->apply(breakdownText(texts.value), breakdownText(texts.detail),
                          makeMemoryBreakdownItems(latest));
        });
}

PerformancePagePresentation PerformanceDetailView::makeNetworkPage() {
    const auto* newest = newestSnapshot(currentSnapshots_);
    auto* down = makeDownloadCard(newest);
    auto* up = makeUploadCard(newest);
    auto* history = makeHistoryCard("Network History", Palette::performanceGreenColor(),
                                    Palette::performanceVioletColor());
    // The style stays what the first list allowed, while later rows may rank by rate.
    auto style = newest && hasProcessNetworkRates(newest->processes) ? Style::networkRate
                                                                     : Style::networkTotal;
    auto* list = new PerformanceProcessListView("Network Processes", style,
                                                "Waiting for process network samples");
    return makeResourcePage({down, up}, history, networkHistoryContent, list,
                            &PerformanceDetailView::topNetworkProcesses,
                            [down, up](const PerformanceSnapshot* latest) {
                                applyCardTexts(*down, networkRateCardTexts(latest, true));
                                applyCardTexts(*up, networkRateCardTexts(latest, false));
                            });
}

} // namespace tarvello
