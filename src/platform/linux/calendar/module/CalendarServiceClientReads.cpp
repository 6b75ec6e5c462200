#include "platform/linux/calendar/module/CalendarServiceClient.h"

#include "platform/linux/GObjectPtr.h"
#include "platform/linux/calendar/module/CalendarServiceShared.h"

#include "platform/linux/calendar/CalendarServiceStatus.h"
#include "platform/linux/calendar/module/ICalendarObjects.h"
#include "platform/text/GregorianCalendar.h"

#include <libecal/libecal.h>
#include <libedataserver/libedataserver.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace tarvello::platform {

std::optional<CalendarItem>
CalendarServiceClient::calendarItemWithIdentifier(const std::string& identifier,
                                                  GCancellable* cancellable) {
    auto located = locate(identifier, cancellable);
    if (!located.source) {
        return std::nullopt;
    }
    GObjectPtr<ICalComponent> object(master(*located.source, located.uid, cancellable));
    if (!object) {
        if (g_cancellable_is_cancelled(cancellable)) {
            leftOutOfRead(*located.source);
        }
        return std::nullopt;
    }
    auto zones = zonesOf(located.source->client, cancellable);
    auto local = status_.localCalendar();
    if (located.source->type == CalendarEntityType::reminder) {
        auto reminder = icalendar::readReminder(object.get(), zones);
        if (!reminder) {
            return std::nullopt;
        }
        reminder->calendarItemIdentifier = identifier;
        reminder->calendarItemExternalIdentifier = located.uid;
        reminder->calendar = located.source->calendar();
        return CalendarItem(std::move(*reminder));
    }
    CalendarEvent event;
    icalendar::readEventFields(object.get(), event);
    GObjectPtr<ICalTime> start(i_cal_component_get_dtstart(object.get()));
    GObjectPtr<ICalTime> end(i_cal_component_get_dtend(object.get()));
    auto startDate = icalendar::dateOfTime(
        start.get(), icalendar::tzidOf(object.get(), I_CAL_DTSTART_PROPERTY), zones, local);
    if (!startDate) {
        return std::nullopt;
    }
    auto endDate = icalendar::dateOfTime(
        end.get(), icalendar::tzidOf(object.get(), I_CAL_DTEND_PROPERTY), zones, local);
    event.isAllDay = i_cal_time_is_date(start.get());
    event.startDate = *startDate;
    event.endDate = std::max(endDate.value_or(*startDate), *startDate);
    event.occurrenceDate = event.startDate;
    event.calendarItemIdentifier = identifier;
    event.eventIdentifier = identifier;
    event.calendarItemExternalIdentifier = located.uid;
    event.calendar = located.source->calendar();
    return CalendarItem(std::move(event));
}

namespace {

// The occurrences of one calendar in a range.
struct InstanceCollection {
    std::vector<CalendarEvent> events;
    StoreCalendar calendar;
    std::string sourceUID;
    Date start;
    Date end;
    const GregorianCalendar* local;
    const icalendar::ZoneLookup* zones;

