// A JSON scenario file for the simulated desktop, loaded and then looked at as the overlay does.

#include "platform/sim/Scenario.h"
#include "FuzzEnvironment.h"
#include "FuzzSupport.h"
#include "platform/desktop/AXNames.h"
#include "platform/sim/SimulatedCalendarStore.h"
#include "platform/sim/SimulatedDesktop.h"
#include "platform/sim/SimulatedScriptRunner.h"

using namespace tarvello::platform;
using tarvello::fuzz::require;

namespace {

void lookAround(SimulatedDesktop& desktop) {
    auto& windowServer = desktop.windowServer();
    windowServer.copyWindowList(WindowListQuery::onScreenExcludingDesktop());
    windowServer.copyWindowList({});
    windowServer.copyManagedDisplaySpaces(windowServer.mainConnectionID());
    auto displays = windowServer.displays();
    auto& accessibility = desktop.accessibility();
    for (const auto& application : desktop.workspace().runningApplications()) {
        auto element = accessibility.applicationElement(application->processIdentifier());
        for (const char* attribute :
             {AXAttribute::windows, AXAttribute::focusedWindow, AXAttribute::mainWindow,
              AXAttribute::title, AXAttribute::children, AXAttribute::menuBar}) {
            accessibility.copyAttributeValue(element, attribute);
        }
        for (const auto& display : displays) {
            accessibility.elementAtPosition(element,
                                            float(display.bounds.x + display.bounds.width / 2),
                                            float(display.bounds.y + display.bounds.height / 2));
        }
    }
}

// What the clock reads of a calendar store: the weeks around each event, lookups, the fetch.
void readCalendars(const CalendarStoreSetup& setup) {
    auto store = SimulatedCalendarStore::make(setup);
    for (auto type : {CalendarEntityType::event, CalendarEntityType::reminder}) {
        store->calendars(type);
        store->defaultCalendar(type);
        store->requestFullAccess(type, [](bool, std::optional<CalendarStoreError>) {});
    }
    for (const auto& event : store->storedEvents()) {
        auto occurrences = store->events(event.startDate.addingSeconds(-86400 * 21),
                                         event.startDate.addingSeconds(86400 * 21));
        for (const auto& occurrence : occurrences) {
            store->calendarItemWithIdentifier(occurrence.calendarItemIdentifier.value_or(""));
            store->eventWithIdentifier(occurrence.eventIdentifier.value_or(""));
        }
        if (!occurrences.empty()) {
            store->removeEvent(occurrences.back());
        }
    }
    store->fetchIncompleteReminders([](std::optional<std::vector<CalendarReminder>>) {});
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tarvello::fuzz::environment();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& scheduler = tarvello::fuzz::environment();
    std::string error;
    auto scenario = Scenario::parse(tarvello::fuzz::textOf(data, size), error);
    if (!scenario) {
        require(!error.empty(), "a refused scenario says why");
        return 0;
    }
    if (scenario->scriptRunner) {
        SimulatedScriptRunner runner(*scenario->scriptRunner);
        for (std::size_t run = 0; run <= scenario->scriptRunner->answers.size(); ++run) {
            runner.run("return true");
        }
        require(runner.sentScripts().size() == scenario->scriptRunner->answers.size() + 1,
                "every script sent is recorded");
    }
    if (scenario->calendarStore) {
        readCalendars(*scenario->calendarStore);
        scheduler.runUntilIdle();
        scheduler.advance(60);
    }
    auto desktop = SimulatedDesktop::fromScenario(*scenario, &error);
    if (!desktop) {
        require(!error.empty(), "a scenario that does not load says why");
        return 0;
    }
    lookAround(*desktop);
    scheduler.runUntilIdle();
    return 0;
}
