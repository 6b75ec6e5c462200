#include "clock/ClockDetailLaunchTarget.h"

namespace tarvello {

namespace {

struct Application {
    const char* path;
    const char* bundleIdentifier;
};

constexpr Application calendarApplication{"/System/Applications/Calendar.app", "com.apple.iCal"};
constexpr Application remindersApplication{"/System/Applications/Reminders.app",
                                           "com.apple.reminders"};
constexpr Application clockApplication{"/System/Applications/Clock.app", "com.apple.clock"};

struct ApplicationOfTarget {
    Application operator()(const ClockDetailLaunchTarget::Reminder&) const {
        return remindersApplication;
    }
    Application operator()(const ClockDetailLaunchTarget::Reminders&) const {
        return remindersApplication;
    }
    Application operator()(const ClockDetailLaunchTarget::Clock&) const { return clockApplication; }
    // A day, an event and Calendar itself.
    Application operator()(const auto&) const { return calendarApplication; }
};

Application applicationOf(const ClockDetailLaunchTarget& target) {
    return std::visit(ApplicationOfTarget{}, target.value);
}

} // namespace

platform::URL ClockDetailLaunchTarget::applicationURL() const {
    return platform::URL::fileURL(applicationOf(*this).path, true);
}

std::string ClockDetailLaunchTarget::bundleIdentifier() const {
    return applicationOf(*this).bundleIdentifier;
}

} // namespace tarvello
