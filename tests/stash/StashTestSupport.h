#pragma once

#include "platform/core/ServiceSlot.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/Pasteboard.h"
#include "platform/sim/SimulatedApplicationHandlers.h"
#include "platform/sim/SimulatedDesktop.h"
#include "platform/sim/SimulatedPasteboard.h"
#include "stash/StashClipboardHistoryStore.h"
#include "stash/StashSourceApplicationTracker.h"
#include "stash/StashStore.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tarvello::testing {

// One pasteboard item with these type and bytes pairs.
inline platform::PasteboardItem
pasteboardItem(std::vector<std::pair<std::string, std::string>> representations) {
    return platform::PasteboardItem(std::move(representations));
}

inline std::string fileURLString(const std::string& path) {
    return platform::URL::fileURL(path).absoluteString();
}

// A simulated desktop, general pasteboard, thumbnailer and open-with tables, with a fresh
// source tracker and fresh Stash stores made on first use (an override with none).
class StashTest : public ::testing::Test {
protected:
    StashTest() { env.process().setEnvironmentValue("HOME", "/home/ada"); }

    // Launches a regular application and brings it to the front.
    int bringForward(const std::string& name, const std::string& bundleIdentifier,
                     const std::string& bundlePath,
                     platform::ActivationPolicy policy = platform::ActivationPolicy::regular) {
        auto pid = desktop->launchApplication(
            platform::ApplicationSetup{.bundleIdentifier = bundleIdentifier,
                                       .localizedName = name,
                                       .bundlePath = bundlePath,
                                       .activationPolicy = policy});
        desktop->activateApplication(pid);
        env.scheduler().runUntilIdle();
        return pid;
    }

    TestEnvironment env;
    std::shared_ptr<platform::SimulatedDesktop> desktop = platform::SimulatedDesktop::make();
    platform::ScopedDesktop installedDesktop{desktop};
    std::shared_ptr<platform::SimulatedPasteboard> general =
        platform::SimulatedPasteboard::makeGeneral();
    platform::ScopedServiceOverride<platform::Pasteboard> installedPasteboard{general};
    std::shared_ptr<platform::SimulatedThumbnailer> thumbnailer =
        std::make_shared<platform::SimulatedThumbnailer>();
    platform::ScopedServiceOverride<platform::Thumbnailer> installedThumbnailer{thumbnailer};
    std::shared_ptr<platform::SimulatedApplicationHandlers> handlers =
        std::make_shared<platform::SimulatedApplicationHandlers>();
    platform::ScopedServiceOverride<platform::ApplicationHandlers> installedHandlers{handlers};
    platform::ScopedServiceOverride<StashSourceApplicationTracker> freshTracker{nullptr};
    platform::ScopedServiceOverride<StashClipboardHistoryStore> freshHistory{nullptr};
    platform::ScopedServiceOverride<StashStore> freshShelf{nullptr};
};

} // namespace tarvello::testing
