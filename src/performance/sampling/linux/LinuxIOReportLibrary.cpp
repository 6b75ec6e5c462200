#include "performance/sampling/linux/LinuxIOReportLibrary.h"

#include "platform/linux/LinuxCPUTopology.h"
#include "platform/linux/LinuxPowerAndFrequency.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace tarvello {

namespace {

constexpr std::string_view cpuStates = "CPU Core Performance States";
constexpr std::string_view gpuStates = "GPU Performance States";

std::int64_t megahertz(std::uint64_t kilohertz) {
    return std::llround(static_cast<double>(kilohertz) / 1000);
}

std::string stateName(std::int64_t mhz) {
    return "P" + std::to_string(mhz);
}

class LinuxReporting {
public:
    explicit LinuxReporting(std::string root) : root_(root), files_(std::move(root)) {}

    std::optional<IOReportChannels> channelsInGroup(std::string_view group) {
        if (group == "Energy Model") {
            return energyChannels();
        }
        if (group == "CPU Stats") {
            auto channels = policyChannels();
            return channels.empty() ? std::nullopt : std::optional(channels);
        }
        if (group == "GPU Stats" && platform::readGraphicsFrequency(files_)) {
            return IOReportChannels{
                {"GPU Stats", std::string(gpuStates), "GPUPH", "", 0, {}, 0, true}};
        }
        return std::nullopt;
    }

    std::optional<IOReportChannels> sample(const IOReportChannels& channels) {
        auto zones = platform::readEnergyZones(files_);
        auto policies = platform::readFrequencyPolicies(files_);
        auto graphics = platform::readGraphicsFrequency(files_);
        IOReportChannels sample;
        for (auto channel : channels) {
            if (channel.group == "Energy Model") {
                auto zone = std::find_if(zones.begin(), zones.end(), [&](const auto& candidate) {
                    return candidate.identifier == channel.subgroup;
                });
                if (zone == zones.end() || !zone->energyMicrojoules) {
                    continue;
                }
                channel.value = static_cast<std::int64_t>(*zone->energyMicrojoules);
            } else if (channel.subgroup == cpuStates) {
                auto policy = std::find_if(policies.begin(), policies.end(), [&](const auto& p) {
                    return p.name == policyOfChannel_[channel.name];
                });
                if (policy == policies.end() || !fillPolicyStates(*policy, channel)) {
                    continue;
                }
            } else if (channel.name == "GPUPH") {
                if (!graphics) {
                    continue;
                }
                channel.states = {{stateName(static_cast<std::int64_t>(graphics->currentMHz)), 1}};
            }
            sample.push_back(std::move(channel));
        }
        return sample;
    }

    IOReportFrequencyTables tables() {
        auto policies = platform::readFrequencyPolicies(files_);
        std::int64_t efficiency = 0, performance = 0, gpu = 0;
        for (const auto& policy : policies) {
            std::int64_t highest = 0;
            for (auto kilohertz : {policy.maximumKHz, policy.currentKHz}) {
                highest = std::max(highest, kilohertz ? megahertz(*kilohertz) : 0);
            }
            for (const auto& [kilohertz, time] : policy.timeInState) {
                highest = std::max(highest, megahertz(kilohertz));
            }
            auto& kind = isEfficiencyPolicy(policy) ? efficiency : performance;
            kind = std::max(kind, highest);
        }
        if (auto graphics = platform::readGraphicsFrequency(files_)) {
            gpu = static_cast<std::int64_t>(
                std::max(graphics->currentMHz, graphics->maximumMHz.value_or(0)));
        }
        return {wholeMegahertz(efficiency), wholeMegahertz(performance), wholeMegahertz(gpu)};
    }

private:
    // A damaged frequency file must not make a table of billions of entries.
    static constexpr std::int64_t highestPlausibleMegahertz = 100'000;

    static std::vector<double> wholeMegahertz(std::int64_t highest) {
        highest = std::min(highest, highestPlausibleMegahertz);
        std::vector<double> table(highest > 0 ? static_cast<std::size_t>(highest) + 1 : 0);
        for (std::size_t mhz = 0; mhz < table.size(); ++mhz) {
            table[mhz] = static_cast<double>(mhz);
        }
        return table;
    }

