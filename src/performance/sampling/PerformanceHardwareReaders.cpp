#include "performance/sampling/PerformanceHardwareReaders.h"

namespace tarvello {

namespace {

class UnavailableFanReader final : public PerformanceFanReading {
public:
    std::vector<PerformanceCounters::Fan> readFans() override { return {}; }
};

class UnavailableTemperatureSensorReader final : public PerformanceTemperatureSensorReading {
public:
    std::vector<PerformanceCounters::TemperatureSensor> readSensors() override { return {}; }
};

class UnavailableIOReportReader final : public PerformanceIOReportReading {
public:
    std::optional<PerformancePowerAndFrequency> readPowerAndFrequency() override {
        return std::nullopt;
    }
    void resetBaseline() override {}
};

class UnavailableBluetoothDeviceReader final : public PerformanceBluetoothDeviceReading {
public:
    std::vector<PerformanceCounters::BluetoothDevice> readBluetoothDevices() override { return {}; }
};

class UnavailableProcessSampling final : public PerformanceProcessSampling {
public:
    std::vector<std::int32_t> listProcessIdentifiers() override { return {}; }
    Counts countProcessesAndThreads(const std::vector<std::int32_t>&) override { return {}; }
    std::vector<PerformanceCounters::Process>
    sampleProcesses(platform::Date, const std::vector<std::int32_t>&, bool, bool) override {
        return {};
    }
    void stopNetworkReader() override {}
    void clearCaches() override {}
};

} // namespace

std::unique_ptr<PerformanceFanReading> makeUnavailableFanReader() {
    return std::make_unique<UnavailableFanReader>();
}

std::unique_ptr<PerformanceTemperatureSensorReading> makeUnavailableTemperatureSensorReader() {
    return std::make_unique<UnavailableTemperatureSensorReader>();
}

std::unique_ptr<PerformanceIOReportReading> makeUnavailableIOReportReader() {
    return std::make_unique<UnavailableIOReportReader>();
}

std::unique_ptr<PerformanceBluetoothDeviceReading> makeUnavailableBluetoothDeviceReader() {
    return std::make_unique<UnavailableBluetoothDeviceReader>();
}

std::unique_ptr<PerformanceProcessSampling> makeUnavailableProcessSampling() {
    return std::make_unique<UnavailableProcessSampling>();
}

} // namespace tarvello
