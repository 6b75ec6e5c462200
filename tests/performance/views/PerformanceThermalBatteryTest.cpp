#include "PerformanceViewsTesting.h"
#include "foundation/views/TarvelloLabel.h"
#include "performance/sampling/PerformanceDemoFixtures.h"
#include "performance/views/PerformanceBluetoothDeviceListView.h"
#include "performance/views/PerformanceDetailView.h"
#include "performance/views/PerformanceGraphCardView.h"
#include "performance/views/PerformanceGraphView.h"
#include "performance/views/PerformancePagePresentation.h"
#include "performance/views/PerformancePalette.h"
#include "performance/views/PerformanceSummaryCardView.h"
#include "performance/views/PerformanceTemperatureListView.h"
#include "performance/views/PerformanceThermalBatteryTexts.h"

#include <QScrollArea>
#include <QScrollBar>

#include <unicode/locid.h>

#include <cmath>
#include <limits>

using namespace tarvello;
using platform::Appearance;
using Tab = PerformanceDetailTab;
namespace Palette = PerformancePalette;

namespace {

using Texts = PerformanceCardTexts;

// Counts are grouped by the locale: these tests read them in US English.
class USLocale {
public:
    USLocale() {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale::getUS(), status);
    }
    ~USLocale() {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(previous_, status);
    }

private:
    icu::Locale previous_ = icu::Locale::getDefault();
};

PerformanceTemperatureSensorSnapshot sensor(const char* name, const char* category,
                                            double celsius) {
    return {std::string("id.") + name, name, category, celsius};
}

TEST(PerformanceThermalTexts, CardsBySensorsAndFans) {
    USLocale locale;
    for (auto* texts : {&hottestCardTexts, &averageTemperatureCardTexts, &sensorsCardTexts,
                        &fansCardTexts, &chargeCardTexts, &batteryTimeCardTexts}) {
        EXPECT_EQ(texts(nullptr), (Texts{"--", "Waiting"}));
    }
    PerformanceSnapshot none;
    EXPECT_EQ(hottestCardTexts(&none).detail, "Unavailable");
    EXPECT_EQ(sensorsCardTexts(&none), (Texts{"0", "Unavailable"}));
    EXPECT_EQ(averageTemperatureCardTexts(&none).detail, "0 sensors");
    EXPECT_EQ(fansCardTexts(&none), (Texts{"--", "No fans"}));

    PerformanceSnapshot sensors;
    sensors.temperatureSensors = {sensor("A", "CPU", 50), sensor("B", "cpu", 70),
                                  sensor("C", "CPU", 70)};
    sensors.temperatureSensorCount = 1;
    EXPECT_EQ(hottestSensorName(&sensors), "B") << "the earlier of two equally hot";
    EXPECT_EQ(sensorGroupsText(&sensors), "2 groups");
    EXPECT_EQ(averageTemperatureCardTexts(&sensors).detail, "1 sensors");
    sensors.temperatureSensors.resize(1);
    EXPECT_EQ(sensorGroupsText(&sensors), "1 groups");

    PerformanceSnapshot fans;
    fans.fans = {{0, 2345.6, std::nullopt, std::nullopt}};
    EXPECT_EQ(fansCardTexts(&fans), (Texts{"2,346", "rpm · 1 fan"}));
    fans.fans.resize(3, fans.fans[0]);
    EXPECT_EQ(fansCardTexts(&fans).detail, "rpm · 3 fans");
}

