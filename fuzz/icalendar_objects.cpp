// Events and tasks as the calendar service hands them over: iCalendar text that any program
// syncing the user's calendars may have written. Each event and task of the input is read as
// the store reads it.

#include "FuzzEnvironment.h"
#include "FuzzSupport.h"
#include "platform/linux/calendar/module/ICalendarObjects.h"

#include <cmath>
#include <string>

using namespace tarvello::platform;
using tarvello::fuzz::require;

namespace {

void readObject(ICalComponent* object, const GregorianCalendar& local) {
    const icalendar::ZoneLookup zones = [](const std::string& tzid) {
        return icalendar::zoneNamed(tzid);
    };
    CalendarEvent event;
    icalendar::readEventFields(object, event);
    for (const auto& rule : event.recurrenceRules) {
        require(rule.interval >= 1, "a rule repeats after one period or more");
    }
    for (auto kind : {I_CAL_DTSTART_PROPERTY, I_CAL_DTEND_PROPERTY}) {
        if (auto* property = i_cal_component_get_first_property(object, kind)) {
            g_object_unref(property);
            auto* time = kind == I_CAL_DTSTART_PROPERTY ? i_cal_component_get_dtstart(object)
                                                        : i_cal_component_get_dtend(object);
            auto date = icalendar::dateOfTime(time, icalendar::tzidOf(object, kind), zones, local);
            require(!date || std::isfinite(date->secondsSinceReferenceDate), "a date is a date");
            if (time) {
                g_object_unref(time);
            }
        }
    }
    if (auto reminder = icalendar::readReminder(object, zones)) {
        require(reminder->priority >= 0 && reminder->priority <= 9, "a priority is 0 to 9");
        require(reminder->completed == icalendar::isCompleted(object), "completion reads once");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tarvello::fuzz::environment();
    static const GregorianCalendar local("Europe/Berlin", "en_US");
    std::string text(tarvello::fuzz::textOf(data, size));
    auto* parsed = i_cal_component_new_from_string(text.c_str());
    if (!parsed) {
        return 0;
    }
    if (i_cal_component_isa(parsed) == I_CAL_VCALENDAR_COMPONENT) {
        for (auto* inner = i_cal_component_get_first_component(parsed, I_CAL_ANY_COMPONENT); inner;
             inner = i_cal_component_get_next_component(parsed, I_CAL_ANY_COMPONENT)) {
            readObject(inner, local);
            g_object_unref(inner);
        }
    } else {
        readObject(parsed, local);
    }
    g_object_unref(parsed);
    return 0;
}
