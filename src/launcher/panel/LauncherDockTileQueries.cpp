#include "launcher/panel/LauncherDockTileQueries.h"

#include "launcher/catalog/ApplicationBundleInformation.h"
#include "launcher/catalog/LauncherFolderHelpers.h"
#include "platform/core/Clock.h"
#include "platform/desktop/AXNames.h"
#include "platform/desktop/Accessibility.h"
#include "platform/desktop/WindowServer.h"
#include "platform/fs/StandardFolders.h"
#include "runtime/MainBundle.h"
#include "tracking/ApplicationWindowFetch.h"

namespace tarvello {

using platform::Accessibility;
using platform::AXElement;
using platform::DesktopRect;
using platform::URL;
namespace AXAttribute = platform::AXAttribute;

namespace {

std::vector<AXElement> readChildren(const AXElement& element) {
    auto read = Accessibility::current().copyAttributeValue(element, AXAttribute::children);
    if (const auto* children = read.get<platform::AXElementList>()) {
        return *children;
    }
    return {};
}

bool isApplicationTile(const AXElement& element) {
    auto subrole = Accessibility::current().copyAttributeValue(element, AXAttribute::subrole);
    return subrole.string() == std::string(platform::AXSubrole::applicationDockItem);
}

// Only a file location names a bundle: a web link with the same path is another thing.
std::optional<std::string> tilePath(const AXElement& tile) {
    auto url = dockItemURL(tile);
    if (!url || !url->isFileURL()) {
        return std::nullopt;
    }
    return url->standardized().path();
}

bool hasSameIdentifier(const std::string& path, const LauncherOwnBundle& bundle) {
    if (isInsideDefaultUserFolder(path, platform::StandardFolders::home())) {
        return false; // bundles there are never opened
    }
    return bundleIdentifierOfBundle(path) == bundle.identifier;
}

} // namespace

LauncherOwnBundle LauncherOwnBundle::current() {
    const auto& main = MainBundle::main();
    LauncherOwnBundle bundle;
    if (const auto& path = main.bundlePath()) {
        bundle.standardizedPath = URL::fileURL(*path, true).standardized().path();
    }
    bundle.identifier = main.bundleIdentifier();
    return bundle;
}

std::optional<URL> dockItemURL(const AXElement& tile) {
    auto read = Accessibility::current().copyAttributeValue(tile, AXAttribute::url);
    if (const auto* url = read.get<platform::AXURL>()) {
        return URL::parse(url->absoluteString);
    }
    if (const auto* text = read.get<std::string>(); text && !text->empty()) {
        if (auto parsed = URL::parse(*text); parsed && parsed->isFileURL()) {
            return parsed;
        }
        return URL::fileURL(*text);
    }
    return std::nullopt;
}

std::optional<DesktopRect> accessibilityFrame(const AXElement& element) {
    auto& accessibility = Accessibility::current();
    auto position = accessibility.copyAttributeValue(element, AXAttribute::position);
    auto size = accessibility.copyAttributeValue(element, AXAttribute::size);
    const auto* origin = position.get<platform::DesktopPoint>();
    const auto* extent = size.get<platform::Size>();
    if (!origin || !extent) {
        return std::nullopt;
    }
    return DesktopRect{origin->x, origin->y, extent->width, extent->height};
}

std::vector<LauncherDockTileCandidate> collectDockTileCandidates(const AXElement& dock) {
    auto& accessibility = Accessibility::current();
    accessibility.setMessagingTimeout(dock, dockTileMessagingTimeout);
    auto topLevel = readChildren(dock);
    if (topLevel.size() > dockTileCandidateLimit) {
        topLevel.resize(dockTileCandidateLimit);
    }
    std::vector<LauncherDockTileCandidate> candidates;
    for (const auto& child : topLevel) {
        candidates.push_back({child, std::nullopt});
    }
    for (const auto& child : topLevel) {
        if (candidates.size() >= dockTileCandidateLimit) {
            break;
        }
        accessibility.setMessagingTimeout(child, dockTileMessagingTimeout);
        for (const auto& grandchild : readChildren(child)) {
            if (candidates.size() == dockTileCandidateLimit) {
                break;
            }
            candidates.push_back({grandchild, child});
        }
    }
    return candidates;
}

std::optional<DesktopRect> queryPlacementTile(std::int32_t dockProcessIdentifier,
                                              const LauncherOwnBundle& bundle) {
    auto dock = Accessibility::current().applicationElement(dockProcessIdentifier);
    std::optional<DesktopRect> fallback;
    for (const auto& candidate : collectDockTileCandidates(dock)) {
        Accessibility::current().setMessagingTimeout(candidate.element, dockTileMessagingTimeout);
        if (!isApplicationTile(candidate.element)) {
            continue;
        }
        auto path = tilePath(candidate.element);
        if (!path) {
            continue;
        }
        if (*path == bundle.standardizedPath) {
            return accessibilityFrame(candidate.element);
        }
        if (!fallback && bundle.identifier && hasSameIdentifier(*path, bundle)) {
            fallback = accessibilityFrame(candidate.element);
        }
    }
    return fallback;
}

LauncherDockClickInterceptionQueryResult queryInterceptionTile(std::int32_t dockProcessIdentifier,
                                                               const std::string& bundlePath) {
    auto dock = Accessibility::current().applicationElement(dockProcessIdentifier);
    for (const auto& candidate : collectDockTileCandidates(dock)) {
        Accessibility::current().setMessagingTimeout(candidate.element, dockTileMessagingTimeout);
        if (!isApplicationTile(candidate.element) || tilePath(candidate.element) != bundlePath) {
            continue;
        }
        LauncherDockClickInterceptionQueryResult result;
        result.rawAXFrame = accessibilityFrame(candidate.element);
        result.structureObservationElements.push_back(dock);
        if (candidate.parent) {
            result.structureObservationElements.push_back(*candidate.parent);
        }
        result.structureObservationElements.push_back(candidate.element);
        return result;
    }
    return {};
}

std::set<std::int64_t> collectDockWindowNumbers(std::int32_t dockProcessIdentifier) {
    std::set<std::int64_t> numbers;
    auto list = platform::WindowServer::current().copyWindowList(platform::WindowListQuery{});
    if (!list) {
        return numbers;
    }
    for (const auto& entry : *list) {
        auto owner = integerFromWindowInfoValue(entry.ownerProcessIdentifier);
        auto layer = integerFromWindowInfoValue(entry.layer);
        auto number = integerFromWindowInfoValue(entry.number);
        if (owner == dockProcessIdentifier && layer && *layer >= 0 && number) {
            numbers.insert(*number);
        }
    }
    return numbers;
}

std::optional<DesktopRect> hitTestDockTile(std::int32_t dockProcessIdentifier,
                                           std::uint64_t deadlineNanoseconds,
                                           platform::DesktopPoint point,
                                           const std::string& bundlePath) {
    auto& accessibility = Accessibility::current();
    auto reachedDeadline = [&] {
        return platform::Clock::current().uptimeNanoseconds() >= deadlineNanoseconds;
    };
    if (reachedDeadline()) {
        return std::nullopt;
    }
    auto dock = accessibility.applicationElement(dockProcessIdentifier);
    accessibility.setMessagingTimeout(dock, dockHitTestMessagingTimeout);
    auto hit = accessibility.elementAtPosition(dock, static_cast<float>(point.x),
                                               static_cast<float>(point.y));
    if (hit.error != platform::AXError::success || hit.element.isNull()) {
        return std::nullopt;
    }
    auto element = hit.element;
    for (int examined = 0; examined < dockHitTestElementLimit; ++examined) {
        if (reachedDeadline()) {
            return std::nullopt;
        }
        accessibility.setMessagingTimeout(element, dockHitTestMessagingTimeout);
        if (isApplicationTile(element) && tilePath(element) == bundlePath) {
            return accessibilityFrame(element);
        }
        auto parent = accessibility.copyAttributeValue(element, AXAttribute::parent).element();
        if (!parent) {
            return std::nullopt;
        }
        element = *parent;
    }
    return std::nullopt;
}

} // namespace tarvello
