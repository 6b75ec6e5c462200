#include "app/ProgramWorkspace.h"

#include "app/LoginManagerBridge.h"
#include "keyboard/KeyboardLayerServices.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/GlobalQueues.h"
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

// Opening the system bus and asking for the session are round trips to the bus and the login
// manager, which a machine starting up answers slowly: made on a background queue.
void ProgramWorkspace::watchLoginManager() {
    if (!desktop_) {
        return;
    }
    logind_ = std::make_shared<LoginWatch>();
    std::weak_ptr<LoginWatch> watch = logind_;
    std::weak_ptr<platform::Desktop> desktop = desktop_;
    platform::globalQueue(platform::QualityOfService::utility).async([watch, desktop] {
        auto bus = platform::DBusConnection::open(platform::DBusConnection::Bus::system);
        std::shared_ptr<platform::LogindWatcher> watcher;
        if (bus) {
            watcher = tarvello::watchLoginManager(bus, desktop);
        }
        platform::MainQueue::async([watch, watcher] {
            if (auto current = watch.lock()) {
                current->watcher = watcher;
            }
        });
    });
}

} // namespace tarvello
