#include "app/ProgramStashActions.h"

#include "platform/core/Log.h"
#include "platform/linux/LinuxApplicationLaunch.h"
#include "runtime/LaunchSwitches.h"
#include "stash/StashItemActionServices.h"

#include <QApplication>

namespace tarvello {

void installProgramStashActions() {
    auto services = std::make_shared<StashItemActionServices>();
    services->beep = [] { QApplication::beep(); };
    services->openURL = [](const std::string& url) {
        if (isDemoModeEnabled()) {
            platform::Log::component("Stash", "demo: would open " + url);
            return true;
        }
        return !platform::openWithDefaultApplication(url);
    };
    services->openURLWithApplication = [](const std::string& url, const std::string& applicationURL,
                                          StashItemActionServices::OpenCompletion completion) {
        if (isDemoModeEnabled()) {
            platform::Log::component("Stash",
                                     "demo: would open " + url + " with " + applicationURL);
            completion(std::nullopt);
            return;
        }
        completion(platform::openWithDesktopEntry(url, applicationURL));
    };
    StashItemActionServices::serviceSlot().replace(std::move(services));
}

} // namespace tarvello
