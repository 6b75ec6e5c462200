#pragma once

#include "performance/sampling/PerformanceEnumerations.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tarvello::PerformanceProcessTargets {

// The identity of one process as the process lists show it; built once per process.
struct Target {
    std::int32_t processIdentifier = 0;
    std::string name;
    PerformanceProcessKind kind = PerformanceProcessKind::process;
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> bundlePath;
    std::optional<std::string> executablePath;

    bool operator==(const Target&) const = default;
};

// What the workspace tells of a running application.
struct ApplicationMetadata {
    std::optional<std::string> name;
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> bundlePath;
    int activationPolicy = 0; // 0 regular, 1 accessory, 2 prohibited
    bool isAgent = false;
    bool isBackgroundOnly = false;
};

// The innermost folder with the extension "app" around the executable (itself first).
std::optional<std::string> enclosingApplicationBundlePath(const std::optional<std::string>& path);
// "system" under /System/, /usr/libexec/, /usr/sbin/ and /sbin/; "process" otherwise.
PerformanceProcessKind pathKind(const std::optional<std::string>& executablePath);

using BundleIdentifierReader =
    std::function<std::optional<std::string>(const std::optional<std::string>& bundlePath)>;

// Name: the metadata's, the kernel's, the executable's file name, the bundle identifier, else
// "PID <n>". Kind: from the metadata (background, agent, application), else the path rule.
Target makeTarget(std::int32_t processIdentifier, const ApplicationMetadata* metadata,
                  const std::optional<std::string>& executablePath,
                  const std::optional<std::string>& kernelName,
                  const BundleIdentifierReader& bundleIdentifierAtPath);

} // namespace tarvello::PerformanceProcessTargets
