// The calendar module's one entry point: the program loads this module at the calendar store's
// first connection, so that the calendar service's libraries stay out of its start.

#include "platform/linux/calendar/module/CalendarServiceClient.h"

extern "C" __attribute__((visibility("default"))) tarvello::platform::DesktopCalendarService*
tarvelloMakeDesktopCalendarService(tarvello::platform::CalendarServiceStatus& status) {
    return new tarvello::platform::CalendarServiceClient(status);
}
