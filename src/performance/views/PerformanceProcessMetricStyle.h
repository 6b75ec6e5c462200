#pragma once

namespace tarvello {

// Which two values the rows of a process list show.
enum class PerformanceProcessMetricStyle { resources, gpu, diskRate, networkRate, networkTotal };

} // namespace tarvello
