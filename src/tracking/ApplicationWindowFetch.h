#pragma once

#include "platform/core/PropertyValue.h"
#include "platform/desktop/AXElement.h"
#include "platform/desktop/WindowServer.h"
#include "tracking/ApplicationWindowSnapshot.h"

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace tarvello {

// Every application, window and Dock element read is bounded by this.
inline constexpr double accessibilityMessagingTimeout = 1.0;

// Turns an application's element into one snapshot per top-level window. Blocking: runs on the
// ax-query queue. `knownWindowNumbers` are the windows the application holds now;
// `allowedWindowNumbers`, given only for this program's own process, limits the snapshots to
// those windows. Absent when neither the window list nor any fallback gave a window.
std::optional<ApplicationWindowFetchResult>
fetchApplicationWindowSnapshots(const platform::AXElement& application,
                                std::int32_t processIdentifier,
                                const std::vector<std::uint32_t>& knownWindowNumbers,
                                const std::optional<std::set<std::uint32_t>>& allowedWindowNumbers);

// The parts of the fetch.
struct ApplicationWindowElements {
    std::vector<platform::AXElement> elements;
    bool windowListRead = false;
};

ApplicationWindowElements fetchApplicationWindowElements(const platform::AXElement& application,
                                                         std::int32_t processIdentifier);
// Accepts an element that has a window number other than 0 not seen before.
void appendWindowElementIfNew(const platform::AXElement& element, std::set<std::uint32_t>& seen,
                              std::vector<platform::AXElement>& elements);
std::vector<WindowServerWindowCandidate>
windowServerWindowCandidates(std::int32_t processIdentifier);
std::optional<WindowServerWindowCandidate>
makeWindowServerWindowCandidate(const platform::WindowListEntry& entry,
                                std::int32_t processIdentifier);
std::optional<std::int64_t>
integerFromWindowInfoValue(const std::optional<platform::PropertyValue>& value);
std::optional<platform::AXElement> resolveWindowElementFromHitTest(const platform::AXElement& hit,
                                                                   std::uint32_t windowNumber);

} // namespace tarvello
