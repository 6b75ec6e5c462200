#include "performance/sampling/PerformanceProcessTargets.h"

namespace tarvello::PerformanceProcessTargets {

namespace {

std::string_view lastComponent(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace

std::optional<std::string> enclosingApplicationBundlePath(const std::optional<std::string>& path) {
    if (!path || path->empty() || path->front() != '/') {
        return std::nullopt;
    }
    std::string current = *path;
    while (current.size() > 1 && current.back() == '/') {
        current.pop_back();
    }
    while (current.size() > 1) {
        if (std::string_view(current).ends_with(".app") && lastComponent(current).size() > 4) {
            return current;
        }
        auto slash = current.rfind('/');
        current = slash == 0 ? "/" : current.substr(0, slash);
    }
    return std::nullopt;
}

PerformanceProcessKind pathKind(const std::optional<std::string>& executablePath) {
    if (executablePath) {
        for (std::string_view prefix : {"/System/", "/usr/libexec/", "/usr/sbin/", "/sbin/"}) {
            if (executablePath->starts_with(prefix)) {
                return PerformanceProcessKind::system;
            }
        }
    }
    return PerformanceProcessKind::process;
}

Target makeTarget(std::int32_t processIdentifier, const ApplicationMetadata* metadata,
                  const std::optional<std::string>& executablePath,
                  const std::optional<std::string>& kernelName,
                  const BundleIdentifierReader& bundleIdentifierAtPath) {
    Target target;
    target.processIdentifier = processIdentifier;
    target.executablePath = executablePath;
    target.bundlePath = metadata && metadata->bundlePath
                            ? metadata->bundlePath
                            : enclosingApplicationBundlePath(executablePath);
    if (metadata && metadata->bundleIdentifier) {
        target.bundleIdentifier = metadata->bundleIdentifier;
    } else if (bundleIdentifierAtPath) {
        target.bundleIdentifier = bundleIdentifierAtPath(target.bundlePath);
    }
    std::optional<std::string> fileName;
    if (executablePath) {
        fileName = std::string(lastComponent(*executablePath));
    }
    using Candidate = const std::optional<std::string>*;
    for (Candidate candidate :
         {metadata ? Candidate(&metadata->name) : nullptr, Candidate(&kernelName),
          Candidate(&fileName), Candidate(&target.bundleIdentifier)}) {
        if (candidate && *candidate && !(*candidate)->empty()) {
            target.name = **candidate;
            break;
        }
    }
    if (target.name.empty()) {
        target.name = "PID " + std::to_string(processIdentifier);
    }
    if (metadata && metadata->isBackgroundOnly) {
        target.kind = PerformanceProcessKind::background;
    } else if (metadata && metadata->isAgent) {
        target.kind = PerformanceProcessKind::agent;
    } else if (metadata && metadata->activationPolicy == 0) {
        target.kind = PerformanceProcessKind::application;
    } else {
        target.kind = pathKind(executablePath);
    }
    return target;
}

} // namespace tarvello::PerformanceProcessTargets
