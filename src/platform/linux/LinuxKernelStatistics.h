#pragma once

#include "platform/linux/LinuxSystemFileReader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello::platform {

// Cumulative time of one CPU (or of all) per state, in the kernel's clock ticks.
struct LinuxCPUTimes {
    std::uint64_t user = 0; // guest time is already part of it
    std::uint64_t nice = 0;
    std::uint64_t system = 0;
    std::uint64_t idle = 0;
    std::uint64_t iowait = 0;
    std::uint64_t irq = 0;
    std::uint64_t softirq = 0;
    std::uint64_t steal = 0;

    bool operator==(const LinuxCPUTimes&) const = default;
};

// What /proc/stat says of the CPUs and the boot.
struct LinuxKernelStatistics {
    std::optional<LinuxCPUTimes> total;
    // The "cpuN" lines in the kernel's order; empty when any of them is malformed, so that a
    // position always names the same core.
    std::vector<LinuxCPUTimes> cores;
    // The N of each "cpuN" line: offline CPUs have no line, so a position need not be the number.
    std::vector<int> coreNumbers;
    // Seconds since 1970.
    std::optional<std::int64_t> bootTime;
};

LinuxKernelStatistics parseKernelStatistics(std::string_view text);
// Only the total of all CPUs, from the first "cpu" line: the kernel lists it first, so the core
// lines after it are left unread.
std::optional<LinuxCPUTimes> parseCPUTotal(std::string_view text);
// None when <root>/proc/stat cannot be read.
std::optional<LinuxKernelStatistics> readKernelStatistics(const std::string& root);
std::optional<LinuxKernelStatistics> readKernelStatistics(LinuxSystemFileReader& files);
// The text of /proc/stat, for the parsers above; none when it cannot be read.
std::optional<std::string> readKernelStatisticsText(LinuxSystemFileReader& files);

// The three load averages of <root>/proc/loadavg as far as they parse (the C library's
// getloadavg reads the same file).
std::vector<double> readLoadAverages(const std::string& root);
std::vector<double> readLoadAverages(LinuxSystemFileReader& files);

} // namespace tarvello::platform
