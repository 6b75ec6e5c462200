#include "settings/BarViewController.h"

#include "bar/BarPanel.h"
#include "bar/TimeDisplayView.h"
#include "foundation/TarvelloSettingsFeatures.h"
#include "foundation/TarvelloSettingsKeys.h"
#include "foundation/TarvelloSettingsPerformanceBar.h"
#include "performance/views/PerformanceDisplayView.h"
#include "performance/views/PerformanceMonitorFixture.h"
#include "platform/ui/Animator.h"
#include "platform/ui/SyntheticInput.h"
#include "settings/BarMetricMenu.h"
#include "settings/BarMetricPopup.h"
#include "settings/PreferencesTabViewController.h"
#include "settings/SegmentedControl.h"
#include "settings/SettingsContentView.h"
#include "settings/SettingsControls.h"
#include "settings/SettingsWindow.h"
#include "settings/SettingsWindowController.h"
#include "stash/views/StashView.h"
#include "workspace/Workspace.h"

#include "SettingsTestSupport.h"

#include <QCheckBox>
#include <QStandardItemModel>

using namespace tarvello;
using tarvello::testing::SettingsTest;

namespace {

namespace Keys = TarvelloSettingsKeys;
using Kind = BarMetricMenuItem::Kind;
using Metric = PerformanceBarMetric;

TEST(BarMetricMenuTest, EveryMetricStandsOnceUnderItsHeaderInOrder) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> groups = {
        {"CPU",
         {"cpu_usage", "cpu_user", "cpu_system", "cpu_idle", "cpu_performance_cores",
          "cpu_efficiency_cores"}},
        {"GPU", {"gpu_usage", "gpu_renderer", "gpu_tiler", "gpu_memory"}},
        {"Memory",
         {"memory_usage", "memory_app", "memory_wired", "memory_compressed", "memory_cached",
          "memory_free", "memory_swap", "memory_pressure"}},
        {"Network",
         {"network_download", "network_upload", "network_download_packets",
          "network_upload_packets"}},
        {"Disk & Storage",
         {"disk_read", "disk_write", "disk_read_operations", "disk_write_operations",
          "storage_usage"}},
        {"Power & Battery",
         {"cpu_power", "gpu_power", "cpu_performance_frequency", "cpu_efficiency_frequency",
          "gpu_frequency", "battery_level", "battery_status", "battery_power", "battery_time",
          "bluetooth_battery"}},
        {"Temperature & Fans",
         {"cpu_temperature", "gpu_temperature", "disk_temperature", "maximum_temperature",
          "average_temperature", "battery_temperature", "fan_speed"}},
        {"System",
         {"load_one_minute", "load_five_minutes", "load_fifteen_minutes", "process_count",
          "thread_count", "uptime"}},
    };
    std::vector<BarMetricMenuItem> expected;
    for (const auto& [header, raws] : groups) {
        if (!expected.empty()) {
            expected.push_back({Kind::separator, "", "", 0});
        }
        expected.push_back({Kind::header, header, "", 0});
        for (const auto& raw : raws) {
            auto metric = performanceBarMetricFromRawValue(raw);
            ASSERT_TRUE(metric) << raw;
            expected.push_back({Kind::metric, std::string(displayName(*metric)), raw, 1});
        }
    }
    EXPECT_EQ(barMetricMenuItems(), expected);
    EXPECT_EQ(std::count_if(expected.begin(), expected.end(),
                            [](const auto& item) { return item.isSelectable(); }),
              50);
}

TEST(BarMetricMenuTest, ChoosingAMetricSwapsOrRefuses) {
    const PerformanceBarConfiguration current = PerformanceBarConfiguration::makeDefault();
    auto swapped = barConfigurationChoosingMetric(current, 0, "network_upload");
    ASSERT_TRUE(swapped);
    EXPECT_EQ(swapped->metrics, (std::vector<Metric>{Metric::networkUpload, Metric::memoryUsage,
                                                     Metric::cpuUsage, Metric::networkDownload}));
    auto taken = barConfigurationChoosingMetric(current, 3, "uptime");
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->metrics.back(), Metric::uptime);

    struct Refused {
        int slot;
        std::optional<std::string> raw;
    };
    for (const auto& [slot, raw] : std::vector<Refused>{{4, "uptime"},
                                                        {-1, "uptime"},
                                                        {0, std::nullopt},
                                                        {0, "CPU"},
                                                        {0, "Uptime"},
                                                        {0, ""}}) {
        EXPECT_FALSE(barConfigurationChoosingMetric(current, slot, raw))
            << slot << " " << raw.value_or("(none)");
    }
}

// The Bar tab in the shown settings window over the program's bars on two displays.
class BarViewControllerTest : public SettingsTest {
protected:
    platform::ScopedInstantAnimations animations;
    tarvello::testing::PerformanceMonitorFixture performance;
    std::shared_ptr<BarServices> barServices = std::make_shared<BarServices>();
    std::shared_ptr<Workspace> workspace =
        std::make_shared<Workspace>(std::make_shared<QtBarFactory>(barServices), nullptr);
    platform::ScopedServiceOverride<Workspace> installedWorkspace{workspace};
    std::shared_ptr<SettingsWindowController> controller;

