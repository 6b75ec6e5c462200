#pragma once

#include "platform/core/ServiceSlot.h"

#include <optional>
#include <string>
#include <vector>

namespace tarvello::platform {

// Starts other programs: the executable with its arguments as an array, never through a shell,
// detached from this process. The program installs the window toolkit's; tests install
// `RecordingProcessLauncher`; the default refuses every launch. Main thread.
class ProcessLauncher {
public:
    struct Result {
        bool launched = false;
        // Why it failed, in words for a log.
        std::string errorDescription;
    };

    virtual ~ProcessLauncher() = default;

    // Launched only once the executable runs: a program that cannot be executed is a failure.
    virtual Result launchDetached(const std::string& executable,
                                  const std::vector<std::string>& arguments) = 0;
    // The executable this process runs; none when it cannot be told (or is gone from disk).
    virtual std::optional<std::string> currentExecutablePath() const = 0;

    static ProcessLauncher& current();
    static ServiceSlot<ProcessLauncher>& serviceSlot();
};

// This process's executable from /proc/self/exe; none when unreadable or deleted.
std::optional<std::string> resolveCurrentExecutablePath();

// Records launches and answers as told.
class RecordingProcessLauncher final : public ProcessLauncher {
public:
    struct Launch {
        std::string executable;
        std::vector<std::string> arguments;
        bool operator==(const Launch&) const = default;
    };

    Result launchDetached(const std::string& executable,
                          const std::vector<std::string>& arguments) override;
    std::optional<std::string> currentExecutablePath() const override { return executablePath; }

    std::optional<std::string> executablePath = "/opt/tarvello/bin/tarvello";
    // Set: every launch fails with this text.
    std::optional<std::string> failure;
    std::vector<Launch> launches;
};

} // namespace tarvello::platform
