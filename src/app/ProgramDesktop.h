#pragma once

#include "app/DemoDesktop.h"
#include "platform/sim/Scenario.h"

#include <memory>
#include <optional>
#include <string>

namespace tarvello {

namespace platform {
class OwnWindowTracker;
class QtDisplays;
class QtEventMonitors;
class SimulatedDesktop;
} // namespace platform

// The desktop the program runs on under Linux: the simulated desktop, holding this process as a
// running application, a Dock, the real screens as its displays and the program's own windows.
// In demo mode its applications are the demo desktop's; otherwise those of a scenario file, if
// one was given. Needs the window toolkit's application; lives as long as the program.
class ProgramDesktop final {
public:
    struct Options {
        bool demoMode = false;
        std::optional<platform::Scenario> scenario{};
    };

    ProgramDesktop(Options options, platform::OwnWindowTracker& ownWindows);
    ~ProgramDesktop();
    ProgramDesktop(const ProgramDesktop&) = delete;
    ProgramDesktop& operator=(const ProgramDesktop&) = delete;

    const std::shared_ptr<platform::SimulatedDesktop>& desktop() const { return desktop_; }

    // The scenario named by the launch switch or environment variable: none when none is named,
    // an error text when the file does not load.
    static std::optional<platform::Scenario> scenarioFromLaunch(std::string& error);

private:
    void launchThisProcess();
    void launchDockUnlessRunning();

    std::shared_ptr<platform::SimulatedDesktop> desktop_;
    std::shared_ptr<DemoDesktop> demo_;
    std::unique_ptr<platform::QtDisplays> displays_;
    std::shared_ptr<platform::QtEventMonitors> eventMonitors_;
};

} // namespace tarvello
