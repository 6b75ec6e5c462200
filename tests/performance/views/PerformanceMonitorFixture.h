#pragma once

#include "performance/sampling/PerformanceMonitor.h"
#include "performance/sampling/PerformanceSampling.h"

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

    PerformanceMonitorFixture()
        : sampler(std::make_shared<Sampler>()), monitor(PerformanceMonitor::make(sampler)),
          previous_(PerformanceMonitor::serviceSlot().replace(monitor)) {}
    ~PerformanceMonitorFixture() { PerformanceMonitor::serviceSlot().replace(previous_); }
    PerformanceMonitorFixture(const PerformanceMonitorFixture&) = delete;
    PerformanceMonitorFixture& operator=(const PerformanceMonitorFixture&) = delete;

    std::shared_ptr<Sampler> sampler;
    std::shared_ptr<PerformanceMonitor> monitor;

private:
    std::shared_ptr<PerformanceMonitor> previous_;
};

} // namespace tarvello::testing
