#pragma once

#include "clock/ClockDetailLaunchTarget.h"
#include "platform/desktop/ScriptRunner.h"
#include "platform/fs/URL.h"

#include <functional>
#include <optional>
#include <string>

namespace tarvello {

// Hands an agenda row, a day or an application button to Calendar, Reminders or Clock, with
// their fallbacks (without a scripting bridge: the day to the calendar application, else the
// application opens). Main thread; the scripts
// block it until the application answers.
class ClockDetailHandOffs final {
public:
    struct Services {
        // Read at every hand-off.
        std::function<bool()> isDemoMode;
        std::function<bool()> isPanelLocked;
        // Closes the detail panel without giving the keyboard back.
        std::function<void()> dismissPanel;
        // Compiles and runs a script: its boolean answer, or an error description. None: it
        // did not compile.
        std::function<platform::ScriptRunResult(const std::string&)> runScript;
        // False where the desktop has no scripting bridge at all: no script is sent and that
        // expected absence is not logged.
        std::function<bool()> hasScriptingBridge;
        // Hands a day to the desktop's calendar application where the scripts cannot; false:
        // none could be started.
        std::function<bool(platform::Date)> showDateInCalendarApplication;
        std::function<platform::URL(const std::string& bundleIdentifier,
                                    const platform::URL& fallback)>
            resolveApplicationURL;
        // Opens and activates the application; the completion, on any thread, tells whether
        // the open failed.
        std::function<void(const platform::URL&, std::function<void(bool failed)>)> openApplication;
        // Activates the first running application with the bundle identifier; false: none runs.
        std::function<bool(const std::string& bundleIdentifier)> activateRunningApplication;
        std::function<bool(const std::string& url)> openURL;
        std::function<void()> beep;
    };

    explicit ClockDetailHandOffs(Services services) : services_(std::move(services)) {}

    void openLaunchTarget(const ClockDetailLaunchTarget& target);
    bool showCalendarDate(platform::Date date);
    void openLaunchTargetApplication(const ClockDetailLaunchTarget& target);
    // False on any failure; script errors are logged.
    bool runClockAppleScript(const std::string& source);

private:
    Services services_;
};

} // namespace tarvello
