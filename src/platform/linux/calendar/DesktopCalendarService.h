#pragma once

#include "platform/desktop/CalendarStore.h"
#include "platform/linux/GObjectPtr.h"

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

typedef struct _GCancellable GCancellable;
typedef struct _GDBusConnection GDBusConnection;
typedef struct _ESourceRegistry ESourceRegistry;
typedef struct _ESource ESource;
typedef struct _ECalClient ECalClient;
typedef struct _ECalClientView ECalClientView;
typedef struct _ICalComponent ICalComponent;

namespace tarvello::platform {

// The desktop calendar store's side on its own thread: the registry of sources, one client and
// one change view per opened calendar or task list. Everything but `isAnswering` runs on that
// thread only.
class DesktopCalendarService final {
public:
    // `poster` is the object of the change notifications it posts.
    explicit DesktopCalendarService(const void* poster);
    ~DesktopCalendarService();
    DesktopCalendarService(const DesktopCalendarService&) = delete;
    DesktopCalendarService& operator=(const DesktopCalendarService&) = delete;

    // Connects to the session bus and the registry; false, with a log line, when either fails.
    bool start(GCancellable* cancellable, double timeout);
    // Any thread. The registry is on the bus and no call has outlived its timeout since the
    // last one that answered.
    bool isAnswering() const { return registryPresent_.load() && !stalled_.load(); }
    bool isRegistryPresent() const { return registryPresent_.load(); }
    // Any thread: a call outlived its timeout, or one answered again.
    void markStalled();
    void answered();
    // Any thread: readers are told to read again (once for changes close together).
    void postChanged();

    std::vector<StoreCalendar> calendars(CalendarEntityType type);
    std::optional<StoreCalendar> defaultCalendar(CalendarEntityType type);
    std::optional<StoreCalendar> calendarWithIdentifier(const std::string& identifier);
    std::optional<CalendarStoreError> saveEvent(CalendarEvent& event);
    std::optional<CalendarStoreError> saveReminder(CalendarReminder& reminder);
    std::optional<CalendarStoreError> removeEvent(const CalendarEvent& event);
    std::optional<CalendarStoreError> removeReminder(const CalendarReminder& reminder);
    std::optional<CalendarItem> calendarItemWithIdentifier(const std::string& identifier);
    std::vector<CalendarEvent> events(Date start, Date end);
    std::optional<std::vector<CalendarReminder>> incompleteReminders();

private:
    struct OpenSource {
        std::string uid;
        CalendarEntityType type = CalendarEntityType::event;
        std::string title;
        ECalClient* client = nullptr;
        ECalClientView* view = nullptr;
        bool readOnly = false;
        StoreCalendar calendar() const { return {uid, title, !readOnly}; }
    };
    struct Located {
        OpenSource* source = nullptr;
        std::string uid;
    };

    std::vector<std::string> sourceUIDs(CalendarEntityType type);
    OpenSource* open(const std::string& uid);
    void close(const std::string& uid);
    void closeAll();
    Located locate(const std::optional<std::string>& identifier);
    OpenSource* writableTarget(CalendarEntityType type,
                               const std::optional<StoreCalendar>& calendar,
                               std::optional<CalendarStoreError>& error);
    // The series' master (or the lone object) with this UID; caller unrefs.
    ICalComponent* master(OpenSource& source, const std::string& uid);
    // The series' changed occurrences (RECURRENCE-ID), each its own copy.
    std::vector<GObjectPtr<ICalComponent>> changedOccurrences(OpenSource& source,
                                                              const std::string& uid);
    std::optional<CalendarStoreError> failure(OpenSource* source, const char* what, void* error);
    std::optional<CalendarStoreError> createMoving(OpenSource* target, ICalComponent* object,
                                                   const Located& located, const char* what,
                                                   std::string& created);
    void setRegistryPresent(bool present);
    std::string itemIdentifier(const OpenSource& source, const std::string& uid) const;

    static void registryChanged(ESourceRegistry*, ESource* source, void* self);
    static void objectsChanged(ECalClientView*, void*, void* self);
    static void registryAppeared(GDBusConnection*, const char*, const char*, void* self);
    static void registryVanished(GDBusConnection*, const char*, void* self);

    const void* poster_;
    std::atomic<bool> registryPresent_{false};
    std::atomic<bool> stalled_{false};
    std::shared_ptr<std::atomic<bool>> postPending_ = std::make_shared<std::atomic<bool>>(false);
    double timeout_ = 10;
    GDBusConnection* bus_ = nullptr;
    ESourceRegistry* registry_ = nullptr;
    unsigned registryWatch_ = 0;
    std::map<std::string, OpenSource> opened_;
    // Sources that failed to open, logged once each until one opens again.
    std::set<std::string> failed_;
};

} // namespace tarvello::platform
