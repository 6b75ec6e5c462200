#pragma once

#include <regex>
#include <string>

namespace tarvello::testing {

// A watchdog line's stall less the time the main thread waited for a processor: a loaded
// machine's share, not the program's.
inline long stallOf(const std::string& line, long said) {
    static const std::regex waited(R"((\d+) ms of it waiting for a processor)");
    std::smatch match;
    return std::regex_search(line, match, waited) ? said - std::stol(match[1]) : said;
}

} // namespace tarvello::testing
