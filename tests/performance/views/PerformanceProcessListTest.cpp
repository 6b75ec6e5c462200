#include "PerformanceViewsTesting.h"
#include "foundation/views/TarvelloLabel.h"
#include "performance/sampling/PerformanceSnapshot.h"
#include "performance/views/PerformanceProcessIconCache.h"
#include "performance/views/PerformanceProcessListView.h"
#include "performance/views/PerformanceProcessRowTexts.h"
#include "performance/views/PerformanceProcessRowView.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>
#include <limits>

using namespace tarvello;
using platform::Appearance;
using Style = PerformanceProcessMetricStyle;

namespace {

PerformanceProcessSnapshot process(int pid, std::string name = "process") {
    PerformanceProcessSnapshot result;
    result.processIdentifier = pid;
    result.name = std::move(name);
    return result;
}

std::vector<PerformanceProcessSnapshot> processes(int count) {
    std::vector<PerformanceProcessSnapshot> result;
    for (int i = 0; i < count; ++i) {
        result.push_back(process(100 + i, "Process " + std::to_string(i)));
        result.back().cpuUsagePercent = 50.0 / (i + 1);
        result.back().memoryFootprintBytes = 1ULL << (30 - i % 20);
        result.back().kind = static_cast<PerformanceProcessKind>(i % 5);
    }
    return result;
}

TEST(PerformanceProcessRowTexts, PercentsRatesAndTotals) {
    struct Case {
        std::optional<double> percent;
        const char* text;
    };
    const Case percents[] = {{std::nullopt, "--"}, {std::numeric_limits<double>::quiet_NaN(), "--"},
                             {-3.0, "0.0%"},       {12.34, "12.3%"},
                             {99.96, "100.0%"},    {250.4, "250%"}};
    for (const auto& c : percents) {
        auto p = process(1);
        p.cpuUsagePercent = c.percent;
        p.gpuUsagePercent = c.percent;
        EXPECT_EQ(processPrimaryColumnTexts(p, Style::resources).main, c.text);
        EXPECT_EQ(processPrimaryColumnTexts(p, Style::gpu).main, c.text);
    }

    auto p = process(1);
    p.memoryFootprintBytes = 3 * 1024 * 1024;
    p.receivedBytesPerSecond = -5;
    p.sentBytes = 2048;
    p.diskReadBytes = 1024;
    p.diskWrittenBytesPerSecond = 512;
    EXPECT_EQ(processSecondaryColumnTexts(p, Style::gpu),
              (PerformanceProcessColumnTexts{"3.0M", ""}));
    EXPECT_EQ(processPrimaryColumnTexts(p, Style::networkRate).main, "0B/s");
    EXPECT_EQ(processSecondaryColumnTexts(p, Style::networkRate).main, "--");
    EXPECT_EQ(processPrimaryColumnTexts(p, Style::networkTotal).main, "--");
    EXPECT_EQ(processSecondaryColumnTexts(p, Style::networkTotal).main, "2.0K");
    EXPECT_EQ(processPrimaryColumnTexts(p, Style::diskRate),
              (PerformanceProcessColumnTexts{"--", "Total 1.0K"}));
    EXPECT_EQ(processSecondaryColumnTexts(p, Style::diskRate),
              (PerformanceProcessColumnTexts{"512B/s", "Total 0B"}));

    const std::pair<PerformanceProcessKind, const char*> kinds[] = {
        {PerformanceProcessKind::application, "App"},
        {PerformanceProcessKind::agent, "Agent"},
        {PerformanceProcessKind::background, "BG"},
        {PerformanceProcessKind::system, "Sys"},
        {PerformanceProcessKind::process, "Proc"}};
    for (auto [kind, text] : kinds) {
        EXPECT_EQ(processKindText(kind), text);
    }
}

TEST(PerformanceProcessRowTexts, IconIdentityAndScrollClamp) {
    auto p = process(812);
    EXPECT_EQ(processIconCacheKey(p, 18.4), "pid:812|18");
    p.bundleIdentifier = "co.example.editor";
    EXPECT_EQ(processIconIdentity(p), "co.example.editor");
    p.executablePath = "";
    EXPECT_EQ(processIconIdentity(p), "co.example.editor");
    p.executablePath = "/usr/bin/editor";
    EXPECT_EQ(processIconIdentity(p), "/usr/bin/editor");
    p.bundlePath = "/Applications/Editor.app";
    EXPECT_EQ(processIconCacheKey(p, 18), "/Applications/Editor.app|18");

    EXPECT_EQ(clampedListScrollOffset(300, 1000, 200), 300);
    EXPECT_EQ(clampedListScrollOffset(300, 400, 200), 200);
    EXPECT_EQ(clampedListScrollOffset(300, 150, 200), 0);
    EXPECT_EQ(clampedListScrollOffset(-20, 1000, 200), 0);
}

class PerformanceProcessListTest : public tarvello::testing::PerformanceViewsTest {
protected:
    void TearDown() override { PerformanceProcessIconCache::shared().removeAllObjects(); }

