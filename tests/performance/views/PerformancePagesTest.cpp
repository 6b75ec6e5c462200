#include "PerformanceViewsTesting.h"
#include "foundation/views/TarvelloLabel.h"
#include "performance/sampling/PerformanceDemoFixtures.h"
#include "performance/views/PerformanceCPUCoreGridView.h"
#include "performance/views/PerformanceDetailTabs.h"
#include "performance/views/PerformanceDetailView.h"
#include "performance/views/PerformanceDiskProcessSortControl.h"
#include "performance/views/PerformanceDiskSelectorPopUpButton.h"
#include "performance/views/PerformanceGraphCardView.h"
#include "performance/views/PerformanceGraphView.h"
#include "performance/views/PerformanceMemorySummaryCardView.h"
#include "performance/views/PerformancePageCards.h"
#include "performance/views/PerformancePageContent.h"
#include "performance/views/PerformancePagePresentation.h"
#include "performance/views/PerformanceProcessListView.h"
#include "performance/views/PerformanceRateSummaryCardView.h"
#include "performance/views/PerformanceSummaryCardView.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>

#include <cmath>
#include <limits>

using namespace tarvello;
using platform::Appearance;
using Tab = PerformanceDetailTab;
using Kind = PerformanceCPUCoreKind;
using State = PerformanceDiskSamplingState;
using Location = PerformanceDiskLocation;