TEST(PerformanceBatteryTexts, ChargeTimeAndDetails) {
    PerformanceSnapshot noBattery;
    EXPECT_EQ(chargeCardTexts(&noBattery), (Texts{"--", "No battery"}));
    EXPECT_EQ(batteryTimeCardTexts(&noBattery), (Texts{"--", "No battery"}));
    EXPECT_EQ(batteryDetailsText(&noBattery), std::nullopt);
    EXPECT_EQ(batteryDetailsText(nullptr), std::nullopt);

    auto with = [](auto change) {
        PerformanceSnapshot snapshot;
        snapshot.battery = PerformanceBatterySnapshot{};
        change(*snapshot.battery);
        return snapshot;
    };
    using Battery = PerformanceBatterySnapshot;
    struct Case {
        PerformanceSnapshot snapshot;
        const char* charge;
        Texts time;
    };
    const Case cases[] = {
        {with([](Battery& b) { b.isFullyCharged = b.isCharging = b.isConnectedToPower = true; }),
         "Charged",
         {"Full", "charged"}},
        {with([](Battery& b) {
             b.isCharging = b.isConnectedToPower = true;
             b.timeToFullMinutes = 125;
         }),
         "Charging",
         {"2:05", "to full"}},
        {with([](Battery& b) {
             b.isCharging = b.isConnectedToPower = true;
             b.timeToFullMinutes = 0;
         }),
         "Charging",
         {"--", "to full"}},
        {with([](Battery& b) { b.isCharging = b.isConnectedToPower = true; }),
         "Charging",
         {"--", "on AC"}},
        {with([](Battery& b) { b.isConnectedToPower = true; }), "Plugged In", {"--", "on AC"}},
        {with([](Battery& b) { b.timeToEmptyMinutes = 95; }), "On Battery", {"1:35", "remaining"}},
        {with([](Battery&) {}), "On Battery", {"--", "estimating"}},
    };
    for (const auto& [snapshot, charge, time] : cases) {
        EXPECT_EQ(chargeCardTexts(&snapshot).detail, charge);
        EXPECT_EQ(batteryTimeCardTexts(&snapshot), time) << charge;
    }

    EXPECT_EQ(batteryDetailsText(&cases[6].snapshot), std::nullopt) << "nothing present";
    auto details = [&](auto change) {
        auto snapshot = with(change);
        return batteryDetailsText(&snapshot);
    };
    EXPECT_EQ(details([](Battery& b) { b.cycleCount = 1; }), "1 cycle");
    EXPECT_EQ(details([](Battery& b) { b.voltage = 0; }), "--");
    EXPECT_EQ(details([](Battery& b) { b.voltage = 12.1; }), "12.10 V");
    EXPECT_EQ(details([](Battery& b) {
                  b.isConnectedToPower = true;
                  b.adapterWatts = 0;
              }),
              "Adapter --");
    EXPECT_EQ(details([](Battery& b) {
                  b.adapterWatts = 70;
                  b.condition = "";
                  b.cycleCount = 3;
              }),
              "3 cycles")
        << "no adapter while unplugged, no empty condition";
    auto demo = makeDemoPerformanceSnapshots(1);
    EXPECT_EQ(batteryDetailsText(&demo.back()),
              "42 cycles / 32.5°C / 12.10 V / 8.4 W / Adapter 70 W / Normal");
}

TEST(PerformanceThermalTexts, HistoryAndChargeVisibility) {
    std::vector<PerformanceSnapshot> snapshots(2);
    snapshots[1].maximumTemperatureCelsius = 100.04;
    snapshots[1].averageTemperatureCelsius = 41.5;
    auto thermal = thermalHistoryContent(snapshots);
    EXPECT_EQ(thermal.primary, (std::vector<std::optional<double>>{std::nullopt, 100.04}));
    EXPECT_EQ(thermal.value, "Max 100°C");
    EXPECT_EQ(thermal.secondaryValue, "Avg 41.5°C");
    EXPECT_FALSE(thermal.fixedMaximum);
    EXPECT_EQ(thermal.topInset(), 0);
    EXPECT_EQ(thermalHistoryContent({}).value, "Max --");

    snapshots[1].battery = PerformanceBatterySnapshot{};
    EXPECT_EQ(chargeHistoryContent(snapshots).value, "--");
    EXPECT_EQ(chargeHistoryContent(snapshots).fixedMaximum, 100);
    auto& battery = *snapshots[1].battery;
    EXPECT_TRUE(showsChargeHistory(&snapshots[1])) << "on battery";
    battery.isConnectedToPower = true;
    EXPECT_FALSE(showsChargeHistory(&snapshots[1])) << "plugged in, not charging";
    battery.isCharging = true;
    EXPECT_TRUE(showsChargeHistory(&snapshots[1]));
    EXPECT_FALSE(showsChargeHistory(&snapshots[0]));
    EXPECT_FALSE(showsChargeHistory(nullptr));
}

