#pragma once

#include "performance/sampling/PerformanceHardwareReaders.h"
#include "performance/sampling/PerformanceProcessTargets.h"
#include "performance/sampling/linux/PersistentNettopReader.h"
#include "platform/linux/LinuxDRMClients.h"
#include "platform/linux/LinuxProcesses.h"
#include "platform/linux/LinuxSystemFileReader.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvello {

// What /proc cannot tell of a process, handed in by the program; each missing one reads nothing.
struct LinuxProcessSamplingServices {
    using ApplicationMetadataTable =
        std::map<std::int32_t, PerformanceProcessTargets::ApplicationMetadata>;

    // The running applications of the workspace; always called on the main thread.
    std::function<ApplicationMetadataTable()> readRunningApplicationMetadata;
    PerformanceProcessTargets::BundleIdentifierReader bundleIdentifierAtPath;
    // Per-process network totals. Linux has no unprivileged source of them, so the program
    // passes none and received and sent bytes stay absent.
    std::shared_ptr<PersistentNettopReader> networkReader;
};

// The processes of /proc under `root`: one stat read per process per sample (CPU time from the
// clock ticks, threads, resident pages as the footprint), its io counters when readable, GPU
// time from the graphics clients of the processes that hold a graphics device, and a target
// built once per process lifetime from the workspace's metadata, its executable and kernel name.
// Each process's folder stays open while it runs. This program's own process and
// identifiers below 1 are counted but never listed.
class LinuxProcessSampling final : public PerformanceProcessSampling {
public:
    // The running applications are read again this long after the last reading.
    static constexpr double applicationMetadataRefreshInterval = 10;
    // A process's open files are walked for graphics devices when first seen and again this long
    // after, so a process that starts drawing later is found; between walks only the descriptors
    // found are read.
    static constexpr double graphicsDescriptorRelistInterval = 30;

    LinuxProcessSampling(std::string root, std::int32_t ownProcessIdentifier,
                         LinuxProcessSamplingServices services = {});

    std::vector<std::int32_t> listProcessIdentifiers() override;
    Counts countProcessesAndThreads(const std::vector<std::int32_t>& identifiers) override;
    std::vector<PerformanceCounters::Process>
    sampleProcesses(platform::Date date, const std::vector<std::int32_t>& identifiers,
                    bool includeNetwork, bool includeGPU) override;
    void stopNetworkReader() override;
    void clearCaches() override;

    std::uint64_t fileOpenCount() const { return files_.openCount(); }
    std::size_t keptFolderCount() const { return files_.keptFolderCount(); }

private:
    using Target = PerformanceProcessTargets::Target;
    // A listed process with what its stat file said, in identifier order.
    struct StatReading {
        std::int32_t processIdentifier = 0;
        platform::LinuxProcessStat stat;
    };
    struct SampledProcess {
        const Target* target = nullptr;
        platform::LinuxProcessStat stat;
    };

    // The targets of the listed processes in identifier order; they stay valid until the next
    // listing.
    std::vector<const Target*> resolveTargets(platform::Date date,
                                              const std::vector<std::int32_t>& identifiers);
    const LinuxProcessSamplingServices::ApplicationMetadataTable&
    refreshApplicationMetadataIfNeeded(platform::Date date);
    PerformanceProcessTargets::Target
    makeTarget(std::int32_t pid, const LinuxProcessSamplingServices::ApplicationMetadataTable&);
    std::optional<std::string> kernelName(std::int32_t pid,
                                          const std::optional<std::string>& executablePath);
    struct GraphicsDescriptors {
        std::uint64_t startTimeTicks = 0;
        std::optional<platform::Date> listedAt;
        std::vector<std::string> descriptors;
    };
    std::map<std::int32_t, std::uint64_t>
    readProcessGPUTimes(platform::Date date, const std::vector<SampledProcess>& processes);
    std::vector<platform::LinuxDRMClient> readGraphicsClients(platform::Date date, std::int32_t pid,
                                                              std::uint64_t startTimeTicks);
    // `listed` is sorted.
    void forgetEndedProcesses(const std::vector<std::int32_t>& listed);

    platform::LinuxSystemFileReader files_;
    std::int32_t ownProcessIdentifier_;
    LinuxProcessSamplingServices services_;
    std::uint64_t ticksPerSecond_;
    std::uint64_t pageSize_;
    std::map<std::int32_t, Target> targets_;
    LinuxProcessSamplingServices::ApplicationMetadataTable applicationMetadata_;
    std::optional<platform::Date> lastApplicationMetadataRefreshDate_; // none: the distant past
    // What the count of the current sample read, for the process list of the same sample; in
    // identifier order.
    std::vector<StatReading> sampleStats_;
    std::vector<SampledProcess> sampledProcesses_;
    std::map<std::int32_t, GraphicsDescriptors> graphicsDescriptors_;
};

} // namespace tarvello
