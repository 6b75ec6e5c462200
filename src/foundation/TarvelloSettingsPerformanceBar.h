#pragma once

#include "performance/sampling/configuration/PerformanceBarConfiguration.h"

// The performance widget's stored layout and metrics.
namespace tarvello::TarvelloSettings {

// The stored configuration, normalised; the default when missing or undecodable, and always in
// demo mode (without reading the domain).
PerformanceBarConfiguration performanceBarConfiguration();
// Nothing in demo mode.
void setPerformanceBarConfiguration(const PerformanceBarConfiguration& configuration);

} // namespace tarvello::TarvelloSettings
