#include "app/ProgramWorkspace.h"

#include "platform/dbus/LogindWatcher.h"
#include "platform/desktop/Workspace.h"
#include "platform/sim/SimulatedDesktop.h"
#include "workspace/Workspace.h"

namespace tarvello {

namespace names = platform::WorkspaceNotifications;

ProgramWorkspace::ProgramWorkspace(std::shared_ptr<BarFactory> bars,
                                   std::shared_ptr<platform::SimulatedDesktop> desktop,
                                   std::shared_ptr<DemoBarIconSource> demoIcons,
                                   std::shared_ptr<WorkspaceNeighbours> neighbours)
    : workspace_(std::make_shared<Workspace>(std::move(bars), std::move(neighbours),
                                             std::move(demoIcons))),
      desktop_(std::move(desktop)) {
    Workspace::serviceSlot().replace(workspace_);
}

ProgramWorkspace::~ProgramWorkspace() = default;

void ProgramWorkspace::startPresentation(TarvelloRunMode mode) {
    if (isStarted_) {
        return;
    }
    isStarted_ = true;
    workspace_->start(mode);
    watchLoginManager();
}

void ProgramWorkspace::stopPresentation() {
    logind_.reset();
    if (isStarted_) {
        isStarted_ = false;
        workspace_->stop();
    }
}

void ProgramWorkspace::applyRunMode(bool isDockLauncherOnly) {
    if (isStarted_) {
        workspace_->setRunMode(isDockLauncherOnly ? TarvelloRunMode::dockLauncher
                                                  : TarvelloRunMode::bar);
    }
}

void ProgramWorkspace::refreshAccessibilityPermission(bool granted) {
    workspace_->setAccessibilityPermission(granted);
}

void ProgramWorkspace::refreshInterfaceAppearance() {
    if (isStarted_) {
        workspace_->refreshInterfaceAppearance();
    }
}

// The machine's sleep and the session come from the login manager; the screens' sleep has no
// such source and stays with the simulated desktop.
void ProgramWorkspace::watchLoginManager() {
    auto bus = platform::DBusConnection::open(platform::DBusConnection::Bus::system);
    if (!bus || !desktop_) {
        return;
    }
    std::weak_ptr<platform::SimulatedDesktop> weakDesktop = desktop_;
    logind_ = platform::LogindWatcher::start(bus, [weakDesktop](platform::LogindEvent event) {
        auto desktop = weakDesktop.lock();
        if (!desktop) {
            return;
        }
        switch (event) {
        case platform::LogindEvent::willSleep:
            desktop->postWorkspaceNotification(names::willSleep);
            break;
        case platform::LogindEvent::didWake:
            desktop->postWorkspaceNotification(names::didWake);
            break;
        case platform::LogindEvent::sessionDidResignActive:
            desktop->postWorkspaceNotification(names::sessionDidResignActive);
            break;
        case platform::LogindEvent::sessionDidBecomeActive:
            desktop->postWorkspaceNotification(names::sessionDidBecomeActive);
            break;
        }
    });
}

} // namespace tarvello
