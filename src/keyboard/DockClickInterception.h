#pragma once

#include "keyboard/DockClickInterceptionRecords.h"
#include "platform/desktop/Geometry.h"

#include <array>
#include <cstdint>
#include <optional>

// The records the contextual tap exchanges with the Dock launcher's click-interception registry,
// and the tap's own rules over them.
namespace tarvello {

// A press is still a click while the pointer stays this close to where it went down.
inline constexpr double dockClickSlop = 6;

// The positive window numbers of an event's two window fields, as a set of at most two.
struct WindowNumbersUnderPointer {
    std::array<std::int64_t, 2> values{};
    std::uint8_t count = 0;

    void insert(std::int64_t number);
    bool contains(std::int64_t number) const;
    bool empty() const { return count == 0; }
};

// One left-button event on the contextual tap, as the Dock interception reads it.
struct DockMouseEvent {
    WindowNumbersUnderPointer windowNumbers;
    std::optional<std::int32_t> targetProcessIdentifier; // 1 ... 2,147,483,647, else none
    std::int32_t ownProcessIdentifier = 0;
    bool modifiersHeld = false;
    std::int64_t mouseEventNumber = 0;
    std::uint64_t timestamp = 0;
    platform::DesktopPoint location;
    bool isRelease = false;
};

struct DockFocusedSettingsOrigin {
    std::uint32_t windowID = 0;
    std::uint64_t generation = 0;
    bool operator==(const DockFocusedSettingsOrigin&) const = default;
};

// A press on the program's Dock tile that the tap took over.
struct DockOwnedCycle {
    std::uint64_t snapshotGeneration = 0;
    std::optional<std::int32_t> originProcessIdentifier;
    std::uint64_t frontmostGeneration = 0;
    std::optional<std::uint64_t> requiredVisibleLauncherToggleGeneration;
    std::optional<DockFocusedSettingsOrigin> requiredFocusedSettingsOrigin;
    platform::DesktopPoint downLocation;
    bool exceededClickSlop = false;
    bool operator==(const DockOwnedCycle&) const = default;
};

// What of the registry an owned click is checked against.
struct DockRegistryOrigins {
    std::optional<std::uint64_t> snapshotGeneration; // none without a published snapshot
    bool isVisibleLauncherDockToggleEligible = false;
    std::uint64_t visibleLauncherDockToggleGeneration = 0;
    std::optional<std::int32_t> frontmostProcessIdentifier;
    std::uint64_t frontmostGeneration = 0;
    std::optional<std::uint32_t> focusedSettingsWindowID;
    std::uint64_t focusedSettingsGeneration = 0;
};

// What became of the owned cycle at a drag or release.
struct DockOwnedCycleStep {
    bool hadCycle = false;
    bool isValidClick = false;
    DockOwnedCycle cycle;
};

// What became of the pass-through cycle at a drag or release: the proof's token when that
// drag or release proved the close.
struct DockPassThroughStep {
    bool hadCycle = false;
    std::optional<DockLauncherPassThroughCloseValidationToken> token;
};

WindowNumbersUnderPointer windowNumbersUnderPointer(std::int64_t windowThatCanHandle,
                                                    std::int64_t windowUnderPointer);
// Moves the owned cycle on by a drag or release (a release ends it in the registry) and tells
// whether it made a click the program may act on.
bool advanceOwnedDockCycle(DockOwnedCycle& cycle, const DockMouseEvent& event,
                           const DockRegistryOrigins& registry);

} // namespace tarvello
