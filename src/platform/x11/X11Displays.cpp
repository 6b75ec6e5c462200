#include "platform/x11/X11Displays.h"

#include "platform/core/NotificationCenter.h"
#include "platform/desktop/Workspace.h"
#include "platform/x11/X11DesktopState.h"

#include <algorithm>
#include <stdexcept>

namespace tarvello::platform {

namespace {

// A dock's reservations as rectangles of root pixels, one per edge it reserves.
std::vector<DesktopRect> reservedRects(const X11Strut& strut, double rootWidth, double rootHeight) {
    std::vector<DesktopRect> rects;
    auto span = [](std::uint32_t start, std::uint32_t end) {
        return end >= start ? double(end) - double(start) + 1 : 0.0;
    };
    if (strut[0]) {
        rects.push_back({0, double(strut[4]), double(strut[0]), span(strut[4], strut[5])});
    }
    if (strut[1]) {
        rects.push_back(
            {rootWidth - strut[1], double(strut[6]), double(strut[1]), span(strut[6], strut[7])});
    }
    if (strut[2]) {
        rects.push_back({double(strut[8]), 0, span(strut[8], strut[9]), double(strut[2])});
    }
    if (strut[3]) {
        rects.push_back({double(strut[10]), rootHeight - strut[3], span(strut[10], strut[11]),
                         double(strut[3])});
    }
    return rects;
}

} // namespace

X11Displays::X11Displays(std::shared_ptr<X11DesktopState> state) : state_(std::move(state)) {}

DesktopRect X11Displays::visibleBounds(const DesktopRect& bounds, const X11Snapshot& snapshot) {
    auto root = snapshot.toRoot(bounds);
    double left = root.minX();
    double right = root.maxX();
    double top = root.minY();
    double bottom = root.maxY();
    for (const auto& [id, window] : snapshot.windows) {
        if (!window.strut || window.type != X11WindowType::dock) {
            continue;
        }
        auto rects = reservedRects(*window.strut, snapshot.root.width, snapshot.root.height);
        for (std::size_t edge = 0, index = 0; edge < 4; ++edge) {
            if (!(*window.strut)[edge]) {
                continue;
            }
            const auto& reserved = rects[index++];
            if (reserved.intersectionArea(root) <= 0) {
                continue;
            }
            switch (edge) {
            case 0:
                left = std::max(left, reserved.maxX());
                break;
            case 1:
                right = std::min(right, reserved.minX());
                break;
            case 2:
                top = std::max(top, reserved.maxY());
                break;
            default:
                bottom = std::min(bottom, reserved.minY());
                break;
            }
        }
    }
    if (right <= left || bottom <= top) {
        return bounds;
    }
    return snapshot.toDesktop({left, top, right - left, bottom - top});
}

void X11Displays::addDisplay(const MirroredDisplay& display) {
    {
        std::lock_guard lock(mutex_);
        if (display.id == 0 || std::any_of(displays_.begin(), displays_.end(),
                                           [&](auto& shown) { return shown.id == display.id; })) {
            throw std::invalid_argument("display " + std::to_string(display.id) +
                                        " is already there");
        }
        if (!(display.bounds.width > 0 && display.bounds.height > 0)) {
            throw std::invalid_argument("display " + std::to_string(display.id) + " has no area");
        }
        displays_.push_back(display);
    }
    changed();
}

void X11Displays::moveDisplay(std::uint32_t id, const DesktopRect& bounds,
                              const DesktopRect& visibleBounds, DesktopPoint toolkitOrigin) {
    {
        std::lock_guard lock(mutex_);
        auto found = std::find_if(displays_.begin(), displays_.end(),
                                  [&](const auto& shown) { return shown.id == id; });
        if (found == displays_.end()) {
            throw std::invalid_argument("no display " + std::to_string(id));
        }
        found->bounds = bounds;
        found->visibleBounds = visibleBounds;
        found->toolkitOrigin = toolkitOrigin;
    }
    changed();
}

void X11Displays::removeDisplay(std::uint32_t id) {
    {
        std::lock_guard lock(mutex_);
        if (!std::erase_if(displays_, [&](const auto& shown) { return shown.id == id; })) {
            throw std::invalid_argument("no display " + std::to_string(id));
        }
    }
    changed();
}

void X11Displays::setPrimaryDisplay(std::uint32_t id) {
    {
        std::lock_guard lock(mutex_);
        auto found = std::find_if(displays_.begin(), displays_.end(),
                                  [&](const auto& shown) { return shown.id == id; });
        if (found == displays_.end()) {
            throw std::invalid_argument("no display " + std::to_string(id));
        }
        if (found == displays_.begin()) {
            return;
        }
        std::rotate(displays_.begin(), found, found + 1);
    }
    changed();
}

void X11Displays::changed() {
    {
        std::lock_guard lock(mutex_);
        std::vector<X11ScreenPlace> screens;
        for (const auto& display : displays_) {
            auto scale = display.backingScaleFactor > 0 ? display.backingScaleFactor : 1;
            screens.push_back({{display.toolkitOrigin.x, display.toolkitOrigin.y,
                                display.bounds.width * scale, display.bounds.height * scale},
                               display.bounds,
                               scale});
        }
        state_->setScreens(std::move(screens));
    }
    reservationsChanged();
}

void X11Displays::reservationsChanged() {
    auto post = [] {
        NotificationCenter::defaultCenter().post(screenParametersDidChangeNotification);
    };
    if (MainQueue::isMainThread()) {
        post();
    } else {
        MainQueue::async(post);
    }
}

std::vector<DisplayDescription> X11Displays::displays() const {
    auto snapshot = state_->snapshot();
    std::lock_guard lock(mutex_);
    std::vector<DisplayDescription> result;
    if (displays_.empty()) {
        return result;
    }
    auto primaryHeight = displays_.front().bounds.maxY();
    for (const auto& display : displays_) {
        DisplayDescription description;
        description.displayID = display.id;
        description.uuid = display.uuid;
        description.bounds = display.bounds;
        description.frame = toScreenSpace(display.bounds, primaryHeight);
        description.visibleFrame =
            toScreenSpace(visibleBounds(display.bounds, *snapshot), primaryHeight);
        description.backingScaleFactor = display.backingScaleFactor;
        description.isBuiltIn = display.isBuiltIn;
        result.push_back(description);
    }
    return result;
}

std::optional<DesktopRect> X11Displays::displayBounds(std::uint32_t id) const {
    std::lock_guard lock(mutex_);
    for (const auto& display : displays_) {
        if (display.id == id) {
            return display.bounds;
        }
    }
    return std::nullopt;
}

std::optional<std::string> X11Displays::uuid(std::uint32_t id) const {
    std::lock_guard lock(mutex_);
    for (const auto& display : displays_) {
        if (display.id == id) {
            return display.uuid;
        }
    }
    return std::nullopt;
}

} // namespace tarvello::platform
