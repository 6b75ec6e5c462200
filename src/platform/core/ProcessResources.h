#pragma once

#include <cstdint>
#include <optional>

namespace tarvello::platform {

// What the kernel tells of the running process and its machine, read directly (not through the
// replaceable ProcessInfo, so a test's fake identity never hides the real one).

// The identifier of this very process.
int currentProcessIdentifier();
// The soft limit on open descriptors; none when it cannot be read, the largest value when
// unlimited.
std::optional<std::uint64_t> openDescriptorLimit();
// User and system CPU time this process has used so far.
double processCPUMilliseconds();
// The boot clock, which counts time spent suspended too; none when it cannot be read.
std::optional<double> bootClockMilliseconds();
// The machine's installed memory; 0 when it cannot be read.
std::uint64_t physicalMemoryBytes();

} // namespace tarvello::platform
