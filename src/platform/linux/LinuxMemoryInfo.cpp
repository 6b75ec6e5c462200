#include "platform/linux/LinuxMemoryInfo.h"

#include "platform/linux/LinuxSystemFiles.h"

#include <algorithm>
#include <vector>

#include <unistd.h>

namespace tarvello::platform {

namespace {

std::optional<LinuxPressureAverages> parsePressureLine(const std::vector<std::string_view>& words) {
    std::optional<double> averages[3];
    static constexpr std::string_view names[3] = {"avg10=", "avg60=", "avg300="};
    for (std::size_t index = 1; index < words.size(); ++index) {
        for (std::size_t name = 0; name < 3; ++name) {
            if (words[index].starts_with(names[name])) {
                averages[name] = parseDecimal(words[index].substr(names[name].size()));
            }
        }
    }
    if (!averages[0] || !averages[1] || !averages[2]) {
        return std::nullopt;
    }
    return LinuxPressureAverages{*averages[0], *averages[1], *averages[2]};
}

} // namespace

std::optional<std::uint64_t> LinuxMemoryInfo::value(std::string_view name) const {
    auto found = std::find_if(values.begin(), values.end(),
                              [&](const auto& entry) { return entry.first == name; });
    if (found == values.end()) {
        return std::nullopt;
    }
    return found->second;
}

LinuxMemoryInfo parseMemoryInfo(std::string_view text) {
    LinuxMemoryInfo info;
    // About 60 lines of "Name:   value kB".
    info.values.reserve(64);
    forEachLine(text, [&](std::string_view line) {
        auto colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) {
            return;
        }
        auto rest = line.substr(colon + 1);
        auto number = parseUnsigned(takeWord(rest));
        auto unit = takeWord(rest);
        if (!number || !takeWord(rest).empty()) {
            return;
        }
        std::uint64_t value = *number;
        if (!unit.empty()) {
            if (unit != "kB" || value > UINT64_MAX / 1024) {
                return;
            }
            value *= 1024;
        }
        info.values.emplace_back(std::string(line.substr(0, colon)), value);
    });
    return info;
}

std::optional<LinuxMemoryInfo> readMemoryInfo(const std::string& root) {
    LinuxSystemFileReader files(root);
    return readMemoryInfo(files);
}

std::optional<LinuxMemoryInfo> readMemoryInfo(LinuxSystemFileReader& files) {
    auto text = files.readKept(files.path("/proc/meminfo"));
    if (!text) {
        return std::nullopt;
    }
    auto info = parseMemoryInfo(*text);
    if (!info.value("MemTotal")) {
        return std::nullopt;
    }
    return info;
}

LinuxMemoryPressure parseMemoryPressure(std::string_view text) {
    LinuxMemoryPressure pressure;
    forEachLine(text, [&](std::string_view line) {
        auto words = splitWords(line);
        if (words.empty()) {
            return;
        }
        if (words[0] == "some") {
            pressure.some = parsePressureLine(words);
        } else if (words[0] == "full") {
            pressure.full = parsePressureLine(words);
        }
    });
    return pressure;
}

std::optional<LinuxMemoryPressure> readMemoryPressure(const std::string& root) {
    LinuxSystemFileReader files(root);
    return readMemoryPressure(files);
}

std::optional<LinuxMemoryPressure> readMemoryPressure(LinuxSystemFileReader& files) {
    auto text = files.readKept(files.path("/proc/pressure/memory"));
    if (!text) {
        return std::nullopt;
    }
    auto pressure = parseMemoryPressure(*text);
    if (!pressure.some && !pressure.full) {
        return std::nullopt;
    }
    return pressure;
}

std::uint64_t memoryPageSize() {
    long size = ::sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<std::uint64_t>(size) : 4096;
}

} // namespace tarvello::platform
