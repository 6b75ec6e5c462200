#pragma once

#include <string>

namespace tarvello::testing {

// A fixture tree standing for "/" of a machine: its /proc and /sys files.
inline std::string linuxFixtureRoot(const std::string& name) {
    return std::string(TARVELLO_FIXTURES_DIR) + "/linux/" + name;
}

} // namespace tarvello::testing
