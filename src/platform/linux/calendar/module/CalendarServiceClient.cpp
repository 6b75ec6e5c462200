#include "platform/linux/calendar/module/CalendarServiceClient.h"
#include "platform/linux/GObjectPtr.h"
#include "platform/linux/calendar/module/CalendarServiceShared.h"

#include "platform/linux/calendar/CalendarServiceStatus.h"
#include "platform/linux/calendar/module/ICalendarObjects.h"
#include "platform/text/GregorianCalendar.h"

#include <libecal/libecal.h>
#include <libedataserver/libedataserver.h>

#include <algorithm>

namespace tarvello::platform {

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

} // namespace tarvello::platform
