#include "keyboard/layers/ScrollAreaScan.h"

#include "keyboard/FocusedKeyboardContextAXDetector.h"
#include "keyboard/FrameGeometry.h"
#include "keyboard/layers/ScrollModeFocusProbes.h"
#include "keyboard/layers/ScrollTargetRules.h"
#include "platform/core/Clock.h"
#include "platform/desktop/AXNames.h"
#include "platform/desktop/Accessibility.h"

#include <deque>

namespace tarvello {

namespace {

using platform::AXElement;
using platform::DesktopRect;
namespace AXAttribute = platform::AXAttribute;

constexpr double messagingTimeout = 1.0;
constexpr double walkDuration = 0.5;
constexpr int visitLimit = 4000;
constexpr std::size_t scrollerLimit = 23; // scroll areas and landmarks together, checked before
constexpr std::size_t largeRegionLimit = 80;
constexpr double minimumSide = 40;
constexpr int ancestorLimit = 16;

platform::Accessibility& accessibility() {
    return platform::Accessibility::current();
}

std::optional<DesktopRect> readFrame(const AXElement& element) {
    auto position = accessibility().copyAttributeValue(element, AXAttribute::position);
    auto size = accessibility().copyAttributeValue(element, AXAttribute::size);
    return frameFromValues(position.succeeded() ? position.value : std::nullopt,
                           size.succeeded() ? size.value : std::nullopt);
}

bool hasValue(const AXElement& element, const char* attribute) {
    auto result = accessibility().copyAttributeValue(element, attribute);
    return result.succeeded() && result.value.has_value();
}

// A scroll area by its role, or any element with a scroll bar.
bool scrolls(const std::optional<std::string>& role, const AXElement& element) {
    return role == platform::AXRole::scrollArea ||
           hasValue(element, AXAttribute::verticalScrollBar) ||
           hasValue(element, AXAttribute::horizontalScrollBar);
}

bool containsNearEqual(const std::vector<DesktopRect>& list, const DesktopRect& rect) {
    for (const auto& item : list) {
        if (areNearEqual(item, rect)) {
            return true;
        }
    }
    return false;
}

struct WebArea {
    AXElement element;
    DesktopRect visible;
};

struct Walk {
    std::vector<DesktopRect> scrollAreas;
    std::vector<DesktopRect> landmarks;
    std::vector<DesktopRect> largeRegions;
    std::vector<WebArea> webAreas;
};

class Scan final {
public:
    Scan(const ScrollModeActivationScanToken* token) : token_(token) {}

    bool isCancelled() const { return token_ && token_->isCancelled(); }

    // One element: what it adds to the lists. Its children go on the queue whatever it is.
    void visit(const AXElement& element, const DesktopRect& window, Walk& walk,
               std::deque<AXElement>& queue) {
        auto role = accessibility().copyAttributeValue(element, AXAttribute::role).string();
        auto subrole = accessibility().copyAttributeValue(element, AXAttribute::subrole).string();
        bool isWebArea = role == platform::AXRole::webArea;
        bool isLandmark = subrole && subrole->starts_with(platform::AXSubrole::landmarkPrefix);
        auto frame = readFrame(element);
        auto visible = frame ? intersection(*frame, window) : std::nullopt;
        if (visible && isAtLeast(*visible, minimumSide, minimumSide)) {
            record(element, *visible, window, scrolls(role, element), isWebArea, isLandmark, walk);
        }
        auto children = accessibility().copyAttributeValue(element, AXAttribute::children);
        if (auto* list = children.get<platform::AXElementList>()) {
            queue.insert(queue.end(), list->begin(), list->end());
        }
    }

private:
    static void record(const AXElement& element, const DesktopRect& visible,
                       const DesktopRect& window, bool scrolls, bool isWebArea, bool isLandmark,
                       Walk& walk) {
        if (isWebArea) {
            walk.webAreas.push_back({element, visible});
        }
        if (scrolls && !containsNearEqual(walk.scrollAreas, visible)) {
            walk.scrollAreas.push_back(visible);
        } else if (isLandmark && !containsNearEqual(walk.landmarks, visible)) {
            walk.landmarks.push_back(visible);
        }
        if (walk.largeRegions.size() < largeRegionLimit && visible.height >= 0.55 * window.height &&
            visible.width >= 60 && visible.width <= 0.9 * window.width &&
            !containsNearEqual(walk.largeRegions, visible)) {
            walk.largeRegions.push_back(visible);
        }
    }

