// The performance bar's stored layout and metrics, read from the settings.

#include "FuzzSupport.h"
#include "performance/sampling/configuration/PerformanceBarConfiguration.h"

#include <set>

using namespace tarvello;
using fuzz::require;

namespace {

void requireFourDistinct(const PerformanceBarConfiguration& configuration) {
    const auto& metrics = configuration.metrics;
    require(metrics.size() == 4, "four slots");
    require(std::set(metrics.begin(), metrics.end()).size() == 4, "four distinct metrics");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto configuration = PerformanceBarConfiguration::decode(std::vector(data, data + size));
    if (!configuration) {
        return 0;
    }
    requireFourDistinct(*configuration);
    auto stored = configuration->encode();
    require(PerformanceBarConfiguration::decode(stored) == configuration,
            "stored form round trips");
    require(configuration->visibleMetrics().size() <= 4, "at most four metrics shown");
    configuration->samplingOptions();

    // What the settings window does with it next: put some metric into some slot.
    auto metrics = allPerformanceBarMetrics();
    auto metric = metrics[size % metrics.size()];
    auto slot = static_cast<std::int64_t>(size % 7) - 1;
    auto replaced = PerformanceBarConfiguration::replaceMetric(metric, slot, *configuration);
    requireFourDistinct(replaced);
    if (slot >= 0 && slot < 4) {
        require(replaced.metrics[static_cast<std::size_t>(slot)] == metric, "the slot holds it");
    } else {
        require(replaced == *configuration, "a slot outside leaves it unchanged");
    }
    return 0;
}
