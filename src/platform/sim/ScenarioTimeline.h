#pragma once

#include <functional>
#include <string>

namespace tarvello::platform {

class SimulatedDesktop;

// One scripting call of a scenario's timeline, made `at` seconds after the timeline starts.
struct TimelineStep {
    double at = 0;
    std::string call; // the scripting call's name, as the file spells it
    std::function<void(SimulatedDesktop&)> apply;
};

} // namespace tarvello::platform
