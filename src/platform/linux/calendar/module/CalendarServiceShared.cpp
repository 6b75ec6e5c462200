#include "platform/linux/calendar/module/CalendarServiceShared.h"

#include "platform/core/Log.h"
#include "platform/linux/GObjectPtr.h"
#include "platform/linux/calendar/CalendarServiceStatus.h"
#include "platform/text/GregorianCalendar.h"

namespace tarvello::platform {

inline namespace calendarservice {

constexpr const char* logComponent = "DesktopCalendarStore";

void log(const std::string& message) {
    Log::component(logComponent, message);
}

CalendarStoreError storeError(std::int64_t code, std::string description) {
    return {"co.morvane.Tarvello.desktop-calendar-store", code, std::move(description)};
}

constexpr std::int64_t tooLargeCode = 7;

// Every read of an item's day carries the whole item over the session bus, whose messages have a
// size limit that a day of such items could pass (the bus then drops the service's connection):
// more than a megabyte of text is not written from here.
constexpr std::size_t largestText = 1024 * 1024;

std::optional<CalendarStoreError>
tooLarge(std::initializer_list<const std::optional<std::string>*> texts) {
    std::size_t size = 0;
    for (const auto* text : texts) {
        size += text->value_or("").size();
    }
    if (size <= largestText) {
        return std::nullopt;
    }
    return storeError(tooLargeCode, "The item is too large to save: its text is over 1 MB.");
}

icalendar::ZoneLookup zonesOf(ECalClient* client, GCancellable* cancellable) {
    return [client, cancellable](const std::string& tzid) -> ICalTimezone* {
        ICalTimezone* zone = nullptr;
        if (e_cal_client_get_timezone_sync(client, tzid.c_str(), &zone, cancellable, nullptr) &&
            zone) {
            return zone;
        }
        if (auto* builtin = i_cal_timezone_get_builtin_timezone_from_tzid(tzid.c_str())) {
            return builtin;
        }
        return icalendar::zoneNamed(tzid);
    };
}

ICalTimezone* localZone(const GregorianCalendar& local) {
    auto* zone = icalendar::zoneNamed(local.timeZoneIdentifier());
    return zone ? zone : i_cal_timezone_get_utc_timezone();
}

bool hasProperty(ICalComponent* object, ICalPropertyKind kind) {
    GObjectPtr<ICalProperty> property(i_cal_component_get_first_property(object, kind));
    return property != nullptr;
}

bool isSeries(ICalComponent* object) {
    return hasProperty(object, I_CAL_RRULE_PROPERTY) || hasProperty(object, I_CAL_RDATE_PROPERTY);
}

void stamp(ICalComponent* object, bool isNew, const CalendarServiceStatus& status) {
    GObjectPtr<ICalTime> now(
        icalendar::timeOfDate(status.now(), false, nullptr, status.localCalendar()));
    i_cal_component_set_dtstamp(object, now.get());
    while (auto* old = i_cal_component_get_first_property(object, I_CAL_LASTMODIFIED_PROPERTY)) {
        i_cal_component_remove_property(object, old);
        g_object_unref(old);
    }
    i_cal_component_take_property(object, i_cal_property_new_lastmodified(now.get()));
    if (isNew) {
        i_cal_component_take_property(object, i_cal_property_new_created(now.get()));
    }
}
std::string recurrenceIdentifier(ICalComponent* master, Date occurrence,
                                 const icalendar::ZoneLookup& zones,
                                 const GregorianCalendar& local) {
    GObjectPtr<ICalTime> start(i_cal_component_get_dtstart(master));
    GObjectPtr<ICalTime> time;
    if (start && i_cal_time_is_date(start.get())) {
        time.reset(icalendar::timeOfDate(occurrence, true, nullptr, local));
    } else if (start && i_cal_time_is_utc(start.get())) {
        time.reset(icalendar::timeOfDate(occurrence, false, nullptr, local));
    } else if (auto tzid = icalendar::tzidOf(master, I_CAL_DTSTART_PROPERTY);
               tzid && zones(*tzid)) {
        time.reset(icalendar::timeOfDate(occurrence, false, zones(*tzid), local));
    } else {
        // Floating: the wall-clock time of the occurrence here.
        auto parts = local.components(occurrence);
        time.reset(i_cal_time_new_null_time());
        i_cal_time_set_date(time.get(), parts.year.value_or(1970), parts.month.value_or(1),
                            parts.day.value_or(1));
        i_cal_time_set_time(time.get(), parts.hour.value_or(0), parts.minute.value_or(0),
                            parts.second.value_or(0));
    }
    gchar* text = i_cal_time_as_ical_string(time.get());
    std::string identifier = text ? text : "";
    g_free(text);
    return identifier;
}

bool overlaps(Date start, Date end, Date rangeStart, Date rangeEnd) {
    if (!(start < rangeEnd)) {
        return false;
    }
    return end > rangeStart || (start == end && start >= rangeStart);
}

} // namespace calendarservice

} // namespace tarvello::platform
