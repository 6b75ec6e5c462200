#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace tarvello::platform {
class RunningApplication;
}

namespace tarvello {

// One incarnation of a bundleless Wine process. The start time is part of the identity, so a
// reused process identifier never matches an older incarnation.
struct LauncherRuntimeProcessIdentity {
    std::int32_t processIdentifier = 0;
    std::int64_t startTimeSeconds = 0;
    std::int32_t startTimeMicroseconds = 0;
    // Symlink-resolved and standardized.
    std::string executablePath;

    // "runtime:wine:<pid>:<seconds>:<microseconds>:<executable path>"; the path comes last and
    // is not escaped.
    std::string runtimeKey() const;

    bool operator==(const LauncherRuntimeProcessIdentity&) const = default;

    // The identity of `application` running as `processIdentifier`: its start time read before
    // and after its executable, which must be the one the application reports. None when any
    // read fails or the two start times differ (the identifier was reused in between). Any
    // thread.
    static std::optional<LauncherRuntimeProcessIdentity>
    capture(const platform::RunningApplication& application, std::int32_t processIdentifier);

    // The kernel's start time of a process: none for 0 seconds or 1,000,000 microseconds and
    // more; a count past the signed range becomes its largest value.
    static std::optional<std::pair<std::int64_t, std::int32_t>>
    processStartTime(std::int32_t processIdentifier);
    // The kernel's executable path of a process, links resolved, standardized.
    static std::optional<std::string> processExecutablePath(std::int32_t processIdentifier);
};

} // namespace tarvello
