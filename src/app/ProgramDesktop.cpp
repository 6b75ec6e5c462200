#include "app/ProgramDesktop.h"

#include "app/ProgramDockTile.h"
#include "app/runtime/LaunchSwitches.h"
#include "app/runtime/MainBundle.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessInfo.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/WindowCapture.h"
#include "platform/desktop/Workspace.h"
#include "platform/sim/SimulatedDesktop.h"
#include "platform/ui/OwnWindowTracker.h"
#include "platform/ui/QtDisplays.h"
#include "platform/ui/QtEventMonitors.h"

#include <algorithm>

namespace tarvello {

using platform::Log;

ProgramDesktop::ProgramDesktop(Options options, platform::OwnWindowTracker& ownWindows)
    : desktop_(platform::SimulatedDesktop::make()) {
    platform::Desktop::serviceSlot().replace(desktop_);
    eventMonitors_ = std::make_shared<platform::QtEventMonitors>();
    platform::EventMonitors::serviceSlot().replace(eventMonitors_);
    // Window screenshots capture the simulated desktop's windows.
    platform::WindowCapture::serviceSlot().replace(desktop_->windowCapture());
    // A scenario that describes its own displays stands in for the screens; otherwise the real
    // screens are mirrored and the applications placed on them.
    bool mirrorScreens =
        options.demoMode || !options.scenario || options.scenario->displays.empty();
    if (mirrorScreens) {
        platform::DisplayMirror::SpacesForDisplay spaces;
        if (options.demoMode) {
            demo_ = std::make_shared<DemoDesktop>();
            spaces = [demo = demo_](std::uint32_t id, bool) { return demo->spacesFor(id); };
        }
        displays_ = std::make_unique<platform::QtDisplays>(desktop_, spaces);
    } else {
        Log::component("Desktop", "displays from the scenario, not the screens");
    }
    std::optional<platform::Scenario> scenario = std::move(options.scenario);
    if (demo_) {
        scenario = demo_->scenario(desktop_->windowServer().displays());
    }
    std::string error;
    if (scenario && !desktop_->loadScenario(*scenario, &error)) {
        Log::component("Desktop", "the scenario did not load whole: " + error);
    }
    launchThisProcess();
    launchDockUnlessRunning();
    if (const auto& folder = MainBundle::main().bundlePath();
        folder && addProgramDockTile(*desktop_, *folder)) {
        Log::component("Desktop", "the program's Dock tile holds " + *folder);
    }
    ownWindows.mirrorInto(desktop_, platform::ProcessInfo::current().processIdentifier());
}

ProgramDesktop::~ProgramDesktop() {
    // The monitors filter the toolkit's events and go before its application does.
    platform::EventMonitors::serviceSlot().replace(nullptr);
}

void ProgramDesktop::launchThisProcess() {
    platform::ApplicationSetup self;
    self.processIdentifier = platform::ProcessInfo::current().processIdentifier();
    self.bundleIdentifier = "co.morvane.Tarvello";
    self.localizedName = "Tarvello";
    if (auto arguments = platform::ProcessInfo::current().arguments(); !arguments.empty()) {
        self.executablePath = arguments.front();
    }
    self.launchDate = platform::Clock::current().now();
    self.activationPolicy = platform::ActivationPolicy::accessory;
    try {
        desktop_->launchApplication(self);
    } catch (const std::invalid_argument& refusal) {
        Log::component("Desktop",
                       std::string("this process is not on the desktop: ") + refusal.what());
    }
}

void ProgramDesktop::launchDockUnlessRunning() {
    auto running = desktop_->workspace().runningApplications();
    if (std::any_of(running.begin(), running.end(), [](const auto& application) {
            return application->bundleIdentifier() == "com.apple.dock";
        })) {
        return;
    }
    platform::ApplicationSetup dock;
    dock.bundleIdentifier = "com.apple.dock";
    dock.localizedName = "Dock";
    dock.bundlePath = "/System/Library/CoreServices/Dock.app";
    dock.activationPolicy = platform::ActivationPolicy::prohibited;
    desktop_->launchApplication(dock);
}

std::optional<platform::Scenario> ProgramDesktop::scenarioFromLaunch(std::string& error) {
    auto path = desktopScenarioPath();
    if (!path) {
        return std::nullopt;
    }
    auto scenario = platform::Scenario::parseFile(*path, error);
    if (scenario) {
        Log::component("Desktop", "scenario " + *path);
    }
    return scenario;
}

} // namespace tarvello
