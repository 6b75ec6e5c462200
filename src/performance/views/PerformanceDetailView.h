#pragma once

#include "foundation/views/CapsuleTabControl.h"
#include "foundation/views/DetailPanelChrome.h"
#include "performance/sampling/PerformanceDetailTab.h"
#include "performance/sampling/PerformanceDiskPresentation.h"
#include "performance/sampling/PerformanceSnapshot.h"
#include "platform/core/Appearance.h"

#include <QSize>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;
class QToolButton;

namespace tarvello {

class PerformanceDiskSelectorPopUpButton;
class PerformanceGraphCardView;
class PerformanceProcessListView;
struct PerformanceHistoryContent;
struct PerformancePagePresentation;

namespace platform {
struct KeyInput;
}

// The performance detail's shell: translucent chrome, one tab button per available tab, the
// host's lock button and the page of the active tab. A page is built on a tab change or the
// first data and afterwards updated in place. Main thread.
class PerformanceDetailView final : public QWidget {
public:
    static constexpr double cornerRadius = 22;
    // Every process list shows at most this many.
    static constexpr std::int64_t listLimit = 32;

    // Whether this machine shows the battery tab, decided once per process; the demo's battery
    // counts as installed.
    static const std::vector<PerformanceDetailTab>& processAvailableTabs();

    PerformanceDetailView(std::vector<PerformanceSnapshot> snapshots, QSize fixedSize,
                          std::vector<PerformanceDetailTab> availableTabs = processAvailableTabs());
    ~PerformanceDetailView() override;

    void selectTab(PerformanceDetailTab tab);
    void rebuildCurrentPage();
    void updateSnapshots(std::vector<PerformanceSnapshot> snapshots);
    void resetState();
    void refreshChromeAppearance();
    std::optional<PerformanceDetailTab> tabForKeyEquivalent(const platform::KeyInput& key) const;
    // Selects the tab a key equivalent names; false when it names none.
    bool performKeyEquivalent(const platform::KeyInput& key);

    // The process lists of the pages, from the newest snapshot.
    std::vector<PerformanceProcessSnapshot> topProcesses(std::int64_t limit) const;
    std::vector<PerformanceProcessSnapshot> topMemoryProcesses(std::int64_t limit) const;
    std::vector<PerformanceProcessSnapshot> topGPUProcesses(std::int64_t limit) const;
    std::vector<PerformanceProcessSnapshot> topNetworkProcesses(std::int64_t limit) const;
    // By the Disk page's sort mode.
    std::vector<PerformanceProcessSnapshot> topDiskProcesses(std::int64_t limit) const;

    std::function<void(PerformanceDetailTab)> activeTabDidChange;

    QSize fixedSize() const { return fixedSize_; }
    PerformanceDetailTab activeTab() const { return activeTab_; }
    const std::vector<PerformanceDetailTab>& availableTabs() const { return availableTabs_; }
    const std::vector<PerformanceSnapshot>& currentSnapshots() const { return currentSnapshots_; }
    std::optional<std::uint64_t> selectedDiskRegistryEntryID() const {
        return selectedDiskRegistryEntryID_;
    }
    void setSelectedDiskRegistryEntryID(std::optional<std::uint64_t> id) {
        selectedDiskRegistryEntryID_ = id;
    }
    PerformanceProcessDiskSortMode diskProcessSortMode() const { return diskProcessSortMode_; }
    void setDiskProcessSortMode(PerformanceProcessDiskSortMode mode) {
        diskProcessSortMode_ = mode;
    }
    const PerformancePagePresentation* currentPage() const { return currentPage_.get(); }
    // The host sets its image, tooltip and action.
    QToolButton& lockToggleButton() const { return *lockToggleButton_; }
    CapsuleTabControl& tabControl() const { return *tabControl_; }
    const std::vector<QAbstractButton*>& tabButtons() const { return tabButtons_; }
    QWidget& pageContainer() const { return *pageContainer_; }
    QWidget& contentContainer() const { return *contentContainer_; }
    // The chrome's colours as last resolved.
    platform::RGBAColor glassTint() const { return chrome_.glassTint; }
    platform::RGBAColor toneOverlay() const { return chrome_.toneOverlay; }
    platform::RGBAColor chromeStroke() const { return chrome_.chromeStroke; }

    QSize sizeHint() const override { return fixedSize_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildHierarchy();
    void configureTabControl();
    void selectSegment(PerformanceDetailTab tab);
    void handleTabControlChange(int segment);
    std::optional<int> indexOf(PerformanceDetailTab tab) const;
    PerformancePagePresentation makePage(PerformanceDetailTab tab);
    PerformancePagePresentation makeOverviewPage();
    PerformancePagePresentation makeCPUPage();
    PerformancePagePresentation makeGPUPage();
    PerformancePagePresentation makeMemoryPage();
    PerformancePagePresentation makeNetworkPage();
    PerformancePagePresentation makeDiskPage();
    PerformancePagePresentation makeThermalPage();
    PerformancePagePresentation makeBatteryPage();
    PerformancePagePresentation makeResourcePage(
        std::vector<QWidget*> cards, PerformanceGraphCardView* history,
        PerformanceHistoryContent (*historyContent)(const std::vector<PerformanceSnapshot>&),
        PerformanceProcessListView* list,
        std::vector<PerformanceProcessSnapshot> (PerformanceDetailView::*rows)(std::int64_t) const,
        std::function<void(const PerformanceSnapshot*)> update);
    // Feeds the selector the newest disks and keeps the disk it resolved.
    void updateDiskSelector(PerformanceDiskSelectorPopUpButton& selector);

    QSize fixedSize_;
    std::vector<PerformanceDetailTab> availableTabs_;
    QWidget* contentContainer_ = nullptr;
    CapsuleTabControl* tabControl_ = nullptr;
    std::vector<QAbstractButton*> tabButtons_;
    QWidget* pageContainer_ = nullptr;
    QToolButton* lockToggleButton_ = nullptr;
    std::unique_ptr<PerformancePagePresentation> currentPage_;
    std::vector<PerformanceSnapshot> currentSnapshots_;
    std::optional<std::uint64_t> selectedDiskRegistryEntryID_;
    PerformanceProcessDiskSortMode diskProcessSortMode_ =
        PerformanceProcessDiskSortMode::lifetimeTotal;
    PerformanceDetailTab activeTab_ = PerformanceDetailTab::overview;
    DetailPanelChrome chrome_;
};

} // namespace tarvello
