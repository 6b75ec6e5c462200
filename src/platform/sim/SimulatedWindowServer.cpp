#include "platform/sim/SimulatedWindowServer.h"

#include <map>
#include <span>
#include <thread>

namespace tarvello::platform {

namespace {

// What one listed window shows, copied under the lock; the entry is made from it after.
struct ListedWindow {
    std::uint32_t number = 0;
    int processIdentifier = 0;
    int layer = 0;
    DesktopRect bounds;
    std::optional<std::string> title;
    bool isOnScreen = false;
};

WindowListEntry makeEntry(const ListedWindow& window,
                          const std::map<int, std::optional<std::string>>& ownerNames) {
    WindowListEntry entry;
    entry.number = static_cast<std::int64_t>(window.number);
    entry.ownerProcessIdentifier = window.processIdentifier;
    if (auto name = ownerNames.find(window.processIdentifier);
        name != ownerNames.end() && name->second) {
        entry.ownerName = *name->second;
    }
    entry.layer = window.layer;
    entry.bounds = boundsDictionary(window.bounds);
    if (window.title) {
        entry.name = *window.title;
    }
    entry.isOnScreen = window.isOnScreen;
    return entry;
}

std::vector<ListedWindow> listedWindowsLocked(const SimulatedWorld& world,
                                              const WindowListQuery& query) {
    // A single-window query looks at that window alone, found by its number: the model asks one
    // per window, and a walk of the order would make that cost grow with the square of the count.
    auto order = std::span<const std::uint32_t>(world.windowOrder);
    if (query.includingWindow) {
        auto found = world.windows.find(*query.includingWindow);
        order = found == world.windows.end() ? order.last(0) : std::span(&found->first, 1);
    }
    std::vector<ListedWindow> listed;
    listed.reserve(order.size());
    for (auto number : order) {
        const auto& window = world.windows.at(number);
        if (!window.listedByWindowServer ||
            (query.includingWindow && window.forgottenBySingleWindowQuery) ||
            (query.excludeDesktopElements && window.layer < 0)) {
            continue;
        }
        bool onScreen = world.isOnScreenLocked(window);
        if (query.onScreenOnly && !onScreen) {
            continue;
        }
        listed.push_back({window.number, window.processIdentifier, window.layer, window.bounds,
                          window.title, onScreen});
    }
    return listed;
}

PropertyDictionary spaceDictionary(const SimulatedWorld::Space& space) {
    return {{"id64", static_cast<std::int64_t>(space.id)}, {"uuid", space.uuid}};
}

std::uint32_t windowNumberOfRecord(const EventRecord& record) {
    return static_cast<std::uint32_t>(record[0x3C]) |
           static_cast<std::uint32_t>(record[0x3D]) << 8 |
           static_cast<std::uint32_t>(record[0x3E]) << 16 |
           static_cast<std::uint32_t>(record[0x3F]) << 24;
}

} // namespace

std::optional<std::vector<WindowListEntry>>
SimulatedWindowServer::copyWindowList(const WindowListQuery& query) {
    // The entries are made after the lock is released: a list of thousands of windows would
    // otherwise hold up every other caller, the main thread's among them, while it is built.
    std::vector<WindowListEntry> entries;
    std::vector<ListedWindow> listed;
    std::map<int, std::optional<std::string>> ownerNames;
    {
        std::lock_guard lock(world_->mutex);
        ++world_->callsByThread[std::this_thread::get_id()];
        if (world_->windowListFails) {
            return std::nullopt;
        }
        if (query.onScreenOnly && !query.includingWindow) {
            entries = world_->injectedWindowListEntries;
        }
        listed = listedWindowsLocked(*world_, query);
        // The names of the owners listed only: a single-window query names one.
        for (const auto& window : listed) {
            auto pid = window.processIdentifier;
            if (ownerNames.contains(pid)) {
                continue;
            }
            auto application = world_->applications.find(pid);
            auto name = application == world_->applications.end()
                            ? std::nullopt
                            : application->second.running->localizedName();
            ownerNames.emplace(pid, name);
        }
    }
    entries.reserve(entries.size() + listed.size());
    for (const auto& window : listed) {
        entries.push_back(makeEntry(window, ownerNames));
    }
    return entries;
}

std::vector<DisplayDescription> SimulatedWindowServer::displays() {
    std::lock_guard lock(world_->mutex);
    std::vector<DisplayDescription> result;
    if (world_->displays.empty()) {
        return result;
    }
    auto primaryHeight = world_->displays.front().setup.bounds.maxY();
    for (const auto& display : world_->displays) {
        const auto& setup = display.setup;
        DisplayDescription description;
        if (setup.reportsScreenNumber) {
            description.displayID = setup.id;
        }
        if (!world_->spaceScript.failingDisplayUUIDs.count(setup.id)) {
            description.uuid = setup.uuid;
        }
        description.bounds = setup.bounds;
        description.frame = toScreenSpace(setup.bounds, primaryHeight);
        description.visibleFrame =
            toScreenSpace(setup.visibleBounds.value_or(setup.bounds), primaryHeight);
        description.backingScaleFactor = setup.backingScaleFactor;
        description.isBuiltIn = setup.isBuiltIn;
        result.push_back(description);
    }
    return result;
}

std::optional<DesktopRect> SimulatedWindowServer::displayBounds(std::uint32_t displayID) {
    std::lock_guard lock(world_->mutex);
    if (auto* display = world_->displayLocked(displayID)) {
        return display->setup.bounds;
    }
    return std::nullopt;
}

std::optional<PropertyArray>
SimulatedWindowServer::copySpacesForWindows(ConnectionID, int,
                                            const std::vector<std::uint32_t>& windows) {
    std::lock_guard lock(world_->mutex);
    countLocked("copySpacesForWindows");
    if (world_->spacesReadFails) {
        return std::nullopt;
    }
    PropertyArray result;
    for (auto number : windows) {
        auto* window = world_->windowLocked(number);
        if (!window || !window->listedByWindowServer) {
            continue;
        }
        if (window->spacesAnswer) {
            result.insert(result.end(), window->spacesAnswer->begin(), window->spacesAnswer->end());
        } else if (window->onAllSpaces) {
            for (const auto& [id, space] : world_->spaces) {
                result.emplace_back(static_cast<std::int64_t>(id));
            }
        } else {
            for (auto space : window->spaces) {
                result.emplace_back(static_cast<std::int64_t>(space));
            }
        }
    }
    return result;
}

int SimulatedWindowServer::spaceType(ConnectionID, std::uint64_t space) {
    std::lock_guard lock(world_->mutex);
    countLocked("spaceType");
    auto it = world_->spaces.find(space);
    return it == world_->spaces.end() ? -1 : it->second.type;
}

PropertyArray SimulatedWindowServer::liveManagedDisplaySpacesLocked() const {
    PropertyArray result;
    if (world_->spaceScript.spansDisplays) {
        if (world_->displays.empty()) {
            return result;
        }
        PropertyArray spaces;
        for (const auto& display : world_->displays) {
            for (auto id : display.spaces) {
                spaces.emplace_back(spaceDictionary(world_->spaces.at(id)));
            }
        }
        auto current = world_->displays.front().currentSpace;
        result.emplace_back(
            PropertyDictionary{{"Display Identifier", "Main"},
                               {"Spaces", spaces},
                               {"Current Space", spaceDictionary(world_->spaces.at(current))}});
        return result;
    }
    for (const auto& display : world_->displays) {
        PropertyArray spaces;
        for (auto id : display.spaces) {
            spaces.emplace_back(spaceDictionary(world_->spaces.at(id)));
        }
        result.emplace_back(PropertyDictionary{
            {"Display Identifier", display.setup.uuid.value_or("")},
            {"Spaces", spaces},
            {"Current Space", spaceDictionary(world_->spaces.at(display.currentSpace))}});
    }
    return result;
}

std::optional<PropertyArray> SimulatedWindowServer::copyManagedDisplaySpaces(ConnectionID) {
    std::lock_guard lock(world_->mutex);
    countLocked("copyManagedDisplaySpaces");
    if (world_->spaceScript.managedDisplaySpaces) {
        return *world_->spaceScript.managedDisplaySpaces;
    }
    return liveManagedDisplaySpacesLocked();
}

std::uint64_t SimulatedWindowServer::liveActiveSpaceLocked() const {
    if (world_->displays.empty()) {
        return 0;
    }
    // The display of the frontmost application's focused window has the active Space.
    for (const auto& [pid, application] : world_->applications) {
        if (!application.running->isActive() || !application.focusedWindow) {
            continue;
        }
        auto found = world_->windows.find(*application.focusedWindow);
        if (found == world_->windows.end()) {
            continue;
        }
        auto centre = found->second.bounds.center();
        for (const auto& display : world_->displays) {
            if (display.setup.bounds.contains(centre)) {
                return world_->spaceScript.spansDisplays ? world_->displays.front().currentSpace
                                                         : display.currentSpace;
            }
        }
    }
    return world_->displays.front().currentSpace;
}

std::uint64_t SimulatedWindowServer::activeSpace(ConnectionID) {
    std::lock_guard lock(world_->mutex);
    countLocked("activeSpace");
    auto& queued = world_->spaceScript.activeSpaceAnswers;
    if (!queued.empty()) {
        auto answer = queued.front();
        queued.pop_front();
        return answer;
    }
    return liveActiveSpaceLocked();
}

std::uint64_t SimulatedWindowServer::currentSpaceForDisplay(ConnectionID,
                                                            const std::string& identifier) {
    std::lock_guard lock(world_->mutex);
    countLocked("currentSpaceForDisplay");
    const SimulatedWorld::Display* named = nullptr;
    if (world_->spaceScript.spansDisplays) {
        named =
            identifier == "Main" && !world_->displays.empty() ? &world_->displays.front() : nullptr;
    } else {
        for (const auto& display : world_->displays) {
            if (display.setup.uuid == identifier) {
                named = &display;
            }
        }
    }
    if (!named) {
        return 0;
    }
    if (auto queued = world_->spaceScript.currentSpaceAnswers.find(named->setup.id);
        queued != world_->spaceScript.currentSpaceAnswers.end() && !queued->second.empty()) {
        auto answer = queued->second.front();
        queued->second.pop_front();
        return answer;
    }
    return named->currentSpace;
}

std::optional<std::string> SimulatedWindowServer::displayUUIDString(std::uint32_t displayID) {
    std::lock_guard lock(world_->mutex);
    countLocked("displayUUIDString");
    auto* display = world_->displayLocked(displayID);
    if (!display || world_->spaceScript.failingDisplayUUIDs.count(displayID)) {
        return std::nullopt;
    }
    return display->setup.uuid;
}

void SimulatedWindowServer::countLocked(std::string_view call) {
    auto& counts = world_->spaceScript.callCounts;
    if (auto found = counts.find(call); found != counts.end()) {
        ++found->second;
    } else {
        counts.emplace(std::string(call), 1);
    }
}

WindowOwnerResult SimulatedWindowServer::windowOwner(ConnectionID, std::uint32_t number) {
    std::lock_guard lock(world_->mutex);
    auto* window = world_->windowLocked(number);
    if (!window) {
        return {windowServerFailure, 0};
    }
    if (window->ownerError) {
        return {*window->ownerError, 0};
    }
    auto* application = world_->applicationLocked(window->processIdentifier);
    return application ? WindowOwnerResult{windowServerSuccess, application->connection}
                       : WindowOwnerResult{windowServerFailure, 0};
}

ProcessSerialNumberResult SimulatedWindowServer::connectionPSN(ConnectionID connection) {
    std::lock_guard lock(world_->mutex);
    if (auto* application = world_->applicationForConnectionLocked(connection)) {
        return {windowServerSuccess, application->serialNumber};
    }
    return {windowServerFailure, {}};
}

WindowServerError
SimulatedWindowServer::setFrontProcessWithOptions(const ProcessSerialNumber& process,
                                                  std::uint32_t window, std::uint32_t options) {
    SimulatedEffects effects;
    {
        std::lock_guard lock(world_->mutex);
        world_->frontProcessCalls.push_back({process, window, options});
        if (auto code = world_->consumeInjectionLocked(0, SimulatedCall::frontProcess, "")) {
            return *code;
        }
        auto* application = world_->applicationForSerialNumberLocked(process);
        if (!application) {
            return windowServerFailure;
        }
        world_->activateLocked(application->running->processIdentifier(), effects);
    }
    world_->flush(std::move(effects));
    return windowServerSuccess;
}

WindowServerError SimulatedWindowServer::postEventRecordTo(const ProcessSerialNumber& process,
                                                           const EventRecord& record) {
    SimulatedEffects effects;
    {
        std::lock_guard lock(world_->mutex);
        world_->eventRecordPosts.push_back({process, record});
        if (auto code = world_->consumeInjectionLocked(0, SimulatedCall::eventRecord, "")) {
            return *code;
        }
        auto* application = world_->applicationForSerialNumberLocked(process);
        if (!application) {
            return windowServerFailure;
        }
        // The second make-key record makes the window key.
        auto* window = world_->windowLocked(windowNumberOfRecord(record));
        if (record[0x08] == 2 && window &&
            window->processIdentifier == application->running->processIdentifier()) {
            world_->raiseWindowLocked(window->number, effects);
        }
    }
    world_->flush(std::move(effects));
    return windowServerSuccess;
}

} // namespace tarvello::platform
