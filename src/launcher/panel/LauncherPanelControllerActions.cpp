#include "launcher/commands/LauncherFileActions.h"
#include "launcher/files/LauncherFolderAccess.h"
#include "launcher/panel/LauncherPanelContentModel.h"
#include "launcher/panel/LauncherPanelController.h"
#include "platform/core/MainThreadCheck.h"
#include "runtime/LaunchSwitches.h"

namespace tarvello {

bool LauncherPanelController::openSettings() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!isPanelVisible())
        return false;
    services_.dockLauncher->cancelPendingResolution();
    cancelPendingKeyboardDockPresentation();
    dismiss(false);
    services_.application->openSettingsWindow();
    return true;
}

bool LauncherPanelController::forwardShortcutToBar(std::uint16_t keyCode,
                                                   std::uint64_t modifierFlags) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!isPanelVisible() ||
        !services_.workspace->performBarShortcut(presentedDisplayID_, keyCode, modifierFlags)) {
        return false;
    }
    dismiss(false);
    return true;
}

void LauncherPanelController::openFileAccessSettings() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (isDemoModeEnabled())
        return;
    recheckLauncherDeniedFoldersAccess([weak = weak_from_this()](bool becameReadable) {
        auto self = weak.lock();
        if (self && becameReadable)
            self->reloadAfterFileAccessChange();
    });
}

void LauncherPanelController::requestFileAccess() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (isDemoModeEnabled())
        return;
    requestLauncherPendingFoldersAccess([weak = weak_from_this()](bool) {
        if (auto self = weak.lock())
            self->reloadAfterFileAccessChange();
    });
}

void LauncherPanelController::reloadAfterFileAccessChange() {
    markLauncherCatalogFilesStale();
    if (auto* model = services_.content->contentModel())
        model->resetFileSearch();
    if (!isPanelVisible())
        return;
    // The same snapshot applies nothing; the entries are applied again for the empty state.
    reloadCatalogSnapshot(true, [weak = weak_from_this()] {
        auto self = weak.lock();
        auto* model = self ? self->services_.content->contentModel() : nullptr;
        if (model)
            model->recomputeVisibleEntries(model->isLocked, false);
    });
}

} // namespace tarvello
