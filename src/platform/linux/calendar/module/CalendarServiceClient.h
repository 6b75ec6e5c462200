#pragma once

#include "platform/desktop/CalendarStore.h"
#include "platform/linux/GObjectPtr.h"
#include "platform/linux/calendar/DesktopCalendarService.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _ESourceRegistry ESourceRegistry;
typedef struct _ESource ESource;
typedef struct _ECalClient ECalClient;
typedef struct _ECalClientView ECalClientView;
typedef struct _ICalComponent ICalComponent;

namespace tarvello::platform {

class CalendarServiceStatus;

// The desktop's calendar service through its client library: the registry of sources, one
// client and one change view per opened calendar or task list, all on the store's thread.
class CalendarServiceClient final : public DesktopCalendarService {
public:
    explicit CalendarServiceClient(CalendarServiceStatus& status) : status_(status) {}
    ~CalendarServiceClient() override;
    CalendarServiceClient(const CalendarServiceClient&) = delete;
    CalendarServiceClient& operator=(const CalendarServiceClient&) = delete;

    bool start(GCancellable* cancellable, double timeout) override;
    std::vector<StoreCalendar> calendars(CalendarEntityType type) override;
    std::optional<StoreCalendar> defaultCalendar(CalendarEntityType type) override;
    std::optional<StoreCalendar> calendarWithIdentifier(const std::string& identifier) override;
    std::optional<CalendarStoreError> saveEvent(CalendarEvent& event) override;
    std::optional<CalendarStoreError> saveReminder(CalendarReminder& reminder) override;
    std::optional<CalendarStoreError> removeEvent(const CalendarEvent& event) override;
    std::optional<CalendarStoreError> removeReminder(const CalendarReminder& reminder) override;
    std::optional<CalendarItem> calendarItemWithIdentifier(const std::string& identifier,
                                                           GCancellable* cancellable) override;
    void events(Date start, Date end, GCancellable* cancellable, const EventsFound& found) override;
    std::optional<std::vector<CalendarReminder>>
    incompleteReminders(GCancellable* cancellable) override;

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
    OpenSource* open(const std::string& uid, GCancellable* cancellable = nullptr);
    void close(const std::string& uid);
    void closeAll();
    Located locate(const std::optional<std::string>& identifier,
                   GCancellable* cancellable = nullptr);
    OpenSource* writableTarget(CalendarEntityType type,
                               const std::optional<StoreCalendar>& calendar,
                               std::optional<CalendarStoreError>& error);
    // The series' master (or the lone object) with this UID; caller unrefs.
    ICalComponent* master(OpenSource& source, const std::string& uid,
                          GCancellable* cancellable = nullptr);
    // The series' changed occurrences (RECURRENCE-ID), each its own copy.
    std::vector<GObjectPtr<ICalComponent>> changedOccurrences(OpenSource& source,
                                                              const std::string& uid);
    std::optional<CalendarStoreError> failure(OpenSource* source, const char* what, void* error);
    std::optional<CalendarStoreError> createMoving(OpenSource* target, ICalComponent* object,
                                                   const Located& located, const char* what,
                                                   std::string& created);
    void setRegistryPresent(bool present);
    // Logs once, until the source reads again, that a read left it out and why.
    void leftOut(const OpenSource& source, const char* why);
    void leftOutOfRead(const OpenSource& source);
    void readInTime(const OpenSource& source) { late_.erase(source.uid); }
    std::string itemIdentifier(const OpenSource& source, const std::string& uid) const;

    static void registryChanged(ESourceRegistry*, ESource* source, void* self);
    static void objectsChanged(ECalClientView*, void*, void* self);
    static void registryAppeared(GDBusConnection*, const char*, const char*, void* self);
    static void registryVanished(GDBusConnection*, const char*, void* self);

    CalendarServiceStatus& status_;
    double timeout_ = 10;
    GDBusConnection* bus_ = nullptr;
    ESourceRegistry* registry_ = nullptr;
    unsigned registryWatch_ = 0;
    std::map<std::string, OpenSource> opened_;
    // Sources that failed to open, logged once each until one opens again.
    std::set<std::string> failed_;
    // Sources a read left out, logged once each until one reads in time again.
    std::set<std::string> late_;
};

} // namespace tarvello::platform
