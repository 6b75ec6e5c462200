#pragma once

#include "platform/sim/CalendarStoreSetup.h"

#include <optional>
#include <string>

namespace tarvello {

// Which calendar store the clock reads, and why, in one log line.
struct CalendarStoreChoice {
    enum class Kind { simulated, desktop };
    Kind kind = Kind::simulated;
    std::string reason;
};

struct CalendarStoreChoiceInputs {
    bool demoMode = false;
    bool scenario = false;
    bool sessionBus = true;
    // "desktop", "simulated" or none, from --tarvello-calendar-store=.
    std::optional<std::string> requested;
};

// Demo mode and scenario runs keep the simulated store with their fixtures; a launch may ask
// for either store; otherwise the desktop's calendar service where a session bus exists.
CalendarStoreChoice chooseCalendarStore(const CalendarStoreChoiceInputs& inputs);

// Installs the chosen store at once. The desktop's store connects at the first call, on its own
// thread; when its service does not answer, the simulated one stands in (an empty store that grants
// access), with a log line. A simulated choice uses the scenario's setup, or the same empty store.
void installProgramCalendarStore(const CalendarStoreChoiceInputs& inputs,
                                 const std::optional<platform::CalendarStoreSetup>& scenarioSetup);

} // namespace tarvello
