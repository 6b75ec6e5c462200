#include "clock/ClockDetailHandOffs.h"

#include "clock/ClockDetailHandOffScripts.h"
#include "clock/ClockDetailLog.h"
#include "foundation/ApplicationBundlePath.h"
#include "platform/text/GregorianCalendar.h"

#include <variant>

namespace tarvello {

namespace {

template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

} // namespace

bool ClockDetailHandOffs::runClockAppleScript(const std::string& source) {
    if (!services_.runScript || (services_.hasScriptingBridge && !services_.hasScriptingBridge())) {
        return false;
    }
    auto outcome = services_.runScript(source);
    if (!outcome) {
        return false;
    }
    if (const auto* error = std::get_if<std::string>(&*outcome)) {
        logClockDetail("AppleScript error: " + *error);
        return false;
    }
    return std::get<bool>(*outcome);
}

bool ClockDetailHandOffs::showCalendarDate(platform::Date date) {
    auto script = makeClockDetailShowDateScript(date, platform::GregorianCalendar::current());
    if (script && runClockAppleScript(*script)) {
        return true;
    }
    return services_.showDateInCalendarApplication && services_.showDateInCalendarApplication(date);
}

void ClockDetailHandOffs::openLaunchTarget(const ClockDetailLaunchTarget& target) {
    if (services_.isDemoMode && services_.isDemoMode()) {
        return;
    }
    if (!(services_.isPanelLocked && services_.isPanelLocked()) && services_.dismissPanel) {
        services_.dismissPanel();
    }
    auto tryEach = [this](const std::vector<std::string>& identifiers, auto makeScript) {
        for (const auto& identifier : identifiers) {
            if (runClockAppleScript(makeScript(identifier))) {
                return true;
            }
        }
        return false;
    };
    bool shown =
        std::visit(Overloaded{
                       [&](const ClockDetailLaunchTarget::CalendarDate& day) {
                           return showCalendarDate(day.date);
                       },
                       [&](const ClockDetailLaunchTarget::CalendarEvent& event) {
                           return tryEach(event.uids,
                                          [](const std::string& uid) {
                                              return makeClockDetailShowEventScript(uid);
                                          }) ||
                                  showCalendarDate(event.fallbackDate);
                       },
                       [&](const ClockDetailLaunchTarget::Reminder& reminder) {
                           return tryEach(reminder.identifiers, [](const std::string& identifier) {
                               return makeClockDetailShowReminderScript(identifier);
                           });
                       },
                       [](const auto&) { return false; },
                   },
                   target.value);
    if (!shown) {
        openLaunchTargetApplication(target);
    }
}

void ClockDetailHandOffs::openLaunchTargetApplication(const ClockDetailLaunchTarget& target) {
    auto bundleIdentifier = target.bundleIdentifier();
    auto location = services_.resolveApplicationURL
                        ? services_.resolveApplicationURL(bundleIdentifier, target.applicationURL())
                        : target.applicationURL();
    if (!standardizedApplicationBundlePath(location.path())) {
        if (services_.beep) {
            services_.beep();
        }
        return;
    }
    if (!services_.openApplication) {
        return;
    }
    auto activate = services_.activateRunningApplication;
    auto openURL = services_.openURL;
    services_.openApplication(location,
                              [activate, openURL, bundleIdentifier, location](bool failed) {
                                  if (!failed || (activate && activate(bundleIdentifier))) {
                                      return;
                                  }
                                  if (openURL) {
                                      openURL(location.absoluteString());
                                  }
                              });
}

} // namespace tarvello
