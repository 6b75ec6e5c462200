#include "platform/linux/LinuxKernelStatistics.h"

#include "platform/linux/LinuxSystemFiles.h"

#include <cstdint>

namespace tarvello::platform {

namespace {

// user nice system idle, then iowait irq softirq steal where the kernel has them.
std::optional<LinuxCPUTimes> parseCPUTimes(const std::vector<std::string_view>& words) {
    if (words.size() < 5) {
        return std::nullopt;
    }
    std::uint64_t values[8] = {};
    for (std::size_t index = 1; index < words.size() && index <= 8; ++index) {
        auto value = parseUnsigned(words[index]);
        if (!value) {
            return std::nullopt;
        }
        values[index - 1] = *value;
    }
    return LinuxCPUTimes{values[0], values[1], values[2], values[3],
                         values[4], values[5], values[6], values[7]};
}

std::optional<int> coreNumber(std::string_view label) {
    if (label.size() <= 3 || label.substr(0, 3) != "cpu") {
        return std::nullopt;
    }
    auto number = parseUnsigned(label.substr(3));
    if (!number || *number > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<int>(*number);
}

} // namespace

LinuxKernelStatistics parseKernelStatistics(std::string_view text) {
    LinuxKernelStatistics statistics;
    bool coresDamaged = false;
    forEachLine(text, [&](std::string_view line) {
        auto words = splitWords(line);
        if (words.empty()) {
            return;
        }
        if (words[0] == "cpu") {
            statistics.total = parseCPUTimes(words);
        } else if (auto number = coreNumber(words[0])) {
            auto times = parseCPUTimes(words);
            coresDamaged = coresDamaged || !times;
            if (times) {
                statistics.cores.push_back(*times);
                statistics.coreNumbers.push_back(*number);
            }
        } else if (words[0] == "btime" && words.size() == 2) {
            if (auto seconds = parseUnsigned(words[1]); seconds && *seconds <= INT64_MAX) {
                statistics.bootTime = static_cast<std::int64_t>(*seconds);
            }
        }
    });
    if (coresDamaged) {
        statistics.cores.clear();
        statistics.coreNumbers.clear();
    }
    return statistics;
}

std::optional<LinuxKernelStatistics> readKernelStatistics(const std::string& root) {
    LinuxSystemFileReader files(root);
    return readKernelStatistics(files);
}

std::optional<LinuxKernelStatistics> readKernelStatistics(LinuxSystemFileReader& files) {
    auto text = files.readKept(files.path("/proc/stat"));
    if (!text) {
        return std::nullopt;
    }
    return parseKernelStatistics(*text);
}

std::vector<double> readLoadAverages(const std::string& root) {
    LinuxSystemFileReader files(root);
    return readLoadAverages(files);
}

std::vector<double> readLoadAverages(LinuxSystemFileReader& files) {
    std::vector<double> averages;
    auto text = files.readKept(files.path("/proc/loadavg"));
    if (!text) {
        return averages;
    }
    for (auto word : splitWords(*text)) {
        if (averages.size() == 3) {
            break;
        }
        auto value = parseDecimal(word);
        if (!value) {
            break;
        }
        averages.push_back(*value);
    }
    return averages;
}

} // namespace tarvello::platform
