#pragma once

#include "performance/sampling/PerformanceSnapshot.h"
#include "performance/sampling/configuration/PerformanceBarMetric.h"

#include <string>

namespace tarvello {

// The bar text: the label, a space and the value text ("--" when absent or unusable).
std::string formattedValue(PerformanceBarMetric metric, const PerformanceSnapshot& snapshot);

} // namespace tarvello
