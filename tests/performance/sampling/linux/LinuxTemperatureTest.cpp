#include "performance/sampling/linux/LinuxPerformanceSources.h"

#include "support/TemporaryFolder.h"
#include "support/TestEnvironment.h"
#include "support/TestPaths.h"

#include <fstream>

#include <gtest/gtest.h>

using namespace tarvello;

namespace {

void put(const std::string& path, const std::string& text) {
    std::ofstream(path) << text << "\n";
}

TEST(LinuxTemperatures, HardwareMonitorsAndThermalZones) {
    tarvello::testing::TestEnvironment env;
    tarvello::testing::TemporaryFolder root;
    auto coretemp = root.makeFolder("sys/class/hwmon/hwmon2");
    put(coretemp + "/name", "coretemp");
    put(coretemp + "/temp1_label", "Package id 0");
    put(coretemp + "/temp1_input", "61000");
    put(coretemp + "/temp2_label", "Core 0");
    put(coretemp + "/temp2_input", "58500");
    put(coretemp + "/temp3_label", "Core 1");
    put(coretemp + "/temp3_input", "59000");
    root.makeFolder("sys/class/hwmon/hwmon2/temp4_input"); // unreadable, as an input giving EIO
    auto nvme = root.makeFolder("sys/class/hwmon/hwmon1");
    put(nvme + "/name", "nvme");
    put(nvme + "/temp1_label", "Composite");
    put(nvme + "/temp1_input", "41850");
    auto amdgpu = root.makeFolder("sys/class/hwmon/hwmon4");
    put(amdgpu + "/name", "amdgpu");
    put(amdgpu + "/temp1_label", "edge");
    put(amdgpu + "/temp1_input", "47000");
    auto acpitz = root.makeFolder("sys/class/hwmon/hwmon0");
    put(acpitz + "/name", "acpitz");
    put(acpitz + "/temp1_input", "27800");
    // The zone behind acpitz is read through its hwmon device; the other has none.
    root.makeFolder("sys/class/thermal/thermal_zone0/hwmon0");
    put(root / "sys/class/thermal/thermal_zone0/type", "acpitz");
    put(root / "sys/class/thermal/thermal_zone0/temp", "27800");
    root.makeFolder("sys/class/thermal/thermal_zone1");
    put(root / "sys/class/thermal/thermal_zone1/type", "iwlwifi_1");
    put(root / "sys/class/thermal/thermal_zone1/temp", "36000");

    LinuxPerformanceSources sources(root.path());
    auto reader = sources.makeTemperatureSensorReader();
    auto sensors = reader->readSensors();
    std::vector<std::tuple<std::string, std::string, std::string, double>> got;
    for (const auto& s : sensors) {
        got.emplace_back(s.identifier, s.name, s.category, s.temperatureCelsius);
    }
    std::vector<std::tuple<std::string, std::string, std::string, double>> expected = {
        {"CPU Core 0#00000202", "Processor 1", "CPU", 58.5},
        {"CPU Core 1#00000203", "Processor 2", "CPU", 59},
        {"CPU Package id 0#00000201", "Processor 3", "CPU", 61},
        {"GPU edge#00000401", "Graphics", "GPU", 47},
        {"acpitz#00000001", "Sensor 1", "Sensor", 27.8},
        {"iwlwifi_1#00010001", "Sensor 2", "Sensor", 36},
        {"Storage Composite#00000101", "Storage", "Storage", 41.85},
    };
    EXPECT_EQ(got, expected);
}

TEST(LinuxTemperatures, NoSensorsAtAll) {
    tarvello::testing::TestEnvironment env;
    LinuxPerformanceSources sources(tarvello::testing::fixturePath("linux/loopback"));
    EXPECT_TRUE(sources.makeTemperatureSensorReader()->readSensors().empty());
}

} // namespace
