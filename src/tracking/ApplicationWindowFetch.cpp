#include "tracking/ApplicationWindowFetch.h"

#include "foundation/WindowGeometry.h"
#include "platform/core/Clock.h"
#include "platform/desktop/AXNames.h"
#include "platform/desktop/Accessibility.h"
#include "workspace/core/SpaceReaders.h"
#include "workspace/core/WindowSpaces.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace tarvello {

namespace AXAttribute = platform::AXAttribute;
namespace AXRole = platform::AXRole;
using platform::Accessibility;
using platform::AXElement;
using platform::AXElementList;
using platform::AXError;
using platform::PropertyValue;
using platform::WindowListEntry;
using platform::WindowListQuery;
using platform::WindowServer;

namespace {

// A hit inside a deep control still reaches its window in a dozen steps.
constexpr int maximumHitTestWalk = 12;

bool hasWindowNumber(const AXElement& element, std::uint32_t windowNumber) {
    auto answer = Accessibility::current().windowNumber(element);
    return answer.error == AXError::success && answer.windowNumber == windowNumber;
}

} // namespace

std::optional<std::int64_t> integerFromWindowInfoValue(const std::optional<PropertyValue>& value) {
    if (!value) {
        return std::nullopt;
    }
    if (auto* integer = value->get<std::int64_t>()) {
        return *integer;
    }
    if (auto* real = value->get<double>(); real && std::isfinite(*real) &&
                                           *real >= -9223372036854775808.0 &&
                                           *real < 9223372036854775808.0) {
        return static_cast<std::int64_t>(*real);
    }
    return std::nullopt;
}

std::optional<WindowServerWindowCandidate>
makeWindowServerWindowCandidate(const WindowListEntry& entry, std::int32_t processIdentifier) {
    auto owner = integerFromWindowInfoValue(entry.ownerProcessIdentifier);
    auto layer = integerFromWindowInfoValue(entry.layer);
    auto number = integerFromWindowInfoValue(entry.number);
    if (owner != processIdentifier || layer != 0 || !number || *number < 1 ||
        *number > UINT32_MAX || !entry.bounds) {
        return std::nullopt;
    }
    auto bounds = platform::rectFromBoundsDictionary(*entry.bounds);
    auto frame = bounds ? sanitizedWindowFrame(bounds->x, bounds->y, bounds->width, bounds->height)
                        : std::nullopt;
    if (!frame || frame->width <= 0 || frame->height <= 0) {
        return std::nullopt;
    }
    return WindowServerWindowCandidate{static_cast<std::uint32_t>(*number), *frame};
}

std::vector<WindowServerWindowCandidate>
windowServerWindowCandidates(std::int32_t processIdentifier) {
    std::vector<WindowServerWindowCandidate> candidates;
    auto entries =
        WindowServer::current().copyWindowList(WindowListQuery::onScreenExcludingDesktop());
    if (!entries) {
        return candidates;
    }
    for (const auto& entry : *entries) {
        if (auto candidate = makeWindowServerWindowCandidate(entry, processIdentifier)) {
            candidates.push_back(*candidate);
        }
    }
    return candidates;
}

void appendWindowElementIfNew(const AXElement& element, std::set<std::uint32_t>& seen,
                              std::vector<AXElement>& elements) {
    auto answer = Accessibility::current().windowNumber(element);
    if (answer.error != AXError::success || answer.windowNumber == 0) {
        return;
    }
    if (seen.insert(answer.windowNumber).second) {
        elements.push_back(element);
    }
}

std::optional<AXElement> resolveWindowElementFromHitTest(const AXElement& hit,
                                                         std::uint32_t windowNumber) {
    auto& accessibility = Accessibility::current();
    std::optional<AXElement> fallback;
    AXElement current = hit;
    for (int step = 1;; ++step) {
        if (hasWindowNumber(current, windowNumber)) {
            if (accessibility.copyAttributeValue(current, AXAttribute::role).string() ==
                AXRole::window) {
                return current;
            }
            auto window = accessibility.copyAttributeValue(current, AXAttribute::window).element();
            if (window && hasWindowNumber(*window, windowNumber)) {
                return window;
            }
            fallback = current;
        }
        if (step == maximumHitTestWalk) {
            break;
        }
        auto parent = accessibility.copyAttributeValue(current, AXAttribute::parent).element();
        if (!parent) {
            break;
        }
        current = *parent;
    }
    return fallback;
}

