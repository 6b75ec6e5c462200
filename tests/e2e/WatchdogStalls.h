#pragma once

#include <regex>
#include <string>

namespace tarvello::testing {

// A watchdog line's stall less the time the main thread waited for a processor or for the disk:
// a loaded machine's share, not the program's.
inline long stallOf(const std::string& line, long said) {
    static const std::regex waited(R"((\d+) ms of it waiting for (?:a processor|the disk))");
    long stall = said;
    for (std::sregex_iterator match(line.begin(), line.end(), waited), end; match != end; ++match) {
        stall -= std::stol((*match)[1]);
    }
    return stall;
}

} // namespace tarvello::testing
