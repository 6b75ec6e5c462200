#include "performance/sampling/PerformanceIOReportReader.h"

#include "platform/core/Clock.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace tarvello {

namespace {

struct FrequencyAccumulator {
    double weightedSum = 0;
    double residency = 0;

    std::optional<double> average() const {
        return residency > 0 ? std::optional(weightedSum / residency) : std::nullopt;
    }
};

// The number after the last "P" ("P5" -> 5); none without a "P" or a whole decimal after it.
std::optional<std::int64_t> stateIndex(std::string_view name) {
    auto split = name.rfind('P');
    if (split == std::string_view::npos) {
        return std::nullopt;
    }
    auto last = name.substr(split + 1);
    if (!last.empty() && last.front() == '+') {
        last.remove_prefix(1);
        if (!last.empty() && last.front() == '-') {
            return std::nullopt;
        }
    }
    std::int64_t index = 0;
    auto [end, error] = std::from_chars(last.data(), last.data() + last.size(), index);
    if (last.empty() || error != std::errc() || end != last.data() + last.size()) {
        return std::nullopt;
    }
    return index;
}

} // namespace

// Counters are compared as the library's 64-bit integers: a damaged one wraps, never overflows.
std::int64_t wrappingSum(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

std::int64_t wrappingDifference(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}

namespace {

const IOReportChannel* matching(const IOReportChannels& channels, const IOReportChannel& channel) {
    auto found = std::find_if(channels.begin(), channels.end(), [&](const auto& candidate) {
        return candidate.group == channel.group && candidate.subgroup == channel.subgroup &&
               candidate.name == channel.name;
    });
    return found == channels.end() ? nullptr : &*found;
}

} // namespace

bool IOReportFunctions::isComplete() const {
    return copyChannelsInGroup && mergeChannels && createSubscription && createSamples &&
           createSamplesDelta && iterate && channelGetSubGroup && channelGetName &&
           channelGetUnitLabel && simpleGetIntegerValue && stateGetCount && stateGetNameForIndex &&
           stateGetResidency;
}

IOReportFunctions IOReportFunctions::overRecords() {
    IOReportFunctions functions;
    functions.mergeChannels = [](IOReportChannels& destination, const IOReportChannels& added) {
        destination.insert(destination.end(), added.begin(), added.end());
    };
    functions.createSamplesDelta =
        [](const IOReportChannels& earlier,
           const IOReportChannels& later) -> std::optional<IOReportChannels> {
        IOReportChannels difference;
        for (const auto& channel : later) {
            const auto* before = matching(earlier, channel);
            if (!before) {
                continue;
            }
            auto changed = channel;
            if (channel.isInstantaneous) {
                difference.push_back(std::move(changed));
                continue;
            }
            changed.value = wrappingDifference(channel.value, before->value);
            if (changed.value < 0 && channel.wrapsAt > 0) {
                changed.value = wrappingSum(changed.value, channel.wrapsAt);
            }
            for (std::size_t i = 0; i < changed.states.size() && i < before->states.size(); ++i) {
                changed.states[i].residency =
                    wrappingDifference(changed.states[i].residency, before->states[i].residency);
            }
            difference.push_back(std::move(changed));
        }
        return difference;
    };
    functions.iterate = [](const IOReportChannels& sample, const auto& visit) {
        for (const auto& channel : sample) {
            visit(channel);
        }
    };
    functions.channelGetSubGroup = [](const IOReportChannel& channel) {
        return std::optional(channel.subgroup);
    };
    functions.channelGetName = [](const IOReportChannel& channel) {
        return std::optional(channel.name);
    };
    functions.channelGetUnitLabel = [](const IOReportChannel& channel) {
        return std::optional(channel.unitLabel);
    };
    functions.simpleGetIntegerValue = [](const IOReportChannel& channel, std::int32_t) {
        return channel.value;
    };
    functions.stateGetCount = [](const IOReportChannel& channel) {
        return static_cast<std::int32_t>(std::min<std::size_t>(channel.states.size(), INT32_MAX));
    };
    functions.stateGetNameForIndex = [](const IOReportChannel& channel, std::int32_t index) {
        return index >= 0 && static_cast<std::size_t>(index) < channel.states.size()
                   ? std::optional(channel.states[static_cast<std::size_t>(index)].name)
                   : std::nullopt;
    };
    functions.stateGetResidency = [](const IOReportChannel& channel, std::int32_t index) {
        return index >= 0 && static_cast<std::size_t>(index) < channel.states.size()
                   ? channel.states[static_cast<std::size_t>(index)].residency
                   : std::int64_t{0};
    };
    return functions;
}

std::vector<double> voltageStateFrequencies(const RegistryData& property, bool isCPUTable) {
    std::vector<double> table;
    for (std::size_t offset = 0; offset + 8 <= property.size(); offset += 8) {
        std::uint32_t word = static_cast<std::uint32_t>(property[offset]) |
                             static_cast<std::uint32_t>(property[offset + 1]) << 8 |
                             static_cast<std::uint32_t>(property[offset + 2]) << 16 |
                             static_cast<std::uint32_t>(property[offset + 3]) << 24;
        if (isCPUTable) {
            table.push_back(word == 0 ? 0.0 : 65'536'000.0 / word);
        } else {
            table.push_back(word / 1e6);
        }
    }
    return table;
}

double joules(std::int64_t value, std::string_view unitLabel) {
    std::string label(unitLabel);
    std::transform(label.begin(), label.end(), label.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    auto energy = static_cast<double>(value);
    if (label.find("nj") != std::string::npos) {
        return energy / 1e9;
    }
    if (label.find("uj") != std::string::npos || label.find("\xC2\xB5j") != std::string::npos) {
        return energy / 1e6;
    }
    if (label.find("mj") != std::string::npos) {
        return energy / 1e3;
    }
    return energy;
}

PerformanceIOReportReader::PerformanceIOReportReader(IOReportLibrary library)
    : library_(std::move(library)) {}

void PerformanceIOReportReader::setUp() {
    didAttemptSetup_ = true;
    auto functions = library_.load ? library_.load() : std::nullopt;
    if (!functions || !functions->isComplete()) {
        return;
    }
    auto channels = functions->copyChannelsInGroup("Energy Model");
    if (!channels) {
        return;
    }
    for (std::string_view group : {"CPU Stats", "GPU Stats"}) {
        if (auto more = functions->copyChannelsInGroup(group)) {
            functions->mergeChannels(*channels, *more);
        }
    }
    std::optional<IOReportChannels> subscribed;
    subscription_ = functions->createSubscription(*channels, subscribed);
    if (!subscription_) {
        return;
    }
    subscribedChannels_ = subscribed ? std::move(subscribed) : std::move(channels);
    if (library_.frequencyTables) {
        tables_ = library_.frequencyTables();
    }
    functions_ = std::move(functions);
}

void PerformanceIOReportReader::resetBaseline() {
    previousSample_.reset();
    previousSampleDate_.reset();
}

std::optional<PerformancePowerAndFrequency> PerformanceIOReportReader::readPowerAndFrequency() {
    if (!didAttemptSetup_) {
        setUp();
    }
    if (!functions_ || !subscribedChannels_) {
        return std::nullopt;
    }
    auto sample = functions_->createSamples(*subscription_, *subscribedChannels_);
    if (!sample) {
        return std::nullopt;
    }
    auto date = platform::Clock::current().now();
    auto keepAsBaseline = [&] {
        previousSample_ = std::move(sample);
        previousSampleDate_ = date;
    };
    if (!previousSample_ || !previousSampleDate_) {
        keepAsBaseline();
        return std::nullopt;
    }
    auto difference = functions_->createSamplesDelta(*previousSample_, *sample);
    double interval = date.secondsSince(*previousSampleDate_);
    keepAsBaseline();
    if (!difference || !(interval > 0)) {
        return std::nullopt;
    }
    return walk(*difference, interval);
}

PerformancePowerAndFrequency PerformanceIOReportReader::walk(const IOReportChannels& difference,
                                                             double interval) const {
    FrequencyAccumulator efficiency, performance, gpu;
    std::optional<double> cpuEnergy, gpuEnergy;
    const auto& f = *functions_;
    f.iterate(difference, [&](const IOReportChannel& channel) -> std::int32_t {
        auto name = f.channelGetName(channel).value_or("");
        if (name == "CPU Energy" || name == "GPU Energy") {
            auto energy = joules(f.simpleGetIntegerValue(channel, 0),
                                 f.channelGetUnitLabel(channel).value_or(""));
            (name == "CPU Energy" ? cpuEnergy : gpuEnergy) = energy;
            return 0;
        }
        auto subgroup = f.channelGetSubGroup(channel).value_or("");
        const std::vector<double>* table = nullptr;
        FrequencyAccumulator* accumulator = nullptr;
        if (subgroup == "CPU Core Performance States") {
            if (name.starts_with("ECPU")) {
                table = &tables_.efficiencyCores;
                accumulator = &efficiency;
            } else if (name.starts_with("PCPU")) {
                table = &tables_.performanceCores;
                accumulator = &performance;
            }
        } else if (subgroup == "GPU Performance States" && name == "GPUPH") {
            table = &tables_.gpu;
            accumulator = &gpu;
        }
        if (!table || table->empty()) {
            return 0;
        }
        auto count = f.stateGetCount(channel);
        for (std::int32_t state = 0; state < count; ++state) {
            auto index = stateIndex(f.stateGetNameForIndex(channel, state).value_or(""));
            if (!index || *index < 0 || static_cast<std::size_t>(*index) >= table->size()) {
                continue;
            }
            double frequency = (*table)[static_cast<std::size_t>(*index)];
            auto residency = static_cast<double>(f.stateGetResidency(channel, state));
            if (!(frequency > 0) || residency < 1) {
                continue;
            }
            accumulator->weightedSum += frequency * residency;
            accumulator->residency += residency;
        }
        return 0;
    });
    PerformancePowerAndFrequency reading;
    if (cpuEnergy) {
        reading.power.cpuWatts = *cpuEnergy / interval;
    }
    if (gpuEnergy) {
        reading.power.gpuWatts = *gpuEnergy / interval;
    }
    reading.frequency.eCoreMHz = efficiency.average();
    reading.frequency.pCoreMHz = performance.average();
    reading.frequency.gpuMHz = gpu.average();
    return reading;
}

} // namespace tarvello
