#pragma once

#include "app/shell/ShellServices.h"
#include "app/shell/SoftwareUpdateController.h"
#include "app/shell/TarvelloRunModeCoordinator.h"
#include "foundation/TarvelloRunMode.h"
#include "storage/FileManager.h"

#include <functional>
#include <memory>
#include <optional>

namespace tarvello {

// The launch of the process once the application object exists: the stored run mode, the
// first-run phase, the update framework and the first main-queue turn after launch. The program's
// entry has run the runtime guard before. Main thread only.
class AppDelegate final : public std::enable_shared_from_this<AppDelegate> {
    struct Passkey {};

public:
    struct Dependencies {
        ShellServices services;
        std::shared_ptr<TarvelloRunModeCoordinator> coordinator;
        std::shared_ptr<SoftwareUpdateController> updates;
        std::shared_ptr<FileManager> files;
        // The plain trust test, never prompting.
        std::function<bool()> isAccessibilityTrusted;
        // Outside demo mode, once per launch: the Launcher index cache migration and then the
        // usage decay, queued off the main thread. Empty does nothing.
        std::function<void()> scheduleLauncherIndexCacheMigration;
        // Starts (true) and stops (false) the clipboard history with the core runtime: a turn
        // after launch once no first-run setup is pending, never in demo mode; stopped at
        // termination. Empty does nothing.
        std::function<void(bool)> runClipboardHistory{};
    };

    // The program's own migration step: on its queue, asks the settings database for the usage
    // decay when due.
    static std::function<void()> standardLauncherIndexCacheMigration();

    static std::shared_ptr<AppDelegate> make(Dependencies dependencies);
    AppDelegate(Passkey, Dependencies dependencies);

    void applicationDidFinishLaunching();
    // Runs at most once.
    void finishLaunching();
    // The setup page's finish button. False when setup stays open.
    bool handleInitialSetupCompletion(TarvelloRunMode requestedMode);
    std::optional<DockMenu> applicationDockMenu() const;
    void applicationWillTerminate();

    bool didFinishApplicationLaunch() const { return didFinishApplicationLaunch_; }
    bool isInitialSetupPending() const { return isInitialSetupPending_; }
    bool hasAccessibilityPermission() const { return hasAccessibilityPermission_; }
    bool wasAccessibilityTrustedWhenInitialSetupBegan() const {
        return wasAccessibilityTrustedWhenInitialSetupBegan_;
    }
    bool isApplicationReopenReady() const { return isApplicationReopenReady_; }

private:
    void armDockReopening();
    void startCoreRuntime();

    Dependencies dependencies_;
    // Whether earlier data was there before this launch wrote anything.
    std::optional<bool> wasExistingInstallationAtLaunch_;
    bool hasAccessibilityPermission_ = false;
    bool didFinishApplicationLaunch_ = false;
    bool isInitialSetupPending_ = false;
    bool wasAccessibilityTrustedWhenInitialSetupBegan_ = false;
    bool isApplicationReopenReady_ = false;
};

} // namespace tarvello
