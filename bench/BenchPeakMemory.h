#pragma once

// The resident size of this process from /proc/self/status, for benchmarks that report memory.

#include <fstream>
#include <optional>
#include <string>

namespace tarvello::bench {

// A field of /proc/self/status ("VmRSS", "VmHWM") in MiB.
inline std::optional<double> statusMebibytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::stod(line.substr(field.size() + 1)) / 1024; // kB
        }
    }
    return std::nullopt;
}

// Runs `work` and answers how far the resident size rose above where it stood before.
template <typename Work>
double peakAboveResting(Work&& work) {
    std::ofstream("/proc/self/clear_refs") << "5"; // the peak starts again from now
    const double resting = statusMebibytes("VmRSS").value_or(0);
    work();
    return statusMebibytes("VmHWM").value_or(0) - resting;
}

} // namespace tarvello::bench
