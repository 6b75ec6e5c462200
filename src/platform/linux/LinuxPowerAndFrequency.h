#pragma once

#include "platform/linux/LinuxSystemFileReader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarvello::platform {

// A zone of /sys/class/powercap ("intel-rapl:0" a package, "intel-rapl:0:1" one of its parts).
struct LinuxEnergyZone {
    std::string identifier;
    std::string name; // "package-0", "core", "uncore", "dram"
    bool isPackage = false;
    std::optional<std::uint64_t> energyMicrojoules; // none when unreadable (root only)
    std::optional<std::uint64_t> maximumRange;      // where energy_uj starts again from 0
};

std::vector<LinuxEnergyZone> readEnergyZones(LinuxSystemFileReader& files);

// One cpufreq policy of /sys/devices/system/cpu/cpufreq.
struct LinuxFrequencyPolicy {
    std::string name; // "policy0"
    std::vector<int> cpus;
    // kHz and the time spent there in 10 ms units (stats/time_in_state), when kept.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> timeInState;
    std::optional<std::uint64_t> currentKHz; // scaling_cur_freq
    std::optional<std::uint64_t> maximumKHz; // cpuinfo_max_freq
};

std::vector<LinuxFrequencyPolicy> readFrequencyPolicies(LinuxSystemFileReader& files);

// The integrated graphics' actual and highest frequency (gt_act_freq_mhz, gt_max_freq_mhz) of
// the first card that publishes them.
struct LinuxGraphicsFrequency {
    std::uint64_t currentMHz = 0;
    std::optional<std::uint64_t> maximumMHz;
};
std::optional<LinuxGraphicsFrequency> readGraphicsFrequency(LinuxSystemFileReader& files);

} // namespace tarvello::platform
