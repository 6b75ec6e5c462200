#include "launcher/catalog/LauncherApplicationItem.h"

#include "launcher/catalog/ApplicationIdentity.h"
#include "launcher/catalog/CanonicalPathResolver.h"
#include "platform/fs/Paths.h"

#include <array>

namespace tarvello {

namespace {

using RunningState = LauncherApplicationItem::RunningState;

constexpr std::array<std::pair<RunningState, std::string_view>, 4> runningStateRawValues{{
    {RunningState::currentSpaceWindow, "currentSpaceWindow"},
    {RunningState::otherSpaceWindow, "otherSpaceWindow"},
    {RunningState::hidden, "hidden"},
    {RunningState::noWindows, "noWindows"},
}};

} // namespace

std::optional<std::string> LauncherApplicationItem::installedApplicationURL() const {
    if (const auto* url = target.installedApplicationURL()) {
        return *url;
    }
    return std::nullopt;
}

std::optional<LauncherRuntimeProcessIdentity>
LauncherApplicationItem::runtimeProcessIdentity() const {
    if (const auto* identity = target.runtimeProcessIdentity()) {
        return *identity;
    }
    return std::nullopt;
}

std::string LauncherApplicationItem::canonicalPath() const {
    if (const auto* identity = target.runtimeProcessIdentity()) {
        return identity->runtimeKey();
    }
    if (auto known = knownCanonicalPath()) {
        return std::string(*known);
    }
    return platform::canonicalPath(*target.installedApplicationURL());
}

std::optional<std::string_view> LauncherApplicationItem::knownCanonicalPath() const {
    switch (pathResolution) {
    case PathResolution::urlIsCanonical:
        return *target.installedApplicationURL();
    case PathResolution::resolvedElsewhere:
        return resolvedCanonicalPath;
    case PathResolution::unresolved:
        break;
    }
    return std::nullopt;
}

void resolveCanonicalPaths(std::span<LauncherApplicationItem> items) {
    CanonicalPathResolver resolver;
    for (auto& item : items) {
        const auto* url = item.target.installedApplicationURL();
        if (!url || item.pathResolution != LauncherApplicationItem::PathResolution::unresolved) {
            continue;
        }
        auto resolved = resolver.canonicalPath(*url);
        item.wrapsApplications = !wrappedApplicationBundleURLs(resolved, &resolver).empty();
        if (resolved == *url) {
            item.pathResolution = LauncherApplicationItem::PathResolution::urlIsCanonical;
        } else {
            item.pathResolution = LauncherApplicationItem::PathResolution::resolvedElsewhere;
            item.resolvedCanonicalPath = std::move(resolved);
        }
    }
}

std::string LauncherApplicationItem::selectionKey() const {
    if (!target.isBundlelessWine() && bundleIdentifier) {
        return "bundle:" + *bundleIdentifier;
    }
    return selectionKey(canonicalPath());
}

std::string LauncherApplicationItem::selectionKey(std::string_view knownCanonicalPath) const {
    if (target.isBundlelessWine()) {
        return std::string(knownCanonicalPath);
    }
    if (bundleIdentifier) {
        return "bundle:" + *bundleIdentifier;
    }
    return "path:" + std::string(knownCanonicalPath);
}

std::optional<LauncherApplicationItem::RunningState>
LauncherApplicationItem::shownRunningState() const {
    if (runningState && (showsInDockWhileRunning || hasLauncherWindowWhileRunning)) {
        return runningState;
    }
    return std::nullopt;
}

std::int64_t LauncherApplicationItem::runningStatePriority() const {
    return presencePosition(shownRunningState());
}

std::optional<LauncherApplicationItem::RunningState>
LauncherApplicationItem::runningStateFromRawValue(std::string_view rawValue) {
    for (const auto& [state, raw] : runningStateRawValues) {
        if (raw == rawValue) {
            return state;
        }
    }
    return std::nullopt;
}

std::string_view LauncherApplicationItem::rawValue(RunningState state) {
    return runningStateRawValues[static_cast<std::size_t>(state)].second;
}

std::int64_t LauncherApplicationItem::presencePosition(std::optional<RunningState> state) {
    return state ? static_cast<std::int64_t>(*state) : 4;
}

} // namespace tarvello
