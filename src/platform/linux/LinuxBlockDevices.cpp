#include "platform/linux/LinuxBlockDevices.h"

#include "platform/fs/FileStatus.h"
#include "platform/fs/FolderListing.h"
#include "platform/linux/LinuxSystemFiles.h"

#include <filesystem>
#include <sys/sysmacros.h>

namespace tarvello::platform {

namespace {

// The link /sys/block/<disk> names the disk's place in the device tree.
std::string deviceTreePath(const std::string& blockEntry) {
    std::error_code error;
    auto target = std::filesystem::read_symlink(blockEntry, error);
    return error ? std::string() : target.string();
}

LinuxBlockDeviceBus busFromDeviceTreePath(const std::string& path, bool hasDevice) {
    // USB disks show the SCSI layer too, so USB is looked for first.
    static const std::pair<const char*, LinuxBlockDeviceBus> markers[] = {
        {"/usb", LinuxBlockDeviceBus::usb}, {"/nvme", LinuxBlockDeviceBus::nvme},
        {"/ata", LinuxBlockDeviceBus::ata}, {"/virtio", LinuxBlockDeviceBus::virtio},
        {"/mmc", LinuxBlockDeviceBus::mmc},
    };
    for (const auto& [marker, bus] : markers) {
        if (path.find(marker) != std::string::npos) {
            return bus;
        }
    }
    return hasDevice && path.find("/host") != std::string::npos ? LinuxBlockDeviceBus::scsi
                                                                : LinuxBlockDeviceBus::unknown;
}

std::optional<LinuxBlockDeviceStatistics> readStatistics(const std::string& path) {
    auto text = readSystemFile(path);
    if (!text) {
        return std::nullopt;
    }
    auto words = splitWords(*text);
    if (words.size() < 7) {
        return std::nullopt;
    }
    auto readOperations = parseUnsigned(words[0]);
    auto readSectors = parseUnsigned(words[2]);
    auto writeOperations = parseUnsigned(words[4]);
    auto writeSectors = parseUnsigned(words[6]);
    if (!readOperations || !readSectors || !writeOperations || !writeSectors) {
        return std::nullopt;
    }
    return LinuxBlockDeviceStatistics{*readOperations, *readSectors, *writeOperations,
                                      *writeSectors};
}

std::optional<std::uint64_t> readDeviceNumber(const std::string& path) {
    auto text = readSystemText(path);
    if (!text) {
        return std::nullopt;
    }
    auto colon = text->find(':');
    auto major = parseUnsigned(std::string_view(*text).substr(0, colon));
    auto minor = colon == std::string::npos
                     ? std::nullopt
                     : parseUnsigned(std::string_view(*text).substr(colon + 1));
    if (!major || !minor || *major > UINT32_MAX || *minor > UINT32_MAX) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(
        makedev(static_cast<unsigned>(*major), static_cast<unsigned>(*minor)));
}

std::optional<std::string> readNonEmptyText(const std::string& path) {
    auto text = readSystemText(path);
    if (!text || text->empty()) {
        return std::nullopt;
    }
    return text;
}

LinuxBlockDevice readBlockDevice(const std::string& root, const FolderEntry& entry) {
    LinuxBlockDevice device;
    device.name = entry.name;
    auto treePath = deviceTreePath(entry.path);
    device.isVirtual = treePath.find("/devices/virtual/") != std::string::npos ||
                       isDirectory(systemPath(root, "/sys/devices/virtual/block/" + entry.name));
    device.deviceNumber = readDeviceNumber(entry.path + "/dev");
    device.statistics = readStatistics(entry.path + "/stat");
    device.sizeSectors = readSystemUnsigned(entry.path + "/size");
    device.hasDevice = fileExists(entry.path + "/device");
    device.bus = busFromDeviceTreePath(treePath, device.hasDevice);
    if (device.hasDevice) {
        device.model = readNonEmptyText(entry.path + "/device/model");
        device.vendor = readNonEmptyText(entry.path + "/device/vendor");
    }
    if (auto removable = readSystemUnsigned(entry.path + "/removable")) {
        device.removable = *removable != 0;
    }
    return device;
}

} // namespace

std::optional<std::vector<LinuxBlockDevice>> readBlockDevices(const std::string& root) {
    auto entries = contentsOfFolder(systemPath(root, "/sys/block"));
    if (!entries) {
        return std::nullopt;
    }
    std::vector<LinuxBlockDevice> devices;
    for (const auto& entry : *entries) {
        devices.push_back(readBlockDevice(root, entry));
    }
    return devices;
}

} // namespace tarvello::platform
