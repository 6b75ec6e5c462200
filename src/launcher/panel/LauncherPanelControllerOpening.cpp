#include "launcher/panel/LauncherPanelController.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadCheck.h"
#include "storage/learning/TarvelloSettingsUsageRecords.h"

#include <algorithm>
#include <cctype>

namespace tarvello {

using Controller = LauncherPanelController;

namespace {

bool hasSuffixIgnoringCase(std::string_view text, std::string_view suffix) {
    if (text.size() <= suffix.size())
        return false;
    const auto tail = text.substr(text.size() - suffix.size());
    return std::equal(tail.begin(), tail.end(), suffix.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

} // namespace

bool isOpenableApplicationURL(std::string_view url) {
    // Desktop entries stand in for application bundles on this system.
    return hasSuffixIgnoringCase(url, ".app") || hasSuffixIgnoringCase(url, ".desktop");
}

void LauncherPanelOpening::recordLaunch(const LauncherApplicationItem& item) {
    TarvelloSettings::recordLauncherApplicationItemLaunch(item);
}

void LauncherPanelOpening::recordApplicationLaunch(const std::string& applicationURL) {
    TarvelloSettings::recordLauncherApplicationLaunch(applicationURL);
}

void Controller::keepOrDismissAfterAction() {
    if (services_.content->isLocked()) {
        scheduleLockedKeyboardFocusRestore();
    } else if (!isPinnedForAutomationPresentation_) {
        dismiss(false);
    }
}

void Controller::openApplicationItem(const LauncherApplicationItem& item) {
    TARVELLO_CHECK_MAIN_THREAD();
    auto& opening = *services_.opening;
    if (item.hasRuntimeProcessIdentity()) {
        const auto processes = opening.runningProcesses(item);
        if (processes.empty()) {
            opening.beep();
            return;
        }
        keepOrDismissAfterAction();
        opening.activateAllWindows(processes.front());
        scheduleLockedKeyboardFocusRestore();
        return;
    }
    const auto url = item.installedApplicationURL();
    if (!url || !isOpenableApplicationURL(*url)) {
        opening.beep();
        return;
    }
    // Usage counts the user's intent, whatever the launch's outcome.
    opening.recordLaunch(item);
    keepOrDismissAfterAction();
    opening.openApplication(
        *url, [weak = weak_from_this(), url = *url](std::optional<std::string> error) {
            platform::MainQueue::async([weak, url, error = std::move(error)] {
                if (auto self = weak.lock())
                    self->finishApplicationOpen(url, error);
            });
        });
}

void Controller::finishApplicationOpen(const std::string& url,
                                       const std::optional<std::string>& error) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (error && !services_.opening->openURL(url)) {
        // Nobody else would ever hear of it: the user only sees nothing happen.
        platform::Log::component("LauncherPanel", "could not open " + url + ": " + *error +
                                                      "; plain open failed too");
    }
    scheduleLockedKeyboardFocusRestore();
}

} // namespace tarvello
