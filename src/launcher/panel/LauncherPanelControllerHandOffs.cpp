#include "foundation/TarvelloSettingsKeys.h"
#include "launcher/commands/LauncherFileActions.h"
#include "launcher/commands/LauncherHandOffApplications.h"
#include "launcher/panel/LauncherPanelController.h"
#include "platform/core/DispatchQueue.h"
#include "platform/fs/Paths.h"
#include "storage/learning/TarvelloSettingsUsageRecords.h"

namespace tarvello {

using Controller = LauncherPanelController;

void Controller::openFileInTerminalApplication(const LauncherRecentItem& item,
                                               const std::string& path) {
    const auto folder = item.kind == LauncherRecentItem::Kind::folder
                            ? path
                            : platform::deletingLastPathComponent(path);
    openURLWithApplication(
        platform::standardizedPath(folder),
        launcherHandOffApplicationPath(TarvelloSettingsKeys::launcherTerminalApplicationURL,
                                       launcherTerminalApplicationCandidates()));
}

void Controller::openFileInEditorApplication(const LauncherRecentItem& item,
                                             const std::string& path) {
    TarvelloSettings::forgetQuickLookAccess(item.url);
    markLauncherCatalogFilesStale();
    openURLWithApplication(
        platform::standardizedPath(path),
        launcherHandOffApplicationPath(TarvelloSettingsKeys::launcherEditorApplicationURL,
                                       launcherEditorApplicationCandidates()));
}

void Controller::openURLWithApplication(const std::string& url,
                                        const std::optional<std::string>& applicationURL,
                                        std::function<void()> whenRefused) {
    auto& opening = *services_.opening;
    if (!applicationURL) {
        opening.beep();
        return;
    }
    opening.recordApplicationLaunch(*applicationURL);
    keepOrDismissAfterAction();
    opening.openURLWithApplication(
        url, *applicationURL,
        [weak = weak_from_this(),
         whenRefused = std::move(whenRefused)](std::optional<std::string> error) {
            platform::MainQueue::async([weak, whenRefused, failed = error.has_value()] {
                auto self = weak.lock();
                if (!self)
                    return;
                if (failed && whenRefused) {
                    whenRefused();
                } else if (failed) {
                    self->services_.opening->beep();
                }
                self->scheduleLockedKeyboardFocusRestore();
            });
        });
}

void Controller::showFileInformation(const std::string& path) {
    // Without an information window the file is at least shown where it is.
    if (!services_.opening->showFileInformation(path))
        revealInFileViewer(path);
    scheduleLockedKeyboardFocusRestore();
}

} // namespace tarvello
