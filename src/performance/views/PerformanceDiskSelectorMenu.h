#pragma once

#include "performance/sampling/PerformanceDiskPresentation.h"
#include "platform/core/Appearance.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello {

// What the disk selector's list shows, worked out without the toolkit: the sampling state and
// one item per disk. The list is rebuilt only when this changes; which disk is chosen is not
// part of it.
struct PerformanceDiskMenuSignature {
    struct Item {
        std::uint64_t registryEntryID = 0;
        std::string title;
        std::string toolTip;
        PerformanceDiskLocation location = PerformanceDiskLocation::unknown;

        bool operator==(const Item&) const = default;
    };

    PerformanceDiskSamplingState samplingState = PerformanceDiskSamplingState::notRequested;
    std::vector<Item> items;

    bool operator==(const PerformanceDiskMenuSignature&) const = default;
};

// The selector's state after new devices: the disk chosen (an absent wish keeps the previous
// choice), the devices listed (sorted, none unless sampling is available) and the list's
// signature.
struct PerformanceDiskSelection {
    std::optional<std::uint64_t> selectedRegistryEntryID;
    PerformanceDiskSamplingState samplingState = PerformanceDiskSamplingState::notRequested;
    std::vector<PerformanceDiskDeviceSnapshot> devices;
    std::vector<PerformanceDiskMenuItemPresentation> presentations;
    PerformanceDiskMenuSignature signature;
};
PerformanceDiskSelection resolveDiskSelection(std::vector<PerformanceDiskDeviceSnapshot> devices,
                                              PerformanceDiskSamplingState state,
                                              std::optional<std::uint64_t> wanted,
                                              std::optional<std::uint64_t> previous);

// The placeholder item's text, also the tooltip while no disk is shown.
std::string_view diskSamplingStateText(PerformanceDiskSamplingState state);
std::string_view diskLocationSymbolName(PerformanceDiskLocation location);
const platform::DynamicColor& diskLocationTint(PerformanceDiskLocation location);

// The tint, tooltip and accessible value of the selector for the chosen disk.
struct PerformanceDiskSelectorLook {
    platform::DynamicColor tint;
    std::string toolTip;
    std::string accessibleValue;
};
PerformanceDiskSelectorLook diskSelectorLook(const PerformanceDiskSelection& selection);

} // namespace tarvello