    static int scrollValue(PerformanceProcessListView& list) {
        return list.scrollView().verticalScrollBar()->value();
    }
};

TEST_F(PerformanceProcessListTest, ScrollPositionSurvivesUpdatesWithinTheNewContent) {
    PerformanceProcessListView list("Leading Processes", Style::resources, "No processes");
    layOut(list, QSize(420, 300));
    list.applyRows(processes(32));
    // 32 rows of 31 with 3 between.
    EXPECT_EQ(list.rowStack().height(), 32 * 31 + 31 * 3);

    list.scrollView().verticalScrollBar()->setValue(300);
    EXPECT_EQ(list.storedScrollOrigin(), QPointF(0, 300));
    // Removing the old rows moves the scroll bar; the user's place stays.
    EXPECT_EQ(list.applyRows(processes(32)), QPointF(0, 300));
    EXPECT_EQ(scrollValue(list), 300);

    auto clip = list.scrollView().viewport()->height();
    auto shorter = list.applyRows(processes(10));
    EXPECT_EQ(shorter.y(), 10 * 31 + 9 * 3 - clip);
    EXPECT_EQ(scrollValue(list), shorter.y());
    EXPECT_EQ(list.applyRows(processes(3)), QPointF(0, 0));

    list.applyRows(processes(32));
    list.scrollView().verticalScrollBar()->setValue(250);
    EXPECT_EQ(list.applyRows(processes(32), std::nullopt, true), QPointF(0, 0));
    EXPECT_EQ(scrollValue(list), 0);
    EXPECT_EQ(list.storedScrollOrigin(), QPointF(0, 0));
}

TEST_F(PerformanceProcessListTest, EmptyListShowsItsTextAndANewOne) {
    PerformanceProcessListView list("GPU Processes", Style::gpu, "No GPU activity");
    layOut(list, QSize(420, 200));
    list.applyRows({});
    ASSERT_EQ(list.rows().size(), 1u);
    EXPECT_EQ(list.rows()[0]->height(), 36);
    auto* label = list.rows()[0]->findChild<TarvelloLabel*>();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "No GPU activity");
    list.applyRows({}, QString("Waiting"));
    EXPECT_EQ(list.rows()[0]->findChild<TarvelloLabel*>()->text(), "Waiting");
    EXPECT_EQ(list.emptyText(), "Waiting");
}

TEST_F(PerformanceProcessListTest, RowsAndHeadersByStyle) {
    PerformanceProcessListView disk("Disk Processes", Style::diskRate, "None",
                                    new QPushButton("Total"));
    PerformanceProcessListView cpu("Leading Processes", Style::resources, "None");
    layOut(disk, QSize(420, 240));
    layOut(cpu, QSize(420, 240));
    auto p = process(4711, "Editor");
    p.diskReadBytes = 1 << 20;
    p.diskReadBytesPerSecond = 2048;
    disk.applyRows({p});
    cpu.applyRows({p});

    auto* diskRow = dynamic_cast<PerformanceProcessRowView*>(disk.rows().at(0));
    ASSERT_TRUE(diskRow);
    EXPECT_EQ(diskRow->height(), 40);
    ASSERT_EQ(diskRow->primaryColumn().size(), 2u);
    EXPECT_EQ(diskRow->primaryColumn()[1]->text(), "Total 1.0M");
    EXPECT_EQ(diskRow->secondaryColumn()[1]->text(), "Total 0B");
    EXPECT_EQ(diskRow->processIdentifierLabel()->text(), "4711");
    EXPECT_EQ(disk.headerView().height(), 40);
    ASSERT_EQ(disk.headings().size(), 5u);
    EXPECT_EQ(disk.headings()[4]->text(), "Name");
    EXPECT_EQ(disk.headings()[2]->toolTip(), "Current read rate; second line is process total");

    auto* cpuRow = dynamic_cast<PerformanceProcessRowView*>(cpu.rows().at(0));
    EXPECT_EQ(cpuRow->height(), 31);
    EXPECT_EQ(cpuRow->primaryColumn().size(), 1u);
    EXPECT_EQ(cpuRow->kindLabel()->text(), "Proc");
    EXPECT_EQ(cpu.headerView().height(), 16);
    EXPECT_EQ(cpu.headings().size(), 4u);
    EXPECT_EQ(cpu.headings()[2]->text(), "CPU");
    // Columns line up with their headings.
    EXPECT_EQ(cpuRow->primaryColumn()[0]->geometry().right() + cpuRow->mapTo(&cpu, QPoint()).x(),
              cpu.headings()[2]->geometry().right() + cpu.headerView().x());
}

TEST_F(PerformanceProcessListTest, IconCacheSharesOneEntryPerIdentityAndSize) {
    auto& cache = PerformanceProcessIconCache::shared();
    cache.removeAllObjects();
    auto first = process(1, "one");
    auto second = process(2, "two");
    first.bundlePath = second.bundlePath = "/Applications/Editor.app";
    EXPECT_FALSE(cache.icon(first, 18).isNull());
    cache.icon(second, 18);
    EXPECT_EQ(cache.count(), 1);
    cache.icon(second, 32);
    EXPECT_EQ(cache.count(), 2);
    EXPECT_FALSE(cache.icon(process(77), 18).isNull());
    EXPECT_TRUE(cache.contains("pid:77|18"));
    for (int pid = 0; pid < 60; ++pid) {
        cache.icon(process(1000 + pid), 18);
    }
    EXPECT_EQ(cache.count(), PerformanceProcessIconCache::countLimit);
    cache.removeAllObjects();
    EXPECT_EQ(cache.count(), 0);
}

} // namespace
