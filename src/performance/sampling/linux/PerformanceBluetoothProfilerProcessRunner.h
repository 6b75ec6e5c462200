#pragma once

#include "performance/sampling/PerformanceBluetoothBatteryReader.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tarvello {

struct PerformanceBluetoothProfilerRunLimits {
    double timeLimit = 8;
    double waitAfterSIGTERM = 0.25;
    double waitAfterSIGKILL = 0.75;
    std::size_t standardOutputLimit = 1048576;
    double pollInterval = 0.05;
};

// Runs a slow reporting tool once: collects its standard output up to a limit and ends it with
// SIGTERM, then SIGKILL, when it overruns its time or its output.
class PerformanceBluetoothProfilerProcessRunner final {
public:
    using Limits = PerformanceBluetoothProfilerRunLimits;

    // Blocks the calling thread until the child has ended or was given up on.
    static PerformanceBluetoothProfilerRunResult run(const std::string& executablePath,
                                                     const std::vector<std::string>& arguments,
                                                     const Limits& limits = Limits());
};

} // namespace tarvello
