#include "performance/sampling/PerformanceDemoFixtures.h"

#include "runtime/DemoReferenceDate.h"

#include <algorithm>
#include <memory>

namespace tarvello {

namespace {

constexpr std::uint64_t mebibyte = 1024 * 1024;

std::vector<PerformanceDiskDeviceSnapshot> demoDiskDevices(std::uint64_t i, double k) {
    std::uint64_t readExternal = 17'000'000 + 120'000 * i;
    std::uint64_t writtenExternal = 10'000'000 + 110'000 * i;
    std::uint64_t a = 2 * readExternal / 3;
    std::uint64_t b = 3 * writtenExternal / 5;
    auto location = [](bool internal) {
        return internal ? PerformanceDiskLocation::internalDrive
                        : PerformanceDiskLocation::externalDrive;
    };
    auto device = [&](std::uint64_t id, const char* name, const char* bsd, const char* interconnect,
                      bool internal, std::uint64_t total, std::uint64_t read,
                      std::uint64_t written) {
        PerformanceDiskDeviceSnapshot disk;
        disk.registryEntryID = id;
        disk.displayName = name;
        disk.modelName = name;
        disk.bsdName = bsd;
        disk.interconnect = interconnect;
        disk.location = location(internal);
        disk.totalBytes = total;
        disk.readBytes = read;
        disk.writtenBytes = written;
        return disk;
    };
    auto internal = device(256, "APPLE SSD AP0512Z", "disk0", "Apple Fabric", true, 549755813888,
                           65'000'000 + 500'000 * i, 24'000'000 + 300'000 * i);
    internal.readBytesPerSecond = 330'000 + 8'000 * k;
    internal.writtenBytesPerSecond = 180'000 + 5'000 * k;
    internal.readOperationsPerSecond = 34 + 0.7 * k;
    internal.writeOperationsPerSecond = 15 + 0.6 * k;

    auto crucial = device(512, "Crucial MX500", "disk4", "USB", false, 1073741824000, a, b);
    crucial.readBytesPerSecond = 56'000 + 2'000 * k;
    crucial.writtenBytesPerSecond = 42'000 + 1'200 * k;
    crucial.readOperationsPerSecond = 7 + 0.2 * k;
    crucial.writeOperationsPerSecond = 4 + 0.2 * k;

    auto backup = device(768, "Backup SSD", "disk6", "USB", false, 2147483648000, readExternal - a,
                         writtenExternal - b);
    backup.readBytesPerSecond = 24'000 + 1'000 * k;
    backup.writtenBytesPerSecond = 28'000 + 800 * k;
    backup.readOperationsPerSecond = 4 + 0.1 * k;
    backup.writeOperationsPerSecond = 3 + 0.2 * k;
    return {internal, crucial, backup};
}

void fillCPUAndGPU(PerformanceSnapshot& s, double k) {
    using Kind = PerformanceCPUCoreKind;
    s.cpuUsagePercent = 24 + 1.7 * k;
    s.cpuCoreUsagePercents = {31, 28, 23, 19, 14, 11, 9, 7};
    s.cpuCoreKinds = {Kind::performance, Kind::performance, Kind::performance, Kind::performance,
                      Kind::efficiency,  Kind::efficiency,  Kind::efficiency,  Kind::efficiency};
    s.cpuPerformanceCoreUsagePercent = 25;
    s.cpuEfficiencyCoreUsagePercent = 10;
    s.cpuUserUsagePercent = 18;
    s.cpuSystemUsagePercent = 9;
    s.cpuIdleUsagePercent = 73;
    double g = 12 + 1.1 * k;
    s.gpuUsagePercent = g;
    s.gpuRendererUsagePercent = 0.62 * g;
    s.gpuTilerUsagePercent = 0.38 * g;
    s.gpuMemoryUsedBytes = 1288490188;
    s.gpuMemoryAllocatedBytes = 3221225472;
    s.gpuCoreCount = 10;
    s.gpuDeviceCount = 1;
}

void fillMemoryAndNetwork(PerformanceSnapshot& s, std::uint64_t i, double k) {
    s.memoryUsedBytes = 10093173145;
    s.memoryTotalBytes = 25769803776;
    s.memoryAppBytes = 5153960755;
    s.memoryWiredBytes = 1825361100;
    s.memoryCompressedBytes = 858993459;
    s.memoryCachedBytes = 3328599654;
    s.memoryFreeBytes = 15676630630;
    s.memorySwapUsedBytes = 134217728;
    s.memorySwapTotalBytes = 2147483648;
    s.memoryPressureLevel = PerformanceMemoryPressureLevel::normal;
    s.receivedBytes = 1'280'000 + 18'000 * i;
    s.sentBytes = 430'000 + 7'000 * i;
    s.receivedBytesPerSecond = 185'000 + 8'500 * k;
    s.sentBytesPerSecond = 42'000 + 2'200 * k;
    s.receivedPacketsPerSecond = 220 + k;
    s.sentPacketsPerSecond = 88 + k;
    s.networkInterface = PerformanceNetworkInterfaceSnapshot{"Wi-Fi", "192.0.2.24", false};
}

void fillDisks(PerformanceSnapshot& s, std::uint64_t i, double k) {
    s.diskReadBytes = 82'000'000 + 620'000 * i;
    s.diskWrittenBytes = 34'000'000 + 410'000 * i;
    s.diskReadBytesPerSecond = 410'000 + 11'000 * k;
    s.diskWrittenBytesPerSecond = 250'000 + 7'000 * k;
    s.diskReadOperationsPerSecond = 45 + k;
    s.diskWriteOperationsPerSecond = 22 + k;
    s.diskDevices = demoDiskDevices(i, k);
    s.diskSamplingState = PerformanceDiskSamplingState::available;
    s.volumes = {{"Macintosh HD", 549755813888, 307090161664, true},
                 {"External SSD", 1073741824000, 687194767360, false}};
}

void fillSystem(PerformanceSnapshot& s) {
    s.processCount = 164;
    s.threadCount = 1284;
    s.loadAverage = PerformanceLoadAverageSnapshot{2.18, 2.05, 1.92};
    s.uptimeSeconds = 15720;
    s.fans = {{1, 1240, 1000, 5400}};
    PerformanceBatterySnapshot battery;
    battery.percentage = 82;
    battery.isCharging = true;
    battery.isConnectedToPower = true;
    battery.isFullyCharged = false;
    battery.cycleCount = 42;
    battery.powerWatts = 8.4;
    battery.adapterWatts = 70;
    battery.voltage = 12.1;
    battery.temperatureCelsius = 32.5;
    battery.timeToFullMinutes = 52;
    battery.condition = "Normal";
    s.battery = battery;
    s.bluetoothDevices = {{"Magic Keyboard", 78}, {"Magic Trackpad", 64}};
    s.cpuPowerWatts = 7.8;
    s.gpuPowerWatts = 3.1;
    s.cpuPerformanceCoreFrequencyMHz = 3220;
    s.cpuEfficiencyCoreFrequencyMHz = 2120;
    s.gpuFrequencyMHz = 910;
}

void fillTemperatures(PerformanceSnapshot& s) {
    s.cpuTemperatureCelsius = 48.2;
    s.gpuTemperatureCelsius = 43.7;
    s.diskTemperatureCelsius = 36.1;
    s.temperatureSensorCount = 4;
    s.maximumTemperatureCelsius = 48.2;
    s.averageTemperatureCelsius = 41.5;
    s.temperatureSensors = {{"demo.cpu", "CPU Proximity", "CPU", 48.2},
                            {"demo.gpu", "GPU Proximity", "GPU", 43.7},
                            {"demo.storage", "Storage", "Storage", 36.1}};
}

PerformanceProcessSnapshot demoProcess(std::int32_t identifier, const char* name,
                                       const char* bundleIdentifier, const std::string& bundlePath,
                                       double cpu, double gpu, std::uint64_t memory) {
    PerformanceProcessSnapshot process;
    process.processIdentifier = identifier;
    process.name = name;
    process.kind = PerformanceProcessKind::application;
    process.bundleIdentifier = bundleIdentifier;
    process.bundlePath = bundlePath;
    process.executablePath = bundlePath + "/Contents/MacOS/" + name;
    process.cpuUsagePercent = cpu;
    process.gpuUsagePercent = gpu;
    process.memoryFootprintBytes = memory;
    process.receivedBytes = 12 * mebibyte;
    process.sentBytes = 4 * mebibyte;
    process.receivedBytesPerSecond = 24'000;
    process.sentBytesPerSecond = 8'000;
    process.diskReadBytes = 82 * mebibyte;
    process.diskWrittenBytes = 18 * mebibyte;
    process.diskReadBytesPerSecond = 18'000;
    process.diskWrittenBytesPerSecond = 7'500;
    return process;
}

} // namespace

std::vector<PerformanceSnapshot> makeDemoPerformanceSnapshots(std::int64_t count) {
    return makeDemoPerformanceSnapshots(count, initDemoReferenceDate());
}

std::vector<PerformanceSnapshot> makeDemoPerformanceSnapshots(std::int64_t count,
                                                              platform::Date reference) {
    std::int64_t lastIndex = std::clamp<std::int64_t>(count, 1, 120) - 1;
    std::vector<PerformanceSnapshot> snapshots;
    snapshots.reserve(static_cast<std::size_t>(lastIndex + 1));
    for (std::int64_t index = 0; index <= lastIndex; ++index) {
        snapshots.push_back(makeDemoPerformanceSnapshot(index, lastIndex, reference));
    }
    return snapshots;
}

PerformanceSnapshot makeDemoPerformanceSnapshot(std::int64_t index, std::int64_t lastIndex) {
    return makeDemoPerformanceSnapshot(index, lastIndex, initDemoReferenceDate());
}

PerformanceSnapshot makeDemoPerformanceSnapshot(std::int64_t index, std::int64_t lastIndex,
                                                platform::Date reference) {
    // Indices come from the history builder (0...119); a stray negative one counts as 0.
    auto i = static_cast<std::uint64_t>(std::max<std::int64_t>(index, 0));
    double k = static_cast<double>(i % 12);
    PerformanceSnapshot snapshot;
    snapshot.timestamp = reference.addingSeconds(3.0 * static_cast<double>(index - lastIndex));
    fillCPUAndGPU(snapshot, k);
    fillMemoryAndNetwork(snapshot, i, k);
    fillDisks(snapshot, i, k);
    fillSystem(snapshot);
    fillTemperatures(snapshot);
    snapshot.processes = makeDemoProcesses();
    return snapshot;
}

std::vector<PerformanceProcessSnapshot> makeDemoProcesses() {
    return {
        demoProcess(4101, "Safari", "com.apple.Safari", "/Applications/Safari.app", 8.2, 4.1,
                    1288490188),
        demoProcess(4102, "Notes", "com.apple.Notes", "/System/Applications/Notes.app", 3.4, 0.8,
                    536870912),
        demoProcess(4103, "Calendar", "com.apple.iCal", "/System/Applications/Calendar.app", 2.1,
                    0.2, 322122547),
        demoProcess(4104, "Finder", "com.apple.finder", "/System/Library/CoreServices/Finder.app",
                    1.2, 0.4, 429496729),
    };
}

} // namespace tarvello
