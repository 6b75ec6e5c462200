#pragma once

#include "platform/sim/CalendarStoreSetup.h"
#include "platform/sim/DesktopSetup.h"
#include "platform/sim/InputSourcesSetup.h"
#include "platform/sim/ScenarioTimeline.h"
#include "platform/sim/ScriptRunnerSetup.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello::platform {

// A desktop described in a JSON scenario file (see docs/simulated-desktop.md). Parsing checks
// the whole file, so a scenario that parses only fails to load when it contradicts itself.
struct Scenario {
    bool accessibilityTrusted = true;
    double messagingTimeout = 1.0;
    std::vector<DisplaySetup> displays;
    std::vector<ApplicationSetup> applications;
    std::vector<std::uint32_t> windowOrder; // front to back; default: the order of the file
    DockSettings dock;
    std::map<std::string, PropertyDictionary> preferences;
    std::optional<CalendarStoreSetup> calendarStore; // see SimulatedCalendarStore
    std::optional<InputSourcesSetup> inputSources;   // see SimulatedInputSources
    std::optional<ScriptRunnerSetup> scriptRunner;   // see SimulatedScriptRunner
    std::vector<TimelineStep> timeline;              // replayed by SimulatedDesktop::startTimeline

    // On failure `error` names the place in the file and what is wrong there.
    // The most windows and accessibility elements a scenario may hold, all applications
    // together; a larger one is refused while it is read.
    static constexpr std::size_t maximumWindows = 20000;
    static constexpr std::size_t maximumElements = 200000;

    static std::optional<Scenario> parse(std::string_view json, std::string& error);
    static std::optional<Scenario> parseFile(const std::string& path, std::string& error);
};

} // namespace tarvello::platform
