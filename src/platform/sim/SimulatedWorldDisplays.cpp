#include "platform/sim/SimulatedWorld.h"

#include "platform/desktop/Workspace.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace tarvello::platform {

namespace {

std::string makeUUID(const char* kind, std::uint64_t value) {
    char text[64];
    std::snprintf(text, sizeof text, "%s-0000-4000-8000-%012llX", kind,
                  static_cast<unsigned long long>(value));
    return text;
}

// A frame moved from one display to another: the same offset from the top left corner, then
// pushed back inside the new display as far as its size allows.
DesktopRect placedOn(const DesktopRect& frame, const DesktopRect& from, const DesktopRect& to) {
    auto x = to.x + (frame.x - from.x);
    auto y = to.y + (frame.y - from.y);
    x = std::max(to.x, std::min(x, to.maxX() - frame.width));
    y = std::max(to.y, std::min(y, to.maxY() - frame.height));
    return DesktopRect{x, y, frame.width, frame.height};
}

} // namespace

void SimulatedWorld::addDisplayLocked(const DisplaySetup& setup, SimulatedEffects& effects) {
    auto setups = setup.spaces;
    if (setups.empty()) {
        std::uint64_t next = spaces.empty() ? 1 : spaces.rbegin()->first + 1;
        setups.push_back(SpaceSetup{next, std::nullopt, SpaceTypes::user});
    }
    checkDisplayLocked(setup, setups);
    Display display;
    display.setup = setup;
    if (!display.setup.uuid) {
        display.setup.uuid = makeUUID("D15A1A7E", setup.id);
    }
    for (const auto& space : setups) {
        spaces[space.id] =
            Space{space.id, space.uuid.value_or(makeUUID("5BACE000", space.id)), space.type};
        display.spaces.push_back(space.id);
    }
    display.currentSpace = setup.currentSpace ? setup.currentSpace : display.spaces.front();
    displays.push_back(std::move(display));
    effects.screenParametersChanged = true;
}

// Checked before anything changes, so a display that does not fit leaves no Space behind.
void SimulatedWorld::checkDisplayLocked(const DisplaySetup& setup,
                                        const std::vector<SpaceSetup>& setups) const {
    if (std::any_of(displays.begin(), displays.end(),
                    [&](const Display& display) { return display.setup.id == setup.id; })) {
        throw SimulatedSetupError("id", "display " + std::to_string(setup.id) + " already exists");
    }
    std::set<std::uint64_t> ids;
    for (std::size_t index = 0; index < setups.size(); ++index) {
        auto id = setups[index].id;
        if (id == 0 || spaces.count(id) || !ids.insert(id).second) {
            throw SimulatedSetupError("spaces[" + std::to_string(index) + "].id",
                                      "Space " + std::to_string(id) + " is zero or already exists");
        }
    }
    if (setup.currentSpace && !ids.count(setup.currentSpace)) {
        throw SimulatedSetupError("currentSpace", "the current Space " +
                                                      std::to_string(setup.currentSpace) +
                                                      " of display " + std::to_string(setup.id) +
                                                      " is not one of its Spaces");
    }
}

void SimulatedWorld::removeDisplayLocked(std::uint32_t id, SimulatedEffects& effects) {
    auto* display = displayLocked(id);
    if (!display) {
        throw std::invalid_argument("no display " + std::to_string(id));
    }
    auto removedBounds = display->setup.bounds;
    auto removed = display->spaces;
    std::erase_if(displays, [&](const Display& other) { return other.setup.id == id; });
    for (auto space : removed) {
        spaces.erase(space);
    }
    // The system moves the windows of a removed display onto the first remaining one, at the
    // same place relative to its top left corner, kept inside it.
    std::vector<std::uint32_t> moved;
    for (auto& [number, window] : windows) {
        bool hadSpaces = !window.spaces.empty();
        std::erase_if(window.spaces, [&](std::uint64_t space) { return !spaces.count(space); });
        if (displays.empty()) {
            continue;
        }
        if (hadSpaces && window.spaces.empty()) {
            window.spaces = {displays.front().currentSpace};
        }
        if (removedBounds.contains(window.bounds.center())) {
            moved.push_back(number);
        }
    }
    for (auto number : moved) {
        const auto& bounds = windows.at(number).bounds;
        moveWindowLocked(number, placedOn(bounds, removedBounds, displays.front().setup.bounds),
                         effects);
    }
    effects.screenParametersChanged = true;
}

void SimulatedWorld::switchSpaceLocked(std::uint32_t displayID, std::uint64_t space,
                                       SimulatedEffects& effects) {
    auto* display = displayLocked(displayID);
    if (!display) {
        throw std::invalid_argument("no display " + std::to_string(displayID));
    }
    if (std::find(display->spaces.begin(), display->spaces.end(), space) == display->spaces.end()) {
        throw std::invalid_argument("Space " + std::to_string(space) + " is not on display " +
                                    std::to_string(displayID));
    }
    if (display->currentSpace == space) {
        return;
    }
    display->currentSpace = space;
    effects.workspaceNotifications.emplace_back(WorkspaceNotifications::activeSpaceDidChange,
                                                nullptr);
}

} // namespace tarvello::platform
