#pragma once

#include "platform/core/Date.h"
#include "platform/desktop/RunningApplication.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvello {

// A process by identifier and start time, so that a reused identifier never passes for the
// process that held it before.
struct RunningProcessIdentity {
    std::int32_t processIdentifier = 0;
    // Seconds since 1970 times 1,000,000 plus the microseconds.
    std::int64_t startTimeMicroseconds = 0;

    bool operator==(const RunningProcessIdentity&) const = default;
};

// Readings of the process table; any thread. None when the process is gone, unreadable, or its
// start time does not fit.
std::optional<RunningProcessIdentity> runningProcessIdentity(std::int32_t processIdentifier);
std::optional<platform::Date> processLaunchDate(std::int32_t processIdentifier);
// The standardized executable path.
std::optional<std::string> processExecutablePath(std::int32_t processIdentifier);
// Whether the process acts as the same user as the own process, in the same desktop session:
// none when either cannot be read (a process that ended, or the own one unreadable). Another
// user's copy, or this user's copy on another display, is never this program's to count, ask
// or end.
std::optional<bool> isInOwnSession(std::int32_t processIdentifier,
                                   std::int32_t ownProcessIdentifier);
// In the kernel's order; processes of other users or sessions, or whose user or session cannot
// be read, are left out.
std::vector<std::int32_t> processIdentifiersRunningExecutable(const std::string& path,
                                                              std::int32_t ownProcessIdentifier);
bool isRunningProcessIdentityAlive(std::int32_t processIdentifier,
                                   std::int64_t startTimeMicroseconds);

// This program: its bundle identifier (the information dictionary's, else the program's own),
// its bundle folder and its executable (the process's, else the bundle's).
std::optional<std::string> ownBundleIdentifier();
std::optional<std::string> ownBundlePath();
std::optional<std::string> ownExecutablePath(std::int32_t ownProcessIdentifier);

// The application is this program from the same place: equal bundle identifiers and the same
// bundle folder, else the same executable.
bool isSameInstallation(const platform::RunningApplication& application,
                        std::int32_t ownProcessIdentifier);

} // namespace tarvello
