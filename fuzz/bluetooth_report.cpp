// The Bluetooth profiler's JSON report: the walk over any nesting and the level texts.

#include "FuzzSupport.h"
#include "performance/sampling/PerformanceBluetoothBatteries.h"

using tarvello::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto readings = tarvello::PerformanceBluetoothBatteries::readingsFromReportOutput(
        tarvello::fuzz::textOf(data, size));
    if (readings) {
        for (const auto& reading : *readings) {
            require(reading.batteryPercent >= 1 && reading.batteryPercent <= 100,
                    "every level lies between 1 and 100");
        }
    }
    return 0;
}
