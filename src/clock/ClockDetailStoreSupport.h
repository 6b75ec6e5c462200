#pragma once

// What the calendar store's operations share: delivery to the main queue and the permission
// telemetry. Used inside the clock library only.

#include "platform/core/DispatchQueue.h"
#include "platform/desktop/CalendarStore.h"

#include <cstdint>
#include <functional>
#include <utility>

namespace tarvello::clockdetail {

template <class Value>
void deliverOnMain(const std::function<void(Value)>& completion, Value value) {
    if (!completion) {
        return;
    }
    platform::MainQueue::async(
        [completion, value = std::move(value)]() mutable { completion(std::move(value)); });
}

// "calendar" for events, "reminder" for reminders.
const char* telemetryCategory(platform::CalendarEntityType type);

// Restricted, denied and write-only access are recorded; other statuses are not. The recording
// is handed to the main queue and not waited for.
void recordPermissionTelemetry(const char* category, std::int64_t status);
void recordPromptFailureTelemetry(const char* category, const platform::CalendarStoreError& error);

} // namespace tarvello::clockdetail
