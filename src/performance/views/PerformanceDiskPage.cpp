// The Disk tab: the I/O of one chosen disk over the processes ranked by disk activity.
#include "performance/views/PerformanceDetailView.h"
#include "performance/views/PerformanceDiskProcessSortControl.h"
#include "performance/views/PerformanceDiskSelectorPopUpButton.h"
#include "performance/views/PerformanceGraphCardView.h"
#include "performance/views/PerformancePageCards.h"
#include "performance/views/PerformancePagePresentation.h"
#include "performance/views/PerformancePageView.h"
#include "performance/views/PerformancePalette.h"
#include "performance/views/PerformanceProcessListView.h"

namespace tarvello {

namespace {

namespace Palette = PerformancePalette;
constexpr int diskHistoryHeight = 150;
constexpr int listGap = 10;

QString diskEmptyText(PerformanceProcessDiskSortMode mode) {
    return mode == PerformanceProcessDiskSortMode::lifetimeTotal
               ? "No cumulative process disk activity"
               : "No current process disk activity";
}

} // namespace

std::vector<PerformanceProcessSnapshot>
PerformanceDetailView::topDiskProcesses(std::int64_t limit) const {
    if (currentSnapshots_.empty()) {
        return {};
    }
    return tarvello::topDiskProcesses(currentSnapshots_.back().processes, diskProcessSortMode_,
                                      limit);
}

void PerformanceDetailView::updateDiskSelector(PerformanceDiskSelectorPopUpButton& selector) {
    if (currentSnapshots_.empty()) {
        selector.updateDevices({}, PerformanceDiskSamplingState::notRequested,
                               selectedDiskRegistryEntryID_);
    } else {
        const auto& newest = currentSnapshots_.back();
        selector.updateDevices(newest.diskDevices, newest.diskSamplingState,
                               selectedDiskRegistryEntryID_);
    }
    selectedDiskRegistryEntryID_ = selector.selectedRegistryEntryID();
}

PerformancePagePresentation PerformanceDetailView::makeDiskPage() {
    auto* selector = new PerformanceDiskSelectorPopUpButton;
    updateDiskSelector(*selector);
    auto* history = makeHistoryCard({}, Palette::performanceCyanColor(),
                                    Palette::performanceCopperColor(), selector, false);
    applyHistoryContent(*history,
                        diskDeviceHistoryContent(currentSnapshots_, selectedDiskRegistryEntryID_));
    auto* sortControl = new PerformanceDiskProcessSortControl(diskProcessSortMode_);
    auto* list =
        new PerformanceProcessListView("All Disks", PerformanceProcessMetricStyle::diskRate,
                                       diskEmptyText(diskProcessSortMode_), sortControl);
    list->applyRows(topDiskProcesses(listLimit));

    auto* page = new PerformancePageView;
    page->addRow(history, diskHistoryHeight);
    page->addRow(list, std::nullopt, listGap);

    // A disk change redraws at once from the list last applied.
    selector->selectionDidChange = [this, history](std::optional<std::uint64_t> id) {
        selectedDiskRegistryEntryID_ = id;
        applyHistoryContent(*history, diskDeviceHistoryContent(currentSnapshots_, id));
    };
    sortControl->sortModeDidChange = [this, list](PerformanceProcessDiskSortMode mode) {
        diskProcessSortMode_ = mode;
        list->applyRows(topDiskProcesses(listLimit), diskEmptyText(mode), true);
    };
    auto apply = [this, selector, history,
                  list](const std::vector<PerformanceSnapshot>& snapshots) {
        updateDiskSelector(*selector);
        applyHistoryContent(*history,
                            diskDeviceHistoryContent(snapshots, selectedDiskRegistryEntryID_));
        list->applyRows(topDiskProcesses(listLimit), diskEmptyText(diskProcessSortMode_));
    };
    auto refresh = [history, list, page] {
        history->refreshAppearance();
        list->refreshAppearance();
        page->update();
    };
    return {page, apply, refresh};
}

} // namespace tarvello
