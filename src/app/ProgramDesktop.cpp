#include "app/ProgramDesktop.h"

#include "app/ProgramDockTile.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessInfo.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/WindowCapture.h"
#include "platform/desktop/Workspace.h"
#include "platform/sim/SimulatedDesktop.h"
#include "platform/sim/SimulatedDisplayTarget.h"
#include "platform/sim/SimulatedOwnWindowMirror.h"
#include "platform/ui/OwnWindowTracker.h"
#include "platform/ui/QtDisplays.h"
#include "platform/ui/QtEventMonitors.h"
#include "platform/x11/X11Desktop.h"
#include "platform/x11/X11WindowCapture.h"
#include "runtime/LaunchSwitches.h"
#include "runtime/MainBundle.h"

#include <QCoreApplication>

#include <algorithm>

namespace tarvello {

using platform::Log;

namespace {

// A session that starts the program at login may start its window manager a moment later.
constexpr double windowManagerWait = 10;

} // namespace

ProgramDesktop::ProgramDesktop(Options options, platform::OwnWindowTracker& ownWindows) {
    eventMonitors_ = std::make_shared<platform::QtEventMonitors>();
    platform::EventMonitors::serviceSlot().replace(eventMonitors_);
    Log::component("Desktop", options.choice.reason);
    if (options.choice.kind == DesktopChoice::Kind::x11 && installX11Desktop(ownWindows)) {
        return;
    }
    installSimulatedDesktop(std::move(options), ownWindows);
}

ProgramDesktop::~ProgramDesktop() {
    // The monitors filter the toolkit's events and go before its application does.
    platform::EventMonitors::serviceSlot().replace(nullptr);
}

bool ProgramDesktop::installX11Desktop(platform::OwnWindowTracker& ownWindows) {
    // The simulated desktop keeps other programs' preferences (the Dock's defaults) and stands in
    // for the keys and input sources where the X server lacks the input extensions.
    simulated_ = platform::SimulatedDesktop::make();
    std::string error;
    auto x11 = platform::X11Desktop::open({{}, 2.0, {}, simulated_, {}, windowManagerWait}, &error);
    if (!x11) {
        Log::component("Desktop", "no X11 desktop (" + error + "): the simulated one stands in");
        simulated_.reset();
        return false;
    }
    x11->setConnectionLostHandler([] {
        Log::standardError("Tarvello: the X server went away; the program ends.");
        QCoreApplication::exit(1);
    });
    x11->connectAccessibilityBus();
    desktop_ = x11;
    platform::Desktop::serviceSlot().replace(x11);
    platform::WindowCapture::serviceSlot().replace(x11->windowCapture());
    displays_ = std::make_unique<platform::QtDisplays>(
        std::shared_ptr<platform::DisplayMirrorTarget>(x11, &x11->displayTarget()));
    // The X server lists the program's own windows; they keep its numbers.
    ownWindows.useNativeWindowNumbers();
    return true;
}

void ProgramDesktop::installSimulatedDesktop(Options options,
                                             platform::OwnWindowTracker& ownWindows) {
    simulated_ = platform::SimulatedDesktop::make();
    desktop_ = simulated_;
    platform::Desktop::serviceSlot().replace(simulated_);
    // Window screenshots capture the simulated desktop's windows.
    platform::WindowCapture::serviceSlot().replace(simulated_->windowCapture());
    // A scenario that describes its own displays stands in for the screens; otherwise the real
    // screens are mirrored and the applications placed on them.
    bool mirrorScreens =
        options.demoMode || !options.scenario || options.scenario->displays.empty();
    if (mirrorScreens) {
        platform::SimulatedDisplayTarget::SpacesForDisplay spaces;
        if (options.demoMode) {
            demo_ = std::make_shared<DemoDesktop>();
            spaces = [demo = demo_](std::uint32_t id, bool) { return demo->spacesFor(id); };
        }
        displays_ = std::make_unique<platform::QtDisplays>(
            std::make_shared<platform::SimulatedDisplayTarget>(simulated_, spaces));
    } else {
        Log::component("Desktop", "displays from the scenario, not the screens");
    }
    std::optional<platform::Scenario> scenario = std::move(options.scenario);
    if (demo_) {
        scenario = demo_->scenario(simulated_->windowServer().displays());
    }
    std::string error;
    if (scenario && !simulated_->loadScenario(*scenario, &error)) {
        Log::component("Desktop", "the scenario did not load whole: " + error);
    }
    // Its scripted changes and clicks begin once the keyboard layers' tap can see them.
    if (scenario) {
        simulated_->startTimelineOnceTapRuns();
    }
    launchThisProcess();
    launchDockUnlessRunning();
    if (const auto& folder = MainBundle::main().bundlePath();
        folder && addProgramDockTile(*simulated_, *folder)) {
        Log::component("Desktop", "the program's Dock tile holds " + *folder);
    }
    ownWindows.mirrorInto(std::make_shared<platform::SimulatedOwnWindowMirror>(
        simulated_, platform::ProcessInfo::current().processIdentifier()));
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
        simulated_->launchApplication(self);
    } catch (const std::invalid_argument& refusal) {
        Log::component("Desktop",
                       std::string("this process is not on the desktop: ") + refusal.what());
    }
}

void ProgramDesktop::launchDockUnlessRunning() {
    auto running = simulated_->workspace().runningApplications();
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
    simulated_->launchApplication(dock);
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
