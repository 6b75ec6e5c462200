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

std::optional<LinuxBlockDeviceStatistics> parseStatistics(const std::optional<std::string>& text) {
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

std::optional<std::uint64_t> parseDeviceNumber(const std::optional<std::string>& text) {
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

std::optional<std::string> nonEmpty(std::optional<std::string> text) {
    if (!text || text->empty()) {
        return std::nullopt;
    }
    return text;
}

// Loop, RAM, compressed-RAM and mapper disks by name, so that not even their place in the
// device tree needs reading.
bool hasVirtualDiskName(std::string_view name) {
    for (std::string_view prefix : {"loop", "ram", "zram", "dm-"}) {
        if (name.starts_with(prefix)) {
            return true;
        }
    }
    return false;
}

// What lives as long as the disk (its number, model, vendor and whether it is removable) is
// read once; the counters and the size (media change) on every call.
LinuxBlockDevice readBlockDevice(LinuxSystemFileReader& files, const FolderEntry& entry) {
    LinuxBlockDevice device;
    device.name = entry.name;
    device.isVirtual = hasVirtualDiskName(entry.name);
    std::string treePath;
    if (!device.isVirtual) {
        treePath = deviceTreePath(entry.path);
        device.isVirtual = treePath.find("/devices/virtual/") != std::string::npos ||
                           isDirectory(files.path("/sys/devices/virtual/block/" + entry.name));
    }
    if (device.isVirtual) {
        return device;
    }
    auto unchanging = [&](const std::string& name) {
        return files.readUnchanging(entry.path, entry.path + "/" + name);
    };
    device.deviceNumber = parseDeviceNumber(unchanging("dev"));
    device.statistics = parseStatistics(files.read(entry.path + "/stat"));
    device.sizeSectors = files.readUnsigned(entry.path + "/size");
    device.hasDevice = fileExists(entry.path + "/device");
    device.bus = busFromDeviceTreePath(treePath, device.hasDevice);
    if (device.hasDevice) {
        device.model = nonEmpty(unchanging("device/model"));
        device.vendor = nonEmpty(unchanging("device/vendor"));
    }
    if (auto removable = unchanging("removable"); removable && parseUnsigned(*removable)) {
        device.removable = *parseUnsigned(*removable) != 0;
    }
    return device;
}

} // namespace

std::optional<std::vector<LinuxBlockDevice>> readBlockDevices(const std::string& root) {
    LinuxSystemFileReader files(root);
    return readBlockDevices(files);
}

std::optional<std::vector<LinuxBlockDevice>> readBlockDevices(LinuxSystemFileReader& files) {
    auto folder = files.path("/sys/block");
    auto entries = files.list(folder);
    if (!entries) {
        return std::nullopt;
    }
    files.forgetAbsentFrom(folder, *entries);
    std::vector<LinuxBlockDevice> devices;
    for (const auto& entry : *entries) {
        devices.push_back(readBlockDevice(files, entry));
    }
    return devices;
}

} // namespace tarvello::platform
