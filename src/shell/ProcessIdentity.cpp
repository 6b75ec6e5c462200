#include "shell/ProcessIdentity.h"

#include "platform/core/ProcessTable.h"
#include "platform/fs/Paths.h"
#include "platform/fs/StandardFolders.h"
#include "platform/text/Trimming.h"
#include "platform/text/UTF8.h"
#include "runtime/MainBundle.h"

#include <limits>

namespace tarvello {

using platform::ProcessTable;

namespace {

constexpr std::int64_t microsecondsPerSecond = 1'000'000;

std::optional<std::string> trimmedBundleIdentifier(const std::optional<std::string>& identifier) {
    if (!identifier) {
        return std::nullopt;
    }
    auto trimmed = platform::trimmingWhitespaceAndNewlines(*identifier);
    return trimmed.empty() ? std::nullopt : std::optional(trimmed);
}

} // namespace

std::optional<RunningProcessIdentity> runningProcessIdentity(std::int32_t processIdentifier) {
    if (processIdentifier <= 0) {
        return std::nullopt;
    }
    auto start = ProcessTable::current().startTime(processIdentifier);
    if (!start || start->seconds <= 0 || start->microseconds < 0) {
        return std::nullopt;
    }
    constexpr auto largest = std::numeric_limits<std::int64_t>::max();
    if (start->seconds > largest / microsecondsPerSecond ||
        start->seconds * microsecondsPerSecond > largest - start->microseconds) {
        return std::nullopt;
    }
    return RunningProcessIdentity{processIdentifier,
                                  start->seconds * microsecondsPerSecond + start->microseconds};
}

std::optional<platform::Date> processLaunchDate(std::int32_t processIdentifier) {
    auto identity = runningProcessIdentity(processIdentifier);
    if (!identity) {
        return std::nullopt;
    }
    return platform::Date::fromUnixTime(static_cast<double>(identity->startTimeMicroseconds) /
                                        static_cast<double>(microsecondsPerSecond));
}

std::optional<std::string> processExecutablePath(std::int32_t processIdentifier) {
    auto path = ProcessTable::current().executablePath(processIdentifier);
    if (!path) {
        return std::nullopt;
    }
    auto text = platform::validUTF8(path->substr(0, path->find('\0')));
    if (text.empty()) {
        return std::nullopt;
    }
    return platform::standardizedPath(text);
}

std::optional<bool> isInOwnSession(std::int32_t processIdentifier,
                                   std::int32_t ownProcessIdentifier) {
    auto& table = ProcessTable::current();
    auto own = table.owner(ownProcessIdentifier);
    auto other = table.owner(processIdentifier);
    if (!own || !other) {
        return std::nullopt;
    }
    // An environment that cannot be read belongs to another user, or tells no session: neither
    // is this one.
    return other->userIdentifier == own->userIdentifier && other->session &&
           other->session == own->session;
}

std::vector<std::int32_t> processIdentifiersRunningExecutable(const std::string& path,
                                                              std::int32_t ownProcessIdentifier) {
    std::vector<std::int32_t> matches;
    auto identifiers = ProcessTable::current().processIdentifiers();
    if (!identifiers) {
        return matches;
    }
    for (auto identifier : *identifiers) {
        if (identifier > 0 && processExecutablePath(identifier) == path &&
            isInOwnSession(identifier, ownProcessIdentifier) == true) {
            matches.push_back(identifier);
        }
    }
    return matches;
}

bool isRunningProcessIdentityAlive(std::int32_t processIdentifier,
                                   std::int64_t startTimeMicroseconds) {
    auto identity = runningProcessIdentity(processIdentifier);
    return identity && identity->startTimeMicroseconds == startTimeMicroseconds;
}

std::optional<std::string> ownBundleIdentifier() {
    if (auto identifier = MainBundle::main().bundleIdentifier()) {
        return identifier;
    }
    return std::string(platform::StandardFolders::bundleIdentifier);
}

std::optional<std::string> ownBundlePath() {
    auto executable = MainBundle::executablePath();
    if (!executable) {
        return std::nullopt;
    }
    return platform::standardizedPath(platform::deletingLastPathComponent(*executable));
}

std::optional<std::string> ownExecutablePath(std::int32_t ownProcessIdentifier) {
    if (auto path = processExecutablePath(ownProcessIdentifier)) {
        return path;
    }
    auto executable = MainBundle::executablePath();
    return executable ? std::optional(platform::standardizedPath(*executable)) : std::nullopt;
}

bool isSameInstallation(const platform::RunningApplication& application,
                        std::int32_t ownProcessIdentifier) {
    auto identifier = trimmedBundleIdentifier(application.bundleIdentifier());
    auto own = trimmedBundleIdentifier(ownBundleIdentifier());
    if (!identifier || !own || *identifier != *own) {
        return false;
    }
    auto bundle = application.bundlePath();
    auto ownBundle = ownBundlePath();
    if (bundle && ownBundle && platform::standardizedPath(*bundle) == *ownBundle) {
        return true;
    }
    auto executable = application.executablePath();
    auto ownExecutable = ownExecutablePath(ownProcessIdentifier);
    return executable && ownExecutable && platform::standardizedPath(*executable) == *ownExecutable;
}

} // namespace tarvello
