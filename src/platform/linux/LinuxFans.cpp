#include "platform/linux/LinuxFans.h"

#include "platform/fs/FileStatus.h"
#include "platform/linux/LinuxSystemFiles.h"

#include <algorithm>
#include <utility>

namespace tarvello::platform {

namespace {

std::optional<std::string> existing(const std::string& path) {
    return fileExists(path) ? std::optional(path) : std::nullopt;
}

} // namespace

std::vector<LinuxFan> listFans(LinuxSystemFileReader& files) {
    std::vector<std::pair<std::pair<std::uint64_t, std::uint64_t>, LinuxFan>> found;
    auto monitors = files.list(files.path("/sys/class/hwmon"));
    if (!monitors) {
        return {};
    }
    for (const auto& monitor : *monitors) {
        auto index = parseNumberBetween(monitor.name, "hwmon", "");
        auto entries = index ? files.list(monitor.path) : std::nullopt;
        if (!entries) {
            continue;
        }
        for (const auto& entry : *entries) {
            auto channel = parseNumberBetween(entry.name, "fan", "_input");
            if (!channel) {
                continue;
            }
            auto prefix = monitor.path + "/fan" + std::to_string(*channel);
            found.push_back({{*index, *channel},
                             {entry.path, existing(prefix + "_min"), existing(prefix + "_max")}});
        }
    }
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<LinuxFan> fans;
    for (auto& [order, fan] : found) {
        fans.push_back(std::move(fan));
    }
    return fans;
}

std::optional<double> readFanSpeed(LinuxSystemFileReader& files, const std::string& path) {
    auto value = files.readUnsigned(path);
    return value ? std::optional(static_cast<double>(*value)) : std::nullopt;
}

} // namespace tarvello::platform
