#include "platform/linux/LinuxPowerAndFrequency.h"

#include "platform/linux/LinuxSystemFiles.h"

#include <algorithm>

namespace tarvello::platform {

std::vector<LinuxEnergyZone> readEnergyZones(LinuxSystemFileReader& files) {
    std::vector<LinuxEnergyZone> zones;
    auto entries = files.list(files.path("/sys/class/powercap"));
    if (!entries) {
        return zones;
    }
    for (const auto& entry : *entries) {
        if (!entry.name.starts_with("intel-rapl:")) {
            continue;
        }
        LinuxEnergyZone zone;
        zone.identifier = entry.name;
        zone.isPackage = std::count(entry.name.begin(), entry.name.end(), ':') == 1;
        zone.name = files.readUnchanging(entry.path, entry.path + "/name").value_or("");
        zone.energyMicrojoules = files.readUnsigned(entry.path + "/energy_uj");
        auto range = files.readUnchanging(entry.path, entry.path + "/max_energy_range_uj");
        zone.maximumRange = range ? parseUnsigned(*range) : std::nullopt;
        zones.push_back(std::move(zone));
    }
    return zones;
}

std::vector<LinuxFrequencyPolicy> readFrequencyPolicies(LinuxSystemFileReader& files) {
    std::vector<LinuxFrequencyPolicy> policies;
    auto entries = files.list(files.path("/sys/devices/system/cpu/cpufreq"));
    if (!entries) {
        return policies;
    }
    for (const auto& entry : *entries) {
        if (!entry.name.starts_with("policy")) {
            continue;
        }
        LinuxFrequencyPolicy policy;
        policy.name = entry.name;
        auto cpus = files.readUnchanging(entry.path, entry.path + "/related_cpus");
        if (auto list = cpus ? parseCPUList(*cpus) : std::nullopt) {
            policy.cpus = *list;
        }
        if (auto table = files.read(entry.path + "/stats/time_in_state")) {
            forEachLine(*table, [&](std::string_view line) {
                auto words = splitWords(line);
                auto frequency = words.size() == 2 ? parseUnsigned(words[0]) : std::nullopt;
                auto time = words.size() == 2 ? parseUnsigned(words[1]) : std::nullopt;
                if (frequency && time) {
                    policy.timeInState.emplace_back(*frequency, *time);
                }
            });
        }
        policy.currentKHz = files.readUnsigned(entry.path + "/scaling_cur_freq");
        auto maximum = files.readUnchanging(entry.path, entry.path + "/cpuinfo_max_freq");
        policy.maximumKHz = maximum ? parseUnsigned(*maximum) : std::nullopt;
        policies.push_back(std::move(policy));
    }
    return policies;
}

std::optional<LinuxGraphicsFrequency> readGraphicsFrequency(LinuxSystemFileReader& files) {
    auto entries = files.list(files.path("/sys/class/drm"));
    if (!entries) {
        return std::nullopt;
    }
    for (const auto& entry : *entries) {
        if (auto current = files.readUnsigned(entry.path + "/gt_act_freq_mhz")) {
            return LinuxGraphicsFrequency{*current,
                                          files.readUnsigned(entry.path + "/gt_max_freq_mhz")};
        }
    }
    return std::nullopt;
}

} // namespace tarvello::platform
