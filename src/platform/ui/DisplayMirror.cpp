#include "platform/ui/DisplayMirror.h"

#include "platform/core/Log.h"
#include "platform/text/UUID.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>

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

std::size_t primaryIndex(const std::vector<ScreenDescription>& screens) {
    auto primary = std::find_if(screens.begin(), screens.end(),
                                [](const ScreenDescription& screen) { return screen.isPrimary; });
    return primary == screens.end() ? 0 : std::size_t(primary - screens.begin());
}

ToolkitRect united(const ToolkitRect& one, const ToolkitRect& other) {
    auto left = std::min(one.x, other.x);
    auto top = std::min(one.y, other.y);
    return {left, top, std::max(one.x + one.width, other.x + other.width) - left,
            std::max(one.y + one.height, other.y + other.height) - top};
}

} // namespace

DesktopRect desktopRect(const ToolkitRect& rect, const ToolkitRect& primaryScreen) {
    return {rect.x - primaryScreen.x, rect.y - primaryScreen.y, rect.width, rect.height};
}

ToolkitRect toolkitRect(const DesktopRect& rect, const ToolkitRect& primaryScreen) {
    return {rect.x + primaryScreen.x, rect.y + primaryScreen.y, rect.width, rect.height};
}

DisplayMirror::DisplayMirror(std::shared_ptr<DisplayMirrorTarget> desktop)
    : desktop_(std::move(desktop)) {}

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

void DisplayMirror::arrangeVirtualDesktops(std::vector<ScreenDescription>& screens) {
    if (screens.empty()) {
        return;
    }
    std::vector<int> order;
    std::map<int, ToolkitRect> extents;
    for (const auto& screen : screens) {
        auto [extent, isNew] = extents.emplace(screen.virtualDesktop, screen.geometry);
        if (isNew) {
            order.push_back(screen.virtualDesktop);
        } else {
            extent->second = united(extent->second, screen.geometry);
        }
    }
    auto primaryDesktop = screens[primaryIndex(screens)].virtualDesktop;
    auto placed = extents[primaryDesktop];
    std::map<int, std::pair<double, double>> shifts{{primaryDesktop, {0, 0}}};
    for (auto desktop : order) {
        if (desktop == primaryDesktop) {
            continue;
        }
        auto extent = extents[desktop];
        auto dx = placed.x + placed.width - extent.x;
        auto dy = extents[primaryDesktop].y - extent.y;
        shifts[desktop] = {dx, dy};
        placed = united(placed, {extent.x + dx, extent.y + dy, extent.width, extent.height});
    }
    for (auto& screen : screens) {
        auto [dx, dy] = shifts[screen.virtualDesktop];
        for (auto* rect : {&screen.geometry, &screen.availableGeometry}) {
            rect->x += dx;
            rect->y += dy;
        }
    }
}

std::vector<std::string>
DisplayMirror::identitiesOf(const std::vector<ScreenDescription>& screens) {
    std::vector<std::string> identities;
    std::map<std::string, int> seen;
    for (const auto& screen : screens) {
        auto identity = identityOf(screen);
        if (int repeat = ++seen[identity]; repeat > 1) {
            identity += "\n#" + std::to_string(repeat);
        }
        identities.push_back(std::move(identity));
    }
    return identities;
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

std::optional<std::uint32_t> DisplayMirror::displayID(const std::vector<ScreenDescription>& screens,
                                                      std::size_t index) const {
    if (index >= screens.size()) {
        return std::nullopt;
    }
    auto known = ids_.find(identitiesOf(screens)[index]);
    if (known == ids_.end() || !shown_.count(known->second)) {
        return std::nullopt;
    }
    return known->second;
}

MirroredDisplay DisplayMirror::displayFor(const ScreenDescription& screen,
                                          const std::string& identity, std::uint32_t id,
                                          const ToolkitRect& primary) const {
    MirroredDisplay display;
    display.id = id;
    display.uuid = uuidFor(identity);
    display.bounds = desktopRect(screen.geometry, primary);
    display.visibleBounds = desktopRect(screen.availableGeometry, primary);
    display.isBuiltIn = isBuiltIn(screen);
    display.backingScaleFactor = screen.devicePixelRatio > 0 ? screen.devicePixelRatio : 1;
    display.toolkitOrigin = {screen.geometry.x, screen.geometry.y};
    return display;
}

bool DisplayMirror::add(const MirroredDisplay& display, const std::string& description) {
    try {
        desktop_->addDisplay(display);
    } catch (const std::invalid_argument& refusal) {
        Log::component("Desktop", "display left out " + description + ": " + refusal.what());
        return false;
    }
    Log::component("Desktop", "mirrored display " + description);
    return true;
}

void DisplayMirror::update(const std::vector<ScreenDescription>& screens) {
    if (screens.empty()) {
        return; // a machine between screens keeps its last ones until one comes back
    }
    auto primary = screens.begin() + std::ptrdiff_t(primaryIndex(screens));
    auto identities = identitiesOf(screens);
    std::map<std::uint32_t, MirroredDisplay> wanted;
    std::optional<std::uint32_t> primaryID;
    for (std::size_t index = 0; index < screens.size(); ++index) {
        const auto& screen = screens[index];
        auto id = assignID(identities[index]);
        auto display = displayFor(screen, identities[index], id, primary->geometry);
        bool isPrimary = &screen == &*primary;
        auto shown = shown_.find(id);
        if (shown == shown_.end()) {
            if (!add(display, describe(screen, id, isPrimary))) {
                continue;
            }
        } else if (shown->second.bounds != display.bounds ||
                   shown->second.visibleBounds != display.visibleBounds ||
                   shown->second.toolkitOrigin != display.toolkitOrigin) {
            desktop_->moveDisplay(id, display.bounds, display.visibleBounds, display.toolkitOrigin);
            Log::component("Desktop", "display changed " + describe(screen, id, isPrimary));
        }
        if (isPrimary || !primaryID) {
            primaryID = id;
        }
        wanted.emplace(id, display);
    }
    if (primaryID) {
        desktop_->setPrimaryDisplay(*primaryID);
    }
    // Removed last, so their windows have somewhere to go.
    for (const auto& [id, display] : shown_) {
        if (!wanted.count(id)) {
            desktop_->removeDisplay(id);
            Log::component("Desktop", "display removed " + std::to_string(id));
        }
    }
    shown_ = std::move(wanted);
}

} // namespace tarvello::platform
