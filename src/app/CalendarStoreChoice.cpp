#include "app/CalendarStoreChoice.h"

#include "app/FallbackCalendarStore.h"
#include "platform/core/Log.h"
#include "platform/desktop/CalendarStore.h"
#include "platform/linux/calendar/DesktopCalendarStore.h"
#include "platform/sim/SimulatedCalendarStore.h"

namespace tarvello {

namespace {

using platform::Log;

constexpr const char* logComponent = "CalendarStore";
// How long the desktop's calendar service has to answer before the simulated store stands in.
constexpr double serviceTimeout = 5;

} // namespace

CalendarStoreChoice chooseCalendarStore(const CalendarStoreChoiceInputs& inputs) {
    using Kind = CalendarStoreChoice::Kind;
    if (inputs.demoMode) {
        return {Kind::simulated, "demo mode shows the demo calendars"};
    }
    if (inputs.scenario) {
        return {Kind::simulated, "the scenario's calendars"};
    }
    if (inputs.requested == "simulated") {
        return {Kind::simulated, "the simulated calendars, as the launch asks"};
    }
    if (inputs.requested && *inputs.requested != "desktop") {
        Log::component(logComponent, "unknown calendar store \"" + *inputs.requested +
                                         "\" (desktop or simulated): the desktop's is tried");
    }
    if (!inputs.sessionBus && inputs.requested != "desktop") {
        return {Kind::simulated, "no session bus: the simulated calendars stand in"};
    }
    return {Kind::desktop, "the desktop's calendar service"};
}

void installProgramCalendarStore(const CalendarStoreChoiceInputs& inputs,
                                 const std::optional<platform::CalendarStoreSetup>& scenarioSetup) {
    auto choice = chooseCalendarStore(inputs);
    Log::component(logComponent, choice.reason);
    auto& slot = platform::CalendarStore::serviceSlot();
    if (choice.kind == CalendarStoreChoice::Kind::simulated) {
        slot.replace(platform::SimulatedCalendarStore::make(
            scenarioSetup ? *scenarioSetup : platform::CalendarStoreSetup::program()));
        return;
    }
    // Connected at the clock's first call, on the store's own thread, so the launch never loads
    // the service's libraries; the clock reads again once the service answers.
    slot.replace(FallbackCalendarStore::make(
        [](FallbackCalendarStore::ConnectedHandler connected) {
            return platform::DesktopCalendarStore::connectLater(std::move(connected),
                                                                serviceTimeout);
        },
        [] {
            Log::component(logComponent,
                           "the desktop's calendar service does not answer: the simulated "
                           "calendars stand in, and what is made there is not kept");
            return platform::SimulatedCalendarStore::make(platform::CalendarStoreSetup::program());
        }));
}

} // namespace tarvello
