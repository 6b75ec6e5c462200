#pragma once

#include "platform/desktop/Workspace.h"
#include "tracking/ApplicationTestSupport.h"
#include "tracking/Applications.h"

#include <memory>
#include <vector>

namespace tarvello::testing {

// A fresh running-application set with the Accessibility permission over the application test
// desktop; launches and activations it records for the Launcher are kept here.
class ApplicationsTestBase : public ApplicationTestBase {
protected:
    ApplicationsTestBase() {
        applications->hasAccessibilityPermission = true;
        applications->usageRecorder = {[this](const platform::RunningApplication& application) {
                                           uses.push_back(application.processIdentifier());
                                       },
                                       [this](const platform::RunningApplication& application) {
                                           activations.push_back(application.processIdentifier());
                                       }};
    }
    ~ApplicationsTestBase() override {
        applications->stopObserving();
        applications->removeAll();
    }

    // Posts a workspace notification about this process, as the workspace would.
    void post(const char* name, int pid) {
        sim->postWorkspaceNotification(name,
                                       {{platform::WorkspaceNotifications::applicationKey,
                                         platform::Workspace::current().runningApplication(pid)}});
        env.scheduler().runUntilIdle();
    }
    // An application in the system Applications folder, as the filters admit it.
    int launchApp(int pid, std::vector<platform::WindowSetup> windows = {},
                  std::optional<std::string> bundleIdentifier = "co.example.editor",
                  bool active = false) {
        auto name = bundleIdentifier.value_or("Tool");
        return sim->launchApplication(
            platform::ApplicationSetup{.processIdentifier = pid,
                                       .bundleIdentifier = bundleIdentifier,
                                       .localizedName = name,
                                       .bundlePath = "/Applications/" + name + ".app",
                                       .active = active,
                                       .windows = std::move(windows)});
    }
    ApplicationPtr stored(int pid) const { return applications->application(pid); }
    // Loads the running applications and lets every bootstrap pass run.
    void loadAndSettle() {
        applications->loadRunningApplications();
        env.scheduler().advance(12);
    }
    bool isReconciliationPending() const {
        const auto& item = applications->pendingRunningApplicationReconciliationWorkItem;
        return item && !item->isCancelled();
    }

    std::shared_ptr<Applications> applications = std::make_shared<Applications>();
    platform::ScopedServiceOverride<Applications> installedApplications{applications};
    std::vector<int> uses;
    std::vector<int> activations;
};

} // namespace tarvello::testing
