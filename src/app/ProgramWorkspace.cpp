#include "app/ProgramWorkspace.h"

#include "app/LoginManagerBridge.h"
#include "keyboard/KeyboardLayerServices.h"
#include "platform/dbus/LogindWatcher.h"
#include "workspace/Workspace.h"
#include "workspace/WorkspaceKeyboardService.h"

namespace tarvello {

ProgramWorkspace::ProgramWorkspace(std::shared_ptr<BarFactory> bars,
                                   std::shared_ptr<platform::Desktop> desktop,
                                   std::shared_ptr<DemoBarIconSource> demoIcons,
                                   std::shared_ptr<WorkspaceNeighbours> neighbours)
    : workspace_(std::make_shared<Workspace>(std::move(bars), std::move(neighbours),
                                             std::move(demoIcons))),
      desktop_(std::move(desktop)) {
    Workspace::serviceSlot().replace(workspace_);
    KeyboardLayerServices::current().workspace =
        std::make_shared<WorkspaceKeyboardService>(workspace_);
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

void ProgramWorkspace::watchLoginManager() {
    auto bus = platform::DBusConnection::open(platform::DBusConnection::Bus::system);
    if (bus && desktop_) {
        logind_ = tarvello::watchLoginManager(bus, desktop_);
    }
}

} // namespace tarvello
