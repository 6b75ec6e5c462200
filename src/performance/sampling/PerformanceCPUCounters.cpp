#include "performance/sampling/PerformanceCPUCounters.h"

#include "platform/text/Trimming.h"
#include "platform/text/UTF8.h"

#include <cmath>

namespace tarvello::PerformanceCPUCounters {

namespace {

std::optional<std::string> clusterText(const std::optional<RegistryValue>& value) {
    if (!value) {
        return std::nullopt;
    }
    if (const auto* data = std::get_if<RegistryData>(&*value)) {
        std::string text(data->begin(), data->end());
        if (!platform::isValidUTF8(text)) {
            return std::nullopt;
        }
        return text;
    }
    if (const auto* text = std::get_if<std::string>(&*value)) {
        return *text;
    }
    return std::nullopt;
}

std::string trimmingNULs(std::string text) {
    auto first = text.find_first_not_of('\0');
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of('\0') - first + 1);
}

} // namespace

PerformanceCPUCoreKind registryCoreClusterKind(const std::optional<RegistryValue>& value) {
    auto text = clusterText(value);
    if (!text) {
        return PerformanceCPUCoreKind::unknown;
    }
    auto trimmed = trimmingNULs(platform::trimmingWhitespaceAndNewlines(*text));
    if (trimmed.empty()) {
        return PerformanceCPUCoreKind::unknown;
    }
    // Only the first letter decides, and no other letter upper-cases to P or E.
    switch (trimmed.front()) {
    case 'P':
    case 'p':
        return PerformanceCPUCoreKind::performance;
    case 'E':
    case 'e':
        return PerformanceCPUCoreKind::efficiency;
    default:
        return PerformanceCPUCoreKind::unknown;
    }
}

std::vector<PerformanceCPUCoreKind>
cpuCoreKindsFromPlatformDevices(std::int64_t coreCount,
                                const std::vector<PlatformDevice>& devices) {
    if (coreCount <= 0) {
        return {};
    }
    std::vector<PerformanceCPUCoreKind> kinds(static_cast<std::size_t>(coreCount),
                                              PerformanceCPUCoreKind::unknown);
    for (const auto& device : devices) {
        auto identifier = registryIntValue(device.logicalCPUID);
        if (identifier && *identifier >= 0 && *identifier < coreCount) {
            kinds[static_cast<std::size_t>(*identifier)] =
                registryCoreClusterKind(device.clusterType);
        }
    }
    return kinds;
}

std::optional<PerformanceCounters::LoadAverage>
loadAverageFromSamples(const std::vector<double>& samples) {
    if (samples.size() != 3) {
        return std::nullopt;
    }
    for (double sample : samples) {
        if (!std::isfinite(sample) || sample < 0) {
            return std::nullopt;
        }
    }
    return PerformanceCounters::LoadAverage{samples[0], samples[1], samples[2]};
}

std::optional<double> uptimeFromBootTime(std::optional<std::int64_t> bootTimeSeconds,
                                         platform::Date now) {
    if (!bootTimeSeconds || *bootTimeSeconds <= 0) {
        return std::nullopt;
    }
    double uptime = now.unixTime() - static_cast<double>(*bootTimeSeconds);
    if (!(uptime > 0)) {
        return std::nullopt;
    }
    return uptime;
}

} // namespace tarvello::PerformanceCPUCounters
