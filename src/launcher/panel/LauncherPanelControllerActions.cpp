#include "launcher/files/LauncherFolderAccess.h"
#include "launcher/panel/LauncherPanelContentModel.h"
#include "launcher/panel/LauncherPanelController.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/desktop/ApplicationNotifications.h"

namespace tarvello {

bool LauncherPanelController::openSettings() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!isPanelVisible())
        return false;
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
    openFilesAndFoldersPrivacySettings();
    // The user comes back from the settings: whatever changed there shows then.
    fileAccessReturnObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        platform::ApplicationNotifications::didBecomeActive, nullptr,
        platform::DispatchQueue::main(), [weak = weak_from_this()](const platform::Notification&) {
            if (auto self = weak.lock()) {
                self->fileAccessReturnObserver_.reset();
                self->reloadAfterFileAccessChange();
            }
        });
}

void LauncherPanelController::requestFileAccess() {
    TARVELLO_CHECK_MAIN_THREAD();
    requestLauncherPendingFoldersAccess([weak = weak_from_this()](bool) {
        if (auto self = weak.lock())
            self->reloadAfterFileAccessChange();
    });
}

void LauncherPanelController::reloadAfterFileAccessChange() {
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
