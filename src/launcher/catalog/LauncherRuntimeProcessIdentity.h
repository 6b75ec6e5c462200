#pragma once

#include <cstdint>
#include <string>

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
};

} // namespace tarvello