namespace {

constexpr std::uint64_t GiB = 1ULL << 30;
constexpr std::uint64_t MiB = 1ULL << 20;

TEST(PerformancePageContent, CardTexts) {
    PerformanceSnapshot kinds;
    kinds.cpuCoreKinds = {4, Kind::performance};
    kinds.cpuCoreKinds.insert(kinds.cpuCoreKinds.end(), 6, Kind::efficiency);
    PerformanceSnapshot tenCores;
    tenCores.cpuCoreUsagePercents.assign(10, 5.0);
    EXPECT_EQ(cpuSummaryDetailText(&kinds, false), "4P 6E");
    EXPECT_EQ(cpuSummaryDetailText(&tenCores, true), "10 cores");
    EXPECT_EQ(cpuSummaryDetailText(&tenCores, false), "Active");
    EXPECT_EQ(cpuSummaryDetailText(nullptr, true), "Waiting");

    struct Memory {
        double used;
        std::uint64_t total;
        const char* text;
    };
    for (auto [used, total, text] :
         {Memory{10.2 * GiB, 16 * GiB, "10.2/16G"}, Memory{512.0 * MiB, 16 * GiB, "512M/16G"},
          Memory{8.0 * GiB, 8 * GiB, "8/8G"}, Memory{900.0 * MiB, 8 * GiB, "900M/8G"},
          Memory{5, 0, "5/0B"}}) {
        EXPECT_EQ(compactMemoryUsageText(static_cast<std::uint64_t>(used), total), text);
    }
    PerformanceSnapshot noTotal;
    noTotal.memoryUsedBytes = 5;
    EXPECT_EQ(memoryCardTexts(&noTotal), (PerformanceCardTexts{"--", "5/0B"}));
    EXPECT_EQ(memoryCardTexts(nullptr), (PerformanceCardTexts{"--", "Waiting"}));

    // The GPU card asks the cores first, the Unified card the devices.
    struct GPU {
        std::optional<std::int64_t> cores;
        std::int64_t devices;
        const char* card;
        const char* unified;
    };
    for (auto [cores, devices, card, unified] :
         {GPU{0, 1, "Available", "Available"}, GPU{std::nullopt, 0, "Unavailable", "Unavailable"},
          GPU{10, 1, "10 cores", "10 cores"}, GPU{10, 0, "10 cores", "Unavailable"}}) {
        PerformanceSnapshot snapshot;
        snapshot.gpuCoreCount = cores;
        snapshot.gpuDeviceCount = devices;
        EXPECT_EQ(gpuCardTexts(&snapshot).detail, card);
        EXPECT_EQ(unifiedMemoryCardTexts(&snapshot).detail, unified);
        snapshot.gpuMemoryAllocatedBytes = 3 * GiB;
        EXPECT_EQ(unifiedMemoryCardTexts(&snapshot).detail, "Alloc 3.0G");
    }
    EXPECT_EQ(gpuCardTexts(nullptr), (PerformanceCardTexts{"--", "Waiting"}));
    EXPECT_EQ(unifiedMemoryCardTexts(nullptr), (PerformanceCardTexts{"--", "Waiting"}));
    EXPECT_EQ(networkRateCardTexts(nullptr, true), (PerformanceCardTexts{"--", "Waiting"}));
}

TEST(PerformancePageContent, DetailLines) {
    PerformanceSnapshot gpu;
    EXPECT_EQ(gpuHistoryDetailLine(&gpu), std::nullopt);
    gpu.gpuFrequencyMHz = 1400;
    gpu.gpuPowerWatts = 4.2;
    gpu.gpuTemperatureCelsius = 48;
    EXPECT_EQ(gpuHistoryDetailLine(&gpu), "1.40 GHz / 4.2 W / Temp 48.0°C");

    PerformanceSnapshot memory;
    EXPECT_EQ(memoryHistoryDetailLine(&memory), "Swap 0B");
    memory.memoryPressureLevel = PerformanceMemoryPressureLevel::normal;
    memory.memorySwapUsedBytes = 1536 * MiB;
    EXPECT_EQ(memoryHistoryDetailLine(&memory), "Pressure Normal / Swap 1.5G");
    EXPECT_EQ(memoryHistoryDetailLine(nullptr), std::nullopt);

    PerformanceSnapshot cpu;
    EXPECT_EQ(cpuHistoryDetailLine(&cpu), std::nullopt);
    cpu.loadAverage = PerformanceLoadAverageSnapshot{1.52, 1.61, 1.70};
    cpu.cpuEfficiencyCoreFrequencyMHz = 2000;
    cpu.cpuPerformanceCoreFrequencyMHz = 3200;
    cpu.cpuPowerWatts = 5.4;
    cpu.uptimeSeconds = 2 * 86400 + 3 * 3600;
    cpu.cpuTemperatureCelsius = 52.3;
    EXPECT_EQ(cpuHistoryDetailLine(&cpu),
              "Load 1.52 1.61 1.70 / 3.20 GHz / 5.4 W / Up 2d 3h / Temp 52.3°C");
    cpu.cpuPerformanceCoreFrequencyMHz.reset();
    EXPECT_EQ(cpuHistoryDetailLine(&cpu),
              "Load 1.52 1.61 1.70 / 2.00 GHz / 5.4 W / Up 2d 3h / Temp 52.3°C");
}

TEST(PerformancePageContent, MemoryBreakdown) {
    PerformanceSnapshot snapshot;
    snapshot.memoryTotalBytes = 16 * GiB;
    snapshot.memoryAppBytes = 4 * GiB;
    snapshot.memoryFreeBytes = 2 * GiB;
    auto items = makeMemoryBreakdownItems(&snapshot);
    std::vector<std::string> titles;
    for (const auto& item : items) {
        titles.push_back(item.title);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"App", "Wired", "Comp", "Cache", "Free"}));
    EXPECT_EQ(items[0].value, "4.0G");
    EXPECT_EQ(items[0].fraction, 0.25);
    snapshot.memoryTotalBytes = 0;
    for (const auto& item : makeMemoryBreakdownItems(&snapshot)) {
        EXPECT_FALSE(item.fraction) << item.title;
    }
    EXPECT_EQ(makeMemoryBreakdownItems(&snapshot)[0].value, "4.0G");
    EXPECT_EQ(makeMemoryBreakdownItems(nullptr)[4].value, "--");
}