    // The object's occurrence from `startTime` to `endTime`, kept if it overlaps the range.
    // `original` is its start in the series when it was changed; `seriesRules` stand in for
    // the rules a changed occurrence does not carry.
    void add(ICalComponent* object, ICalTime* startTime, ICalTime* endTime,
             std::optional<Date> original = std::nullopt,
             const std::vector<RecurrenceRule>& seriesRules = {}) {
        const char* uid = i_cal_component_get_uid(object);
        auto startDate = icalendar::dateOfTime(
            startTime, icalendar::tzidOf(object, I_CAL_DTSTART_PROPERTY), *zones, *local);
        if (!uid || !startDate) {
            log(std::string("an event without a readable ") + (uid ? "start" : "identifier") +
                " is left out (" + (uid ? uid : "?") + ")");
            return;
        }
        auto endDate = icalendar::dateOfTime(
            endTime, icalendar::tzidOf(object, I_CAL_DTEND_PROPERTY), *zones, *local);
        CalendarEvent event;
        icalendar::readEventFields(object, event);
        if (event.recurrenceRules.empty()) {
            event.recurrenceRules = seriesRules;
        }
        event.isAllDay = i_cal_time_is_date(startTime);
        event.startDate = *startDate;
        event.endDate = std::max(endDate.value_or(*startDate), *startDate);
        if (!overlaps(event.startDate, event.endDate, start, end)) {
            return;
        }
        event.calendarItemIdentifier = sourceUID + "#" + uid;
        event.eventIdentifier = event.calendarItemIdentifier;
        event.calendarItemExternalIdentifier = uid;
        event.calendar = calendar;
        event.occurrenceDate = original.value_or(event.startDate);
        events.push_back(std::move(event));
    }
};

bool isChangedOccurrence(ICalComponent* object) {
    return hasProperty(object, I_CAL_RECURRENCEID_PROPERTY) && !isSeries(object);
}

gboolean collectInstance(ICalComponent* object, ICalTime* instanceStart, ICalTime* instanceEnd,
                         gpointer data, GCancellable*, GError**) {
    // Changed occurrences are read apart, below.
    if (!isChangedOccurrence(object)) {
        static_cast<InstanceCollection*>(data)->add(object, instanceStart, instanceEnd);
    }
    return TRUE;
}

ICalTimezone* resolveZone(const gchar* tzid, gpointer zones, GCancellable*, GError**) {
    return tzid ? (*static_cast<const icalendar::ZoneLookup*>(zones))(tzid) : nullptr;
}

ICalTime* utcTime(double unixTime) {
    return i_cal_time_new_from_timet_with_zone(time_t(unixTime), FALSE,
                                               i_cal_timezone_get_utc_timezone());
}

// The service's query for what occurs in the range. The service may place floating times and
// dates in UTC whatever zone it is told, up to 14 hours from where they are here, so the query
// reaches a day further each way and the occurrences are kept or not here.
std::string timeRangeQuery(Date start, Date end, const GregorianCalendar& local) {
    auto text = [](double unixTime) {
        GObjectPtr<ICalTime> time(utcTime(unixTime));
        gchar* value = i_cal_time_as_ical_string(time.get());
        std::string result = value ? value : "";
        g_free(value);
        return result;
    };
    return "(occur-in-time-range? (make-time \"" + text(std::floor(start.unixTime()) - 86400) +
           "\") (make-time \"" + text(std::ceil(end.unixTime()) + 86400) + "\") \"" +
           local.timeZoneIdentifier() + "\")";
}

// The occurrences in the collection's range of the objects that occur there, asked for and
// expanded here so that every wait on the service ends when `cancellable` is cancelled. False
// when the service did not answer.
bool collectInstances(ECalClient* client, InstanceCollection& collection,
                      GCancellable* cancellable) {
    GSList* objects = nullptr;
    auto query = timeRangeQuery(collection.start, collection.end, *collection.local);
    if (!e_cal_client_get_object_list_sync(client, query.c_str(), &objects, cancellable, nullptr)) {
        return false;
    }
    // Expanded in the local zone, over the whole range; each occurrence is kept if it overlaps.
    GObjectPtr<ICalTime> from(utcTime(std::floor(collection.start.unixTime())));
    GObjectPtr<ICalTime> to(utcTime(std::ceil(collection.end.unixTime())));
    auto* local = localZone(*collection.local);
    for (auto* each = objects; each && !g_cancellable_is_cancelled(cancellable);
         each = each->next) {
        e_cal_recur_generate_instances_sync(static_cast<ICalComponent*>(each->data), from.get(),
                                            to.get(), collectInstance, &collection, resolveZone,
                                            const_cast<icalendar::ZoneLookup*>(collection.zones),
                                            local, cancellable, nullptr);
    }
    g_slist_free_full(objects, g_object_unref);
    return true;
}

// The calendar's changed occurrences, with the rules of each series by UID. The service's
// time-range queries leave changed occurrences out, so they are read apart.
struct ChangedOccurrences {
    std::vector<GObjectPtr<ICalComponent>> objects;
    std::map<std::string, std::vector<RecurrenceRule>> seriesRules;
};

ChangedOccurrences changedOccurrencesOf(ECalClient* client, GCancellable* cancellable) {
    ChangedOccurrences found;
    GSList* objects = nullptr;
    ErrorGuard failed;
    if (!e_cal_client_get_object_list_sync(client, "(has-recurrences?)", &objects, cancellable,
                                           &failed.error)) {
        if (!g_cancellable_is_cancelled(cancellable)) {
            log("reading changed occurrences failed: " + failed.message());
        }
        return found;
    }
    for (auto* each = objects; each; each = each->next) {
        auto* object = static_cast<ICalComponent*>(each->data);
        const char* uid = i_cal_component_get_uid(object);
        if (!uid) {
            continue;
        }
        if (isChangedOccurrence(object)) {
            found.objects.emplace_back(static_cast<ICalComponent*>(g_object_ref(object)));
        } else if (isSeries(object)) {
            found.seriesRules[uid] = icalendar::recurrenceRulesOf(object);
        }
    }
    g_slist_free_full(objects, g_object_unref);
    return found;
}

// The changed occurrence replaces the series' own occurrence its RECURRENCE-ID names.
void replaceOccurrence(InstanceCollection& collection, ICalComponent* changed,
                       const std::vector<RecurrenceRule>& seriesRules) {
    GObjectPtr<ICalTime> recurrence(i_cal_component_get_recurrenceid(changed));
    auto original = icalendar::dateOfTime(recurrence.get(),
                                          icalendar::tzidOf(changed, I_CAL_RECURRENCEID_PROPERTY),
                                          *collection.zones, *collection.local);
    if (!original) {
        return;
    }
    std::string uid = i_cal_component_get_uid(changed);
    std::erase_if(collection.events, [&](const CalendarEvent& event) {
        return event.calendarItemExternalIdentifier == uid && event.occurrenceDate == original;
    });
    GObjectPtr<ICalTime> start(i_cal_component_get_dtstart(changed));
    GObjectPtr<ICalTime> end(i_cal_component_get_dtend(changed));
    collection.add(changed, start.get(), end.get(), original, seriesRules);
}

} // namespace

