#include "performance/sampling/PerformanceDiskCounters.h"

#include "platform/text/StringComparison.h"
#include "platform/text/Trimming.h"

#include <algorithm>

namespace tarvello::PerformanceDiskCounters {

namespace {

using DiskDevice = PerformanceCounters::DiskDevice;

struct DriverStatistics {
    std::uint64_t readBytes = 0;
    std::uint64_t writtenBytes = 0;
    std::uint64_t readOperations = 0;
    std::uint64_t writeOperations = 0;
};

std::optional<DriverStatistics> readStatistics(const RegistryDictionary& statistics) {
    static constexpr const char* keys[] = {"Bytes (Read)", "Bytes (Write)", "Operations (Read)",
                                           "Operations (Write)"};
    std::uint64_t values[4] = {};
    for (std::size_t index = 0; index < 4; ++index) {
        auto value = registryUInt64Value(registryDictionaryValue(statistics, keys[index]));
        if (!value) {
            return std::nullopt;
        }
        values[index] = *value;
    }
    return DriverStatistics{values[0], values[1], values[2], values[3]};
}

std::optional<std::string> trimmedText(const std::optional<std::string>& text) {
    if (!text) {
        return std::nullopt;
    }
    return platform::trimmingWhitespaceAndNewlines(*text);
}

bool isTrue(const std::optional<RegistryValue>& value) {
    const auto* flag = value ? std::get_if<bool>(&*value) : nullptr;
    return flag && *flag;
}

std::optional<DiskDevice> diskDevice(const BlockStorageDriver& driver) {
    if (!driver.statistics || !driver.registryEntryID) {
        return std::nullopt;
    }
    auto statistics = readStatistics(*driver.statistics);
    if (!statistics) {
        return std::nullopt;
    }
    auto identity = readDiskIdentity(driver);
    if (identity.location == PerformanceDiskLocation::virtual_) {
        return std::nullopt;
    }
    auto media = readWholeMedia(driver);
    if (!media) {
        return std::nullopt;
    }
    DiskDevice device;
    device.registryEntryID = *driver.registryEntryID;
    device.displayName = identity.productName
                             ? *identity.productName
                             : identity.vendorName.value_or(media->bsdName.value_or("Disk"));
    device.modelName = identity.productName;
    device.bsdName = media->bsdName;
    device.interconnect = identity.interconnect;
    device.location = identity.location;
    device.totalBytes = media->size;
    device.readBytes = statistics->readBytes;
    device.writtenBytes = statistics->writtenBytes;
    device.readOperations = statistics->readOperations;
    device.writeOperations = statistics->writeOperations;
    return device;
}

} // namespace

PerformanceDiskLocation classifyDiskLocation(const std::optional<std::string>& interconnect,
                                             const std::optional<std::string>& location) {
    auto bus = trimmedText(interconnect);
    auto place = trimmedText(location);
    if (bus == "Virtual Interface") {
        return PerformanceDiskLocation::virtual_;
    }
    if (!place) {
        return PerformanceDiskLocation::unknown;
    }
    if (*place == "File" || *place == "RAM") {
        return PerformanceDiskLocation::virtual_;
    }
    if (*place == "Internal") {
        return PerformanceDiskLocation::internalDrive;
    }
    if (*place == "External") {
        return PerformanceDiskLocation::externalDrive;
    }
    return PerformanceDiskLocation::unknown;
}

DiskIdentity readDiskIdentity(const BlockStorageDriver& driver) {
    DiskIdentity identity;
    if (!driver.parent || !driver.parent->conformsToBlockStorageDevice) {
        return identity;
    }
    const auto& protocol = driver.parent->protocolCharacteristics;
    const auto& device = driver.parent->deviceCharacteristics;
    identity.interconnect =
        registryStringValue(registryDictionaryValue(protocol, "Physical Interconnect"));
    auto place =
        registryStringValue(registryDictionaryValue(protocol, "Physical Interconnect Location"));
    identity.vendorName = registryStringValue(registryDictionaryValue(device, "Vendor Name"));
    identity.productName = registryStringValue(registryDictionaryValue(device, "Product Name"));
    identity.location = classifyDiskLocation(identity.interconnect, place);
    return identity;
}

std::optional<WholeMedia> readWholeMedia(const BlockStorageDriver& driver) {
    if (!driver.children) {
        return std::nullopt;
    }
    for (const auto& child : *driver.children) {
        if (child.conformsToMedia && isTrue(child.whole)) {
            return WholeMedia{registryStringValue(child.bsdName), registryUInt64Value(child.size)};
        }
    }
    return std::nullopt;
}

bool compareDiskDeviceCounters(const DiskDevice& a, const DiskDevice& b) {
    if (a.bsdName.has_value() != b.bsdName.has_value()) {
        return a.bsdName.has_value();
    }
    // Names that differ only in case compare the same and fall through, so that the order
    // stays a strict weak order.
    if (a.bsdName && *a.bsdName != *b.bsdName) {
        auto order = platform::localizedStandardCompare(*a.bsdName, *b.bsdName);
        if (order != 0) {
            return order < 0;
        }
    }
    auto order = platform::localizedCaseInsensitiveCompare(a.displayName, b.displayName);
    if (order != 0) {
        return order < 0;
    }
    return a.registryEntryID < b.registryEntryID;
}

std::optional<std::vector<DiskDevice>>
diskDevicesFromDrivers(const std::optional<std::vector<BlockStorageDriver>>& drivers) {
    if (!drivers) {
        return std::nullopt;
    }
    std::vector<DiskDevice> devices;
    for (const auto& driver : *drivers) {
        if (auto device = diskDevice(driver)) {
            devices.push_back(std::move(*device));
        }
    }
    std::stable_sort(devices.begin(), devices.end(), compareDiskDeviceCounters);
    return devices;
}

} // namespace tarvello::PerformanceDiskCounters
