#include "performance/sampling/linux/LinuxProcessSampling.h"

#include "performance/sampling/PerformanceProcessGPUTimes.h"
#include "platform/core/DispatchQueue.h"
#include "platform/linux/LinuxMemoryInfo.h"
#include "platform/linux/LinuxProcesses.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <string_view>
#include <utility>

namespace tarvello {

namespace {

std::string_view baseName(std::string_view path) {
    auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The kernel keeps 15 bytes of a name.
constexpr std::size_t kernelNameLength = 15;

std::vector<std::int32_t> sortedDistinct(std::vector<std::int32_t> identifiers) {
    std::sort(identifiers.begin(), identifiers.end());
    identifiers.erase(std::unique(identifiers.begin(), identifiers.end()), identifiers.end());
    return identifiers;
}

} // namespace

LinuxProcessSampling::LinuxProcessSampling(std::string root, std::int32_t ownProcessIdentifier,
                                           LinuxProcessSamplingServices services)
    : files_(std::move(root)), ownProcessIdentifier_(ownProcessIdentifier),
      services_(std::move(services)), ticksPerSecond_(platform::processClockTicksPerSecond()),
      pageSize_(platform::memoryPageSize()) {
    files_.keepFolders();
}

std::vector<std::int32_t> LinuxProcessSampling::listProcessIdentifiers() {
    return platform::listProcessIdentifiers(files_);
}

PerformanceProcessSampling::Counts
LinuxProcessSampling::countProcessesAndThreads(const std::vector<std::int32_t>& identifiers) {
    auto distinct = sortedDistinct(identifiers);
    std::erase_if(distinct, [](std::int32_t pid) { return pid < 1; });
    Counts counts;
    counts.processCount = static_cast<std::int64_t>(distinct.size());
    sampleStats_.clear();
    sampleStats_.reserve(distinct.size());
    for (auto pid : distinct) {
        auto stat = platform::readProcessStat(files_, pid);
        if (!stat) {
            continue;
        }
        if (stat->threadCount >= 0) {
            counts.threadCount = counts.threadCount.value_or(0) + stat->threadCount;
        }
        sampleStats_.push_back({pid, std::move(*stat)});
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

void LinuxProcessSampling::stopNetworkReader() {
    if (services_.networkReader) {
        services_.networkReader->stop();
    }
}

void LinuxProcessSampling::clearCaches() {
    targets_.clear();
    sampleStats_.clear();
    graphicsDescriptors_.clear();
    files_.forgetKeptFolders([](const std::string&) { return true; });
    applicationMetadata_.clear();
    lastApplicationMetadataRefreshDate_.reset();
}

const LinuxProcessSamplingServices::ApplicationMetadataTable&
LinuxProcessSampling::refreshApplicationMetadataIfNeeded(platform::Date date) {
    bool due = !lastApplicationMetadataRefreshDate_ ||
               date.secondsSince(*lastApplicationMetadataRefreshDate_) >=
                   applicationMetadataRefreshInterval;
    if (!due) {
        return applicationMetadata_;
    }
    lastApplicationMetadataRefreshDate_ = date;
    LinuxProcessSamplingServices::ApplicationMetadataTable table;
    if (const auto& read = services_.readRunningApplicationMetadata) {
        // Nothing on the main thread waits for the sampling queue, so this hop cannot deadlock.
        if (platform::MainQueue::isMainThread()) {
            table = read();
        } else {
            platform::MainQueue::sync([&] { table = read(); });
        }
    }
    applicationMetadata_ = std::move(table);
    return applicationMetadata_;
}

PerformanceProcessTargets::Target LinuxProcessSampling::makeTarget(
    std::int32_t pid, const LinuxProcessSamplingServices::ApplicationMetadataTable& metadata) {
    auto found = metadata.find(pid);
    auto executable = platform::readExecutablePath(files_, pid);
    return PerformanceProcessTargets::makeTarget(
        pid, found == metadata.end() ? nullptr : &found->second, executable,
        kernelName(pid, executable), services_.bundleIdentifierAtPath);
}

std::vector<const LinuxProcessSampling::Target*>
LinuxProcessSampling::resolveTargets(platform::Date date,
                                     const std::vector<std::int32_t>& identifiers) {
    const auto& metadata = refreshApplicationMetadataIfNeeded(date);
    auto distinct = sortedDistinct(identifiers);
    std::vector<const Target*> targets;
    targets.reserve(distinct.size());
    for (auto pid : distinct) {
        if (pid < 1 || pid == ownProcessIdentifier_) {
            targets_.erase(pid);
            continue;
        }
        auto found = targets_.lower_bound(pid);
        if (found == targets_.end() || found->first != pid) {
            found = targets_.emplace_hint(found, pid, makeTarget(pid, metadata));
        }
        targets.push_back(&found->second);
    }
    forgetEndedProcesses(distinct);
    return targets;
}

void LinuxProcessSampling::forgetEndedProcesses(const std::vector<std::int32_t>& listed) {
    auto isListed = [&](std::int32_t pid) {
        return std::binary_search(listed.begin(), listed.end(), pid);
    };
    auto ended = [&](const auto& entry) { return !isListed(entry.first); };
    std::erase_if(targets_, ended);
    std::erase_if(graphicsDescriptors_, ended);
    files_.forgetKeptFolders([&](const std::string& folder) {
        std::int32_t pid = 0;
        auto name = std::string_view(folder).substr(folder.rfind('/') + 1);
        std::from_chars(name.data(), name.data() + name.size(), pid);
        return !isListed(pid);
    });
}

std::vector<platform::LinuxDRMClient>
LinuxProcessSampling::readGraphicsClients(platform::Date date, std::int32_t pid,
                                          std::uint64_t startTimeTicks) {
    auto& known = graphicsDescriptors_[pid];
    bool due = !known.listedAt || known.startTimeTicks != startTimeTicks ||
               std::abs(date.secondsSince(*known.listedAt)) >= graphicsDescriptorRelistInterval;
    auto relist = [&] {
        known = {startTimeTicks, date, platform::listGraphicsDescriptors(files_, pid)};
    };
    if (due) {
        relist();
    }
    if (known.descriptors.empty()) {
        return {};
    }
    if (auto clients = platform::readDRMClients(files_, pid, known.descriptors)) {
        return std::move(*clients);
    }
    // A descriptor closed or reused since the walk.
    if (!due) {
        relist();
    }
    return platform::readDRMClients(files_, pid, known.descriptors)
        .value_or(std::vector<platform::LinuxDRMClient>{});
}

// Each graphics client counts once, for the process that holds it first in the listing, named
// as its creator; its engines' busy time is its usage.
std::map<std::int32_t, std::uint64_t>
LinuxProcessSampling::readProcessGPUTimes(platform::Date date,
                                          const std::vector<SampledProcess>& processes) {
    std::vector<PerformanceProcessGPUTimes::UserClient> clients;
    std::set<std::pair<std::string, std::uint64_t>> seen;
    for (const auto& [target, stat] : processes) {
        for (const auto& client :
             readGraphicsClients(date, target->processIdentifier, stat.startTimeTicks)) {
            if (!seen.insert({client.device, client.clientIdentifier}).second) {
                continue;
            }
            clients.push_back(
                {"pid " + std::to_string(target->processIdentifier) + ", " + target->name,
                 nlohmann::json::array(
                     {{{"accumulatedGPUTime", static_cast<double>(client.engineNanoseconds)}}})});
        }
    }
    return PerformanceProcessGPUTimes::processGPUTimes(clients);
}

std::vector<PerformanceCounters::Process>
LinuxProcessSampling::sampleProcesses(platform::Date date,
                                      const std::vector<std::int32_t>& identifiers,
                                      bool includeNetwork, bool includeGPU) {
    std::vector<PerformanceCounters::Process> processes;
    // The count's readings serve this sample only; both lists keep their room for the next.
    auto& stats = sampleStats_;
    auto& sampled = sampledProcesses_;
    auto targets = resolveTargets(date, identifiers);
    if (targets.empty()) {
        stats.clear();
        return processes;
    }
    PerformanceProcessNetworkTable network;
    auto& reader = services_.networkReader;
    if (includeNetwork && reader) {
        reader->setWantsRunning(true);
        reader->startIfNeeded();
        network = reader->latestCountersByProcess();
    }
    // The count of this sample read most stat files already; both lists are in identifier order.
    sampled.reserve(targets.size());
    auto counted = stats.begin();
    for (const auto* target : targets) {
        auto pid = target->processIdentifier;
        while (counted != stats.end() && counted->processIdentifier < pid) {
            ++counted;
        }
        if (counted != stats.end() && counted->processIdentifier == pid) {
            sampled.push_back({target, std::move(counted->stat)});
        } else if (auto stat = platform::readProcessStat(files_, pid)) {
            sampled.push_back({target, std::move(*stat)}); // ended since the listing otherwise
        }
    }
    std::map<std::int32_t, std::uint64_t> gpuTimes;
    if (includeGPU) {
        gpuTimes = readProcessGPUTimes(date, sampled);
    }
    processes.reserve(sampled.size());
    for (const auto& [target, stat] : sampled) {
        auto& process = processes.emplace_back();
        process.processIdentifier = target->processIdentifier;
        process.name = target->name;
        process.kind = target->kind;
        process.bundleIdentifier = target->bundleIdentifier;
        process.bundlePath = target->bundlePath;
        process.executablePath = target->executablePath;
        auto ticks = static_cast<long double>(stat.userTicks) + stat.systemTicks;
        process.totalCPUTimeNanos =
            static_cast<std::uint64_t>(ticks * 1e9L / static_cast<long double>(ticksPerSecond_));
        process.memoryFootprintBytes =
            stat.residentPages > 0 ? static_cast<std::uint64_t>(stat.residentPages) * pageSize_ : 0;
        if (auto io = platform::readProcessIO(files_, target->processIdentifier)) {
            process.diskReadBytes = io->readBytes;
            process.diskWrittenBytes = io->writtenBytes;
        }
        if (auto gpu = gpuTimes.find(target->processIdentifier); gpu != gpuTimes.end()) {
            process.totalGPUTimeNanos = gpu->second;
        }
        if (auto counters = network.find(target->processIdentifier); counters != network.end()) {
            process.receivedBytes = counters->second.receivedBytes;
            process.sentBytes = counters->second.sentBytes;
        }
    }
    stats.clear();
    sampled.clear();
    return processes;
}

} // namespace tarvello
