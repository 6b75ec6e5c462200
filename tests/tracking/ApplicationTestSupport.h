#pragma once

#include "platform/core/NotificationCenter.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/TestEnvironment.h"
#include "tracking/TrackingTestSupport.h"
#include "workspace/core/ModelDidChange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace tarvello::testing {

// One display with two Spaces, a simulated desktop and fresh shared models; counts model-change
// posts and accessibility calls.
class ApplicationTestBase : public ::testing::Test {
protected:
    ApplicationTestBase() {
        sim->addDisplay(platform::DisplaySetup{
            .id = 1, .bounds = {0, 0, 1440, 900}, .spaces = {{.id = 1}, {.id = 2}}});
        modelChanges = env.notifications().addObserver(
            tarvelloModelDidChangeNotification, [this](const platform::Notification&) { ++posts; });
    }

    // Launches an application with these windows (front to back) at `pid`.
    int launch(int pid, std::vector<platform::WindowSetup> windows,
               std::optional<std::string> bundleIdentifier = "co.example.editor") {
        platform::ApplicationSetup setup;
        setup.processIdentifier = pid;
        setup.bundleIdentifier = std::move(bundleIdentifier);
        setup.windows = std::move(windows);
        return sim->launchApplication(setup);
    }

    static platform::WindowSetup window(std::uint32_t number, std::string title = "document") {
        return platform::WindowSetup{.number = number, .title = std::move(title)};
    }

    // Accessibility calls reading this attribute, made on the main thread or off it.
    std::size_t reads(const char* attribute, bool onMainThread = false) const {
        auto calls = sim->accessibilityCalls();
        return std::count_if(calls.begin(), calls.end(), [&](const platform::AXCallRecord& call) {
            return call.operation == "copyAttributeValue" && call.name == attribute &&
                   call.onMainThread == onMainThread;
        });
    }
    // Window fetches so far: each reads "AXWindows" once.
    std::size_t fetches() const { return reads(platform::AXAttribute::windows); }

    std::vector<std::uint32_t> windowIDs(const Application& application) const {
        std::vector<std::uint32_t> ids;
        for (const auto& [id, held] : application.windowsStorage.storage) {
            ids.push_back(id);
        }
        return ids;
    }

    TestEnvironment env;
    ScopedTrackingModel model;
    std::shared_ptr<platform::SimulatedDesktop> sim = platform::SimulatedDesktop::make();
    platform::ScopedDesktop installed{sim};
    int posts = 0;
    platform::ObserverToken modelChanges;
};

} // namespace tarvello::testing
