#include "performance/views/PerformanceDetailView.h"
#include "PerformanceMonitorFixture.h"
#include "PerformanceViewsTesting.h"
#include "foundation/views/TarvelloLabel.h"
#include "performance/sampling/PerformanceDemoFixtures.h"
#include "performance/views/PerformanceDetailTabs.h"
#include "performance/views/PerformanceDetailViewController.h"
#include "performance/views/PerformancePagePresentation.h"
#include "performance/views/PerformanceProcessIconCache.h"
#include "performance/views/PerformanceProcessListView.h"
#include "platform/desktop/KeyCodes.h"
#include "platform/ui/KeyInput.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QScreen>
#include <QToolButton>

using namespace tarvello;
using platform::Appearance;
using Tab = PerformanceDetailTab;
namespace Tabs = PerformanceDetailTabs;
namespace Flag = platform::ModifierFlag;
namespace KeyCode = platform::KeyCode;

namespace {

constexpr std::uint16_t digitOne = 18;
constexpr std::uint16_t digitEight = 28;

std::optional<Tab> keyTab(std::uint16_t code, platform::ModifierFlags flags, const char* text,
                          Tab active, bool battery = false) {
    return Tabs::tabForKeyEquivalent(code, flags, std::string_view(text), active,
                                     Tabs::availableTabs(battery));
}

TEST(PerformanceDetailTabs, TabsTooltipsAndKeys) {
    EXPECT_EQ(Tabs::availableTabs(false).size(), 7u);
    EXPECT_EQ(Tabs::availableTabs(true).size(), 8u);
    EXPECT_EQ(Tabs::availableTabs(true).back(), Tab::battery);
    EXPECT_EQ(Tabs::toolTip(Tab::cpu), "CPU (Ctrl+2, Ctrl+Shift+[ / ])");

    auto command = Flag::command;
    auto commandShift = Flag::command | Flag::shift;
    struct Case {
        std::uint16_t code;
        platform::ModifierFlags flags;
        const char* text;
        Tab active;
        bool battery;
        std::optional<Tab> expected;
    };
    const Case cases[] = {
        {digitOne + 1, command, "2", Tab::overview, false, Tab::cpu},
        {digitOne, command | Flag::capsLock | Flag::numericPad, "1", Tab::gpu, false,
         Tab::overview},
        {KeyCode::rightBracket, commandShift, "}", Tab::thermal, false, Tab::overview},
        {KeyCode::rightBracket, commandShift, "}", Tab::thermal, true, Tab::battery},
        {KeyCode::leftBracket, commandShift, "{", Tab::overview, false, Tab::thermal},
        {KeyCode::leftBracket, commandShift, "{", Tab::overview, true, Tab::battery},
        {digitOne, command | Flag::option, "1", Tab::cpu, false, std::nullopt},
        {digitOne, command | Flag::control, "1", Tab::cpu, false, std::nullopt},
        {digitOne, commandShift, "!", Tab::cpu, false, std::nullopt},
        {digitEight, command, "8", Tab::cpu, false, std::nullopt},
        {digitEight, command, "8", Tab::cpu, true, Tab::battery},
        {KeyCode::rightBracket, command, "]", Tab::cpu, false, std::nullopt},
        // The battery tab is not among the seven, so there is nothing to step from.
        {KeyCode::rightBracket, commandShift, "}", Tab::battery, false, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(keyTab(c.code, c.flags, c.text, c.active, c.battery), c.expected)
            << c.code << " " << c.flags;
    }
}

class PerformanceDetailViewTest : public tarvello::testing::PerformanceViewsTest {
protected:
    tarvello::testing::PerformanceMonitorFixture fixture;
    std::vector<PerformanceSnapshot> demo = makeDemoPerformanceSnapshots(5);
};

TEST_F(PerformanceDetailViewTest, ShellSizesTabsAndSelection) {
    PerformanceDetailView view({}, QSize(448, 574));
    PerformanceDetailView withBattery({}, QSize(448, 574), Tabs::availableTabs(true));
    layOut(view, view.fixedSize());
    EXPECT_EQ(view.tabControl().width(), 308);
    EXPECT_EQ(withBattery.tabControl().width(), 352);
    EXPECT_EQ(view.tabButtons()[1]->toolTip(), "CPU (Ctrl+2, Ctrl+Shift+[ / ])");
    EXPECT_EQ(view.contentContainer().geometry(), QRect(14, 16, 420, 544));
    EXPECT_EQ(view.pageContainer().geometry(), QRect(0, 38, 420, 506));
    EXPECT_EQ(view.lockToggleButton().geometry().right(), 420 - 6 - 1);
    ASSERT_TRUE(view.currentPage());
    EXPECT_TRUE(view.tabButtons()[0]->isChecked());

    std::vector<Tab> changes;
    view.activeTabDidChange = [&](Tab tab) { changes.push_back(tab); };
    const auto* overviewPage = view.currentPage();
    view.selectTab(Tab::overview);
    view.selectTab(Tab::battery);
    EXPECT_EQ(view.currentPage(), overviewPage);
    EXPECT_TRUE(changes.empty());

    view.tabButtons()[3]->click();
    EXPECT_EQ(view.activeTab(), Tab::memory);
    EXPECT_EQ(changes, std::vector<Tab>{Tab::memory});
    EXPECT_TRUE(view.tabButtons()[3]->isChecked());
    EXPECT_FALSE(view.tabButtons()[0]->isChecked());
    // A click on the active segment keeps it selected and changes nothing.
    view.tabButtons()[3]->click();
    EXPECT_TRUE(view.tabButtons()[3]->isChecked());
    EXPECT_EQ(changes.size(), 1u);

    EXPECT_TRUE(
        view.performKeyEquivalent({KeyCode::leftBracket, Flag::command | Flag::shift, "{"}));
    EXPECT_EQ(view.activeTab(), Tab::gpu);
    EXPECT_FALSE(view.performKeyEquivalent({digitEight, Flag::command, "8"}));
}

TEST_F(PerformanceDetailViewTest, PagesUpdateInPlaceAndResetKeepsOnlyTheTab) {
    PerformanceDetailView view(demo, QSize(448, 574));
    layOut(view, view.fixedSize());
    view.selectTab(Tab::cpu);
    auto* list = view.currentPage()->view->findChild<PerformanceProcessListView*>();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->rows().size(), std::min<std::size_t>(demo.back().processes.size(), 32));
    const auto* page = view.currentPage();
    view.updateSnapshots(makeDemoPerformanceSnapshots(6));
    EXPECT_EQ(view.currentPage(), page);

    view.setDiskProcessSortMode(PerformanceProcessDiskSortMode::currentRate);
    view.setSelectedDiskRegistryEntryID(7);
    EXPECT_GT(PerformanceProcessIconCache::shared().count(), 0);
    view.resetState();
    EXPECT_EQ(view.activeTab(), Tab::cpu);
    EXPECT_FALSE(view.currentPage());
    EXPECT_TRUE(view.currentSnapshots().empty());
    EXPECT_FALSE(view.selectedDiskRegistryEntryID());
    EXPECT_EQ(view.diskProcessSortMode(), PerformanceProcessDiskSortMode::lifetimeTotal);
    EXPECT_EQ(PerformanceProcessIconCache::shared().count(), 0);

    view.updateSnapshots(demo);
    ASSERT_TRUE(view.currentPage());
    EXPECT_TRUE(view.currentPage()->view->findChild<PerformanceProcessListView*>());
    list = view.currentPage()->view->findChild<PerformanceProcessListView*>();
    EXPECT_EQ(list->titleLabel().displayedText(), list->titleLabel().text()) << "room to spare";
    for (auto appearance : {Appearance::light, Appearance::dark}) {
        useAppearance(appearance);
        view.refreshChromeAppearance();
        auto image = render(view, "detail-shell-cpu", appearance);
        // The rows stand on the card itself, not on a slab of their own.
        auto seen = [&](QPoint at) { return image.pixelColor(list->mapTo(&view, at)); };
        auto card = seen(QPoint(list->width() / 2, 4));
        auto underRows = seen(QPoint(list->width() / 2, list->height() - 20));
        EXPECT_EQ(underRows.name().toStdString(), card.name().toStdString()) << name(appearance);
    }
    view.selectTab(Tab::thermal);
    EXPECT_FALSE(view.currentPage()->view->findChild<PerformanceProcessListView*>());
}

// The panel is a translucent window: what the screen shows of it is the window's own pixels,
// not a rendering of the view, so its picture is taken from the screen.
TEST_F(PerformanceDetailViewTest, TheProcessRowsShowInATranslucentPanel) {
    QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    panel.setAttribute(Qt::WA_TranslucentBackground);
    panel.setGeometry(100, 100, 448, 574);
    auto* view = new PerformanceDetailView(demo, QSize(448, 574));
    view->setParent(&panel);
    panel.show();
    view->selectTab(Tab::cpu);
    QApplication::sendPostedEvents();
    QApplication::processEvents();
    auto* list = view->currentPage()->view->findChild<PerformanceProcessListView*>();
    ASSERT_TRUE(list && !list->rows().empty());

    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    auto seen = [&](QWidget& widget, QPoint at) {
        return screen.pixelColor(widget.mapTo(&panel, at) + QPoint(100, 100));
    };
    auto& row = *list->rows().front();
    const QColor rowFill = seen(row, QPoint(row.width() / 2, 2));
    const QColor belowRows = seen(*list, QPoint(list->width() / 2, list->height() - 20));
    for (const auto& colour : {rowFill, belowRows}) {
        EXPECT_GT(colour.lightness(), 128)
            << colour.name().toStdString() << ": the list shows over nothing";
    }
}

TEST_F(PerformanceDetailViewTest, ControllerObservesOnlyWhileShownWithTheTabsOptions) {
    PerformanceDetailViewController controller;
    EXPECT_FALSE(controller.isMonitoring());
    auto& view = controller.detailView();
    EXPECT_EQ(view.fixedSize(), QSize(448, 574));

    controller.startMonitoring();
    env.scheduler().runUntilIdle();
    ASSERT_FALSE(fixture.sampler->activeOptions.empty());
    EXPECT_EQ(fixture.sampler->activeOptions.back(), samplingOptions(Tab::overview));
    EXPECT_FALSE(view.currentSnapshots().empty());

    const auto* page = view.currentPage();
    controller.startMonitoring();
    EXPECT_EQ(view.currentPage(), page);

    view.selectTab(Tab::network);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(fixture.sampler->activeOptions.back(), samplingOptions(Tab::network));

    controller.stopMonitoring();
    EXPECT_FALSE(controller.isMonitoring());
    EXPECT_TRUE(view.currentSnapshots().empty());
    auto samples = fixture.sampler->sampledOptions.size();
    env.scheduler().advance(10);
    EXPECT_EQ(fixture.sampler->sampledOptions.size(), samples);

    controller.startMonitoring();
    EXPECT_EQ(view.activeTab(), Tab::network);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(fixture.sampler->activeOptions.back(), samplingOptions(Tab::network));
}

} // namespace
