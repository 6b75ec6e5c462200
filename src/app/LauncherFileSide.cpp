#include "app/LauncherFileSide.h"

#include "launcher/files/LauncherFileServicesImplementation.h"
#include "launcher/files/LauncherFolderAccess.h"
#include "platform/linux/LinuxApplicationHandlers.h"
#include "platform/linux/LinuxBookmarks.h"

namespace tarvello {

void installLauncherFileSide(std::shared_ptr<ApplicationControl> application) {
    platform::Bookmarks::serviceSlot().replace(std::make_shared<platform::LinuxBookmarks>());
    platform::ApplicationHandlers::serviceSlot().replace(
        std::make_shared<platform::LinuxApplicationHandlers>());
    LauncherFileServices::serviceSlot().replace(
        std::make_shared<LauncherFileServicesImplementation>());
    // Requests for access start on the main thread, so the window toolkit may be touched here.
    setLauncherFolderAccessActivation(
        [application = std::move(application)] { application->activateIgnoringOtherApps(); });
}

} // namespace tarvello
