#pragma once

#include "launcher/catalog/LauncherApplicationUsageProvider.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Scheduler.h"
#include "platform/core/ServiceSlot.h"

#include <atomic>
#include <memory>

namespace tarvello::testing {

// Counts the preparations of application lists by the thread they ran on: each one reads the
// Dock's pins once. Nothing is learned or pinned.
class PreparationCountingUsageProvider final : public LauncherApplicationUsageProvider {
public:
    std::shared_ptr<const LauncherApplicationUsageTable> learnedUsage() override { return usage_; }
    std::unordered_set<std::string> dockPinnedApplicationSelectionKeys() override {
        if (platform::MainQueue::isMainThread()) {
            ++onMainThread;
        } else {
            ++offMainThread;
            if (backgroundSeconds > 0)
                platform::Scheduler::current().sleep(backgroundSeconds);
        }
        return {};
    }

    std::atomic<int> onMainThread{0};
    std::atomic<int> offMainThread{0};
    // Virtual time a preparation off the main thread takes.
    double backgroundSeconds = 0;
    // Usage learned from now on, as the store hands a new table out.
    void learn(LauncherApplicationUsageTable usage) {
        usage_ = std::make_shared<const LauncherApplicationUsageTable>(std::move(usage));
    }

private:
    std::shared_ptr<const LauncherApplicationUsageTable> usage_ =
        std::make_shared<const LauncherApplicationUsageTable>();
};

// The counting provider in place for the life of the object.
class ScopedPreparationCounter final {
public:
    PreparationCountingUsageProvider* operator->() { return provider_.get(); }

private:
    std::shared_ptr<PreparationCountingUsageProvider> provider_ =
        std::make_shared<PreparationCountingUsageProvider>();
    platform::ScopedServiceOverride<LauncherApplicationUsageProvider> installed_{provider_};
};

} // namespace tarvello::testing
