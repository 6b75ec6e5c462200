#include "PerformanceMonitorFixture.h"
#include "PerformanceViewsTesting.h"
#include "foundation/views/TarvelloLabel.h"
#include "performance/views/PerformanceDetailView.h"
#include "performance/views/PerformanceDiskProcessSortControl.h"
#include "performance/views/PerformancePagePresentation.h"
#include "performance/views/PerformanceProcessListView.h"
#include "performance/views/PerformanceProcessRowView.h"

#include <QAbstractButton>

using namespace tarvello;
using Mode = PerformanceProcessDiskSortMode;

namespace {

class PerformanceDiskSortControlTest : public tarvello::testing::PerformanceViewsTest {
protected:
    tarvello::testing::PerformanceMonitorFixture fixture;
};

TEST_F(PerformanceDiskSortControlTest, OnlyTheOtherSegmentChangesTheMode) {
    PerformanceDiskProcessSortControl control(Mode::lifetimeTotal);
    std::vector<Mode> changes;
    control.sortModeDidChange = [&](Mode mode) { changes.push_back(mode); };
    EXPECT_EQ(control.size(), QSize(106, 22));
    EXPECT_EQ(control.segment(0).text(), "Current");
    EXPECT_EQ(control.segment(1).text(), "Total");
    EXPECT_TRUE(control.segment(1).isChecked());
    EXPECT_EQ(control.toolTip(), "Sort processes by current disk speed or lifetime total disk I/O");

    control.segment(1).click();
    EXPECT_TRUE(control.segment(1).isChecked());
    EXPECT_TRUE(changes.empty());
    control.segment(0).click();
    EXPECT_EQ(changes, std::vector<Mode>{Mode::currentRate});
    EXPECT_TRUE(control.segment(0).isChecked());
    EXPECT_FALSE(control.segment(1).isChecked());
    // No segment: the stored mode's comes back.
    control.handleSelection(-1);
    EXPECT_TRUE(control.segment(0).isChecked());
    EXPECT_EQ(changes.size(), 1u);
}

TEST_F(PerformanceDiskSortControlTest, TheDiskListReordersByTheChosenMode) {
    PerformanceSnapshot snapshot;
    PerformanceProcessSnapshot busyNow;
    busyNow.processIdentifier = 11;
    busyNow.name = "Indexer";
    busyNow.diskReadBytes = 1000;
    busyNow.diskReadBytesPerSecond = 900000;
    PerformanceProcessSnapshot busyLongAgo;
    busyLongAgo.processIdentifier = 12;
    busyLongAgo.name = "Backup";
    busyLongAgo.diskReadBytes = 9000000000;
    busyLongAgo.diskReadBytesPerSecond = 10;
    snapshot.processes = {busyNow, busyLongAgo};

    PerformanceDetailView view({snapshot}, QSize(448, 574));
    layOut(view, view.fixedSize());
    view.selectTab(PerformanceDetailTab::disk);
    auto* list = view.currentPage()->view->findChild<PerformanceProcessListView*>();
    ASSERT_TRUE(list);
    PerformanceDiskProcessSortControl* control = nullptr;
    for (auto* child : list->findChildren<QWidget*>()) {
        control = control ? control : dynamic_cast<PerformanceDiskProcessSortControl*>(child);
    }
    ASSERT_TRUE(control);
    EXPECT_EQ(control->sortMode(), Mode::lifetimeTotal);
    // At the header's top right.
    EXPECT_EQ(control->geometry().right() + 1 + 10, list->headerView().width());
    EXPECT_EQ(control->geometry().top(), 0);
    auto firstName = [&] {
        auto* row = dynamic_cast<PerformanceProcessRowView*>(list->rows().at(0));
        return row ? row->nameLabel()->text().toStdString() : std::string();
    };
    EXPECT_EQ(firstName(), "Backup");

    control->segment(0).click();
    EXPECT_EQ(view.diskProcessSortMode(), Mode::currentRate);
    EXPECT_EQ(firstName(), "Indexer");
    for (auto appearance : {platform::Appearance::light, platform::Appearance::dark}) {
        useAppearance(appearance);
        view.refreshChromeAppearance();
        render(view, "disk-sort", appearance);
    }
}

} // namespace
