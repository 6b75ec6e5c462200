#include "performance/sampling/linux/LinuxProcessSampling.h"

#include "platform/linux/LinuxMemoryInfo.h"
#include "platform/linux/LinuxProcesses.h"

#include <set>
#include <utility>

namespace tarvello {

namespace {

std::string_view baseName(std::string_view path) {
    auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The kernel keeps 15 bytes of a name.
constexpr std::size_t kernelNameLength = 15;

} // namespace

LinuxProcessSampling::LinuxProcessSampling(std::string root, std::int32_t ownProcessIdentifier)
    : files_(std::move(root)), ownProcessIdentifier_(ownProcessIdentifier),
      ticksPerSecond_(platform::processClockTicksPerSecond()),
      pageSize_(platform::memoryPageSize()) {}

std::vector<std::int32_t> LinuxProcessSampling::listProcessIdentifiers() {
    return platform::listProcessIdentifiers(files_);
}

PerformanceProcessSampling::Counts
LinuxProcessSampling::countProcessesAndThreads(const std::vector<std::int32_t>& identifiers) {
    std::set<std::int32_t> distinct;
    for (auto pid : identifiers) {
        if (pid > 0) {
            distinct.insert(pid);
        }
    }
    Counts counts;
    counts.processCount = static_cast<std::int64_t>(distinct.size());
    sampleStats_.clear();
    for (auto pid : distinct) {
        auto stat = platform::readProcessStat(files_, pid);
        if (!stat) {
            continue;
        }
        if (stat->threadCount >= 0) {
            counts.threadCount = counts.threadCount.value_or(0) + stat->threadCount;
        }
        sampleStats_.emplace(pid, std::move(*stat));
    }
    return counts;
}

// A name cut to 15 bytes is completed from the executable's or the first argument's file name
// when that begins with it.
std::optional<std::string>
LinuxProcessSampling::kernelName(std::int32_t pid,
                                 const std::optional<std::string>& executablePath) {
    auto stat = platform::readProcessStat(files_, pid);
    if (!stat || stat->name.empty()) {
        return std::nullopt;
    }
    if (stat->name.size() == kernelNameLength) {
        auto argument = platform::readFirstArgument(files_, pid);
        using Path = const std::optional<std::string>*;
        for (Path path : {Path(&executablePath), Path(&argument)}) {
            if (*path) {
                auto name = baseName(**path);
                if (name.size() > kernelNameLength && name.starts_with(stat->name)) {
                    return std::string(name);
                }
            }
        }
    }
    return stat->name;
}

PerformanceProcessTargets::Target LinuxProcessSampling::makeTarget(std::int32_t pid) {
    auto executable = platform::readExecutablePath(files_, pid);
    return PerformanceProcessTargets::makeTarget(pid, nullptr, executable,
                                                 kernelName(pid, executable), nullptr);
}

std::vector<PerformanceProcessTargets::Target>
LinuxProcessSampling::resolveTargets(const std::vector<std::int32_t>& identifiers) {
    std::set<std::int32_t> distinct(identifiers.begin(), identifiers.end());
    std::vector<PerformanceProcessTargets::Target> targets;
    for (auto pid : distinct) {
        if (pid < 1 || pid == ownProcessIdentifier_) {
            targets_.erase(pid);
            continue;
        }
        auto found = targets_.find(pid);
        if (found == targets_.end()) {
            found = targets_.emplace(pid, makeTarget(pid)).first;
        }
        targets.push_back(found->second);
    }
    std::erase_if(targets_, [&](const auto& entry) { return !distinct.contains(entry.first); });
    return targets;
}

std::vector<PerformanceCounters::Process>
LinuxProcessSampling::sampleProcesses(platform::Date, const std::vector<std::int32_t>& identifiers,
                                      bool, bool) {
    std::vector<PerformanceCounters::Process> processes;
    auto stats = std::exchange(sampleStats_, {});
    for (const auto& target : resolveTargets(identifiers)) {
        // The count of this sample read the same file already.
        auto counted = stats.find(target.processIdentifier);
        auto stat = counted != stats.end()
                        ? std::optional(counted->second)
                        : platform::readProcessStat(files_, target.processIdentifier);
        if (!stat) {
            continue; // ended since the listing
        }
        PerformanceCounters::Process process;
        process.processIdentifier = target.processIdentifier;
        process.name = target.name;
        process.kind = target.kind;
        process.bundleIdentifier = target.bundleIdentifier;
        process.bundlePath = target.bundlePath;
        process.executablePath = target.executablePath;
        auto ticks = static_cast<long double>(stat->userTicks) + stat->systemTicks;
        process.totalCPUTimeNanos =
            static_cast<std::uint64_t>(ticks * 1e9L / static_cast<long double>(ticksPerSecond_));
        process.memoryFootprintBytes =
            stat->residentPages > 0 ? static_cast<std::uint64_t>(stat->residentPages) * pageSize_
                                    : 0;
        if (auto io = platform::readProcessIO(files_, target.processIdentifier)) {
            process.diskReadBytes = io->readBytes;
            process.diskWrittenBytes = io->writtenBytes;
        }
        processes.push_back(std::move(process));
    }
    return processes;
}

} // namespace tarvello
