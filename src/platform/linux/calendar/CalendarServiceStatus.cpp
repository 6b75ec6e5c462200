#include "platform/linux/calendar/CalendarServiceStatus.h"

#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/desktop/CalendarStore.h"

namespace tarvello::platform {

void CalendarServiceStatus::markStalled() {
    if (!stalled_.exchange(true)) {
        Log::component("DesktopCalendarStore", "the calendar service did not answer in time");
        postChanged();
    }
}

void CalendarServiceStatus::answered() {
    if (stalled_.exchange(false)) {
        postChanged();
    }
}

void CalendarServiceStatus::postChanged() {
    if (postPending_->exchange(true)) {
        return;
    }
    MainQueue::async([pending = postPending_, poster = poster_] {
        pending->store(false);
        NotificationCenter::defaultCenter().post(CalendarStore::changedNotification, poster);
    });
}

Date CalendarServiceStatus::now() const {
    return Clock::current().now();
}

GregorianCalendar CalendarServiceStatus::localCalendar() const {
    return GregorianCalendar::current();
}

} // namespace tarvello::platform