void CalendarServiceClient::events(Date start, Date end, GCancellable* cancellable,
                                   const EventsFound& found) {
    if (!(start < end)) {
        return;
    }
    auto local = status_.localCalendar();
    for (const auto& uid : sourceUIDs(CalendarEntityType::event)) {
        auto* source = open(uid, cancellable);
        if (!source) {
            continue;
        }
        if (g_cancellable_is_cancelled(cancellable)) {
            leftOutOfRead(*source);
            continue;
        }
        auto zones = zonesOf(source->client, cancellable);
        InstanceCollection collection{{}, source->calendar(), uid, start, end, &local, &zones};
        if (!collectInstances(source->client, collection, cancellable)) {
            leftOut(*source, g_cancellable_is_cancelled(cancellable)
                                 ? lateReason
                                 : "its events could not be read");
            continue;
        }
        auto changed = changedOccurrencesOf(source->client, cancellable);
        // A read cut short may have missed occurrences: none of this calendar is shown then.
        if (g_cancellable_is_cancelled(cancellable)) {
            leftOutOfRead(*source);
            continue;
        }
        readInTime(*source);
        for (const auto& object : changed.objects) {
            replaceOccurrence(collection, object.get(),
                              changed.seriesRules[i_cal_component_get_uid(object.get())]);
        }
        found(std::move(collection.events));
    }
}

std::optional<std::vector<CalendarReminder>>
CalendarServiceClient::incompleteReminders(GCancellable* cancellable) {
    std::vector<CalendarReminder> result;
    for (const auto& uid : sourceUIDs(CalendarEntityType::reminder)) {
        auto* source = open(uid, cancellable);
        if (!source) {
            continue;
        }
        GSList* objects = nullptr;
        ErrorGuard failed;
        // Years of completed tasks stay in the service: only the others come over the bus.
        if (!e_cal_client_get_object_list_sync(source->client, "(not (is-completed?))", &objects,
                                               cancellable, &failed.error)) {
            if (g_cancellable_is_cancelled(cancellable)) {
                leftOutOfRead(*source);
            } else {
                failure(source, "reading reminders", failed.error);
            }
            continue;
        }
        readInTime(*source);
        auto zones = zonesOf(source->client, cancellable);
        for (auto* each = objects; each; each = each->next) {
            auto* object = static_cast<ICalComponent*>(each->data);
            if (icalendar::isCompleted(object) ||
                hasProperty(object, I_CAL_RECURRENCEID_PROPERTY)) {
                continue;
            }
            auto reminder = icalendar::readReminder(object, zones);
            const char* objectUID = i_cal_component_get_uid(object);
            if (!reminder || !objectUID) {
                continue;
            }
            reminder->calendarItemIdentifier = itemIdentifier(*source, objectUID);
            reminder->calendarItemExternalIdentifier = objectUID;
            reminder->calendar = source->calendar();
            result.push_back(std::move(*reminder));
        }
        g_slist_free_full(objects, g_object_unref);
    }
    return result;
}

} // namespace tarvello::platform
