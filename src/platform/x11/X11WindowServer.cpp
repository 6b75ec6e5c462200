#include "platform/x11/X11WindowServer.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11DesktopState.h"
#include "platform/x11/X11Displays.h"
#include "platform/x11/X11WindowActions.h"

namespace tarvello::platform {

namespace {

std::int64_t layerOf(const X11ClientWindow& window) {
    switch (window.type) {
    case X11WindowType::desktop:
        return X11WindowServer::desktopLayer;
    case X11WindowType::dock:
        return X11WindowServer::dockLayer;
    case X11WindowType::menu:
    case X11WindowType::splash:
        return X11WindowServer::popUpLayer;
    default:
        return 0;
    }
}

WindowListEntry entryOf(const X11Snapshot& snapshot, const X11ClientWindow& window) {
    WindowListEntry entry;
    entry.number = static_cast<std::int64_t>(window.id);
    if (auto owner = snapshot.owner(window.id)) {
        const auto* application = snapshot.application(*owner);
        // A stand-in's identifier too: the window is listed under its application like any
        // other (the workspace refuses to signal it).
        entry.ownerProcessIdentifier = static_cast<std::int64_t>(*owner);
        if (auto name = application->running->localizedName()) {
            entry.ownerName = *name;
        }
    }
    entry.layer = layerOf(window);
    entry.bounds = boundsDictionary(snapshot.frameOf(window));
    if (window.title) {
        entry.name = *window.title;
    }
    entry.isOnScreen = snapshot.isOnScreen(window);
    return entry;
}

PropertyDictionary spaceDictionary(std::uint64_t space) {
    return {{"id64", static_cast<std::int64_t>(space)},
            {"uuid", X11WindowServer::spaceUUID(space)}};
}

std::uint64_t currentSpaceOf(const X11Snapshot& snapshot) {
    return std::uint64_t(snapshot.root.currentDesktop) + 1;
}

} // namespace

X11WindowServer::X11WindowServer(std::shared_ptr<X11DesktopState> state,
                                 std::shared_ptr<X11Displays> displays,
                                 std::shared_ptr<X11WindowActions> actions)
    : state_(std::move(state)), displays_(std::move(displays)), actions_(std::move(actions)) {}

std::string X11WindowServer::spaceUUID(std::uint64_t space) {
    return "x11-desktop-" + std::to_string(space);
}

std::optional<std::vector<WindowListEntry>>
X11WindowServer::copyWindowList(const WindowListQuery& query) {
    if (!state_->isConnected()) {
        return std::nullopt;
    }
    auto snapshot = state_->snapshot();
    std::vector<WindowListEntry> entries;
    if (query.includingWindow) {
        if (auto* window = snapshot->window(*query.includingWindow)) {
            entries.push_back(entryOf(*snapshot, *window));
        }
        return entries;
    }
    entries.reserve(snapshot->root.stacking.size());
    for (auto id : snapshot->frontToBack()) {
        const auto& window = *snapshot->window(id);
        if ((query.onScreenOnly && !snapshot->isOnScreen(window)) ||
            (query.excludeDesktopElements && layerOf(window) < 0)) {
            continue;
        }
        entries.push_back(entryOf(*snapshot, window));
    }
    return entries;
}

std::vector<DisplayDescription> X11WindowServer::displays() {
    return displays_->displays();
}

std::optional<DesktopRect> X11WindowServer::displayBounds(std::uint32_t displayID) {
    return displays_->displayBounds(displayID);
}

std::optional<PropertyArray>
X11WindowServer::copySpacesForWindows(ConnectionID, int,
                                      const std::vector<std::uint32_t>& windows) {
    if (!state_->isConnected()) {
        return std::nullopt;
    }
    auto snapshot = state_->snapshot();
    PropertyArray spaces;
    for (auto id : windows) {
        auto* window = snapshot->window(id);
        if (!window) {
            continue;
        }
        // A window the manager has not placed yet counts as on every desktop, as docks are.
        if (!window->desktop || *window->desktop == x11AllDesktops) {
            for (std::uint64_t space = 1; space <= snapshot->root.desktopCount; ++space) {
                spaces.emplace_back(static_cast<std::int64_t>(space));
            }
        } else {
            spaces.emplace_back(static_cast<std::int64_t>(*window->desktop) + 1);
        }
    }
    return spaces;
}

int X11WindowServer::spaceType(ConnectionID, std::uint64_t space) {
    auto count = state_->snapshot()->root.desktopCount;
    return space >= 1 && space <= count ? SpaceTypes::user : -1;
}

std::optional<PropertyArray> X11WindowServer::copyManagedDisplaySpaces(ConnectionID) {
    if (!state_->isConnected()) {
        return std::nullopt;
    }
    auto snapshot = state_->snapshot();
    PropertyArray spaces;
    for (std::uint64_t space = 1; space <= snapshot->root.desktopCount; ++space) {
        spaces.emplace_back(spaceDictionary(space));
    }
    return PropertyArray{
        PropertyDictionary{{"Display Identifier", "Main"},
                           {"Spaces", spaces},
                           {"Current Space", spaceDictionary(currentSpaceOf(*snapshot))}}};
}

std::uint64_t X11WindowServer::activeSpace(ConnectionID) {
    return currentSpaceOf(*state_->snapshot());
}

std::optional<std::string> X11WindowServer::displayUUIDString(std::uint32_t displayID) {
    return displays_->uuid(displayID);
}

std::uint64_t X11WindowServer::currentSpaceForDisplay(ConnectionID,
                                                      const std::string& displayIdentifier) {
    bool known = displayIdentifier == "Main";
    for (const auto& display : displays_->displays()) {
        known |= display.uuid == displayIdentifier;
    }
    return known ? currentSpaceOf(*state_->snapshot()) : 0;
}

WindowOwnerResult X11WindowServer::windowOwner(ConnectionID, std::uint32_t window) {
    auto owner = state_->snapshot()->owner(window);
    return owner ? WindowOwnerResult{windowServerSuccess, *owner}
                 : WindowOwnerResult{windowServerFailure, 0};
}

ProcessSerialNumberResult X11WindowServer::connectionPSN(ConnectionID connection) {
    if (connection <= 0 || !state_->snapshot()->application(connection)) {
        return {windowServerFailure, {}};
    }
    return {windowServerSuccess, {0, static_cast<std::uint32_t>(connection)}};
}

WindowServerError X11WindowServer::setFrontProcessWithOptions(const ProcessSerialNumber& process,
                                                              std::uint32_t window, std::uint32_t) {
    auto snapshot = state_->snapshot();
    int pid = static_cast<int>(process.low);
    if (process.high != 0 || !snapshot->application(pid)) {
        return windowServerFailure;
    }
    if (window != 0 && snapshot->owner(window) == pid) {
        return actions_->activate(window) == X11ActionResult::done ? windowServerSuccess
                                                                   : windowServerFailure;
    }
    return actions_->activateApplication(pid) ? windowServerSuccess : windowServerFailure;
}

WindowServerError X11WindowServer::postEventRecordTo(const ProcessSerialNumber& process,
                                                     const EventRecord&) {
    // Activating the window already made it key: the window manager gives the keyboard with it.
    bool known = process.high == 0 && process.low <= 0x7FFFFFFF &&
                 state_->snapshot()->application(static_cast<int>(process.low));
    return known ? windowServerSuccess : windowServerFailure;
}

std::uint32_t X11WindowServer::pressedMouseButtons() {
    auto& connection = state_->connection();
    auto pointer = takeReply(xcb_query_pointer_reply(
        connection.xcb(), xcb_query_pointer(connection.xcb(), connection.root()), nullptr));
    if (!pointer) {
        return 0;
    }
    std::uint32_t buttons = 0;
    const std::uint16_t masks[] = {XCB_BUTTON_MASK_1, XCB_BUTTON_MASK_3, XCB_BUTTON_MASK_2,
                                   XCB_BUTTON_MASK_4, XCB_BUTTON_MASK_5};
    for (std::size_t bit = 0; bit < std::size(masks); ++bit) {
        if (pointer->mask & masks[bit]) {
            buttons |= 1u << bit;
        }
    }
    return buttons;
}

} // namespace tarvello::platform
