#pragma once

#include "performance/sampling/PerformanceHardwareReaders.h"
#include "performance/sampling/PerformanceProcessTargets.h"
#include "platform/linux/LinuxProcesses.h"
#include "platform/linux/LinuxSystemFileReader.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tarvello {

// The processes of /proc under `root`: one stat read per process per sample (CPU time from the
// clock ticks, threads, resident pages as the footprint), its io counters when readable, and a
// target built once per process lifetime from its executable and kernel name. This program's
// own process and identifiers below 1 are counted but never listed.
class LinuxProcessSampling final : public PerformanceProcessSampling {
public:
    LinuxProcessSampling(std::string root, std::int32_t ownProcessIdentifier);

    std::vector<std::int32_t> listProcessIdentifiers() override;
    Counts countProcessesAndThreads(const std::vector<std::int32_t>& identifiers) override;
    std::vector<PerformanceCounters::Process>
    sampleProcesses(platform::Date date, const std::vector<std::int32_t>& identifiers,
                    bool includeNetwork, bool includeGPU) override;
    void stopNetworkReader() override {}
    void clearCaches() override {
        targets_.clear();
        sampleStats_.clear();
    }

    std::uint64_t fileOpenCount() const { return files_.openCount(); }

private:
    std::vector<PerformanceProcessTargets::Target>
    resolveTargets(const std::vector<std::int32_t>& identifiers);
    PerformanceProcessTargets::Target makeTarget(std::int32_t pid);
    std::optional<std::string> kernelName(std::int32_t pid,
                                          const std::optional<std::string>& executablePath);

    platform::LinuxSystemFileReader files_;
    std::int32_t ownProcessIdentifier_;
    std::uint64_t ticksPerSecond_;
    std::uint64_t pageSize_;
    std::map<std::int32_t, PerformanceProcessTargets::Target> targets_;
    // What the count of the current sample read, for the process list of the same sample.
    std::map<std::int32_t, platform::LinuxProcessStat> sampleStats_;
};

} // namespace tarvello
