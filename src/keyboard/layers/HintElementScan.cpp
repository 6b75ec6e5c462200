#include "keyboard/layers/HintElementScan.h"

#include "foundation/WindowGeometry.h"
#include "keyboard/HintTrace.h"
#include "keyboard/layers/HintGeometry.h"
#include "keyboard/layers/HintRoleSets.h"
#include "platform/core/Clock.h"
#include "platform/core/Scheduler.h"
#include "platform/desktop/AXNames.h"
#include "platform/desktop/AXReads.h"
#include "platform/desktop/Workspace.h"

#include <cmath>
#include <deque>

namespace tarvello {

using platform::AXElement;
using platform::DesktopRect;
using platform::ScreenRect;

namespace {

constexpr double minimumSide = 6;
// The children that show, where the desktop can tell them: what is scrolled away or hidden is
// never read, so a window of many rows costs what shows of it.
constexpr std::string_view visibleChildrenAttribute = "AXVisibleChildren";
constexpr int maximumChildDepth = 25;
constexpr double expandedClipMargin = 72;

platform::Accessibility& accessibility() {
    return platform::Accessibility::current();
}

double uptime() {
    return platform::Clock::current().uptime();
}

// Every read of a scan is bounded alike, whichever handle it goes through.
AXElement bounded(AXElement element) {
    accessibility().setMessagingTimeout(element, hintScanMessagingTimeout);
    return element;
}

ScreenRect toScreen(const DesktopRect& rect, double primaryHeight) {
    return platform::toScreenSpace(rect, primaryHeight);
}

struct QueueEntry {
    AXElement element;
    int depth = 0;
    bool inWeb = false;
    DesktopRect clip;
};

// `asksShown` starts true and turns false once the desktop answers that it cannot tell: the
// rest of the scan asks for all children alone.
std::vector<AXElement> childrenToScan(const AXElement& element, bool& asksShown) {
    if (asksShown) {
        auto shown = accessibility().copyAttributeValue(element, visibleChildrenAttribute);
        if (auto* list = shown.get<platform::AXElementList>()) {
            return *list;
        }
        asksShown = shown.error != platform::AXError::attributeUnsupported;
    }
    return platform::copyElementsAttribute(accessibility(), element,
                                           platform::AXAttribute::children);
}

bool isDuplicate(const std::vector<ScreenRect>& accepted, const ScreenRect& frame) {
    for (const auto& other : accepted) {
        if (std::abs(other.minX() - frame.minX()) < 2 &&
            std::abs(other.minY() - frame.minY()) < 2 && std::abs(other.width - frame.width) < 2 &&
            std::abs(other.height - frame.height) < 2) {
            return true;
        }
    }
    return false;
}

// The candidate's visible part, or none when it is not to be labelled.
std::optional<DesktopRect> visiblePart(const AXElement& element, const std::string& role,
                                       const std::optional<DesktopRect>& frame,
                                       const DesktopRect& clip) {
    auto rect = frame;
    if (!rect || rect->width < minimumSide || rect->height < minimumSide) {
        if (auto united = descendantFramesUnion(element, 4, 60, clip)) {
            rect = united;
        }
    }
    if (!rect) {
        return std::nullopt;
    }
    auto visible = intersection(*rect, clip);
    if (!isAtLeast(visible, minimumSide)) {
        return std::nullopt;
    }
    // A container as large as its clip is the page, not a control.
    if (contains(hintContainerRoles(), role) && visible->width >= 0.9 * clip.width &&
        visible->height >= 0.9 * clip.height) {
        return std::nullopt;
    }
    return visible;
}

DesktopRect childClip(const QueueEntry& entry, const std::optional<DesktopRect>& frame,
                      HintDisplayRange range, const DesktopRect& visibleFrame) {
    if (range == HintDisplayRange::wide) {
        return visibleFrame;
    }
    if (!frame || frame->width < minimumSide || frame->height < minimumSide) {
        return entry.clip;
    }
    auto bounds = range == HintDisplayRange::expanded
                      ? insetRect(*frame, -expandedClipMargin, -expandedClipMargin)
                      : *frame;
    auto clipped = intersection(entry.clip, bounds);
    clipped = clipped ? intersection(*clipped, visibleFrame) : std::nullopt;
    return clipped.value_or(DesktopRect{});
}

} // namespace

std::optional<std::vector<std::string>> candidateActionNames(const AXElement& element,
                                                             const std::string& role, bool inWeb,
                                                             HintScanProfile profile) {
    auto& ax = accessibility();
    if (contains(hintStructuralRoles(), role)) {
        return std::nullopt;
    }
    if (role == platform::AXRole::button) {
        auto subrole = platform::copyStringAttribute(ax, element, platform::AXAttribute::subrole);
        if (subrole && contains(hintWindowButtonSubroles(), *subrole)) {
            return std::nullopt;
        }
    }
    if (platform::copyBoolAttribute(ax, element, platform::AXAttribute::enabled) == false) {
        return std::nullopt;
    }
    if (profile == HintScanProfile::limitedAccessibility && !inWeb &&
        !contains(hintLimitedProfileRoles(), role)) {
        return std::nullopt;
    }
    auto actions = platform::copyActionNames(ax, element);
    if (contains(hintAlwaysHintRoles(), role)) {
        return actions;
    }
    for (const auto& action : actions) {
        if (contains(hintPressLikeActions(), action)) {
            if (inWeb && !contains(hintWebControlRoles(), role)) {
                return std::nullopt;
            }
            return actions;
        }
    }
    return std::nullopt;
}

std::optional<DesktopRect> descendantFramesUnion(const AXElement& element, int depthLimit,
                                                 std::size_t nodeLimit, const DesktopRect& clip) {
    auto& ax = accessibility();
    std::deque<std::pair<AXElement, int>> queue{{element, 0}};
    std::optional<DesktopRect> result;
    for (std::size_t taken = 0; !queue.empty() && taken < nodeLimit; ++taken) {
        auto [current, depth] = queue.front();
        queue.pop_front();
        if (depth > 0) {
            auto frame = platform::copyFrame(ax, current);
            if (frame && frame->width >= 1 && frame->height >= 1 && intersection(*frame, clip)) {
                result = result ? unionRect(*result, *frame) : *frame;
            }
        }
        if (depth < depthLimit) {
            for (auto& child :
                 platform::copyElementsAttribute(ax, current, platform::AXAttribute::children)) {
                queue.emplace_back(bounded(std::move(child)), depth + 1);
            }
        }
    }
    return result;
}

HintWindowElements collectWindowElements(const AXElement& window, HintScanProfile profile,
                                         HintDisplayRange range, const DesktopRect& visibleFrame,
                                         double primaryHeight) {
    auto& ax = accessibility();
    const auto limits = HintScanLimits::forRange(range);
    // The budget starts once the window has answered for itself: that first answer can cost
    // more than the whole walk (an application waking up on a busy machine, or a bridge that
    // reads the whole tree at once), and would leave no time to reach a single control.
    std::optional<double> deadline;
    std::deque<QueueEntry> queue{{window, 0, false, visibleFrame}};
    std::size_t visited = 0;
    HintWindowElements result;
    std::vector<ScreenRect> accepted;
    bool asksShown = true;

    while (!queue.empty() && result.elements.size() < limits.maxElements &&
           visited < limits.maxVisitedNodes && (!deadline || uptime() < *deadline)) {
        ++visited;
        auto entry = std::move(queue.front());
        queue.pop_front();
        auto role = platform::copyStringAttribute(ax, entry.element, platform::AXAttribute::role)
                        .value_or("");
        auto frame = platform::copyFrame(ax, entry.element);

        // A rejected candidate goes on to the depth check; it is never accepted.
        if (entry.depth > 0) {
            auto actions = candidateActionNames(entry.element, role, entry.inWeb, profile);
            auto visible =
                actions ? visiblePart(entry.element, role, frame, entry.clip) : std::nullopt;
            auto screen = visible ? std::optional(toScreen(*visible, primaryHeight)) : std::nullopt;
            if (screen &&
                sanitizedWindowFrame(screen->x, screen->y, screen->width, screen->height) &&
                screen->width >= minimumSide && screen->height >= minimumSide &&
                !isDuplicate(accepted, *screen)) {
                accepted.push_back(*screen);
                bool supportsPress = false;
                for (const auto& action : *actions) {
                    supportsPress = supportsPress || action == platform::AXAction::press;
                }
                result.elements.push_back(HintElement{entry.element, *screen, visible->center(),
                                                      role, supportsPress, entry.inWeb, false});
                result.webCount += entry.inWeb ? 1 : 0;
            }
        }
        if (entry.depth > maximumChildDepth) {
            continue;
        }
        const bool childInWeb = entry.inWeb || role == platform::AXRole::webArea;
        auto clip = childClip(entry, frame, range, visibleFrame);
        if (clip.width <= 0 || clip.height <= 0) {
            continue;
        }
        for (auto& child : childrenToScan(entry.element, asksShown)) {
            queue.push_back({bounded(std::move(child)), entry.depth + 1, childInWeb, clip});
        }
        if (!deadline) {
            deadline = uptime() + limits.traversalBudget;
        }
    }
    result.elements = dropWrappingWebElements(std::move(result.elements));
    return result;
}

std::vector<HintElement> scanApplicationElements(int processIdentifier, HintDisplayRange range,
                                                 double primaryHeight,
                                                 const DesktopRect& screensFrame) {
    auto& ax = accessibility();
    auto application = bounded(ax.applicationElement(processIdentifier));
    auto running = platform::Workspace::current().runningApplication(processIdentifier);
    auto bundleIdentifier = running ? running->bundleIdentifier() : std::nullopt;
    const bool isWebEngineBrowser = isWebEngineBrowserBundleIdentifier(bundleIdentifier);
    const auto profile = hintScanProfile(bundleIdentifier);

    // Applications that build their tree on request are asked to, except web-engine browsers,
    // which slow down for every client that does.
    bool manualAccessibilityEnabled = false;
    if (!isWebEngineBrowser) {
        manualAccessibilityEnabled =
            ax.setAttributeValue(application, platform::AXAttribute::manualAccessibility, true) ==
            platform::AXError::success;
        if (isEnhancedInterfaceBundleIdentifier(bundleIdentifier)) {
            ax.setAttributeValue(application, platform::AXAttribute::enhancedUserInterface, true);
            manualAccessibilityEnabled = true;
        }
    }

    auto window = platform::copyFocusedOrMainWindow(ax, application);
    if (!window) {
        return {};
    }
    bounded(*window);
    auto frame = platform::copyFrame(ax, *window);
    auto visible = frame ? intersection(*frame, screensFrame) : std::nullopt;
    if (!isAtLeast(visible, minimumSide)) {
        return {};
    }
    hintTrace("scan-window-found");
    auto scan = collectWindowElements(*window, profile, range, *visible, primaryHeight);
    hintTrace("scan-walked");
    // A web view that builds its tree on request gets time to do so, and so does a busy
    // application that has not yet told what its window holds: a window of nothing would show
    // no label and leave the tap without an answer.
    for (int retry = 0;
         retry < 3 && ((manualAccessibilityEnabled && scan.webCount == 0) || scan.elements.empty());
         ++retry) {
        platform::Scheduler::current().sleep(0.3);
        scan = collectWindowElements(*window, profile, range, *visible, primaryHeight);
    }
    hintTrace("scan-walks-done");
    return dropOccludedElements(std::move(scan.elements), profile, range);
}

std::optional<ScreenRect> focusedWindowFrame(int processIdentifier, double primaryHeight,
                                             const DesktopRect& screensFrame) {
    auto& ax = accessibility();
    auto application = bounded(ax.applicationElement(processIdentifier));
    auto window = platform::copyFocusedOrMainWindow(ax, application);
    if (!window) {
        return std::nullopt;
    }
    auto frame = platform::copyFrame(ax, bounded(*window));
    auto visible = frame ? intersection(*frame, screensFrame) : std::nullopt;
    if (!isAtLeast(visible, minimumSide)) {
        return std::nullopt;
    }
    return toScreen(*visible, primaryHeight);
}

} // namespace tarvello