ApplicationWindowElements fetchApplicationWindowElements(const AXElement& application,
                                                         std::int32_t processIdentifier) {
    auto& accessibility = Accessibility::current();
    ApplicationWindowElements result;
    std::set<std::uint32_t> seen;
    auto windows = accessibility.copyAttributeValue(application, AXAttribute::windows);
    if (auto* list = windows.get<AXElementList>()) {
        result.windowListRead = true;
        for (const auto& element : *list) {
            appendWindowElementIfNew(element, seen, result.elements);
        }
    }
    for (const char* attribute : {AXAttribute::focusedWindow, AXAttribute::mainWindow}) {
        if (auto element = accessibility.copyAttributeValue(application, attribute).element()) {
            appendWindowElementIfNew(*element, seen, result.elements);
        }
    }
    if (!result.elements.empty()) {
        return result;
    }
    for (const auto& candidate : windowServerWindowCandidates(processIdentifier)) {
        auto hit =
            accessibility.elementAtPosition(application, static_cast<float>(candidate.frame.midX()),
                                            static_cast<float>(candidate.frame.midY()));
        if (hit.error != AXError::success || hit.element.isNull()) {
            continue;
        }
        if (auto window = resolveWindowElementFromHitTest(hit.element, candidate.id)) {
            appendWindowElementIfNew(*window, seen, result.elements);
        }
    }
    return result;
}

namespace {

// Each Space's type is asked once: an application's thousand windows mostly share one or two
// Spaces, and each question waits for the window server.
std::set<std::uint32_t>
nonUserSpaceWindowNumbers(const std::vector<ApplicationWindowSnapshot>& snapshots) {
    auto& windowServer = WindowServer::current();
    auto connection = makeSkyLightConnectionID();
    std::map<std::uint64_t, bool> isNonUser;
    std::set<std::uint32_t> numbers;
    for (const auto& snapshot : snapshots) {
        for (auto space : snapshot.spaceIDs) {
            auto [known, added] = isNonUser.try_emplace(space, false);
            if (added) {
                known->second = windowServer.spaceType(connection, space) > 1;
            }
            if (known->second) {
                numbers.insert(snapshot.id);
                break;
            }
        }
    }
    return numbers;
}

} // namespace

std::optional<ApplicationWindowFetchResult> fetchApplicationWindowSnapshots(
    const AXElement& application, std::int32_t processIdentifier,
    const std::vector<std::uint32_t>& knownWindowNumbers,
    const std::optional<std::set<std::uint32_t>>& allowedWindowNumbers) {
    auto collected = fetchApplicationWindowElements(application, processIdentifier);
    if (!collected.windowListRead && collected.elements.empty()) {
        return std::nullopt;
    }
    auto& accessibility = Accessibility::current();
    ApplicationWindowFetchResult result;
    for (const auto& element : collected.elements) {
        accessibility.setMessagingTimeout(element, accessibilityMessagingTimeout);
        auto number = accessibility.windowNumber(element);
        if (number.error != AXError::success || number.windowNumber == 0) {
            continue;
        }
        if (allowedWindowNumbers && !allowedWindowNumbers->count(number.windowNumber)) {
            continue;
        }
        result.resolvedWindowNumbers.insert(number.windowNumber);
        ApplicationWindowSnapshot snapshot;
        snapshot.id = number.windowNumber;
        snapshot.axUIElement = element;
        snapshot.title = accessibility.copyAttributeValue(element, AXAttribute::title).string();
        snapshot.spacesResolvedAt = platform::Clock::current().uptime();
        snapshot.spaceIDs = copySpaceIDsForWindow(number.windowNumber);
        result.snapshots.push_back(std::move(snapshot));
    }
    result.nonUserSpaceWindowNumbers = nonUserSpaceWindowNumbers(result.snapshots);
    auto& windowServer = WindowServer::current();
    for (auto known : knownWindowNumbers) {
        if (result.resolvedWindowNumbers.count(known) ||
            std::count(result.invalidWindowNumbers.begin(), result.invalidWindowNumbers.end(),
                       known)) {
            continue;
        }
        // Only a definite "no such window" makes a known window invalid: a failed call says
        // nothing about it, and the window would otherwise be dropped from the model.
        auto listed = windowServer.copyWindowList(WindowListQuery::singleWindow(known));
        if (listed && listed->empty()) {
            result.invalidWindowNumbers.push_back(known);
        }
    }
    return result;
}

} // namespace tarvello
