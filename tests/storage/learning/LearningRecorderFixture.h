#pragma once

#include "storage/database/LearningTestSupport.h"

#include "platform/fs/Paths.h"
#include "storage/learning/LauncherApplicationUsageRecorder.h"

#include <filesystem>
#include <fstream>
#include <memory>

namespace tarvello::testing {

// A fresh recorder over the fixture's store, installed as the shared one.
class LearningRecorderFixture : public LearningFixture {
protected:
    static std::shared_ptr<platform::RunningApplication>
    runningApplication(std::optional<std::string> bundlePath,
                       std::optional<std::string> bundleIdentifier = std::nullopt) {
        platform::RunningApplicationState state;
        state.processIdentifier = 100;
        state.bundlePath = std::move(bundlePath);
        state.bundleIdentifier = std::move(bundleIdentifier);
        return std::make_shared<platform::RunningApplication>(state);
    }
    static LauncherApplicationItem item(const std::string& path) {
        LauncherApplicationItem item;
        item.name = platform::lastPathComponent(path);
        item.target = LauncherApplicationTarget::installedApplication(path);
        return item;
    }
    // A real, empty application folder under the temporary folder.
    std::string makeBundle(const std::string& name) {
        auto path = temporary / name;
        std::filesystem::create_directories(path);
        return path;
    }

    std::shared_ptr<LauncherApplicationUsageRecorder> recorder =
        std::make_shared<LauncherApplicationUsageRecorder>([this] { return database; });

private:
    platform::ScopedServiceOverride<LauncherApplicationUsageRecorder> installedRecorder_{recorder};
    platform::ScopedServiceOverride<TarvelloSettingsDatabase> installedDatabase_{database};
};

} // namespace tarvello::testing
