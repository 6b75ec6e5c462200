#pragma once

#include "platform/core/Log.h"
#include "platform/core/Scheduler.h"
#include "platform/core/TestScheduler.h"
#include "platform/core/UserDefaults.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace tarvello::fuzz {

// The services the model code expects, installed once per process: a test scheduler (no
// threads, no real time), a silent log and an in-memory standard domain.
inline platform::TestScheduler& environment() {
    static std::shared_ptr<platform::TestScheduler> scheduler = [] {
        auto installed = std::make_shared<platform::TestScheduler>();
        platform::Scheduler::serviceSlot().replace(installed);
        platform::Log::setSink([](platform::Log::Stream, std::string_view) {});
        return installed;
    }();
    return *scheduler;
}

// A fresh, empty standard user-defaults domain for the next input.
inline void resetStandardDefaults() {
    platform::UserDefaults::serviceSlot().replace(platform::UserDefaults::makeInMemory());
}

// A private folder under the system's temporary folder, removed when the process ends.
inline const std::filesystem::path& temporaryFolder() {
    static const std::filesystem::path folder = [] {
        auto pattern = (std::filesystem::temp_directory_path() / "tarvello-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::abort();
        }
        std::atexit([] { std::filesystem::remove_all(temporaryFolder()); });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

} // namespace tarvello::fuzz
