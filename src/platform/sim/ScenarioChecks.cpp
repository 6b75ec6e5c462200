#include "platform/sim/ScenarioReading.h"

#include <algorithm>
#include <map>
#include <set>

namespace tarvello::platform {

inline namespace scenarioreading {

// Identifiers must be unique and every reference must name something the file describes.

using SpaceOwners = std::map<std::uint64_t, const DisplaySetup*>;

SpaceOwners checkDisplays(const std::vector<DisplaySetup>& displays) {
    SpaceOwners owners;
    std::set<std::uint32_t> ids;
    for (std::size_t index = 0; index < displays.size(); ++index) {
        const auto& setup = displays[index];
        auto path = item("displays", index);
        if (!ids.insert(setup.id).second) {
            fail(member(path, "id"), "display " + std::to_string(setup.id) + " repeats");
        }
        for (std::size_t spaceIndex = 0; spaceIndex < setup.spaces.size(); ++spaceIndex) {
            auto id = setup.spaces[spaceIndex].id;
            if (!owners.emplace(id, &setup).second) {
                fail(member(item(member(path, "spaces"), spaceIndex), "id"),
                     "Space " + std::to_string(id) + " repeats");
            }
        }
        bool currentIsOwn =
            std::any_of(setup.spaces.begin(), setup.spaces.end(),
                        [&](const SpaceSetup& space) { return space.id == setup.currentSpace; });
        if (setup.currentSpace && !currentIsOwn) {
            fail(member(path, "currentSpace"), "Space " + std::to_string(setup.currentSpace) +
                                                   " is not one of the display's Spaces");
        }
    }
    return owners;
}

// The display under the centre of a frame, as the desktop places a window.
const DisplaySetup* displayUnder(const std::vector<DisplaySetup>& displays,
                                 const DesktopRect& frame) {
    auto centre = frame.center();
    for (const auto& display : displays) {
        if (display.bounds.contains(centre)) {
            return &display;
        }
    }
    return nullptr;
}

void checkWindowSpaces(const WindowSetup& window, const std::string& path,
                       const std::vector<DisplaySetup>& displays, const SpaceOwners& owners) {
    const auto* framedOn = displayUnder(displays, window.frame);
    for (std::size_t index = 0; index < window.spaces.size(); ++index) {
        auto space = window.spaces[index];
        auto spacePath = item(member(path, "spaces"), index);
        auto owner = owners.find(space);
        if (owner == owners.end()) {
            fail(spacePath, "no display has Space " + std::to_string(space));
        }
        if (framedOn && owner->second != framedOn) {
            fail(spacePath, "Space " + std::to_string(space) + " is on display " +
                                std::to_string(owner->second->id) +
                                ", but the window's frame is on display " +
                                std::to_string(framedOn->id));
        }
    }
}

std::set<std::uint32_t> checkApplications(const Scenario& scenario, const SpaceOwners& owners) {
    std::set<int> pids;
    std::set<std::uint32_t> windows;
    for (std::size_t index = 0; index < scenario.applications.size(); ++index) {
        const auto& setup = scenario.applications[index];
        auto path = item("applications", index);
        if (setup.processIdentifier && !pids.insert(setup.processIdentifier).second) {
            fail(member(path, "pid"),
                 "pid " + std::to_string(setup.processIdentifier) + " repeats");
        }
        std::set<std::uint32_t> own;
        for (std::size_t windowIndex = 0; windowIndex < setup.windows.size(); ++windowIndex) {
            const auto& window = setup.windows[windowIndex];
            auto windowPath = item(member(path, "windows"), windowIndex);
            if (window.number && !windows.insert(window.number).second) {
                fail(member(windowPath, "number"),
                     "window " + std::to_string(window.number) + " repeats");
            }
            own.insert(window.number);
            checkWindowSpaces(window, windowPath, scenario.displays, owners);
        }
        for (std::size_t windowIndex = 0; windowIndex < setup.windows.size(); ++windowIndex) {
            auto parent = setup.windows[windowIndex].parentWindow;
            if (parent && !own.count(*parent)) {
                fail(member(item(member(path, "windows"), windowIndex), "parentWindow"),
                     "window " + std::to_string(*parent) + " is not one of its windows");
            }
        }
        for (auto [key, reference] :
             {std::pair{"focusedWindow", setup.focusedWindow}, {"mainWindow", setup.mainWindow}}) {
            if (reference && !own.count(*reference)) {
                fail(member(path, key),
                     "window " + std::to_string(*reference) + " is not one of its windows");
            }
        }
    }
    return windows;
}

void checkWindowOrder(const std::vector<std::uint32_t>& order,
                      const std::set<std::uint32_t>& windows) {
    std::set<std::uint32_t> seen;
    for (std::size_t index = 0; index < order.size(); ++index) {
        auto number = order[index];
        if (!windows.count(number)) {
            fail(item("windowOrder", index),
                 "window " + std::to_string(number) + " is not in the scenario");
        }
        if (!seen.insert(number).second) {
            fail(item("windowOrder", index), "window " + std::to_string(number) + " repeats");
        }
    }
}

void checkReferences(const Scenario& scenario) {
    auto owners = checkDisplays(scenario.displays);
    auto windows = checkApplications(scenario, owners);
    checkWindowOrder(scenario.windowOrder, windows);
}

} // namespace scenarioreading

} // namespace tarvello::platform