TEST(PerformanceListTexts, SensorIdentifiersAndBluetoothSymbols) {
    EXPECT_EQ(temperatureSensorIdentifierText("base#2"), "base");
    EXPECT_EQ(temperatureSensorIdentifierText("#x"), "");
    EXPECT_EQ(temperatureSensorIdentifierText("whole"), "whole");

    const std::pair<const char*, const char*> symbols[] = {
        {"AirPods Pro Case", "airpodspro.chargingcase.wireless.fill"},
        {"Bose Headphones CASE", "airpodspro.chargingcase.wireless.fill"},
        {"AirPods Pro", "airpodspro"},
        {"airpods", "airpods"},
        {"Galaxy Buds", "headphones"},
        {"Work Headset", "headphones"},
        {"Magic Trackpad", "rectangle.and.hand.point.up.left.fill"},
        {"MAGIC MOUSE", "magicmouse.fill"},
        {"MX Mouse", "computermouse.fill"},
        {"Magic Keyboard", "keyboard.fill"},
        {"Speaker", "dot.radiowaves.left.and.right"},
    };
    for (auto [name, symbol] : symbols) {
        EXPECT_EQ(bluetoothDeviceSymbolName(name), symbol) << name;
    }
    const std::pair<double, const platform::DynamicColor*> colors[] = {
        {20, &Palette::performanceRedColor()},
        {20.5, &Palette::performanceAmberColor()},
        {40, &Palette::performanceAmberColor()},
        {40.5, &Palette::performanceGreenColor()},
    };
    for (auto [percent, color] : colors) {
        EXPECT_EQ(bluetoothBatteryColor(percent), *color) << percent;
    }
}

class PerformanceThermalBatteryPagesTest : public tarvello::testing::PerformanceViewsTest {
protected:
    static std::vector<PerformanceDetailTab> allTabs() {
        return {Tab::overview, Tab::cpu,     Tab::gpu,     Tab::memory,
                Tab::disk,     Tab::network, Tab::thermal, Tab::battery};
    }

    template <class View>
    static std::vector<View*> all(const PerformanceDetailView& view) {
        return descendants<View>(*view.currentPage()->view);
    }

    static std::vector<std::string>
    labelTexts(const std::vector<PerformanceSummaryCardView*>& cards) {
        std::vector<std::string> texts;
        for (auto* card : cards) {
            texts.push_back(card->valueLabel().text().toStdString() + " / " +
                            card->detailLabel().text().toStdString());
        }
        return texts;
    }

    void renderBoth(PerformanceDetailView& view, const std::string& file) {
        for (auto appearance : {Appearance::light, Appearance::dark}) {
            useAppearance(appearance);
            view.refreshChromeAppearance();
            render(view, file, appearance);
        }
    }

    USLocale locale;
};

TEST_F(PerformanceThermalBatteryPagesTest, ThermalPageOnDemoDataAndWithoutSensors) {
    PerformanceDetailView view(makeDemoPerformanceSnapshots(120), QSize(448, 574), allTabs());
    layOut(view, view.fixedSize());
    view.selectTab(Tab::thermal);
    QApplication::sendPostedEvents();
    EXPECT_EQ(labelTexts(all<PerformanceSummaryCardView>(view)),
              (std::vector<std::string>{"48.2°C / CPU Proximity", "41.5°C / 4 sensors",
                                        "1,240 / rpm · 1 fan", "4 / 3 groups"}));
    auto* history = all<PerformanceGraphCardView>(view).at(0);
    EXPECT_EQ(history->titleLabel().text(), "Thermal History");
    EXPECT_EQ(history->geometry().height(), 150);
    EXPECT_EQ(history->geometry().top(), 86 + 10);
    auto* sensors = all<PerformanceTemperatureListView>(view).at(0);
    EXPECT_EQ(sensors->geometry().bottom() + 1, view.currentPage()->view->height());
    renderBoth(view, "page-thermal");

    PerformanceSnapshot bare;
    view.updateSnapshots({bare});
    EXPECT_EQ(sensors->rows().size(), 1u);
    EXPECT_EQ(labelTexts(all<PerformanceSummaryCardView>(view))[0], "-- / Unavailable");
    renderBoth(view, "page-thermal-no-sensors");
}

