#pragma once

#include "clock/ClockDetailCreation.h"
#include "clock/ClockDetailPlanCandidate.h"
#include "clock/ClockDetailPlanItemDeletion.h"
#include "clock/ClockDetailSnapshot.h"
#include "clock/ClockDetailStoreErrors.h"
#include "platform/core/DispatchQueue.h"
#include "platform/desktop/CalendarStore.h"
#include "platform/text/GregorianCalendar.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tarvello {

// The clock's only way to the desktop's calendar store (`CalendarStore::current()`, read at every
// operation). Operations run one at a time on the serial queue
// "co.morvane.Tarvello.clock-calendar-store"; an operation that waits for an access prompt or
// the reminder fetch ends its task there and goes on in a new one, so other operations run in
// between. Every completion runs on the main queue. Nothing is kept between operations.
class ClockDetailSystemStore final : public std::enable_shared_from_this<ClockDetailSystemStore> {
    struct Passkey {};

public:
    template <class Value, class Error>
    using Result = std::variant<Value, Error>;

    using StatusCompletion = std::function<void(std::int64_t status)>;
    using SnapshotCompletion = std::function<void(ClockDetailSnapshot)>;
    using ContextCompletion =
        std::function<void(Result<ClockDetailCreationContext, ClockDetailCreationError>)>;
    // The source id of the calendar the item went into (none when its identifier is blank).
    using CreationCompletion =
        std::function<void(Result<std::optional<std::string>, ClockDetailCreationError>)>;
    using ReminderCompletion =
        std::function<void(std::optional<ClockDetailReminderOperationError>)>;
    using DeletionCompletion = std::function<void(std::optional<ClockDetailPlanItemDeletionError>)>;

    // Brings the program forward before the system asks the user; called on the main queue.
    using ApplicationActivation = std::function<void()>;

    static ClockDetailSystemStore& shared();
    // The activation the shared store uses; the program installs its own.
    static void setSharedApplicationActivation(ApplicationActivation activation);
    static std::shared_ptr<ClockDetailSystemStore> make(ApplicationActivation activation = {});

    ClockDetailSystemStore(Passkey, ApplicationActivation activation);

    void loadSnapshot(platform::Date selectedDate, platform::Date now,
                      SnapshotCompletion completion);
    void requestEventsAccessIfNeeded(StatusCompletion completion);
    void requestRemindersAccessIfNeeded(StatusCompletion completion);
    // Reads the type's calendars again, off the main thread: a calendar service that answers
    // again is access again. The completion has the status after the read, on the main queue.
    void checkAccessAgain(platform::CalendarEntityType type, StatusCompletion completion);
    void makeCreationContext(ClockDetailCreationKind kind, platform::Date selectedDate,
                             platform::Date now, ContextCompletion completion);
    void createItem(ClockDetailCreationDraft draft, CreationCompletion completion);
    void completeReminder(std::vector<std::string> identifiers, ReminderCompletion completion);
    void deletePlanItem(ClockDetailPlanItemDeletionRequest request, DeletionCompletion completion);

    // The first instant of the next hour when the selected day is today, else 09:00 of it.
    static platform::Date defaultCreationStartDate(platform::Date selectedDate, platform::Date now,
                                                   const platform::GregorianCalendar& calendar);
    // The 42 days of the selected day's month grid: [start of the first day, 42 days later).
    static std::pair<platform::Date, platform::Date>
    monthGridFetchRange(platform::Date selectedDate, const platform::GregorianCalendar& calendar);

private:
    struct PlanItemsAndSources {
        std::vector<ClockDetailSnapshot::PlanItem> planItems;
        std::vector<ClockDetailSnapshot::CalendarSource> calendarSources;
    };
    using Continuation = std::function<void(std::int64_t status)>;

    // On the store's queue.
    void run(std::function<void(ClockDetailSystemStore&)> work);
    void requestAccessIfNeeded(platform::CalendarEntityType type, Continuation continuation);
    void loadPlanItemsAndSources(platform::Date selectedDate, platform::Date now,
                                 std::function<void(PlanItemsAndSources)> continuation);
    Result<std::optional<std::string>, ClockDetailCreationError>
    createReminder(const ClockDetailCreationDraft& draft);
    Result<std::optional<std::string>, ClockDetailCreationError>
    createEvent(const ClockDetailCreationDraft& draft);
    std::optional<ClockDetailReminderOperationError>
    completeReminderNow(const std::vector<std::string>& identifiers);
    std::optional<ClockDetailPlanItemDeletionError>
    deleteNow(const ClockDetailPlanItemDeletionRequest& request);

    const ApplicationActivation activation_;
    const platform::DispatchQueue queue_{"co.morvane.Tarvello.clock-calendar-store"};
};

} // namespace tarvello