    BarViewControllerTest() {
        sim->addDisplay(platform::DisplaySetup{
            .id = 2, .bounds = {1440, 0, 1920, 1080}, .spaces = {{.id = 11}}});
        workspace->start(TarvelloRunMode::bar);
        settle();
        completeSetup();
        controller = SettingsWindowController::make(services());
        controller->showSettingsWindow();
        settle();
        controller->selectPreferencesTab("bar");
        settle();
    }
    ~BarViewControllerTest() override {
        controller->window().hide();
        controller.reset();
        workspace->stop();
        settle();
    }

    BarViewController& tab() {
        return dynamic_cast<BarViewController&>(
            controller->preferencesViewController().page(PreferencesTab::bar));
    }
    std::vector<BarPanel*> bars() {
        std::vector<BarPanel*> result;
        for (const auto& [id, screen] : workspace->screens.storage) {
            if (auto* bar = dynamic_cast<BarPanel*>(screen->tarvello.get())) {
                result.push_back(bar);
            }
        }
        return result;
    }
    void click(QWidget& control, QPointF point) {
        auto& window = controller->window();
        platform::SyntheticInput(window).click(control.mapTo(&window, point.toPoint()));
        settle();
    }
    void click(QWidget& control) { click(control, QRectF(control.rect()).center()); }
    void clickSegment(SegmentedControl& control, int segment) {
        click(control, control.segmentFrame(segment).center());
    }
    BarMetricPopup& popup(int slot) {
        return static_cast<BarMetricPopup&>(tab().metricButton(slot));
    }
    // Chooses the item at `index` of the slot's pop-up as a user's pick does.
    void choose(int slot, int index) {
        popup(slot).setCurrentIndex(index);
        Q_EMIT popup(slot).activated(index);
        settle();
    }
    int itemCarrying(int slot, std::string_view raw) {
        return popup(slot).findData(
            QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size())), Qt::UserRole);
    }
    std::vector<std::string> shownMetrics() {
        std::vector<std::string> raws;
        for (int slot = 0; slot < 4; ++slot) {
            raws.push_back(popup(slot).selectedRawValue().value_or("-"));
        }
        return raws;
    }
};

TEST_F(BarViewControllerTest, AFreshInstallShowsEverythingWithTheDefaultMetrics) {
    ASSERT_EQ(bars().size(), 2u);
    EXPECT_TRUE(tab().performanceMonitorButton().isChecked());
    EXPECT_TRUE(tab().clockButton().isChecked());
    EXPECT_TRUE(tab().stashButton().isChecked());
    EXPECT_EQ(tab().performanceLayoutControl().selectedSegment(), 1);
    EXPECT_EQ(tab().clockDisplayModeControl().selectedSegment(), 0);
    EXPECT_EQ(shownMetrics(), (std::vector<std::string>{"cpu_usage", "memory_usage",
                                                        "network_upload", "network_download"}));
    EXPECT_EQ(popup(0).selectedTitle().toStdString(), displayName(Metric::cpuUsage));
    EXPECT_EQ(popup(0).toolTip().toStdString(), displayName(Metric::cpuUsage));
    EXPECT_EQ(popup(3).accessibleName(), "Bottom-right performance metric");
    // Headers cannot be picked.
    auto* model = qobject_cast<QStandardItemModel*>(popup(0).model());
    ASSERT_TRUE(model);
    EXPECT_EQ(model->item(0)->text(), "CPU");
    EXPECT_FALSE(model->item(0)->isEnabled());
    EXPECT_FALSE(model->item(0)->isSelectable());

    for (auto appearance : {platform::Appearance::light, platform::Appearance::dark}) {
        useStyle(appearance);
        controller->refreshContent();
        settle();
        render(tab().view(), "bar", appearance);
    }
}

TEST_F(BarViewControllerTest, ChoosingAnotherSlotsMetricSwapsTheTwo) {
    choose(0, itemCarrying(0, "network_upload"));
    EXPECT_EQ(shownMetrics(), (std::vector<std::string>{"network_upload", "memory_usage",
                                                        "cpu_usage", "network_download"}));
    EXPECT_EQ(TarvelloSettings::performanceBarConfiguration().metrics,
              (std::vector<Metric>{Metric::networkUpload, Metric::memoryUsage, Metric::cpuUsage,
                                   Metric::networkDownload}));
    for (auto* bar : bars()) {
        EXPECT_EQ(bar->performanceDisplayView().configuration(),
                  TarvelloSettings::performanceBarConfiguration());
    }
}

TEST_F(BarViewControllerTest, InvalidChoicesWriteNothingAndSnapBack) {
    choose(1, 0); // the "CPU" header
    choose(2, 7); // the separator before "GPU"
    tab().changePerformanceMetric(4);
    settle();
    EXPECT_FALSE(env.defaults().object(Keys::performanceBarConfiguration));
    EXPECT_EQ(shownMetrics(), (std::vector<std::string>{"cpu_usage", "memory_usage",
                                                        "network_upload", "network_download"}));
}

