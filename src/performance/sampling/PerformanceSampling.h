#pragma once

#include "performance/sampling/PerformanceCounters.h"
#include "performance/sampling/configuration/PerformanceSamplingOptions.h"
#include "platform/core/Date.h"

#include <optional>

namespace tarvello {

// How the performance monitor reads the machine. Called on the monitor's queue only.
class PerformanceSampling {
public:
    virtual ~PerformanceSampling() = default;

    // None when the CPU ticks, memory or network totals cannot be read.
    virtual std::optional<PerformanceCounters> sample(platform::Date date,
                                                      PerformanceSamplingOptions options) = 0;
    // Lets go of what the new options no longer need; never creates a reader.
    virtual void updateActiveOptions(PerformanceSamplingOptions options) = 0;
    // The next frequency and power reading starts a fresh interval.
    virtual void resetIOReportBaseline() = 0;
};

} // namespace tarvello
