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

// Puts a service in its slot for a scope (null: a fresh one on first use).
template <class Service>
class ScopedSlot final {
public:
    explicit ScopedSlot(std::shared_ptr<Service> value)
        : previous_(Service::serviceSlot().replace(std::move(value))) {}
    ~ScopedSlot() { Service::serviceSlot().replace(std::move(previous_)); }
    ScopedSlot(const ScopedSlot&) = delete;
    ScopedSlot& operator=(const ScopedSlot&) = delete;

private:
    std::shared_ptr<Service> previous_;
};

// One pasteboard item with these type and bytes pairs.
inline platform::PasteboardItem
pasteboardItem(std::vector<std::pair<std::string, std::string>> representations) {
    return platform::PasteboardItem(std::move(representations));
}

inline std::string fileURLString(const std::string& path) {
    return platform::URL::fileURL(path).absoluteString();
}

// A simulated desktop, general pasteboard, thumbnailer and open-with tables, with a fresh
// source tracker and fresh Stash stores made on first use.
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
    ScopedSlot<platform::Pasteboard> installedPasteboard{general};
    std::shared_ptr<platform::SimulatedThumbnailer> thumbnailer =
        std::make_shared<platform::SimulatedThumbnailer>();
    ScopedSlot<platform::Thumbnailer> installedThumbnailer{thumbnailer};
    std::shared_ptr<platform::SimulatedApplicationHandlers> handlers =
        std::make_shared<platform::SimulatedApplicationHandlers>();
    ScopedSlot<platform::ApplicationHandlers> installedHandlers{handlers};
    ScopedSlot<StashSourceApplicationTracker> freshTracker{nullptr};
    ScopedSlot<StashClipboardHistoryStore> freshHistory{nullptr};
    ScopedSlot<StashStore> freshShelf{nullptr};
};

} // namespace tarvello::testing
