#pragma once

#include "platform/desktop/AXElement.h"
#include "platform/desktop/Geometry.h"
#include "platform/fs/URL.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tarvello {

// The blocking Accessibility reads behind the Dock icon resolver. Each read may wait for its
// element's messaging timeout, so none of this belongs on the main thread; a failed read counts
// as a missing value and the search goes on.

inline constexpr double dockTileMessagingTimeout = 1.0;
inline constexpr double dockHitTestMessagingTimeout = 0.08;
inline constexpr std::size_t dockTileCandidateLimit = 512;
inline constexpr int dockHitTestElementLimit = 8;

// This program as its Dock tile names it: the standardized path of its bundle (the program's
// folder here) and its bundle identifier. Read on the calling thread.
struct LauncherOwnBundle {
    std::string standardizedPath;
    std::optional<std::string> identifier;

    static LauncherOwnBundle current();
};

// The tile's location: a URL value as it is; a text as a file URL, else as a file-system path.
std::optional<platform::URL> dockItemURL(const platform::AXElement& tile);
// "AXPosition" and "AXSize" together, top-left coordinates; none unless both read as such.
std::optional<platform::DesktopRect> accessibilityFrame(const platform::AXElement& element);

struct LauncherDockTileCandidate {
    platform::AXElement element;
    std::optional<platform::AXElement> parent; // none for the Dock's own children
};
// The Dock's children, then their children grouped by parent; at most 512.
std::vector<LauncherDockTileCandidate> collectDockTileCandidates(const platform::AXElement& dock);

// The tile at exactly this program's path; failing that, the first tile outside the user's
// Desktop, Documents and Downloads folders whose bundle carries this program's identifier.
std::optional<platform::DesktopRect> queryPlacementTile(std::int32_t dockProcessIdentifier,
                                                        const LauncherOwnBundle& bundle);

struct LauncherDockClickInterceptionQueryResult {
    std::optional<platform::DesktopRect> rawAXFrame;
    // The Dock's element, the tile's parent when known, the tile; empty when nothing matched.
    std::vector<platform::AXElement> structureObservationElements;
};
// Only the tile at exactly this program's path.
LauncherDockClickInterceptionQueryResult queryInterceptionTile(std::int32_t dockProcessIdentifier,
                                                               const std::string& bundlePath);

// The numbers of the Dock's windows at a layer of 0 or above; empty when the list is unreadable.
std::set<std::int64_t> collectDockWindowNumbers(std::int32_t dockProcessIdentifier);

// The program's tile under `point` (top-left coordinates), walking up at most 8 parents and
// giving up once the uptime reaches `deadlineNanoseconds`.
std::optional<platform::DesktopRect> hitTestDockTile(std::int32_t dockProcessIdentifier,
                                                     std::uint64_t deadlineNanoseconds,
                                                     platform::DesktopPoint point,
                                                     const std::string& bundlePath);

} // namespace tarvello
