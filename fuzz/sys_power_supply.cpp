// /sys/class/power_supply attributes ("name=value" lines, a blank line between supplies): the
// battery reading made of them.

#include "FuzzSupport.h"
#include "performance/sampling/PerformanceBatteryReader.h"
#include "performance/sampling/linux/LinuxBatteryRecords.h"

#include <cmath>
#include <string>

using namespace tarvello;
using tarvello::fuzz::require;

namespace {

std::vector<platform::LinuxPowerSupply> suppliesOf(std::string_view text) {
    std::vector<platform::LinuxPowerSupply> supplies(1);
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find('\n', start);
        auto line = text.substr(start, end == std::string_view::npos ? text.npos : end - start);
        if (line.empty()) {
            supplies.emplace_back();
        } else if (auto equals = line.find('='); equals != std::string_view::npos) {
            supplies.back().attributes[std::string(line.substr(0, equals))] =
                std::string(line.substr(equals + 1));
        }
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return supplies;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto supplies = suppliesOf(tarvello::fuzz::textOf(data, size));
    auto service = LinuxBatteryRecords::batteryService(supplies);
    auto info =
        PerformanceBatteryReader::powerSourceInfo(LinuxBatteryRecords::powerSources(supplies));
    auto battery = PerformanceBatteryReader::readBattery(service, info);
    if (battery) {
        require(battery->percentage.value_or(0) >= 0 && battery->percentage.value_or(0) <= 100,
                "a percentage between 0 and 100");
        require(!battery->powerWatts || *battery->powerWatts >= 0, "power is never negative");
        require(!battery->timeToEmptyMinutes || *battery->timeToEmptyMinutes >= 1,
                "remaining times of a minute or more");
    }
    require(!battery || PerformanceBatteryReader::isBatteryInstalled(service),
            "a battery that reads is installed");
    return 0;
}