TEST_F(BarViewControllerTest, OneColumnHidesTheRightSlotsAndKeepsAllFourStored) {
    clickSegment(tab().performanceLayoutControl(), 0);
    auto stored = TarvelloSettings::performanceBarConfiguration();
    EXPECT_EQ(stored.layout, PerformanceBarLayout::oneColumn);
    EXPECT_EQ(stored.metrics.size(), 4u);
    EXPECT_FALSE(popup(0).isHidden());
    EXPECT_FALSE(popup(1).isHidden());
    EXPECT_TRUE(popup(2).isHidden());
    EXPECT_TRUE(popup(3).isHidden());
    EXPECT_EQ(popup(0).accessibleName(), "Top performance metric");
    EXPECT_EQ(popup(1).accessibleName(), "Bottom performance metric");
    for (auto appearance : {platform::Appearance::light, platform::Appearance::dark}) {
        useStyle(appearance);
        controller->refreshContent();
        settle();
        render(tab().view(), "bar-one-column", appearance);
    }

    clickSegment(tab().performanceLayoutControl(), 1);
    EXPECT_FALSE(popup(2).isHidden());
    EXPECT_FALSE(popup(3).isHidden());
    const char* corners[] = {"Top-left performance metric", "Bottom-left performance metric",
                             "Top-right performance metric", "Bottom-right performance metric"};
    for (int slot = 0; slot < 4; ++slot) {
        EXPECT_EQ(popup(slot).accessibleName(), corners[slot]);
    }
    EXPECT_EQ(shownMetrics(), (std::vector<std::string>{"cpu_usage", "memory_usage",
                                                        "network_upload", "network_download"}));
}

TEST_F(BarViewControllerTest, TheSwitchesReachEveryBarAtOnce) {
    click(tab().performanceMonitorButton());
    EXPECT_FALSE(tab().performanceMonitorButton().isChecked());
    EXPECT_EQ(env.defaults().object(Keys::performanceMonitorEnabled),
              platform::PropertyValue(false));
    EXPECT_FALSE(tab().performanceLayoutLabel().isEnabled());
    EXPECT_FALSE(tab().performanceLayoutControl().isEnabled());
    EXPECT_FALSE(tab().performanceMetricsLabel().isEnabled());
    for (int slot = 0; slot < 4; ++slot) {
        EXPECT_FALSE(popup(slot).isEnabled()) << slot;
    }
    for (auto* bar : bars()) {
        EXPECT_TRUE(bar->performanceDisplayView().isHidden());
    }
    for (auto appearance : {platform::Appearance::light, platform::Appearance::dark}) {
        useStyle(appearance);
        controller->refreshContent();
        settle();
        render(tab().view(), "bar-monitor-off", appearance);
    }

    clickSegment(tab().clockDisplayModeControl(), 1);
    EXPECT_EQ(TarvelloSettings::clockDisplayMode(), TarvelloClockDisplayMode::analog);
    for (auto* bar : bars()) {
        EXPECT_EQ(bar->timeDisplayView().clockDisplayMode(), TarvelloClockDisplayMode::analog);
    }

    click(tab().clockButton());
    EXPECT_FALSE(tab().clockDisplayModeLabel().isEnabled());
    EXPECT_FALSE(tab().clockDisplayModeControl().isEnabled());
    for (auto* bar : bars()) {
        EXPECT_TRUE(bar->timeDisplayView().isHidden());
    }

    int posts = 0;
    auto observer = env.notifications().addObserver(
        tarvelloStashEnabledDidChange, [&](const platform::Notification&) { ++posts; });
    click(tab().stashButton());
    EXPECT_EQ(posts, 1);
    for (auto* bar : bars()) {
        EXPECT_TRUE(bar->stashView().isHidden());
    }
}

TEST_F(BarViewControllerTest, DemoModeShowsEverythingAndStoresNothing) {
    env.process().setArguments({"tarvello", "--tarvello-demo-mode"});
    controller->refreshContent();
    settle();
    click(tab().performanceMonitorButton());
    click(tab().clockButton());
    click(tab().stashButton());
    clickSegment(tab().performanceLayoutControl(), 0);
    choose(0, itemCarrying(0, "uptime"));
    EXPECT_TRUE(tab().performanceMonitorButton().isChecked());
    EXPECT_TRUE(tab().clockButton().isChecked());
    EXPECT_TRUE(tab().stashButton().isChecked());
    EXPECT_TRUE(tab().clockDisplayModeControl().isEnabled());
    EXPECT_EQ(tab().performanceLayoutControl().selectedSegment(), 1);
    EXPECT_EQ(shownMetrics(), (std::vector<std::string>{"cpu_usage", "memory_usage",
                                                        "network_upload", "network_download"}));
    for (auto key : {Keys::performanceMonitorEnabled, Keys::clockEnabled, Keys::stashEnabled,
                     TarvelloSettingsKeys::clockDisplayMode, Keys::performanceBarConfiguration}) {
        EXPECT_FALSE(env.defaults().object(key)) << key;
    }
}

} // namespace
