#pragma once

#include "performance/sampling/PerformanceMonitor.h"
#include "performance/sampling/PerformanceSampling.h"
#include "platform/core/ServiceSlot.h"

#include <memory>
#include <vector>

namespace tarvello::testing {

// A shared monitor over a sampler that records what it was asked for and returns bare counters;
// the previous shared monitor comes back when this goes away.
class PerformanceMonitorFixture {
public:
    class Sampler final : public PerformanceSampling {
    public:
        std::optional<PerformanceCounters> sample(platform::Date date,
                                                  PerformanceSamplingOptions options) override {
            sampledOptions.push_back(options);
            PerformanceCounters counters;
            counters.timestamp = date;
            counters.memory.totalBytes = 1000;
            return counters;
        }
        void updateActiveOptions(PerformanceSamplingOptions options) override {
            activeOptions.push_back(options);
        }
        void resetIOReportBaseline() override {}

        std::vector<PerformanceSamplingOptions> sampledOptions;
        std::vector<PerformanceSamplingOptions> activeOptions;
    };

    std::shared_ptr<Sampler> sampler = std::make_shared<Sampler>();
    std::shared_ptr<PerformanceMonitor> monitor = PerformanceMonitor::make(sampler);

private:
    platform::ScopedServiceOverride<PerformanceMonitor> override_{monitor};
};

} // namespace tarvello::testing