    const ScrollModeActivationScanToken* token_;
};

// A walk cut short (a slow application, a busy machine) may not have reached the region the
// person works in; the focused element's nearest scrolling ancestor is that region.
void addFocusedScrollArea(const AXElement& focused, const DesktopRect& window, Walk& walk,
                          const Scan& scan) {
    std::optional<AXElement> element = focused;
    for (int level = 0; element && level < ancestorLimit && !scan.isCancelled(); ++level) {
        if (scrolls(accessibility().copyAttributeValue(*element, AXAttribute::role).string(),
                    *element)) {
            auto frame = readFrame(*element);
            auto visible = frame ? intersection(*frame, window) : std::nullopt;
            if (visible && isAtLeast(*visible, minimumSide, minimumSide) &&
                !containsNearEqual(walk.scrollAreas, *visible)) {
                walk.scrollAreas.push_back(*visible);
            }
            return;
        }
        element = ScrollModeFocusProbes::copyElementAttribute(*element, AXAttribute::parent);
    }
}

std::vector<DesktopRect> targetsOf(const Walk& walk) {
    auto targets = walk.scrollAreas;
    for (const auto& landmark : innermostLandmarks(walk.landmarks)) {
        auto columns = columnRepresentatives(walk.largeRegions, landmark)
                           .value_or(std::vector<DesktopRect>{landmark});
        for (const auto& column : columns) {
            if (!containsNearEqual(targets, column)) {
                targets.push_back(column);
            }
        }
    }
    stableInsertionSort(targets, scrollTargetOrder);
    return targets;
}

} // namespace

std::optional<ScrollModeScrollAreaSnapshot>
scanScrollAreas(std::int32_t processIdentifier, bool usesFocusedElement,
                const ScrollModeActivationScanToken* token) {
    Scan scan(token);
    if (scan.isCancelled()) {
        return std::nullopt;
    }
    auto application = accessibility().applicationElement(processIdentifier);
    accessibility().setMessagingTimeout(application, messagingTimeout);
    std::optional<AXElement> window;
    std::optional<AXElement> focused;
    if (usesFocusedElement) {
        if (auto focus = ScrollModeFocusProbes::copyFocusedWindowAndElement(application)) {
            window = focus->first;
            focused = focus->second;
        }
        if (scan.isCancelled()) {
            return std::nullopt;
        }
    }
    if (!window) {
        window =
            ScrollModeFocusProbes::copyElementAttribute(application, AXAttribute::focusedWindow);
    }
    if (!window) {
        window = ScrollModeFocusProbes::copyElementAttribute(application, AXAttribute::mainWindow);
    }
    if (!window || scan.isCancelled()) {
        return std::nullopt;
    }
    ScrollModeScrollAreaSnapshot snapshot;
    auto number = accessibility().windowNumber(*window);
    if (number.error == platform::AXError::success && number.windowNumber != 0) {
        snapshot.windowIdentifier = number.windowNumber;
    }
    auto windowFrame = readFrame(*window);
    if (!windowFrame || scan.isCancelled()) {
        return std::nullopt;
    }
    Walk walk;
    std::deque<AXElement> queue{*window};
    // The time starts once the window has answered for itself: that answer can cost more than
    // the whole walk (an application waking up on a busy machine, or a bridge that reads the
    // whole tree at once) and would leave no time to reach one scroller.
    std::optional<double> deadline;
    for (int visited = 0;
         !queue.empty() && visited < visitLimit &&
         walk.scrollAreas.size() + walk.landmarks.size() <= scrollerLimit &&
         (!deadline || platform::Clock::current().uptime() < *deadline) && !scan.isCancelled();
         ++visited) {
        auto element = std::move(queue.front());
        queue.pop_front();
        scan.visit(element, *windowFrame, walk, queue);
        if (!deadline) {
            deadline = platform::Clock::current().uptime() + walkDuration;
        }
    }
    if (focused && !queue.empty()) {
        addFocusedScrollArea(*focused, *windowFrame, walk, scan);
    }
    if (scan.isCancelled()) {
        return std::nullopt;
    }
    snapshot.focusedWindowCandidate = {*window, snapshot.windowIdentifier};
    snapshot.windowFrame = *windowFrame;
    snapshot.targets = targetsOf(walk);
    if (focused) {
        snapshot.focusedElementFrame = readFrame(*focused);
    }
    snapshot.containsWebContent = !walk.webAreas.empty();
    const WebArea* largest = nullptr;
    for (const auto& web : walk.webAreas) {
        if (!largest || web.visible.width * web.visible.height >
                            largest->visible.width * largest->visible.height) {
            largest = &web;
        }
    }
    if (largest) {
        snapshot.webContentFrame = largest->visible;
        if (focused) {
            snapshot.webContentFocusCandidate =
                ScrollModeWebContentFocusCandidate{*window, *focused, largest->element};
        }
    }
    if (scan.isCancelled()) {
        return std::nullopt;
    }
    return snapshot;
}

} // namespace tarvello
