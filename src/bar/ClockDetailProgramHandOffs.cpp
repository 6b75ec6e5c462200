#include "bar/ClockDetailProgramHandOffs.h"

#include "bar/TarvelloDetailPanelController.h"
#include "clock/ClockDetailLog.h"
#include "platform/core/DispatchQueue.h"
#include "platform/desktop/ApplicationHandlers.h"
#include "platform/desktop/CalendarApplication.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/RunningApplication.h"
#include "platform/desktop/ScriptRunner.h"
#include "platform/desktop/Workspace.h"
#include "platform/text/GregorianCalendar.h"
#include "runtime/LaunchSwitches.h"
#include "tracking/ApplicationLocation.h"

#include <stdexcept>

namespace tarvello {

namespace {

bool openURL(const std::string& url) {
    try {
        return platform::ApplicationHandlers::current().openURL(url);
    } catch (const std::logic_error&) {
        return false;
    }
}

bool activateRunning(const std::string& bundleIdentifier) {
    try {
        auto& workspace = platform::Desktop::current().workspace();
        for (const auto& application : workspace.runningApplications()) {
            if (application->bundleIdentifier() == bundleIdentifier) {
                return workspace.activateApplication(*application);
            }
        }
    } catch (const std::logic_error&) {
    }
    return false;
}

} // namespace

ClockDetailHandOffs makeProgramClockDetailHandOffs(std::function<void()> beep) {
    ClockDetailHandOffs::Services services;
    services.isDemoMode = [] { return isDemoModeEnabled(); };
    services.isPanelLocked = [] { return TarvelloDetailPanelController::shared().isLocked(); };
    services.dismissPanel = [] { TarvelloDetailPanelController::shared().dismiss(false); };
    services.runScript = [](const std::string& source) {
        return platform::ScriptRunner::current().run(source);
    };
    services.hasScriptingBridge = [] { return platform::ScriptRunner::current().isAvailable(); };
    // Only the real desktop: a scenario's runner answers for its simulated applications.
    services.showDateInCalendarApplication = [](platform::Date date) {
        if (platform::ScriptRunner::current().isAvailable()) {
            return false;
        }
        auto parts = platform::GregorianCalendar::current().components(date);
        if (!parts.year || !parts.month || !parts.day) {
            return false;
        }
        auto error = platform::CalendarApplication::current().showDay(
            {*parts.year, *parts.month, *parts.day});
        if (error) {
            logClockDetail("calendar application did not start: " + *error);
        }
        return !error;
    };
    services.resolveApplicationURL = resolveApplicationURL;
    // The workspace may answer on any thread; the fallbacks run on the main queue.
    services.openApplication = [](const platform::URL& location,
                                  std::function<void(bool failed)> completion) {
        auto onMain = [completion = std::move(completion)](std::optional<std::string> error) {
            platform::MainQueue::async(
                [completion, failed = error.has_value()] { completion(failed); });
        };
        try {
            platform::Workspace::current().openApplication(location, std::move(onMain));
        } catch (const std::logic_error&) {
            onMain(std::string("no desktop is installed"));
        }
    };
    services.activateRunningApplication = activateRunning;
    services.openURL = openURL;
    services.beep = std::move(beep);
    return ClockDetailHandOffs(std::move(services));
}

} // namespace tarvello
