#pragma once

#include "platform/desktop/AXElement.h"
#include "platform/desktop/Geometry.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tarvello {

// One top-level window as one window fetch saw it.
struct ApplicationWindowSnapshot {
    std::uint32_t id = 0; // window-server number, never 0
    platform::AXElement axUIElement;
    std::optional<std::string> title; // exactly as read
    std::vector<std::uint64_t> spaceIDs;
    double spacesResolvedAt = 0; // uptime seconds just before the Spaces were read
};

// What one window fetch found for an application.
struct ApplicationWindowFetchResult {
    std::vector<ApplicationWindowSnapshot> snapshots;
    // Known windows the fetch did not see and the window server no longer knows.
    std::vector<std::uint32_t> invalidWindowNumbers;
    std::set<std::uint32_t> resolvedWindowNumbers;
    // Snapshots with a Space of a type above 1 (system or full screen), read with the fetch.
    std::set<std::uint32_t> nonUserSpaceWindowNumbers;
};

// An on-screen window of the application, taken from the window server's list.
struct WindowServerWindowCandidate {
    std::uint32_t id = 0;
    platform::DesktopRect frame; // global coordinates, origin at the top left of the main display
};

} // namespace tarvello
