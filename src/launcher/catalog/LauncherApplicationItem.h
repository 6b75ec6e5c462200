#pragma once

#include "launcher/catalog/LauncherApplicationTarget.h"
#include "launcher/catalog/LauncherRuntimeProcessIdentity.h"
#include "platform/core/Date.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tarvello {

// One application entry of the Launcher. A plain value: any thread may create, copy and compare
// it. Collections key it by `canonicalPath` or `selectionKey`, never by the item itself.
struct LauncherApplicationItem {
    // Declared in presence order: the lower, the more present the application is on screen.
    enum class RunningState { currentSpaceWindow, otherSpaceWindow, hidden, noWindows };

    std::string name;
    LauncherApplicationTarget target;
    // Normalized (see normalizedApplicationBundleIdentifier); never empty, absent for Wine.
    std::optional<std::string> bundleIdentifier{};
    // Absent while the application is not running.
    std::optional<RunningState> runningState{};
    bool showsInDockWhileRunning = false;
    bool hasLauncherWindowWhileRunning = false;
    std::optional<platform::Date> addedAt{};
    // Where the bundle resolves to, links followed: found once when the item enters the catalog
    // or the application index (`resolveCanonicalPaths`), so that preparing a search or keying
    // the item never walks the file system again.
    enum class PathResolution : std::uint8_t { unresolved, urlIsCanonical, resolvedElsewhere };
    PathResolution pathResolution = PathResolution::unresolved;
    std::string resolvedCanonicalPath{}; // only when `resolvedElsewhere`
    // Found with the path: application bundles inside its "Wrapper" folder. Keying its usage
    // looks for them again only when there are some.
    bool wrapsApplications = false;

    // Derived on every read, never stored.
    std::optional<std::string> installedApplicationURL() const;
    bool hasInstalledApplicationURL() const { return target.isInstalledApplication(); }
    std::optional<LauncherRuntimeProcessIdentity> runtimeProcessIdentity() const;
    bool hasRuntimeProcessIdentity() const { return target.isBundlelessWine(); }

    // Keys learned usage and ranking: the bundle path with symlinks resolved and standardized,
    // or the runtime key of a Wine process. Touches the file system unless resolved already.
    std::string canonicalPath() const;
    // An installed application's canonical path when resolved already; none otherwise.
    std::optional<std::string_view> knownCanonicalPath() const;
    // Keys the Launcher's selection and de-duplication: the runtime key for Wine, else
    // "bundle:<identifier>", else "path:<canonical path>".
    std::string selectionKey() const;
    // The same, when the canonical path is already at hand (saves the file-system walk).
    std::string selectionKey(std::string_view knownCanonicalPath) const;
    // The running state as ordering and ranking see it: a running application that neither
    // shows in the Dock nor has a counted window is treated as not running.
    std::optional<RunningState> shownRunningState() const;
    // Position of `shownRunningState` (0 to 3), or 4 when there is none.
    std::int64_t runningStatePriority() const;

    static std::optional<RunningState> runningStateFromRawValue(std::string_view rawValue);
    static std::string_view rawValue(RunningState state);
    // Position of `state` in presence order (0 to 3), or 4 for none.
    static std::int64_t presencePosition(std::optional<RunningState> state);

    bool operator==(const LauncherApplicationItem&) const = default;
};

// Resolves the canonical path of every item not resolved yet, once, with one resolver for all:
// an item entering the catalog or the application index. Off the main thread.
void resolveCanonicalPaths(std::span<LauncherApplicationItem> items);

} // namespace tarvello