    IOReportChannels energyChannels() {
        IOReportChannels channels;
        for (const auto& zone : platform::readEnergyZones(files_)) {
            if (!zone.energyMicrojoules || (!zone.isPackage && zone.name != "uncore")) {
                continue;
            }
            channels.push_back({"Energy Model",
                                zone.identifier,
                                zone.isPackage ? "CPU Energy" : "GPU Energy",
                                "uJ",
                                0,
                                {},
                                static_cast<std::int64_t>(zone.maximumRange.value_or(0)),
                                false});
        }
        return channels;
    }

    bool isEfficiencyPolicy(const platform::LinuxFrequencyPolicy& policy) {
        if (policy.cpus.empty()) {
            return false;
        }
        if (!topology_) {
            std::vector<int> numbers;
            for (const auto& each : platform::readFrequencyPolicies(files_)) {
                numbers.insert(numbers.end(), each.cpus.begin(), each.cpus.end());
            }
            topology_ = platform::readCPUTopology(root_, numbers);
        }
        int cpu = policy.cpus.front();
        if (topology_->efficiencyCPUs) {
            const auto& list = *topology_->efficiencyCPUs;
            return std::find(list.begin(), list.end(), cpu) != list.end();
        }
        auto found = topology_->capacities.find(cpu);
        if (found == topology_->capacities.end()) {
            return false;
        }
        auto highest =
            std::max_element(topology_->capacities.begin(), topology_->capacities.end(),
                             [](const auto& a, const auto& b) { return a.second < b.second; });
        return found->second < highest->second;
    }

    IOReportChannels policyChannels() {
        IOReportChannels channels;
        int efficiencyCount = 0, performanceCount = 0;
        for (const auto& policy : platform::readFrequencyPolicies(files_)) {
            bool efficiency = isEfficiencyPolicy(policy);
            auto name = efficiency ? "ECPU" + std::to_string(efficiencyCount++)
                                   : "PCPU" + std::to_string(performanceCount++);
            policyOfChannel_[name] = policy.name;
            channels.push_back({"CPU Stats", std::string(cpuStates), name, "", 0, {}, 0, false});
        }
        return channels;
    }

    static bool fillPolicyStates(const platform::LinuxFrequencyPolicy& policy,
                                 IOReportChannel& channel) {
        channel.states.clear();
        if (!policy.timeInState.empty()) {
            for (const auto& [kilohertz, time] : policy.timeInState) {
                channel.states.push_back(
                    {stateName(megahertz(kilohertz)), static_cast<std::int64_t>(time)});
            }
            return true;
        }
        if (!policy.currentKHz) {
            return false;
        }
        channel.isInstantaneous = true;
        channel.states = {{stateName(megahertz(*policy.currentKHz)), 1}};
        return true;
    }

    std::string root_;
    platform::LinuxSystemFileReader files_;
    std::optional<platform::LinuxCPUTopology> topology_;
    std::map<std::string, std::string> policyOfChannel_;
};

// Packages (and uncore parts) are counted apart, each across its own wrap, then summed by name.
std::optional<IOReportChannels> summedDifference(const IOReportChannels& earlier,
                                                 const IOReportChannels& later) {
    auto difference = IOReportFunctions::overRecords().createSamplesDelta(earlier, later);
    if (!difference) {
        return std::nullopt;
    }
    IOReportChannels summed;
    for (auto& channel : *difference) {
        auto same = std::find_if(summed.begin(), summed.end(), [&](const auto& other) {
            return channel.group == "Energy Model" && other.group == "Energy Model" &&
                   other.name == channel.name;
        });
        if (same != summed.end()) {
            same->value = wrappingSum(same->value, channel.value);
        } else {
            summed.push_back(std::move(channel));
        }
    }
    return summed;
}

} // namespace

IOReportLibrary makeLinuxIOReportLibrary(std::string root) {
    auto reporting = std::make_shared<LinuxReporting>(std::move(root));
    IOReportLibrary library;
    library.load = [reporting]() -> std::optional<IOReportFunctions> {
        auto functions = IOReportFunctions::overRecords();
        functions.copyChannelsInGroup = [reporting](std::string_view group) {
            return reporting->channelsInGroup(group);
        };
        functions.createSubscription = [](const IOReportChannels&,
                                          std::optional<IOReportChannels>&) {
            return std::optional<IOReportSubscription>(1);
        };
        functions.createSamples = [reporting](IOReportSubscription,
                                              const IOReportChannels& channels) {
            return reporting->sample(channels);
        };
        functions.createSamplesDelta = summedDifference;
        return functions;
    };
    library.frequencyTables = [reporting] { return reporting->tables(); };
    return library;
}

} // namespace tarvello
