#pragma once

#include <optional>
#include <regex>
#include <string>

namespace tarvello::testing {

// The processor time a watchdog line says the main thread itself ran in the stalled turn.
inline std::optional<long> cpuOf(const std::string& line) {
    static const std::regex cpu(R"(stalled \d+ ms \((\d+) ms of CPU\))");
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

} // namespace tarvello::testing
