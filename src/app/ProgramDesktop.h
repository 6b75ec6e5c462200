#pragma once

#include "app/DemoDesktop.h"
#include "app/DesktopChoice.h"
#include "platform/sim/Scenario.h"

#include <memory>
#include <optional>
#include <string>

namespace tarvello {

namespace platform {
class Desktop;
class OwnWindowTracker;
class QtDisplays;
class QtEventMonitors;
class SimulatedDesktop;
class X11Desktop;
} // namespace platform

// The desktop the program runs on under Linux, installed for the program's life: the user's X11
// session (the X11 desktop, with the real screens as its displays) in a normal run there; else
// the simulated desktop, holding this process as a running application, a Dock, the real
// screens as its displays and the program's own windows, with the demo desktop's applications
// in demo mode and a scenario's in a scenario run. Needs the window toolkit's application.
class ProgramDesktop final {
public:
    struct Options {
        bool demoMode = false;
        std::optional<platform::Scenario> scenario{};
        DesktopChoice choice{};
    };

    ProgramDesktop(Options options, platform::OwnWindowTracker& ownWindows);
    ~ProgramDesktop();
    ProgramDesktop(const ProgramDesktop&) = delete;
    ProgramDesktop& operator=(const ProgramDesktop&) = delete;

    const std::shared_ptr<platform::Desktop>& desktop() const { return desktop_; }

    // The scenario named by the launch switch or environment variable: none when none is named,
    // an error text when the file does not load.
    static std::optional<platform::Scenario> scenarioFromLaunch(std::string& error);

private:
    bool installX11Desktop(platform::OwnWindowTracker& ownWindows);
    void installSimulatedDesktop(Options options, platform::OwnWindowTracker& ownWindows);
    void launchThisProcess();
    void launchDockUnlessRunning();

    std::shared_ptr<platform::Desktop> desktop_;
    std::shared_ptr<platform::SimulatedDesktop> simulated_;
    std::shared_ptr<DemoDesktop> demo_;
    std::unique_ptr<platform::QtDisplays> displays_;
    std::shared_ptr<platform::QtEventMonitors> eventMonitors_;
};

} // namespace tarvello
