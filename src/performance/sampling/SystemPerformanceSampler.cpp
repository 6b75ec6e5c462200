#include "performance/sampling/SystemPerformanceSampler.h"

namespace tarvello {

namespace {

using Options = PerformanceSamplingOptions;

} // namespace

SystemPerformanceSampler::SystemPerformanceSampler(
    std::shared_ptr<PerformanceSystemSources> sources)
    : sources_(std::move(sources)), processSampling_(sources_->makeProcessSampling()) {}

SystemPerformanceSampler::~SystemPerformanceSampler() {
    // The per-process network reader's helper process must end before anything else goes.
    processSampling_->stopNetworkReader();
}

std::shared_ptr<SystemPerformanceSampler> SystemPerformanceSampler::makeForThisMachine() {
    return std::make_shared<SystemPerformanceSampler>(makeMachinePerformanceSources());
}

std::optional<PerformanceCounters> SystemPerformanceSampler::sample(platform::Date date,
                                                                    Options options) {
    PerformanceCounters counters;
    sources_->beginSample();
    auto cpu = sources_->readCPUTicks();
    if (!cpu) {
        return std::nullopt;
    }
    auto memory = sources_->readMemory(options.contains(Options::swapAndPressure));
    if (!memory) {
        return std::nullopt;
    }
    auto network = sources_->readNetworkTotals();
    if (!network) {
        return std::nullopt;
    }
    counters.cpu = *cpu;
    counters.memory = *memory;
    counters.network = *network;
    if (options.contains(Options::perCoreCPU)) {
        counters.cpuCores = sources_->readCPUCoreTicks();
    }

    bool wantsProcessList = options.wantsProcessList();
    std::vector<std::int32_t> identifiers;
    if (wantsProcessList || options.contains(Options::processCounts)) {
        identifiers = processSampling_->listProcessIdentifiers();
    }
    if (options.contains(Options::processCounts)) {
        auto counts = processSampling_->countProcessesAndThreads(identifiers);
        counters.processCount = counts.processCount;
        counters.threadCount = counts.threadCount;
    }

    std::optional<PerformancePowerAndFrequency> powerAndFrequency;
    if (options.contains(Options::frequencyAndPower)) {
        if (!ioReportReader_) {
            ioReportReader_ = sources_->makeIOReportReader();
        }
        powerAndFrequency = ioReportReader_->readPowerAndFrequency();
    }

    if (options.contains(Options::diskDevices)) {
        auto devices = sources_->readDiskDevices();
        counters.diskSamplingState = devices ? PerformanceDiskSamplingState::available
                                             : PerformanceDiskSamplingState::unavailable;
        counters.diskDevices = devices.value_or(std::vector<PerformanceCounters::DiskDevice>{});
    }

    counters.timestamp = date;
    counters.cpuCoreKinds = coreKinds(counters.cpuCores.size());

    if (options.contains(Options::gpu)) {
        counters.gpu = sources_->readGPUStatistics();
    }
    if (options.contains(Options::loadAverage)) {
        counters.loadAverage = sources_->readLoadAverage();
    }
    if (options.contains(Options::uptime)) {
        counters.uptimeSeconds = sources_->readUptime();
    }
    if (options.contains(Options::volumes)) {
        counters.volumes = sources_->readVolumes();
    }
    if (options.contains(Options::thermal)) {
        if (!fanReader_) {
            fanReader_ = sources_->makeFanReader();
        }
        counters.fans = fanReader_->readFans();
    }
    counters.battery = battery(date);
    if (options.contains(Options::bluetoothBatteries)) {
        if (!bluetoothBatteryReader_) {
            bluetoothBatteryReader_ = sources_->makeBluetoothDeviceReader();
        }
        counters.bluetoothDevices = bluetoothBatteryReader_->readBluetoothDevices();
    }
    if (options.contains(Options::networkInterface)) {
        counters.networkInterface = sources_->readNetworkInterface();
    }
    if (powerAndFrequency) {
        counters.power = powerAndFrequency->power;
        counters.frequency = powerAndFrequency->frequency;
    }
    if (options.contains(Options::thermal)) {
        if (!temperatureSensorReader_) {
            temperatureSensorReader_ = sources_->makeTemperatureSensorReader();
        }
        counters.temperatureSensors = temperatureSensorReader_->readSensors();
    }
    if (wantsProcessList) {
        counters.processes = processSampling_->sampleProcesses(
            date, identifiers, options.contains(Options::processNetwork),
            options.contains(Options::processGPU));
    }
    return counters;
}

void SystemPerformanceSampler::updateActiveOptions(Options options) {
    if (!options.contains(Options::processNetwork)) {
        processSampling_->stopNetworkReader();
    }
    if (!options.contains(Options::frequencyAndPower)) {
        ioReportReader_.reset();
    }
    if (!options.contains(Options::thermal)) {
        temperatureSensorReader_.reset();
        fanReader_.reset();
    }
    if (!options.contains(Options::bluetoothBatteries)) {
        bluetoothBatteryReader_.reset();
    }
    if (!options.wantsProcessList()) {
        processSampling_->clearCaches();
    }
}

void SystemPerformanceSampler::resetIOReportBaseline() {
    if (ioReportReader_) {
        ioReportReader_->resetBaseline();
    }
}

std::vector<PerformanceCPUCoreKind> SystemPerformanceSampler::coreKinds(std::size_t coreCount) {
    if (coreCount == 0) {
        return {};
    }
    if (cachedCPUCoreKinds_.size() != coreCount) {
        cachedCPUCoreKinds_ = sources_->readCPUCoreKinds(static_cast<std::int64_t>(coreCount));
    }
    return cachedCPUCoreKinds_;
}

std::optional<PerformanceCounters::Battery> SystemPerformanceSampler::battery(platform::Date date) {
    if (!hasInternalBattery_) {
        hasInternalBattery_ = sources_->isBatteryInstalled();
    }
    if (!*hasInternalBattery_) {
        return std::nullopt;
    }
    // A clock set back counts as due, so a stale reading never outlives the change.
    bool due = !lastBatteryRefreshDate_ ||
               date.secondsSince(*lastBatteryRefreshDate_) >= batteryRefreshInterval ||
               date < *lastBatteryRefreshDate_;
    if (due) {
        lastBatteryRefreshDate_ = date;
        if (auto reading = sources_->readBattery()) {
            cachedBattery_ = std::move(reading);
        }
    }
    return cachedBattery_;
}

} // namespace tarvello
