#include "platform/linux/LinuxKernelStatistics.h"

#include "platform/linux/LinuxSystemFiles.h"

#include <cstdint>

namespace tarvello::platform {

namespace {

// user nice system idle, then iowait irq softirq steal where the kernel has them; `values` is
// what follows the line's label.
std::optional<LinuxCPUTimes> parseCPUTimes(std::string_view values) {
    std::uint64_t parsed[8] = {};
    std::size_t count = 0;
    for (auto word = takeWord(values); !word.empty() && count < 8; word = takeWord(values)) {
        auto value = parseUnsigned(word);
        if (!value) {
            return std::nullopt;
        }
        parsed[count++] = *value;
    }
    if (count < 4) {
        return std::nullopt;
    }
    return LinuxCPUTimes{parsed[0], parsed[1], parsed[2], parsed[3],
                         parsed[4], parsed[5], parsed[6], parsed[7]};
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
    // Only the label is read of the other lines: those of interrupts hold thousands of numbers.
    forEachLine(text, [&](std::string_view line) {
        auto label = takeWord(line);
        if (label == "cpu") {
            statistics.total = parseCPUTimes(line);
        } else if (auto number = coreNumber(label)) {
            auto times = parseCPUTimes(line);
            coresDamaged = coresDamaged || !times;
            if (times) {
                statistics.cores.push_back(*times);
                statistics.coreNumbers.push_back(*number);
            }
        } else if (label == "btime") {
            auto seconds = parseUnsigned(takeWord(line));
            if (seconds && *seconds <= INT64_MAX && takeWord(line).empty()) {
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

std::optional<LinuxCPUTimes> parseCPUTotal(std::string_view text) {
    while (!text.empty()) {
        auto end = text.find('\n');
        auto line = text.substr(0, end);
        if (takeWord(line) == "cpu") {
            return parseCPUTimes(line);
        }
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return std::nullopt;
}

std::optional<LinuxKernelStatistics> readKernelStatistics(const std::string& root) {
    LinuxSystemFileReader files(root);
    return readKernelStatistics(files);
}

std::optional<LinuxKernelStatistics> readKernelStatistics(LinuxSystemFileReader& files) {
    auto text = readKernelStatisticsText(files);
    if (!text) {
        return std::nullopt;
    }
    return parseKernelStatistics(*text);
}

std::optional<std::string> readKernelStatisticsText(LinuxSystemFileReader& files) {
    return files.readKept(files.path("/proc/stat"));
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
