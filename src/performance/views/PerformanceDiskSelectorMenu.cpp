#include "performance/views/PerformanceDiskSelectorMenu.h"

#include "performance/views/PerformancePalette.h"

#include <algorithm>

namespace tarvello {

namespace Palette = PerformancePalette;
using State = PerformanceDiskSamplingState;
using Location = PerformanceDiskLocation;

PerformanceDiskSelection resolveDiskSelection(std::vector<PerformanceDiskDeviceSnapshot> devices,
                                              PerformanceDiskSamplingState state,
                                              std::optional<std::uint64_t> wanted,
                                              std::optional<std::uint64_t> previous) {
    PerformanceDiskSelection selection;
    selection.samplingState = state;
    selection.selectedRegistryEntryID =
        resolveSelectedDiskRegistryEntryID(wanted ? wanted : previous, devices, state);
    if (state == State::available) {
        sortPerformanceDiskDevices(devices);
        selection.devices = std::move(devices);
    }
    selection.presentations =
        makeDiskMenuItemPresentations(selection.devices, selection.selectedRegistryEntryID);
    selection.signature.samplingState = state;
    for (std::size_t index = 0; index < selection.devices.size(); ++index) {
        const auto& presentation = selection.presentations[index];
        selection.signature.items.push_back({presentation.registryEntryID, presentation.title,
                                             presentation.toolTip,
                                             selection.devices[index].location});
    }
    return selection;
}

std::string_view diskSamplingStateText(PerformanceDiskSamplingState state) {
    switch (state) {
    case State::notRequested:
        return "Waiting for disk samples…";
    case State::unavailable:
        return "Disk I/O unavailable";
    case State::available:
        break;
    }
    return "No physical disks detected";
}

std::string_view diskLocationSymbolName(PerformanceDiskLocation location) {
    switch (location) {
    case Location::internalDrive:
        return "internaldrive.fill";
    case Location::externalDrive:
        return "externaldrive.fill";
    case Location::virtual_:
    case Location::unknown:
        break;
    }
    return "externaldrive.badge.questionmark";
}

const platform::DynamicColor& diskLocationTint(PerformanceDiskLocation location) {
    switch (location) {
    case Location::internalDrive:
        return Palette::performanceCyanColor();
    case Location::externalDrive:
        return Palette::performanceCopperColor();
    case Location::virtual_:
    case Location::unknown:
        break;
    }
    return Palette::performanceSecondaryLabelColor();
}

PerformanceDiskSelectorLook diskSelectorLook(const PerformanceDiskSelection& selection) {
    const auto& items = selection.signature.items;
    auto shown = std::find_if(items.begin(), items.end(), [&](const auto& item) {
        return selection.selectedRegistryEntryID &&
               item.registryEntryID == *selection.selectedRegistryEntryID;
    });
    if (shown == items.end()) {
        std::string text(diskSamplingStateText(selection.samplingState));
        return {Palette::performanceSecondaryLabelColor(), text, text};
    }
    return {diskLocationTint(shown->location), "Choose disk — " + shown->toolTip, shown->title};
}

} // namespace tarvello
