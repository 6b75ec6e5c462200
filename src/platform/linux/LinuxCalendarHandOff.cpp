#include "platform/linux/LinuxCalendarHandOff.h"

#include "platform/linux/LinuxApplicationLaunch.h"
#include "platform/linux/LinuxStandInApplications.h"

#include <cstdio>

namespace tarvello::platform {

namespace {

std::string digits(int value, int width) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*d", width, value);
    return text;
}

} // namespace

CalendarDayHandOff calendarDayHandOff(const std::string& identifier, CalendarDay day) {
    auto year = digits(day.year, 4);
    auto month = digits(day.month, 2);
    auto dayOfMonth = digits(day.day, 2);
    if (identifier == "org.gnome.Calendar.desktop") {
        return {{"--date", year + "-" + month + "-" + dayOfMonth}, std::nullopt};
    }
    if (identifier == "org.gnome.Evolution.desktop") {
        return {{}, "calendar:///?startdate=" + year + month + dayOfMonth + "T000000"};
    }
    return {};
}

std::optional<std::string> showDayInCalendarApplication(CalendarDay day) {
    auto entry = standInDesktopEntry("com.apple.iCal");
    if (!entry) {
        return std::string("no calendar application is installed");
    }
    auto handOff = calendarDayHandOff(entry->identifier, day);
    if (handOff.uri) {
        return launchDesktopEntryWithURI(entry->desktopFilePath, *handOff.uri);
    }
    if (!handOff.arguments.empty()) {
        return launchDesktopEntryWithArguments(entry->desktopFilePath, handOff.arguments);
    }
    return launchDesktopEntry(entry->desktopFilePath);
}

} // namespace tarvello::platform
