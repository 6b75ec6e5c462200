#pragma once

#include <optional>
#include <regex>
#include <string>

namespace tarvello::testing {

// The processor time a watchdog line says the main thread itself ran in the stalled turn.
inline std::optional<long> cpuOf(const std::string& line) {
    static const std::regex cpu(R"(stalled (?:for )?\d+ ms(?: so far)? \((\d+) ms of CPU\))");
    std::smatch match;
    if (!std::regex_search(line, match, cpu)) {
        return std::nullopt;
    }
    return std::stol(match[1]);
}

// What a stall cost the program: the main thread's own processor time in the turn. A turn that
// is long only because its core was taken is the machine's; one blocked in a slow read is not
// excused. A line without the figure counts its length less the wait for a processor.
inline long stallOf(const std::string& line, long said) {
    if (auto cpu = cpuOf(line)) {
        return *cpu;
    }
    static const std::regex waited(R"((\d+) ms of it waiting for a processor)");
    std::smatch match;
    return std::regex_search(line, match, waited) ? said - std::stol(match[1]) : said;
}

// Whether a watchdog line is of the start-up: the turns before the first bar, and the launch's own
// steps, in one of which the first bar shows. The launch line and the start benchmark time them;
// what a test does once the bar stands comes after.
inline bool isStartUpStall(const std::string& line) {
    return line.find(" the start-up") != std::string::npos ||
           line.find("AppDelegate::LaunchStep<") != std::string::npos;
}

} // namespace tarvello::testing
