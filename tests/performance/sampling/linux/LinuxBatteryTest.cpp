#include "performance/sampling/linux/LinuxPerformanceSources.h"

#include "support/TemporaryFolder.h"
#include "support/TestEnvironment.h"
#include "support/TestPaths.h"

#include <fstream>
#include <map>

#include <gtest/gtest.h>

using namespace tarvello;

namespace {

using Attributes = std::map<std::string, std::string>;

class PowerSupplyTree {
public:
    void add(const std::string& name, const Attributes& attributes) {
        auto base = folder.makeFolder("sys/class/power_supply/" + name);
        for (const auto& [attribute, text] : attributes) {
            std::ofstream(base + "/" + attribute) << text << "\n";
        }
    }
    std::string root() const { return folder.path(); }

private:
    tarvello::testing::TemporaryFolder folder;
};

const Attributes mains = {{"type", "Mains"}, {"online", "1"}};
const Attributes wirelessMouse = {
    {"type", "Battery"}, {"scope", "Device"}, {"capacity", "0"}, {"model_name", "Mouse"}};

TEST(LinuxBattery, EnergyAndPowerOffMains) {
    tarvello::testing::TestEnvironment env;
    PowerSupplyTree tree;
    tree.add("AC", {{"type", "Mains"}, {"online", "0"}});
    tree.add("BAT0", {{"type", "Battery"},
                      {"status", "Discharging"},
                      {"present", "1"},
                      {"capacity", "50"},
                      {"energy_now", "30000000"},
                      {"energy_full", "60000000"},
                      {"power_now", "15000000"},
                      {"voltage_now", "12000000"},
                      {"cycle_count", "87"},
                      {"health", "Good"}});
    LinuxPerformanceSources sources(tree.root());
    EXPECT_TRUE(sources.isBatteryInstalled());
    auto battery = sources.readBattery();
    ASSERT_TRUE(battery);
    EXPECT_EQ(battery->percentage, 50.0);
    EXPECT_EQ(battery->powerWatts, 15.0);
    EXPECT_EQ(battery->voltage, 12.0);
    EXPECT_EQ(battery->timeToEmptyMinutes, 120);
    EXPECT_FALSE(battery->timeToFullMinutes);
    EXPECT_FALSE(battery->isConnectedToPower);
    EXPECT_FALSE(battery->isCharging);
    EXPECT_EQ(battery->cycleCount, 87);
    EXPECT_EQ(battery->condition, "Good");
    EXPECT_FALSE(battery->adapterWatts);
}

TEST(LinuxBattery, StatesOfChargeAndSupplies) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, Attributes>> supplies;
        bool installed;
        std::optional<PerformanceCounters::Battery> expected;
    };
    PerformanceCounters::Battery charging;
    charging.percentage = 50;
    charging.isCharging = true;
    charging.isConnectedToPower = true;
    charging.powerWatts = 12.0;
    charging.voltage = 12.0;
    charging.temperatureCelsius = 31.5;
    charging.timeToFullMinutes = 120;
    PerformanceCounters::Battery full;
    full.percentage = 100;
    full.isFullyCharged = true;
    full.isConnectedToPower = true;
    PerformanceCounters::Battery notCharging;
    notCharging.percentage = 80;
    notCharging.isConnectedToPower = true;
    std::vector<Case> cases = {
        {"charge and current, charging",
         {{"AC", mains},
          {"BAT1",
           {{"type", "Battery"},
            {"status", "Charging"},
            {"charge_now", "2000000"},
            {"charge_full", "4000000"},
            {"current_now", "1000000"},
            {"voltage_now", "12000000"},
            {"temp", "315"}}}},
         true,
         charging},
        {"full",
         {{"AC", mains}, {"BAT0", {{"type", "Battery"}, {"status", "Full"}, {"capacity", "100"}}}},
         true,
         full},
        {"not charging on mains",
         {{"ADP1", mains},
          {"BAT0", {{"type", "Battery"}, {"status", "Not charging"}, {"capacity", "80"}}}},
         true,
         notCharging},
        {"mains only", {{"AC", mains}}, false, std::nullopt},
        {"a wireless mouse powers no system", {{"hid-mouse", wirelessMouse}}, false, std::nullopt},
        {"a battery taken out",
         {{"BAT0", {{"type", "Battery"}, {"present", "0"}}}},
         false,
         std::nullopt},
    };
    for (const auto& c : cases) {
        tarvello::testing::TestEnvironment env;
        PowerSupplyTree tree;
        for (const auto& [name, attributes] : c.supplies) {
            tree.add(name, attributes);
        }
        LinuxPerformanceSources sources(tree.root());
        EXPECT_EQ(sources.isBatteryInstalled(), c.installed) << c.what;
        EXPECT_EQ(sources.readBattery(), c.expected) << c.what;
    }
}

TEST(LinuxBattery, NoPowerSupplyFolder) {
    tarvello::testing::TestEnvironment env;
    LinuxPerformanceSources sources(tarvello::testing::fixturePath("linux/loopback"));
    EXPECT_FALSE(sources.isBatteryInstalled());
    EXPECT_FALSE(sources.readBattery());
}

} // namespace

TEST(LinuxBluetoothBatteries, TheBluetoothServiceBeatsASameNamedDevice) {
    tarvello::testing::TestEnvironment env;
    PowerSupplyTree tree;
    tree.add("BAT0", {{"type", "Battery"}, {"capacity", "50"}});
    tree.add("hid-mouse-battery", wirelessMouse);
    tree.add("hid-pad-battery",
             {{"type", "Battery"}, {"scope", "Device"}, {"capacity", "61"}, {"model_name", " "}});
    int runs = 0;
    LinuxPerformanceServices services;
    services.bluetoothBatteries = [&] {
        ++runs;
        return std::optional(
            std::vector<PerformanceBluetoothBatteryReading>{{"mouse", 40}, {"Buds", 70}});
    };
    LinuxPerformanceSources sources(tree.root(), services);
    auto reader = sources.makeBluetoothDeviceReader();
    using Devices = std::vector<PerformanceCounters::BluetoothDevice>;
    EXPECT_EQ(reader->readBluetoothDevices(), (Devices{{"Bluetooth Device", 61}, {"Mouse", 0}}));
    env.scheduler().runUntilIdle();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(reader->readBluetoothDevices(),
              (Devices{{"Bluetooth Device", 61}, {"Buds", 70}, {"mouse", 40}}));
}

TEST(LinuxBluetoothBatteries, WithoutTheServiceOnlyDevicesAreRead) {
    tarvello::testing::TestEnvironment env;
    PowerSupplyTree tree;
    tree.add("hid-mouse-battery", wirelessMouse);
    LinuxPerformanceSources sources(tree.root());
    auto reader = sources.makeBluetoothDeviceReader();
    env.scheduler().runUntilIdle();
    EXPECT_EQ(reader->readBluetoothDevices(),
              (std::vector<PerformanceCounters::BluetoothDevice>{{"Mouse", 0}}));
}