TEST(PerformancePageContent, HistorySeries) {
    std::vector<PerformanceSnapshot> snapshots(3);
    snapshots[0].memoryUsedBytes = 4;
    snapshots[0].memoryTotalBytes = 8;
    snapshots[1].memoryUsedBytes = 4; // no total
    snapshots[2].memoryUsedBytes = 2;
    snapshots[2].memoryTotalBytes = 8;
    snapshots[2].cpuUsagePercent = 12;
    auto memory = memoryHistoryContent(snapshots);
    EXPECT_EQ(memory.primary, (std::vector<std::optional<double>>{50.0, std::nullopt, 25.0}));
    EXPECT_EQ(memory.value, "25%");
    EXPECT_EQ(memory.annotation, "Swap 0B");
    EXPECT_EQ(memory.topInset(), 18);
    EXPECT_EQ(memory.fixedMaximum, 100);

    auto cores = cpuCoresHistoryContent(snapshots);
    EXPECT_EQ(cores.primary.size(), 3u);
    EXPECT_EQ(cores.tertiary.size(), 3u);
    EXPECT_EQ(cores.value, "CPU 12%");
    EXPECT_EQ(cores.secondaryValue, "P --");
    EXPECT_EQ(cores.tertiaryValue, "E --");
    EXPECT_EQ(cores.topInset(), 0);

    auto network = networkHistoryContent(snapshots);
    EXPECT_FALSE(network.fixedMaximum);
    EXPECT_FALSE(diskIOHistoryContent(snapshots).fixedMaximum);
    snapshots[2].networkInterface = PerformanceNetworkInterfaceSnapshot{};
    EXPECT_FALSE(networkHistoryContent(snapshots).annotation) << "neither name nor address";

    // Empty: every value "--", nothing drawn, no annotation.
    for (auto* content : {&cpuHistoryContent, &gpuHistoryContent, &memoryHistoryContent}) {
        auto empty = content({});
        EXPECT_EQ(empty.value, "--");
        EXPECT_TRUE(empty.primary.empty());
        EXPECT_FALSE(empty.annotation);
    }
    EXPECT_EQ(diskIOHistoryContent({}).value, "R --");
    EXPECT_EQ(networkHistoryContent({}).secondaryValue, "U --");
}

TEST(PerformancePageContent, DiskDeviceSeriesFollowTheChosenDisk) {
    std::vector<PerformanceSnapshot> snapshots(3);
    PerformanceDiskDeviceSnapshot disk;
    disk.registryEntryID = 7;
    disk.readBytesPerSecond = 100;
    disk.writtenBytesPerSecond = 2048;
    snapshots[0].diskDevices = {disk};
    snapshots[2].diskDevices = {disk};
    auto content = diskDeviceHistoryContent(snapshots, 7);
    EXPECT_EQ(content.primary, (std::vector<std::optional<double>>{100.0, std::nullopt, 100.0}));
    EXPECT_EQ(content.value, "R 100B/s");
    EXPECT_EQ(content.secondaryValue, "W 2.0K/s");
    auto none = diskDeviceHistoryContent(snapshots, std::nullopt);
    EXPECT_EQ(none.primary, (std::vector<std::optional<double>>(3)));
    EXPECT_EQ(none.value, "R --");
}

TEST(PerformanceDiskSelectorMenu, SelectionAndLook) {
    auto device = [](std::uint64_t id, const char* bsd, Location location) {
        PerformanceDiskDeviceSnapshot disk;
        disk.registryEntryID = id;
        disk.bsdName = bsd;
        disk.displayName = bsd;
        disk.location = location;
        return disk;
    };
    std::vector disks{device(3, "sdb", Location::externalDrive),
                      device(9, "nvme0n1", Location::internalDrive)};
    auto chosen = resolveDiskSelection(disks, State::available, 3, std::nullopt);
    EXPECT_EQ(chosen.selectedRegistryEntryID, 3u);
    EXPECT_EQ(diskSelectorLook(chosen).toolTip, "Choose disk — " + chosen.presentations[1].toolTip);

    // Unplugged: the first internal drive, else the first disk.
    auto replaced = resolveDiskSelection({disks[1]}, State::available, 3, std::nullopt);
    EXPECT_EQ(replaced.selectedRegistryEntryID, 9u);
    auto external = resolveDiskSelection({device(4, "sdc", Location::externalDrive)},
                                         State::available, std::nullopt, 3);
    EXPECT_EQ(external.selectedRegistryEntryID, 4u);

    // Not sampled: the choice stays, nothing is listed, the state speaks.
    for (auto [state, text] : {std::pair{State::notRequested, "Waiting for disk samples…"},
                               std::pair{State::unavailable, "Disk I/O unavailable"}}) {
        auto waiting = resolveDiskSelection(disks, state, std::nullopt, 3);
        EXPECT_EQ(waiting.selectedRegistryEntryID, 3u);
        EXPECT_TRUE(waiting.devices.empty());
        EXPECT_EQ(diskSelectorLook(waiting).toolTip, text);
        EXPECT_EQ(diskSamplingStateText(state), text);
    }
    auto none = resolveDiskSelection({}, State::available, std::nullopt, std::nullopt);
    EXPECT_EQ(diskSelectorLook(none).accessibleValue, "No physical disks detected");
}

