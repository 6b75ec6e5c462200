#include "platform/linux/calendar/module/CalendarServiceClient.h"
#include "platform/linux/GObjectPtr.h"

#include "platform/core/Log.h"
#include "platform/linux/calendar/CalendarServiceStatus.h"
#include "platform/linux/calendar/module/ICalendarObjects.h"
#include "platform/text/GregorianCalendar.h"

#include <libecal/libecal.h>
#include <libedataserver/libedataserver.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <map>

namespace tarvello::platform {

namespace {

constexpr const char* logComponent = "DesktopCalendarStore";
// The registry's well-known name on the session bus.
constexpr const char* registryBusName = "org.gnome.evolution.dataserver.Sources5";

struct ErrorGuard {
    GError* error = nullptr;
    ~ErrorGuard() { g_clear_error(&error); }
    std::string message() const { return error ? error->message : "unknown error"; }
};

void log(const std::string& message) {
    Log::component(logComponent, message);
}

CalendarStoreError storeError(std::int64_t code, std::string description) {
    return {"co.morvane.Tarvello.desktop-calendar-store", code, std::move(description)};
}

constexpr std::int64_t noCalendarCode = 1;
constexpr std::int64_t readOnlyCode = 2;
constexpr std::int64_t endBeforeStartCode = 4;
constexpr std::int64_t notFoundCode = 5;
constexpr std::int64_t serviceFailedCode = 6;
constexpr std::int64_t tooLargeCode = 7;

constexpr const char* lateReason = "it did not answer before the read's timeout";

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

icalendar::ZoneLookup zonesOf(ECalClient* client, GCancellable* cancellable = nullptr) {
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

// The RECURRENCE-ID of one occurrence of the series: its start in the form and zone of the
// series' own start.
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

} // namespace

CalendarServiceClient::~CalendarServiceClient() {
    closeAll();
    if (registryWatch_) {
        g_bus_unwatch_name(registryWatch_);
    }
    if (registry_) {
        g_signal_handlers_disconnect_by_data(registry_, this);
        g_object_unref(registry_);
    }
    if (bus_) {
        g_object_unref(bus_);
    }
}

bool CalendarServiceClient::start(GCancellable* cancellable, double timeout) {
    timeout_ = timeout;
    ErrorGuard failure;
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, cancellable, &failure.error);
    if (!bus_) {
        log("no session bus: " + failure.message());
        return false;
    }
    // The program outlives a session bus that goes away.
    g_dbus_connection_set_exit_on_close(bus_, FALSE);
    auto askBus = [&](const char* method, GVariant* arguments, const char* type) {
        return g_dbus_connection_call_sync(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                           "org.freedesktop.DBus", method, arguments,
                                           G_VARIANT_TYPE(type), G_DBUS_CALL_FLAGS_NONE,
                                           int(timeout * 1000), cancellable, nullptr);
    };
    bool reachable = false;
    if (auto* owned = askBus("NameHasOwner", g_variant_new("(s)", registryBusName), "(b)")) {
        gboolean hasOwner = FALSE;
        g_variant_get(owned, "(b)", &hasOwner);
        reachable = hasOwner;
        g_variant_unref(owned);
    }
    if (!reachable) {
        if (auto* names = askBus("ListActivatableNames", nullptr, "(as)")) {
            const gchar** list = nullptr;
            g_variant_get(names, "(^a&s)", &list);
            for (auto** name = list; list && *name; ++name) {
                reachable = reachable || g_str_equal(*name, registryBusName);
            }
            g_free(list);
            g_variant_unref(names);
        }
    }
    if (!reachable) {
        log("the calendar service is not installed on this session bus");
        return false;
    }
    registry_ = e_source_registry_new_sync(cancellable, &failure.error);
    if (!registry_) {
        log("the calendar service did not answer: " + failure.message());
        return false;
    }
    for (const char* signal : {"source-added", "source-removed", "source-changed", "source-enabled",
                               "source-disabled"}) {
        g_signal_connect(registry_, signal, G_CALLBACK(registryChanged), this);
    }
    registryWatch_ = g_bus_watch_name_on_connection(
        bus_, registryBusName, G_BUS_NAME_WATCHER_FLAGS_NONE,
        reinterpret_cast<GBusNameAppearedCallback>(registryAppeared),
        reinterpret_cast<GBusNameVanishedCallback>(registryVanished), this, nullptr);
    status_.setRegistryPresent(true);
    return true;
}

void CalendarServiceClient::setRegistryPresent(bool present) {
    if (!status_.setRegistryPresent(present)) {
        return;
    }
    if (!present) {
        log("the calendar service went away");
        closeAll();
    }
    status_.postChanged();
}

void CalendarServiceClient::registryAppeared(GDBusConnection*, const char*, const char*,
                                             void* self) {
    static_cast<CalendarServiceClient*>(self)->setRegistryPresent(true);
}

void CalendarServiceClient::registryVanished(GDBusConnection*, const char*, void* self) {
    static_cast<CalendarServiceClient*>(self)->setRegistryPresent(false);
}

void CalendarServiceClient::registryChanged(ESourceRegistry*, ESource* source, void* self) {
    auto* service = static_cast<CalendarServiceClient*>(self);
    if (const char* uid = e_source_get_uid(source)) {
        service->close(uid);
    }
    service->status_.postChanged();
}

void CalendarServiceClient::objectsChanged(ECalClientView*, void*, void* self) {
    static_cast<CalendarServiceClient*>(self)->status_.postChanged();
}

std::vector<std::string> CalendarServiceClient::sourceUIDs(CalendarEntityType type) {
    std::vector<std::string> uids;
    if (!registry_) {
        return uids;
    }
    const char* extension = type == CalendarEntityType::event ? E_SOURCE_EXTENSION_CALENDAR
                                                              : E_SOURCE_EXTENSION_TASK_LIST;
    GList* sources = e_source_registry_list_enabled(registry_, extension);
    for (auto* each = sources; each; each = each->next) {
        if (const char* uid = e_source_get_uid(E_SOURCE(each->data))) {
            uids.emplace_back(uid);
        }
    }
    g_list_free_full(sources, g_object_unref);
    return uids;
}

CalendarServiceClient::OpenSource* CalendarServiceClient::open(const std::string& uid,
                                                               GCancellable* cancellable) {
    if (auto found = opened_.find(uid); found != opened_.end()) {
        return &found->second;
    }
    if (!registry_) {
        return nullptr;
    }
    GObjectPtr<ESource> source(e_source_registry_ref_source(registry_, uid.c_str()));
    if (!source) {
        return nullptr;
    }
    OpenSource entry;
    entry.uid = uid;
    if (e_source_has_extension(source.get(), E_SOURCE_EXTENSION_CALENDAR)) {
        entry.type = CalendarEntityType::event;
    } else if (e_source_has_extension(source.get(), E_SOURCE_EXTENSION_TASK_LIST)) {
        entry.type = CalendarEntityType::reminder;
    } else {
        return nullptr;
    }
    const char* title = e_source_get_display_name(source.get());
    entry.title = title ? title : "";
    ErrorGuard failure;
    // Not waiting (-1) for the backend to go online: that news comes through this thread's own
    // loop, which the wait would block. Calendars that are offline answer from their cache.
    auto* client = e_cal_client_connect_sync(source.get(),
                                             entry.type == CalendarEntityType::event
                                                 ? E_CAL_CLIENT_SOURCE_TYPE_EVENTS
                                                 : E_CAL_CLIENT_SOURCE_TYPE_TASKS,
                                             guint32(-1), cancellable, &failure.error);
    if (!client) {
        if (g_cancellable_is_cancelled(cancellable)) {
            leftOutOfRead(entry);
        } else if (failed_.insert(uid).second) {
            log("\"" + entry.title + "\" (" + uid + ") left out: " + failure.message());
        }
        return nullptr;
    }
    failed_.erase(uid);
    entry.client = E_CAL_CLIENT(client);
    entry.readOnly = e_client_is_readonly(client);
    e_cal_client_set_default_timezone(entry.client, localZone(status_.localCalendar()));
    ECalClientView* view = nullptr;
    if (e_cal_client_get_view_sync(entry.client, "#t", &view, nullptr, &failure.error)) {
        e_cal_client_view_set_flags(view, E_CAL_CLIENT_VIEW_FLAGS_NONE, nullptr);
        for (const char* signal : {"objects-added", "objects-modified", "objects-removed"}) {
            g_signal_connect(view, signal, G_CALLBACK(objectsChanged), this);
        }
        e_cal_client_view_start(view, &failure.error);
        entry.view = view;
    }
    if (failure.error) {
        log("no change view for \"" + entry.title + "\": " + failure.message());
    }
    return &opened_.emplace(uid, std::move(entry)).first->second;
}

void CalendarServiceClient::leftOut(const OpenSource& source, const char* why) {
    if (late_.insert(source.uid).second) {
        log("\"" + source.title + "\" (" + source.uid + ") left out: " + why);
    }
}

void CalendarServiceClient::leftOutOfRead(const OpenSource& source) {
    leftOut(source, lateReason);
}

void CalendarServiceClient::close(const std::string& uid) {
    auto found = opened_.find(uid);
    if (found == opened_.end()) {
        return;
    }
    if (auto* view = found->second.view) {
        g_signal_handlers_disconnect_by_data(view, this);
        e_cal_client_view_stop(view, nullptr);
        g_object_unref(view);
    }
    g_object_unref(found->second.client);
    opened_.erase(found);
}

void CalendarServiceClient::closeAll() {
    while (!opened_.empty()) {
        close(opened_.begin()->first);
    }
}

std::string CalendarServiceClient::itemIdentifier(const OpenSource& source,
                                                  const std::string& uid) const {
    return source.uid + "#" + uid;
}

CalendarServiceClient::Located
CalendarServiceClient::locate(const std::optional<std::string>& identifier,
                              GCancellable* cancellable) {
    if (!identifier) {
        return {};
    }
    for (auto type : {CalendarEntityType::event, CalendarEntityType::reminder}) {
        for (const auto& uid : sourceUIDs(type)) {
            if (identifier->size() > uid.size() + 1 && identifier->starts_with(uid + "#")) {
                if (auto* source = open(uid, cancellable)) {
                    return {source, identifier->substr(uid.size() + 1)};
                }
            }
        }
    }
    return {};
}

CalendarServiceClient::OpenSource*
CalendarServiceClient::writableTarget(CalendarEntityType type,
                                      const std::optional<StoreCalendar>& calendar,
                                      std::optional<CalendarStoreError>& error) {
    OpenSource* source = nullptr;
    if (calendar) {
        auto uids = sourceUIDs(type);
        if (std::find(uids.begin(), uids.end(), calendar->calendarIdentifier) != uids.end()) {
            source = open(calendar->calendarIdentifier);
        }
    }
    if (!source) {
        error = storeError(noCalendarCode, "No calendar has been set.");
    } else if (source->readOnly) {
        error = storeError(readOnlyCode, "The calendar is read-only.");
        source = nullptr;
    }
    return source;
}

ICalComponent* CalendarServiceClient::master(OpenSource& source, const std::string& uid,
                                             GCancellable* cancellable) {
    ICalComponent* object = nullptr;
    ErrorGuard failure;
    if (!e_cal_client_get_object_sync(source.client, uid.c_str(), nullptr, &object, cancellable,
                                      &failure.error) ||
        !object) {
        return nullptr;
    }
    if (i_cal_component_isa(object) != I_CAL_VCALENDAR_COMPONENT) {
        return object;
    }
    // A series with changed occurrences comes as a calendar of all of them.
    GObjectPtr<ICalComponent> calendar(object);
    for (auto* inner = i_cal_component_get_first_component(object, I_CAL_ANY_COMPONENT); inner;
         inner = i_cal_component_get_next_component(object, I_CAL_ANY_COMPONENT)) {
        GObjectPtr<ICalComponent> each(inner);
        auto kind = i_cal_component_isa(inner);
        if ((kind == I_CAL_VEVENT_COMPONENT || kind == I_CAL_VTODO_COMPONENT) &&
            !hasProperty(inner, I_CAL_RECURRENCEID_PROPERTY)) {
            return i_cal_component_clone(inner);
        }
    }
    return nullptr;
}

std::vector<GObjectPtr<ICalComponent>>
CalendarServiceClient::changedOccurrences(OpenSource& source, const std::string& uid) {
    std::vector<GObjectPtr<ICalComponent>> instances;
    GSList* objects = nullptr;
    if (!e_cal_client_get_objects_for_uid_sync(source.client, uid.c_str(), &objects, nullptr,
                                               nullptr)) {
        return instances;
    }
    for (auto* each = objects; each; each = each->next) {
        auto* object = e_cal_component_get_icalcomponent(E_CAL_COMPONENT(each->data));
        if (object && hasProperty(object, I_CAL_RECURRENCEID_PROPERTY)) {
            instances.emplace_back(i_cal_component_clone(object));
        }
    }
    g_slist_free_full(objects, g_object_unref);
    return instances;
}

std::optional<CalendarStoreError> CalendarServiceClient::failure(OpenSource* source,
                                                                 const char* what, void* error) {
    auto* gerror = static_cast<GError*>(error);
    std::string message = gerror ? gerror->message : "unknown error";
    std::int64_t code = serviceFailedCode;
    if (gerror &&
        g_error_matches(gerror, E_CAL_CLIENT_ERROR, E_CAL_CLIENT_ERROR_OBJECT_NOT_FOUND)) {
        code = notFoundCode;
    } else if (gerror &&
               g_error_matches(gerror, E_CLIENT_ERROR, E_CLIENT_ERROR_PERMISSION_DENIED)) {
        code = readOnlyCode;
    }
    bool connectionLost =
        gerror && (gerror->domain == G_DBUS_ERROR || gerror->domain == G_IO_ERROR ||
                   g_error_matches(gerror, E_CLIENT_ERROR, E_CLIENT_ERROR_DBUS_ERROR));
    log(std::string(what) + " failed: " + message);
    if (connectionLost && source) {
        close(source->uid);
    }
    return storeError(code, message);
}

std::vector<StoreCalendar> CalendarServiceClient::calendars(CalendarEntityType type) {
    std::vector<StoreCalendar> result;
    for (const auto& uid : sourceUIDs(type)) {
        if (auto* source = open(uid)) {
            result.push_back(source->calendar());
        }
    }
    return result;
}

std::optional<StoreCalendar> CalendarServiceClient::defaultCalendar(CalendarEntityType type) {
    if (!registry_) {
        return std::nullopt;
    }
    GObjectPtr<ESource> source(type == CalendarEntityType::event
                                   ? e_source_registry_ref_default_calendar(registry_)
                                   : e_source_registry_ref_default_task_list(registry_));
    const char* uid = source ? e_source_get_uid(source.get()) : nullptr;
    if (!uid) {
        return std::nullopt;
    }
    auto uids = sourceUIDs(type);
    if (std::find(uids.begin(), uids.end(), uid) == uids.end()) {
        return std::nullopt;
    }
    auto* opened = open(uid);
    return opened ? std::optional(opened->calendar()) : std::nullopt;
}

std::optional<StoreCalendar>
CalendarServiceClient::calendarWithIdentifier(const std::string& identifier) {
    for (auto type : {CalendarEntityType::event, CalendarEntityType::reminder}) {
        auto uids = sourceUIDs(type);
        if (std::find(uids.begin(), uids.end(), identifier) != uids.end()) {
            auto* source = open(identifier);
            return source ? std::optional(source->calendar()) : std::nullopt;
        }
    }
    return std::nullopt;
}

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
