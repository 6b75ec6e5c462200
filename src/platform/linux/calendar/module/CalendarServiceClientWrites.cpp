#include "platform/linux/calendar/module/CalendarServiceClient.h"

#include "platform/linux/GObjectPtr.h"
#include "platform/linux/calendar/module/CalendarServiceShared.h"

#include "platform/linux/calendar/CalendarServiceStatus.h"
#include "platform/linux/calendar/module/ICalendarObjects.h"
#include "platform/text/GregorianCalendar.h"

#include <libecal/libecal.h>
#include <libedataserver/libedataserver.h>

namespace tarvello::platform {

std::optional<CalendarStoreError> CalendarServiceClient::saveEvent(CalendarEvent& event) {
    std::optional<CalendarStoreError> error;
    auto* target = writableTarget(CalendarEntityType::event, event.calendar, error);
    if (!target) {
        return error;
    }
    if (event.endDate < event.startDate) {
        return storeError(endBeforeStartCode, "The start date must be before the end date.");
    }
    if (auto error = tooLarge({&event.title, &event.location})) {
        return error;
    }
    auto local = status_.localCalendar();
    auto located = locate(event.calendarItemIdentifier);
    ErrorGuard failed;
    if (located.source == target) {
        GObjectPtr<ICalComponent> object(master(*target, located.uid));
        if (!object) {
            return storeError(notFoundCode, "The event could not be found.");
        }
        auto zones = zonesOf(target->client);
        auto tzid = icalendar::tzidOf(object.get(), I_CAL_DTSTART_PROPERTY);
        // An event keeps its own time zone.
        auto* zone = tzid && zones(*tzid) ? zones(*tzid) : localZone(local);
        if (isSeries(object.get()) && event.occurrenceDate) {
            // This occurrence alone: a changed instance of the series.
            auto rid = recurrenceIdentifier(object.get(), *event.occurrenceDate, zones, local);
            auto single = event;
            single.recurrenceRules.clear();
            icalendar::writeEvent(object.get(), single, zone, local);
            for (auto kind : {I_CAL_RDATE_PROPERTY, I_CAL_EXDATE_PROPERTY}) {
                while (auto* property = i_cal_component_get_first_property(object.get(), kind)) {
                    i_cal_component_remove_property(object.get(), property);
                    g_object_unref(property);
                }
            }
            GObjectPtr<ICalTime> recurrence(i_cal_time_new_from_string(rid.c_str()));
            if (tzid && zones(*tzid) && !i_cal_time_is_date(recurrence.get())) {
                i_cal_time_set_timezone(recurrence.get(), zones(*tzid));
            }
            i_cal_component_set_recurrenceid(object.get(), recurrence.get());
            // The library writes no TZID for it; without one the service finds no occurrence.
            if (tzid && zones(*tzid) && !i_cal_time_is_date(recurrence.get())) {
                GObjectPtr<ICalProperty> property(
                    i_cal_component_get_first_property(object.get(), I_CAL_RECURRENCEID_PROPERTY));
                i_cal_property_take_parameter(property.get(),
                                              i_cal_parameter_new_tzid(tzid->c_str()));
            }
            stamp(object.get(), false, status_);
            if (!e_cal_client_modify_object_sync(target->client, object.get(), E_CAL_OBJ_MOD_THIS,
                                                 E_CAL_OPERATION_FLAG_NONE, nullptr,
                                                 &failed.error)) {
                return failure(target, "saving an occurrence", failed.error);
            }
        } else {
            icalendar::writeEvent(object.get(), event, zone, local);
            stamp(object.get(), false, status_);
            if (!e_cal_client_modify_object_sync(target->client, object.get(), E_CAL_OBJ_MOD_ALL,
                                                 E_CAL_OPERATION_FLAG_NONE, nullptr,
                                                 &failed.error)) {
                return failure(target, "saving an event", failed.error);
            }
        }
        event.calendar = target->calendar();
        return std::nullopt;
    }
    GObjectPtr<ICalComponent> object;
    auto* zone = localZone(local);
    if (located.source) {
        // Moved: the whole item goes, with what the store does not show and in its own zone.
        object.reset(master(*located.source, located.uid));
        if (!object) {
            return storeError(notFoundCode, "The event could not be found.");
        }
        auto zones = zonesOf(located.source->client);
        if (auto tzid = icalendar::tzidOf(object.get(), I_CAL_DTSTART_PROPERTY);
            tzid && zones(*tzid)) {
            zone = zones(*tzid);
        }
    } else {
        object.reset(i_cal_component_new_vevent());
    }
    auto written = event;
    if (located.source && isSeries(object.get()) && event.occurrenceDate) {
        // A series moves whole: its first start stays, moved by as much as this occurrence was.
        auto zones = zonesOf(located.source->client);
        GObjectPtr<ICalTime> first(i_cal_component_get_dtstart(object.get()));
        if (auto start = icalendar::dateOfTime(
                first.get(), icalendar::tzidOf(object.get(), I_CAL_DTSTART_PROPERTY), zones,
                local)) {
            written.startDate =
                start->addingSeconds(event.startDate.secondsSince(*event.occurrenceDate));
            written.endDate =
                written.startDate.addingSeconds(event.endDate.secondsSince(event.startDate));
        }
    }
    icalendar::writeEvent(object.get(), written, zone, local);
    stamp(object.get(), !located.source, status_);
    if (zone != i_cal_timezone_get_utc_timezone()) {
        e_cal_client_add_timezone_sync(target->client, zone, nullptr, nullptr);
    }
    std::string created;
    if (auto error = createMoving(target, object.get(), located, "creating an event", created)) {
        return error;
    }
    event.calendarItemIdentifier = itemIdentifier(*target, created);
    event.eventIdentifier = event.calendarItemIdentifier;
    event.calendarItemExternalIdentifier = created;
    event.calendar = target->calendar();
    event.occurrenceDate = event.startDate;
    return std::nullopt;
}

// Makes the object in the target calendar; an item moved from another calendar leaves it once
// the copy is made.
std::optional<CalendarStoreError> CalendarServiceClient::createMoving(OpenSource* target,
                                                                      ICalComponent* object,
                                                                      const Located& located,
                                                                      const char* what,
                                                                      std::string& created) {
    ErrorGuard failed;
    gchar* uid = nullptr;
    if (!e_cal_client_create_object_sync(target->client, object, E_CAL_OPERATION_FLAG_NONE, &uid,
                                         nullptr, &failed.error)) {
        return failure(target, what, failed.error);
    }
    created = uid ? uid : "";
    g_free(uid);
    // A moved series takes its changed occurrences along; if one cannot go, the move is undone.
    for (auto& instance : located.source ? changedOccurrences(*located.source, located.uid)
                                         : std::vector<GObjectPtr<ICalComponent>>{}) {
        if (!e_cal_client_modify_object_sync(target->client, instance.get(), E_CAL_OBJ_MOD_THIS,
                                             E_CAL_OPERATION_FLAG_NONE, nullptr, &failed.error)) {
            e_cal_client_remove_object_sync(target->client, created.c_str(), nullptr,
                                            E_CAL_OBJ_MOD_ALL, E_CAL_OPERATION_FLAG_NONE, nullptr,
                                            nullptr);
            return failure(target, what, failed.error);
        }
    }
    if (located.source) {
        e_cal_client_remove_object_sync(located.source->client, located.uid.c_str(), nullptr,
                                        E_CAL_OBJ_MOD_ALL, E_CAL_OPERATION_FLAG_NONE, nullptr,
                                        nullptr);
    }
    return std::nullopt;
}

std::optional<CalendarStoreError> CalendarServiceClient::saveReminder(CalendarReminder& reminder) {
    std::optional<CalendarStoreError> error;
    auto* target = writableTarget(CalendarEntityType::reminder, reminder.calendar, error);
    if (!target) {
        return error;
    }
    if (auto error = tooLarge({&reminder.title})) {
        return error;
    }
    auto located = locate(reminder.calendarItemIdentifier);
    ErrorGuard failed;
    reminder.lastModifiedDate = status_.now();
    if (located.source == target) {
        GObjectPtr<ICalComponent> object(master(*target, located.uid));
        if (!object) {
            return storeError(notFoundCode, "The reminder could not be found.");
        }
        icalendar::writeReminder(object.get(), reminder);
        stamp(object.get(), false, status_);
        if (!e_cal_client_modify_object_sync(target->client, object.get(), E_CAL_OBJ_MOD_ALL,
                                             E_CAL_OPERATION_FLAG_NONE, nullptr, &failed.error)) {
            return failure(target, "saving a reminder", failed.error);
        }
        reminder.calendar = target->calendar();
        return std::nullopt;
    }
    GObjectPtr<ICalComponent> object;
    if (located.source) {
        // Moved: the whole item goes, with what the store does not show and its zones.
        object.reset(master(*located.source, located.uid));
        if (!object) {
            return storeError(notFoundCode, "The reminder could not be found.");
        }
        auto zones = zonesOf(located.source->client);
        for (auto kind : {I_CAL_DTSTART_PROPERTY, I_CAL_DUE_PROPERTY}) {
            if (auto tzid = icalendar::tzidOf(object.get(), kind); tzid && zones(*tzid)) {
                e_cal_client_add_timezone_sync(target->client, zones(*tzid), nullptr, nullptr);
            }
        }
    } else {
        object.reset(i_cal_component_new_vtodo());
    }
    icalendar::writeReminder(object.get(), reminder);
    stamp(object.get(), !located.source, status_);
    std::string created;
    if (auto error = createMoving(target, object.get(), located, "creating a reminder", created)) {
        return error;
    }
    reminder.calendarItemIdentifier = itemIdentifier(*target, created);
    reminder.calendarItemExternalIdentifier = created;
    reminder.calendar = target->calendar();
    if (!located.source) {
        reminder.creationDate = reminder.lastModifiedDate;
    }
    return std::nullopt;
}

std::optional<CalendarStoreError> CalendarServiceClient::removeEvent(const CalendarEvent& event) {
    auto located = locate(event.calendarItemIdentifier);
    if (!located.source) {
        located = locate(event.eventIdentifier);
    }
    if (!located.source) {
        return storeError(notFoundCode, "The event could not be found.");
    }
    if (located.source->readOnly) {
        return storeError(readOnlyCode, "The calendar is read-only.");
    }
    GObjectPtr<ICalComponent> object(master(*located.source, located.uid));
    if (!object) {
        return storeError(notFoundCode, "The event could not be found.");
    }
    ErrorGuard failed;
    std::string rid;
    auto mod = E_CAL_OBJ_MOD_ALL;
    if (isSeries(object.get())) {
        rid = recurrenceIdentifier(object.get(), event.occurrenceDate.value_or(event.startDate),
                                   zonesOf(located.source->client), status_.localCalendar());
        mod = E_CAL_OBJ_MOD_THIS;
    }
    if (!e_cal_client_remove_object_sync(located.source->client, located.uid.c_str(),
                                         rid.empty() ? nullptr : rid.c_str(), mod,
                                         E_CAL_OPERATION_FLAG_NONE, nullptr, &failed.error)) {
        return failure(located.source, "removing an event", failed.error);
    }
    return std::nullopt;
}

std::optional<CalendarStoreError>
CalendarServiceClient::removeReminder(const CalendarReminder& reminder) {
    auto located = locate(reminder.calendarItemIdentifier);
    if (!located.source) {
        return storeError(notFoundCode, "The reminder could not be found.");
    }
    if (located.source->readOnly) {
        return storeError(readOnlyCode, "The calendar is read-only.");
    }
    ErrorGuard failed;
    if (!e_cal_client_remove_object_sync(located.source->client, located.uid.c_str(), nullptr,
                                         E_CAL_OBJ_MOD_ALL, E_CAL_OPERATION_FLAG_NONE, nullptr,
                                         &failed.error)) {
        return failure(located.source, "removing a reminder", failed.error);
    }
    return std::nullopt;
}

} // namespace tarvello::platform