class PerformancePagesTest : public tarvello::testing::PerformanceViewsTest {
protected:
    std::vector<PerformanceSnapshot> demo = makeDemoPerformanceSnapshots(120);

    static PerformanceDetailView& shown(PerformanceDetailView& view) {
        layOut(view, view.fixedSize());
        return view;
    }

    template <class View>
    static std::vector<View*> all(const PerformanceDetailView& view) {
        return descendants<View>(*view.currentPage()->view);
    }
};

TEST_F(PerformancePagesTest, AnEmptyOverviewWaits) {
    PerformanceDetailView view({}, QSize(448, 574));
    shown(view);
    auto cards = all<PerformanceSummaryCardView>(view);
    ASSERT_EQ(cards.size(), 3u);
    for (auto* card : cards) {
        EXPECT_EQ(card->valueLabel().text(), "--");
        EXPECT_EQ(card->detailLabel().text(), "Waiting");
    }
    auto* disk = all<PerformanceDiskSummaryCardView>(view).at(0);
    EXPECT_EQ(disk->readValueLabel().text(), "--");
    EXPECT_EQ(disk->writeValueLabel().text(), "--");
    auto graphs = all<PerformanceGraphCardView>(view);
    ASSERT_EQ(graphs.size(), 5u);
    for (auto* graph : graphs) {
        EXPECT_TRUE(graph->graphView().primaryValues.empty());
        EXPECT_FALSE(graph->annotationLabel().isVisible());
        EXPECT_EQ(graph->graphView().topInset, 0);
    }
    for (auto appearance : {Appearance::light, Appearance::dark}) {
        useAppearance(appearance);
        view.refreshChromeAppearance();
        render(view, "page-overview-empty", appearance);
    }
}

TEST_F(PerformancePagesTest, EveryPageOnDemoDataUpdatesInPlace) {
    PerformanceDetailView view(demo, QSize(448, 574));
    shown(view);
    for (auto tab : {Tab::overview, Tab::cpu, Tab::gpu, Tab::memory, Tab::disk, Tab::network}) {
        view.selectTab(tab);
        QApplication::sendPostedEvents();
        auto before = view.currentPage()->view->findChildren<QWidget*>().size();
        view.updateSnapshots(makeDemoPerformanceSnapshots(119));
        QApplication::sendPostedEvents();
        // Lists replace their rows; nothing else is made anew.
        auto after = view.currentPage()->view->findChildren<QWidget*>().size();
        if (tab == Tab::overview) {
            EXPECT_EQ(after, before);
        }
        for (auto appearance : {Appearance::light, Appearance::dark}) {
            useAppearance(appearance);
            view.refreshChromeAppearance();
            render(view, "page-" + std::string(PerformanceDetailTabs::label(tab)), appearance);
        }
    }
}

