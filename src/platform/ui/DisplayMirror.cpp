#include "platform/ui/DisplayMirror.h"

#include "platform/core/Log.h"
#include "platform/sim/SimulatedDesktop.h"
#include "platform/text/UUID.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace tarvello::platform {

namespace {

std::uint64_t fnv1a(const std::string& text, std::uint64_t seed) {
    std::uint64_t hash = seed;
    for (unsigned char byte : text) {
        hash = (hash ^ byte) * 1099511628211ull;
    }
    return hash;
}

constexpr std::uint64_t fnvOffset = 14695981039346656037ull;

std::string describe(const ScreenDescription& screen, std::uint32_t id, bool primary) {
    char text[160];
    std::snprintf(text, sizeof text, "%u \"%s\": %gx%g at (%g, %g), scale %g%s", id,
                  screen.name.c_str(), screen.geometry.width, screen.geometry.height,
                  screen.geometry.x, screen.geometry.y, screen.devicePixelRatio,
                  primary ? ", primary" : "");
    return text;
}

} // namespace

DesktopRect desktopRect(const ToolkitRect& rect, const ToolkitRect& primaryScreen) {
    return {rect.x - primaryScreen.x, rect.y - primaryScreen.y, rect.width, rect.height};
}

ToolkitRect toolkitRect(const DesktopRect& rect, const ToolkitRect& primaryScreen) {
    return {rect.x + primaryScreen.x, rect.y + primaryScreen.y, rect.width, rect.height};
}

DisplayMirror::DisplayMirror(std::shared_ptr<SimulatedDesktop> desktop, SpacesForDisplay spaces)
    : desktop_(std::move(desktop)), spaces_(std::move(spaces)) {}

bool DisplayMirror::isBuiltIn(const ScreenDescription& screen) {
    for (const char* prefix : {"eDP", "LVDS", "DSI"}) {
        if (screen.name.starts_with(prefix)) {
            return true;
        }
    }
    return false;
}

std::string DisplayMirror::identityOf(const ScreenDescription& screen) {
    return screen.name + '\n' + screen.manufacturer + '\n' + screen.model + '\n' +
           screen.serialNumber;
}

std::string DisplayMirror::uuidFor(const std::string& identity) {
    UUID uuid;
    auto high = fnv1a(identity, fnvOffset);
    auto low = fnv1a(identity, high);
    for (int index = 0; index < 8; ++index) {
        uuid.bytes[index] = static_cast<std::uint8_t>(high >> (56 - 8 * index));
        uuid.bytes[8 + index] = static_cast<std::uint8_t>(low >> (56 - 8 * index));
    }
    // A name-based identifier: version 5 bits, RFC 4122 variant.
    uuid.bytes[6] = static_cast<std::uint8_t>((uuid.bytes[6] & 0x0F) | 0x50);
    uuid.bytes[8] = static_cast<std::uint8_t>((uuid.bytes[8] & 0x3F) | 0x80);
    return uuid.uuidString();
}

std::uint32_t DisplayMirror::assignID(const std::string& identity) {
    if (auto known = ids_.find(identity); known != ids_.end()) {
        return known->second;
    }
    auto hash = fnv1a(identity, fnvOffset);
    auto id = static_cast<std::uint32_t>(hash ^ (hash >> 32));
    auto taken = [&](std::uint32_t candidate) {
        return candidate == 0 || std::any_of(ids_.begin(), ids_.end(), [&](const auto& entry) {
                   return entry.second == candidate;
               });
    };
    while (taken(id)) {
        ++id;
    }
    ids_.emplace(identity, id);
    return id;
}

std::optional<std::uint32_t> DisplayMirror::displayID(const ScreenDescription& screen) const {
    auto known = ids_.find(identityOf(screen));
    return known == ids_.end() ? std::nullopt : std::optional(known->second);
}

DisplaySetup DisplayMirror::setupFor(const ScreenDescription& screen, std::uint32_t id,
                                     const ToolkitRect& primary) const {
    DisplaySetup setup;
    setup.id = id;
    setup.uuid = uuidFor(identityOf(screen));
    setup.bounds = desktopRect(screen.geometry, primary);
    setup.visibleBounds = desktopRect(screen.availableGeometry, primary);
    setup.isBuiltIn = isBuiltIn(screen);
    setup.backingScaleFactor = screen.devicePixelRatio > 0 ? screen.devicePixelRatio : 1;
    return setup;
}

void DisplayMirror::update(const std::vector<ScreenDescription>& screens) {
    if (screens.empty()) {
        return; // a machine between screens keeps its last ones until one comes back
    }
    auto primary = std::find_if(screens.begin(), screens.end(),
                                [](const ScreenDescription& screen) { return screen.isPrimary; });
    if (primary == screens.end()) {
        primary = screens.begin();
    }
    std::map<std::uint32_t, DisplaySetup> wanted;
    std::uint32_t primaryID = 0;
    for (const auto& screen : screens) {
        auto id = assignID(identityOf(screen));
        auto setup = setupFor(screen, id, primary->geometry);
        bool isPrimary = &screen == &*primary;
        primaryID = isPrimary ? id : primaryID;
        auto shown = shown_.find(id);
        if (shown == shown_.end()) {
            if (spaces_) {
                setup.spaces = spaces_(id, setup.isBuiltIn);
            }
            desktop_->addDisplay(setup);
            Log::component("Desktop", "mirrored display " + describe(screen, id, isPrimary));
        } else if (shown->second.bounds != setup.bounds ||
                   shown->second.visibleBounds != setup.visibleBounds) {
            desktop_->moveDisplay(id, setup.bounds, setup.visibleBounds);
            Log::component("Desktop", "display changed " + describe(screen, id, isPrimary));
        }
        wanted.emplace(id, setup);
    }
    desktop_->setPrimaryDisplay(primaryID);
    // Removed last, so their windows have somewhere to go.
    for (const auto& [id, setup] : shown_) {
        if (!wanted.count(id)) {
            desktop_->removeDisplay(id);
            Log::component("Desktop", "display removed " + std::to_string(id));
        }
    }
    shown_ = std::move(wanted);
}

} // namespace tarvello::platform
