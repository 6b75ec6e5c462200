#include "app/LauncherDesktopOpening.h"

#include "app/ProgramFileViewer.h"
#include "launcher/commands/LauncherRunningApplicationsForItem.h"
#include "platform/core/Log.h"
#include "platform/desktop/Workspace.h"
#include "platform/linux/LinuxApplicationLaunch.h"
#include "runtime/LaunchSwitches.h"

namespace tarvello {

namespace {

// Shown again when hidden, and brought forward.
void bringForward(std::int32_t processIdentifier, platform::ApplicationActivationOptions options) {
    auto& workspace = platform::Workspace::current();
    workspace.unhideApplication(processIdentifier);
    workspace.activateApplication(processIdentifier, options);
}

class DesktopOpening final : public LauncherPanelOpening {
public:
    explicit DesktopOpening(std::shared_ptr<ApplicationControl> application)
        : application_(std::move(application)) {}

    std::vector<std::int32_t> runningProcesses(const LauncherApplicationItem& item) override {
        std::vector<std::int32_t> processes;
        for (const auto& running : runningApplicationsForLauncherItem(item))
            processes.push_back(running->processIdentifier());
        return processes;
    }
    void activateAllWindows(std::int32_t processIdentifier) override {
        bringForward(processIdentifier, platform::ApplicationActivationOptions::allWindows);
    }
    void openApplication(const std::string& url, OpenCompletion completion) override {
        if (isDemoModeEnabled()) {
            platform::Log::component("LauncherPanel", "demo: would open " + url);
            completion(std::nullopt);
            return;
        }
        // A second start would open a second copy of most applications here.
        LauncherApplicationItem item;
        item.target = LauncherApplicationTarget::installedApplication(url);
        if (auto running = runningApplicationsForLauncherItem(item); !running.empty()) {
            bringForward(running.front()->processIdentifier(),
                         platform::ApplicationActivationOptions::none);
            completion(std::nullopt);
            return;
        }
        completion(platform::launchDesktopEntry(url));
    }
    bool openURL(const std::string& url) override {
        return !isDemoModeEnabled() && !platform::openWithDefaultApplication(url);
    }
    void openURLWithApplication(const std::string& url, const std::string& applicationURL,
                                OpenCompletion completion) override {
        if (isDemoModeEnabled()) {
            completion(std::nullopt);
            return;
        }
        completion(platform::openWithDesktopEntry(url, applicationURL));
    }
    // Answered later: where no file manager shows it, the file is revealed instead.
    bool showFileInformation(const std::string& path) override {
        showFileInformationInFileManager(path);
        return true;
    }
    void beep() override {
        if (application_)
            application_->beep();
    }

private:
    std::shared_ptr<ApplicationControl> application_;
};

} // namespace

std::shared_ptr<LauncherPanelOpening>
makeLauncherDesktopOpening(std::shared_ptr<ApplicationControl> application) {
    return std::make_shared<DesktopOpening>(std::move(application));
}

} // namespace tarvello
