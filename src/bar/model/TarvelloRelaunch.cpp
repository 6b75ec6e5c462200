#include "bar/model/TarvelloRelaunch.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/core/ProcessLauncher.h"
#include "runtime/LaunchSwitches.h"

#include <string>

namespace tarvello {

bool TarvelloRelaunch::scheduleRelaunch(double delay) const {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!launchReplacementInstance()) {
        return false;
    }
    auto terminateNow = terminate;
    auto work = [terminateNow] {
        if (terminateNow) {
            terminateNow();
        }
    };
    if (delay > 0) {
        platform::MainQueue::asyncAfter(delay, work);
    } else {
        platform::MainQueue::async(work);
    }
    return true;
}

bool TarvelloRelaunch::launchReplacementInstance() const {
    auto& launcher = platform::ProcessLauncher::current();
    auto executable = launcher.currentExecutablePath();
    platform::ProcessLauncher::Result result;
    if (executable) {
        // A demo or scenario run comes back as the same kind of run; one-shot launch actions
        // are not repeated.
        auto arguments = runtimeChoosingArguments();
        arguments.insert(arguments.begin(),
                         std::string(LaunchSwitches::replaceExistingInstance.argument));
        result = launcher.launchDetached(*executable, arguments);
    } else {
        result.errorDescription = "the program's executable cannot be found";
    }
    if (result.launched) {
        return true;
    }
    if (beep) {
        beep();
    }
    platform::Log::standardError(std::string(failureLogPrefix) + result.errorDescription);
    return false;
}

} // namespace tarvello
