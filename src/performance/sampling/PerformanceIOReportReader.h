#pragma once

#include "performance/sampling/PerformanceHardwareReaders.h"
#include "performance/sampling/RegistryValueConversions.h"
#include "platform/core/Date.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello {

// One channel of the frequency-and-energy reporting library: a simple integer counter, or the
// time spent in each of its states.
struct IOReportState {
    std::string name;
    std::int64_t residency = 0;
};
struct IOReportChannel {
    std::string group;
    std::string subgroup;
    std::string name;
    std::string unitLabel;
    std::int64_t value = 0;
    std::vector<IOReportState> states;
    // A counter that starts again from 0 after this value (0: never).
    std::int64_t wrapsAt = 0;
    // Readings of the moment rather than counters: a difference keeps the later reading.
    bool isInstantaneous = false;
};
// A channel list, and also a sample of one (cumulative values) or a difference of two samples.
using IOReportChannels = std::vector<IOReportChannel>;
using IOReportSubscription = std::int64_t;

// The library's 13 entry points; an empty one stands for a symbol the library lacks.
struct IOReportFunctions {
    std::function<std::optional<IOReportChannels>(std::string_view group)> copyChannelsInGroup;
    std::function<void(IOReportChannels& destination, const IOReportChannels& added)> mergeChannels;
    std::function<std::optional<IOReportSubscription>(const IOReportChannels& channels,
                                                      std::optional<IOReportChannels>& subscribed)>
        createSubscription;
    std::function<std::optional<IOReportChannels>(IOReportSubscription,
                                                  const IOReportChannels& channels)>
        createSamples;
    std::function<std::optional<IOReportChannels>(const IOReportChannels& earlier,
                                                  const IOReportChannels& later)>
        createSamplesDelta;
    std::function<void(const IOReportChannels& sample,
                       const std::function<std::int32_t(const IOReportChannel&)>& visit)>
        iterate;
    std::function<std::optional<std::string>(const IOReportChannel&)> channelGetSubGroup;
    std::function<std::optional<std::string>(const IOReportChannel&)> channelGetName;
    std::function<std::optional<std::string>(const IOReportChannel&)> channelGetUnitLabel;
    std::function<std::int64_t(const IOReportChannel&, std::int32_t)> simpleGetIntegerValue;
    std::function<std::int32_t(const IOReportChannel&)> stateGetCount;
    std::function<std::optional<std::string>(const IOReportChannel&, std::int32_t)>
        stateGetNameForIndex;
    std::function<std::int64_t(const IOReportChannel&, std::int32_t)> stateGetResidency;

    bool isComplete() const;
    // Plain readings of the records above: merging appends, a difference subtracts values and
    // residencies of channels matched by group, subgroup and name. Channel lists, subscriptions
    // and samples are left to the library.
    static IOReportFunctions overRecords();
};

// MHz of each performance state, indexed by state number.
struct IOReportFrequencyTables {
    std::vector<double> efficiencyCores;
    std::vector<double> performanceCores;
    std::vector<double> gpu;
};

// The power manager's voltage-state property: one entry per whole 8 bytes, its first 32-bit
// little-endian word; CPU tables hold 65,536,000 / word MHz (0 stays 0), the GPU's word / 1e6.
std::vector<double> voltageStateFrequencies(const RegistryData& property, bool isCPUTable);

// a + b and a - b modulo 2^64, as counters of the library wrap.
std::int64_t wrappingSum(std::int64_t a, std::int64_t b);
std::int64_t wrappingDifference(std::int64_t a, std::int64_t b);

// Energy in joules of a value in the unit the label names (nJ, uJ, µJ, mJ, else J).
double joules(std::int64_t value, std::string_view unitLabel);

// The platform side of the reader: the library (none when it cannot be loaded) and the
// frequency tables, each asked once per reader.
struct IOReportLibrary {
    std::function<std::optional<IOReportFunctions>()> load;
    std::function<IOReportFrequencyTables()> frequencyTables;
};

// Average CPU and GPU power and cluster frequencies over the interval since the previous reading.
class PerformanceIOReportReader final : public PerformanceIOReportReading {
public:
    explicit PerformanceIOReportReader(IOReportLibrary library);

    std::optional<PerformancePowerAndFrequency> readPowerAndFrequency() override;
    void resetBaseline() override;

private:
    void setUp();
    PerformancePowerAndFrequency walk(const IOReportChannels& difference, double interval) const;

    IOReportLibrary library_;
    bool didAttemptSetup_ = false;
    std::optional<IOReportFunctions> functions_;
    std::optional<IOReportSubscription> subscription_;
    std::optional<IOReportChannels> subscribedChannels_;
    std::optional<IOReportChannels> previousSample_;
    std::optional<platform::Date> previousSampleDate_;
    IOReportFrequencyTables tables_;
};

} // namespace tarvello
