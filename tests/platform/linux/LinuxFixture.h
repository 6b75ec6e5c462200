#pragma once

#include "support/TestPaths.h"

#include <string>

namespace tarvello::testing {

// A fixture tree standing for "/" of a machine: its /proc and /sys files.
inline std::string linuxFixtureRoot(const std::string& name) {
    return fixturePath("linux/" + name);
}

} // namespace tarvello::testing
