#pragma once

#include "performance/sampling/PerformanceIOReportReader.h"

#include <string>

namespace tarvello {

// The reporting library on Linux, from the files under `root`:
// - "Energy Model": "CPU Energy" per RAPL package and "GPU Energy" per "uncore" part (uJ, summed
//   per name in a difference, each zone's wrap at max_energy_range_uj undone); a zone whose
//   energy_uj cannot be read (root only) has no channel.
// - "CPU Stats": per cpufreq policy "ECPU<n>" or "PCPU<n>" (efficiency cores from the hybrid
//   core list or a lower capacity; unknown counts as performance) with states "P<MHz>" and the
//   time in each from stats/time_in_state, else the current frequency as a reading of the moment.
// - "GPU Stats": "GPUPH" at the integrated graphics' actual frequency, a reading of the moment.
// The frequency tables are whole MHz (entry n is n MHz) up to the highest frequency seen.
IOReportLibrary makeLinuxIOReportLibrary(std::string root);

} // namespace tarvello
