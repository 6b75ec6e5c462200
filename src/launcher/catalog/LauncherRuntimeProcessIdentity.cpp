#include "launcher/catalog/LauncherRuntimeProcessIdentity.h"

#include "platform/core/ProcessTable.h"
#include "platform/desktop/RunningApplication.h"
#include "platform/fs/Paths.h"

#include <algorithm>
#include <limits>

namespace tarvello {

std::string LauncherRuntimeProcessIdentity::runtimeKey() const {
    return "runtime:wine:" + std::to_string(processIdentifier) + ":" +
           std::to_string(startTimeSeconds) + ":" + std::to_string(startTimeMicroseconds) + ":" +
           executablePath;
}

std::optional<std::pair<std::int64_t, std::int32_t>>
LauncherRuntimeProcessIdentity::processStartTime(std::int32_t processIdentifier) {
    auto start = platform::ProcessTable::current().startTime(processIdentifier);
    if (!start || start->seconds == 0 || start->microseconds < 0 ||
        start->microseconds >= 1000000) {
        return std::nullopt;
    }
    // A negative count stands for one past the signed range.
    const auto seconds =
        start->seconds < 0 ? std::numeric_limits<std::int64_t>::max() : start->seconds;
    return std::pair{seconds, static_cast<std::int32_t>(start->microseconds)};
}

std::optional<std::string>
LauncherRuntimeProcessIdentity::processExecutablePath(std::int32_t processIdentifier) {
    auto path = platform::ProcessTable::current().executablePath(processIdentifier);
    if (!path || path->empty()) {
        return std::nullopt;
    }
    return platform::canonicalPath(*path);
}

std::optional<LauncherRuntimeProcessIdentity>
LauncherRuntimeProcessIdentity::capture(const platform::RunningApplication& application,
                                        std::int32_t processIdentifier) {
    if (processIdentifier <= 0 || processIdentifier != application.processIdentifier()) {
        return std::nullopt;
    }
    auto executable = application.executablePath();
    if (!executable || executable->empty()) {
        return std::nullopt;
    }
    auto first = processStartTime(processIdentifier);
    if (!first) {
        return std::nullopt;
    }
    auto path = processExecutablePath(processIdentifier);
    if (!path || *path != platform::canonicalPath(*executable)) {
        return std::nullopt;
    }
    auto second = processStartTime(processIdentifier);
    if (second != first) {
        return std::nullopt;
    }
    return LauncherRuntimeProcessIdentity{processIdentifier, first->first, first->second, *path};
}

} // namespace tarvello