// The texts of the summary cards that a label cut, on one page.
std::vector<std::string> cutCardTexts(const QWidget& page) {
    std::vector<std::string> cut;
    for (auto* card : page.findChildren<PerformanceInsetRoundedView*>()) {
        if (!dynamic_cast<PerformanceSummaryCardView*>(card) &&
            !dynamic_cast<PerformanceMemorySummaryCardView*>(card) &&
            !dynamic_cast<PerformanceRateSummaryCardView*>(card)) {
            continue;
        }
        for (auto* label : card->findChildren<TarvelloLabel*>()) {
            if (label->isVisibleTo(card) && label->displayedText() != label->text()) {
                cut.push_back(label->displayedText().toStdString());
            }
        }
    }
    return cut;
}

// What a Linux machine gives: no graphics figures, a total memory that is not a round number,
// fast disks and networks.
std::vector<PerformanceSnapshot> realMachineSnapshots() {
    auto snapshots = makeDemoPerformanceSnapshots(120);
    for (auto& snapshot : snapshots) {
        snapshot.gpuDeviceCount = 0;
        snapshot.gpuCoreCount.reset();
        snapshot.gpuUsagePercent.reset();
        snapshot.memoryTotalBytes = 24682124ull * 1024;
        snapshot.memoryUsedBytes = 1946ull * 1024 * 1024; // 1.9G
        snapshot.receivedBytesPerSecond = 987.6 * 1024 * 1024;
        snapshot.sentBytesPerSecond = 123.4 * 1024 * 1024;
        snapshot.diskReadBytesPerSecond = 1.9 * 1024 * 1024 * 1024;
        snapshot.diskWrittenBytesPerSecond = 876.5 * 1024 * 1024;
    }
    return snapshots;
}

TEST_F(PerformancePagesTest, NoCardTextIsCutOnDemoOrRealFigures) {
    for (const auto& [name, snapshots] :
         {std::pair{"demo", demo}, std::pair{"real", realMachineSnapshots()}}) {
        PerformanceDetailView view(snapshots, QSize(448, 574));
        shown(view);
        for (auto tab : {Tab::overview, Tab::cpu, Tab::gpu, Tab::memory, Tab::disk, Tab::network,
                         Tab::thermal}) {
            view.selectTab(tab);
            QApplication::sendPostedEvents();
            EXPECT_EQ(cutCardTexts(*view.currentPage()->view), std::vector<std::string>{})
                << name << " " << PerformanceDetailTabs::label(tab);
        }
        view.selectTab(Tab::overview);
        QApplication::sendPostedEvents();
        render(view, std::string("page-overview-") + name, Appearance::light);
    }
}

TEST_F(PerformancePagesTest, CardRowSharesItsWidth) {
    auto* one = new QWidget;
    std::unique_ptr<QWidget> single(makePerformanceCardRow({one}));
    single->resize(300, 86);
    layOut(*single, QSize(300, 86));
    EXPECT_EQ(one->geometry(), QRect(0, 0, 300, 86));
    auto* left = new QWidget;
    auto* right = new QWidget;
    std::unique_ptr<QWidget> pair(makePerformanceCardRow({left, right}));
    layOut(*pair, QSize(300, 86));
    EXPECT_EQ(left->width(), 146);
    EXPECT_EQ(right->geometry(), QRect(154, 0, 146, 86));
    std::unique_ptr<QWidget> empty(makePerformanceCardRow({}));
    EXPECT_TRUE(empty->children().isEmpty());
}

TEST_F(PerformancePagesTest, NetworkListKeepsTheStyleItWasBuiltWith) {
    PerformanceDetailView view({}, QSize(448, 574));
    shown(view);
    view.selectTab(Tab::network);
    auto* list = all<PerformanceProcessListView>(view).at(0);
    EXPECT_EQ(list->metricStyle(), PerformanceProcessMetricStyle::networkTotal);
    EXPECT_EQ(list->emptyText(), "Waiting for process network samples");
    view.updateSnapshots(demo);
    EXPECT_EQ(list->metricStyle(), PerformanceProcessMetricStyle::networkTotal);
    view.selectTab(Tab::cpu);
    auto* cpu = all<PerformanceSummaryCardView>(view).at(0);
    EXPECT_FALSE(cpu->coreGridView().isHidden());
}