TEST_F(PerformanceThermalBatteryPagesTest, BatteryPageFollowsTheChargingState) {
    auto snapshots = makeDemoPerformanceSnapshots(120);
    PerformanceDetailView view(snapshots, QSize(448, 574), allTabs());
    layOut(view, view.fixedSize());
    view.selectTab(Tab::battery);
    QApplication::sendPostedEvents();
    auto cards = all<PerformanceSummaryCardView>(view);
    ASSERT_EQ(cards.size(), 2u);
    auto pageWidth = view.currentPage()->view->width();
    EXPECT_NEAR(cards[0]->width(), (pageWidth - 8) * 2.0 / 3, 1);
    EXPECT_NEAR(cards[1]->width(), (pageWidth - 8) / 3.0, 1);
    auto* history = all<PerformanceGraphCardView>(view).at(0);
    auto* devices = all<PerformanceBluetoothDeviceListView>(view).at(0);
    EXPECT_FALSE(history->isHidden()) << "charging";
    EXPECT_EQ(devices->geometry().top(), history->geometry().bottom() + 1 + 8);
    // 8 points below the details line, which keeps its place when hidden.
    auto belowDetails = history->geometry().top();
    renderBoth(view, "page-battery-charging");

    // Plugged in and full: hidden, the list 8 points below the details line.
    auto& battery = *snapshots.back().battery;
    battery.isCharging = false;
    battery.isFullyCharged = true;
    view.updateSnapshots(snapshots);
    EXPECT_TRUE(history->isHidden());
    EXPECT_EQ(devices->geometry().top(), belowDetails);

    // Unplugged, no Bluetooth devices: shown again, the list below it.
    battery.isFullyCharged = false;
    battery.isConnectedToPower = false;
    snapshots.back().bluetoothDevices.clear();
    view.updateSnapshots(snapshots);
    EXPECT_FALSE(history->isHidden());
    EXPECT_EQ(devices->geometry().top(), history->geometry().bottom() + 1 + 8);
    EXPECT_EQ(devices->rows().size(), 1u);
    renderBoth(view, "page-battery-on-battery");

    snapshots.back().battery.reset();
    view.updateSnapshots(snapshots);
    EXPECT_EQ(labelTexts(cards), (std::vector<std::string>{"-- / No battery", "-- / No battery"}));
    EXPECT_TRUE(history->isHidden());
    EXPECT_EQ(devices->geometry().top(), belowDetails);
}

// Both lists keep the user's scroll position over new rows, within what the rows allow.
TEST_F(PerformanceThermalBatteryPagesTest, ListsKeepTheirScrollPosition) {
    std::vector<PerformanceTemperatureSensorSnapshot> sensors(30, sensor("S", "CPU", 40));
    std::vector<PerformanceBluetoothDeviceSnapshot> devices(30, {"Mouse", 50});
    PerformanceTemperatureListView sensorList;
    PerformanceBluetoothDeviceListView deviceList;
    layOut(sensorList, QSize(400, 300));
    layOut(deviceList, QSize(400, 300));
    auto check = [](PerformanceScrollingListView& list, const std::function<QPointF(int)>& apply) {
        apply(30);
        list.scrollView().verticalScrollBar()->setValue(300);
        EXPECT_EQ(list.storedScrollOrigin().y(), 300);
        EXPECT_EQ(apply(30).y(), 300);
        EXPECT_EQ(list.storedScrollOrigin().y(), 300);
        auto clamped = apply(8).y();
        EXPECT_LT(clamped, 300);
        EXPECT_EQ(list.scrollView().verticalScrollBar()->value(), static_cast<int>(clamped));
    };
    check(sensorList, [&](int count) {
        return sensorList.applySensors({sensors.begin(), sensors.begin() + count});
    });
    check(deviceList, [&](int count) {
        return deviceList.apply({devices.begin(), devices.begin() + count});
    });

    // The readings: red whatever the value, "--" when not finite, empty lists say so. Rows
    // already shown take the new sensors' texts.
    auto* firstRow = sensorList.rows()[0];
    auto nan = std::numeric_limits<double>::quiet_NaN();
    sensorList.applySensors(
        {sensor("Hot", "CPU", 100.04), sensor("Warm", "CPU", 99.94), sensor("Cold", "CPU", nan)});
    EXPECT_EQ(sensorList.rows()[0], firstRow);
    EXPECT_EQ(sensorList.rows().size(), 3u);
    deviceList.apply({{"Pencil", 57.5}, {"Old", nan}});
    auto texts = [](QWidget* row) {
        std::vector<std::string> result;
        for (auto* label : row->findChildren<TarvelloLabel*>()) {
            result.push_back(label->text().toStdString());
        }
        return result;
    };
    EXPECT_EQ(texts(sensorList.rows()[0]),
              (std::vector<std::string>{"Hot", "id.Hot", "CPU", "100°C"}));
    EXPECT_EQ(texts(sensorList.rows()[1]).back(), "99.9°C");
    EXPECT_EQ(texts(sensorList.rows()[2]).back(), "--");
    EXPECT_EQ(texts(deviceList.rows()[0]).back(), "58%");
    EXPECT_EQ(texts(deviceList.rows()[1]).back(), "--");
    sensorList.applySensors({});
    deviceList.apply({});
    EXPECT_EQ(texts(sensorList.rows()[0]),
              (std::vector<std::string>{"No hardware temperature sensors exposed"}));
    EXPECT_EQ(texts(deviceList.rows()[0]),
              (std::vector<std::string>{"No Bluetooth devices reporting battery"}));
}

} // namespace