TEST_F(PerformancePagesTest, DiskPageFollowsTheChosenDiskAndSortMode) {
    PerformanceDetailView view({}, QSize(448, 574));
    shown(view);
    view.selectTab(Tab::disk);
    auto* graph = all<PerformanceGraphCardView>(view).at(0);
    auto* list = all<PerformanceProcessListView>(view).at(0);
    EXPECT_EQ(graph->valueLabel().text(), "R --");
    EXPECT_EQ(graph->secondaryValueLabel().text(), "W --");
    EXPECT_EQ(list->emptyText(), "No cumulative process disk activity");

    view.updateSnapshots(demo);
    auto* selector = all<PerformanceDiskSelectorPopUpButton>(view).at(0);
    auto& model = selector->menuModel();
    ASSERT_GE(model.rowCount(), 2);
    auto* firstItem = model.item(0);
    ASSERT_TRUE(view.selectedDiskRegistryEntryID()) << "the resolved disk is written back";
    EXPECT_EQ(view.selectedDiskRegistryEntryID(), selector->selectedRegistryEntryID());
    view.updateSnapshots(demo);
    EXPECT_EQ(model.item(0), firstItem) << "the same disks keep the same list";

    // Another disk: one callback, the graph redrawn at once from the held list.
    int other = selector->currentIndex() == 0 ? 1 : 0;
    auto otherID = selector->registryEntryIDAt(other);
    auto series = graph->graphView().primaryValues;
    selector->handleSelection(other);
    EXPECT_EQ(view.selectedDiskRegistryEntryID(), otherID);
    EXPECT_EQ(graph->graphView().primaryValues, diskDeviceHistoryContent(demo, otherID).primary);
    EXPECT_NE(graph->graphView().primaryValues, series);
    std::optional<std::uint64_t> told;
    int calls = 0;
    auto chained = selector->selectionDidChange;
    selector->selectionDidChange = [&](std::optional<std::uint64_t> id) {
        ++calls;
        told = id;
        chained(id);
    };
    selector->handleSelection(other);
    EXPECT_EQ(calls, 0) << "the shown disk again";

    // A sort change shows the mode's empty text from the top; an update keeps the scroll.
    auto* sort = all<PerformanceDiskProcessSortControl>(view).at(0);
    sort->handleSelection(0);
    EXPECT_EQ(list->emptyText(), "No current process disk activity");
    EXPECT_EQ(list->storedScrollOrigin().y(), 0);

    // A round trip through another tab keeps disk and mode.
    view.selectTab(Tab::cpu);
    view.selectTab(Tab::disk);
    EXPECT_EQ(view.selectedDiskRegistryEntryID(), otherID);
    EXPECT_EQ(view.diskProcessSortMode(), PerformanceProcessDiskSortMode::currentRate);
    EXPECT_EQ(all<PerformanceDiskSelectorPopUpButton>(view).at(0)->selectedRegistryEntryID(),
              otherID);
}

TEST_F(PerformancePagesTest, SelectorPlaceholdersAndTint) {
    PerformanceDiskSelectorPopUpButton selector;
    EXPECT_EQ(selector.menuModel().rowCount(), 1);
    EXPECT_FALSE(selector.menuModel().item(0)->isEnabled());
    EXPECT_EQ(selector.menuModel().item(0)->text(), "Waiting for disk samples…");
    EXPECT_EQ(selector.toolTip(), "Waiting for disk samples…");
    EXPECT_EQ(selector.height(), PerformanceDiskSelectorPopUpButton::controlHeight);
    int calls = 0;
    selector.selectionDidChange = [&](auto) { ++calls; };
    selector.handleSelection(0);
    EXPECT_EQ(calls, 0);
    selector.updateDevices({}, State::unavailable, 5);
    EXPECT_EQ(selector.menuModel().item(0)->toolTip(), "Disk I/O unavailable");
    EXPECT_EQ(selector.selectedRegistryEntryID(), 5u) << "kept while unavailable";
}

} // namespace
