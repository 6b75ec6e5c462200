#include "launcher/panel/LauncherDockIconResolver.h"

#include "foundation/DockPreferences.h"
#include "launcher/panel/LauncherDockTileQueries.h"
#include "platform/core/Clock.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/desktop/Displays.h"
#include "platform/desktop/Workspace.h"

#include <algorithm>
#include <array>
#include <mutex>

namespace tarvello {

using platform::DesktopRect;
using platform::MainQueue;
using platform::ScreenPoint;
using Resolver = LauncherDockIconResolver;

namespace {

constexpr const char* dockBundleIdentifier = "com.apple.dock";

struct QueryRequest {
    std::weak_ptr<Resolver> resolver;
    std::int32_t dock = 0;
    LauncherOwnBundle bundle;
    std::uint64_t generation = 0;
    std::optional<ScreenPoint> point;
    std::optional<std::uint32_t> display;
};

struct PlacementQuery {
    QueryRequest request;
    Resolver::PanelCompletion completion;
};

struct InterceptionQuery {
    QueryRequest request;
    Resolver::IconCompletion completion;
};

// Whether the answer may still be delivered: its resolver lives and raised no newer request.
std::shared_ptr<Resolver> currentResolver(const QueryRequest& query) {
    auto resolver = query.resolver.lock();
    return resolver && resolver->resolutionGeneration() == query.generation ? resolver : nullptr;
}

// A second attempt when the first found no frame; the Dock may still be building its tiles.
void runPlacementAttempt(const std::shared_ptr<const PlacementQuery>& query, bool isFirst) {
    const auto& request = query->request;
    auto frame = queryPlacementTile(request.dock, request.bundle);
    if (!frame && isFirst) {
        if (auto resolver = request.resolver.lock()) {
            resolver->queryQueue().asyncAfter(Resolver::retryDelay,
                                              [query] { runPlacementAttempt(query, false); });
        }
        return;
    }
    MainQueue::async([query, frame] {
        const auto& request = query->request;
        if (currentResolver(request)) {
            auto snapshot = Resolver::makeSnapshot(request.point, request.display);
            query->completion(Resolver::panelResolution(frame, snapshot));
        }
    });
}

std::optional<LauncherDockClickInterceptionResolution>
interceptionResolution(const QueryRequest& query,
                       const LauncherDockClickInterceptionQueryResult& result,
                       std::set<std::int64_t> windows) {
    const auto& frame = result.rawAXFrame;
    if (!frame || !validDockIconFrame(
                      platform::ScreenRect{frame->x, frame->y, frame->width, frame->height})) {
        return std::nullopt;
    }
    auto snapshot = Resolver::makeSnapshot(query.point, query.display);
    if (snapshot.dockProcessIdentifier != query.dock) {
        return std::nullopt; // the Dock restarted meanwhile
    }
    auto placement = Resolver::panelResolution(frame, snapshot);
    if (!placement || placement->anchor.isFallback) {
        return std::nullopt;
    }
    return LauncherDockClickInterceptionResolution{
        *frame, *placement, query.dock, std::move(windows), result.structureObservationElements};
}

void runInterceptionAttempt(const std::shared_ptr<const InterceptionQuery>& query, bool isFirst) {
    const auto& request = query->request;
    auto result = queryInterceptionTile(request.dock, request.bundle.standardizedPath);
    auto windows = collectDockWindowNumbers(request.dock);
    if (!result.rawAXFrame && isFirst) {
        if (auto resolver = request.resolver.lock()) {
            resolver->queryQueue().asyncAfter(Resolver::retryDelay,
                                              [query] { runInterceptionAttempt(query, false); });
            return;
        }
    }
    MainQueue::async([query, result, windows] {
        if (currentResolver(query->request)) {
            query->completion(interceptionResolution(query->request, result, windows));
        }
    });
}

struct DockProcessRecord {
    std::mutex mutex;
    std::optional<std::int32_t> processIdentifier;
};

DockProcessRecord& dockProcessRecord() {
    static DockProcessRecord record;
    return record;
}

// The first running Dock, kept for the threads that must not ask the workspace. Main thread.
std::optional<std::int32_t> refreshDockProcessRecord() {
    std::optional<std::int32_t> found;
    for (const auto& application : platform::Workspace::current().runningApplications()) {
        if (application->bundleIdentifier() == dockBundleIdentifier &&
            !application->isTerminated()) {
            found = application->processIdentifier();
            break;
        }
    }
    auto& record = dockProcessRecord();
    std::lock_guard lock(record.mutex);
    record.processIdentifier = found;
    return found;
}

std::optional<LauncherDockEdge> dockEdge() {
    auto edge = currentDockEdge();
    if (!edge) {
        return std::nullopt;
    }
    switch (*edge) {
    case DockEdge::left:
        return LauncherDockEdge::left;
    case DockEdge::right:
        return LauncherDockEdge::right;
    case DockEdge::bottom:
        return LauncherDockEdge::bottom;
    }
    return std::nullopt;
}

const platform::DispatchQueue& passThroughValidationQueue() {
    static const platform::DispatchQueue queue(Resolver::passThroughValidationQueueLabel,
                                               platform::DispatchQueue::Kind::serial,
                                               platform::QualityOfService::userInteractive);
    return queue;
}

} // namespace

Resolver::LauncherDockIconResolver(Passkey)
    : queryQueue_(queryQueueLabel, platform::DispatchQueue::Kind::serial,
                  platform::QualityOfService::userInitiated) {}

std::shared_ptr<Resolver> Resolver::make() {
    return std::make_shared<Resolver>(Passkey{});
}

const std::shared_ptr<Resolver>& Resolver::instance(Client client) {
    static std::mutex mutex;
    static std::array<std::shared_ptr<Resolver>, 4> instances;
    std::lock_guard lock(mutex);
    auto& slot = instances.at(static_cast<std::size_t>(client));
    if (!slot) {
        slot = make();
    }
    return slot;
}

void Resolver::resolveDockPanelResolution(std::optional<ScreenPoint> fallbackMouseLocation,
                                          std::optional<std::uint32_t> preferredDisplayID,
                                          PanelCompletion completion) {
    TARVELLO_CHECK_MAIN_THREAD();
    auto bundle = LauncherOwnBundle::current();
    const auto generation = ++resolutionGeneration_;
    auto snapshot = makeSnapshot(fallbackMouseLocation, preferredDisplayID);
    if (!snapshot.dockProcessIdentifier) {
        completion(panelResolution(std::nullopt, snapshot));
        return;
    }
    auto query = std::make_shared<const PlacementQuery>(
        PlacementQuery{{weak_from_this(), *snapshot.dockProcessIdentifier, std::move(bundle),
                        generation, fallbackMouseLocation, preferredDisplayID},
                       std::move(completion)});
    queryQueue_.async([query] { runPlacementAttempt(query, true); });
}

void Resolver::resolveDockIcon(std::optional<std::uint32_t> preferredDisplayID,
                               ScreenPoint clickLocation, IconCompletion completion) {
    TARVELLO_CHECK_MAIN_THREAD();
    const auto generation = ++resolutionGeneration_;
    auto snapshot = makeSnapshot(clickLocation, preferredDisplayID);
    if (!snapshot.dockProcessIdentifier) {
        completion(std::nullopt);
        return;
    }
    auto query = std::make_shared<const InterceptionQuery>(InterceptionQuery{
        {weak_from_this(), *snapshot.dockProcessIdentifier, LauncherOwnBundle::current(),
         generation, clickLocation, preferredDisplayID},
        std::move(completion)});
    queryQueue_.async([query] { runInterceptionAttempt(query, true); });
}

void Resolver::validateDockPassThrough(std::int32_t dockProcessIdentifier,
                                       std::uint64_t deadlineNanoseconds,
                                       platform::DesktopPoint point,
                                       PassThroughCompletion completion) {
    auto bundlePath = LauncherOwnBundle::current().standardizedPath;
    passThroughValidationQueue().async([=, completion = std::move(completion)] {
        auto frame = hitTestDockTile(dockProcessIdentifier, deadlineNanoseconds, point, bundlePath);
        // The main thread keeps the Dock's process current; the workspace is not asked here.
        if (recordedDockProcessIdentifier() != dockProcessIdentifier) {
            frame.reset();
        }
        completion(frame, platform::Clock::current().uptimeNanoseconds());
    });
}

Resolver::Snapshot Resolver::makeSnapshot(std::optional<ScreenPoint> fallbackMouseLocation,
                                          std::optional<std::uint32_t> preferredDisplayID) {
    TARVELLO_CHECK_MAIN_THREAD();
    Snapshot snapshot;
    snapshot.dockProcessIdentifier = refreshDockProcessRecord();
    const auto screens = platform::Displays::screens();
    if (!screens.empty()) {
        auto primary = std::find_if(screens.begin(), screens.end(), [](const auto& screen) {
            return screen.frame.x == 0 && screen.frame.y == 0;
        });
        snapshot.primaryScreenMaxY =
            (primary == screens.end() ? screens.front() : *primary).frame.maxY();
    }
    snapshot.dockEdge = dockEdge();
    snapshot.fallbackMouseLocation = fallbackMouseLocation;
    snapshot.preferredDisplayID = preferredDisplayID;
    for (const auto& screen : screens) {
        if (screen.displayID) {
            snapshot.displays.push_back({*screen.displayID, screen.frame, screen.visibleFrame});
        }
    }
    return snapshot;
}

std::optional<LauncherDockPanelResolution>
Resolver::panelResolution(const std::optional<DesktopRect>& rawFrame, const Snapshot& snapshot) {
    const auto& displays = snapshot.displays;
    if (displays.empty()) {
        return std::nullopt;
    }
    std::optional<platform::ScreenRect> icon;
    std::optional<LauncherDockDisplayDescriptor> iconDisplay;
    if (rawFrame &&
        validDockIconFrame({rawFrame->x, rawFrame->y, rawFrame->width, rawFrame->height})) {
        icon = platform::toScreenSpace(*rawFrame, snapshot.primaryScreenMaxY);
        iconDisplay = LauncherDockDisplayDescriptor::displayForIcon(displays, *icon);
    }
    auto first = [&](auto&& matches) -> std::optional<LauncherDockDisplayDescriptor> {
        auto found = std::find_if(displays.begin(), displays.end(), matches);
        return found == displays.end() ? std::nullopt : std::optional(*found);
    };
    const auto& point = snapshot.fallbackMouseLocation;
    auto pointDisplay =
        point ? first([&](const auto& display) { return display.frame.contains(*point); })
              : std::nullopt;
    auto preferredDisplay = snapshot.preferredDisplayID ? first([&](const auto& display) {
        return display.displayID == *snapshot.preferredDisplayID;
    })
                                                        : std::nullopt;
    const auto chosen =
        iconDisplay.value_or(pointDisplay.value_or(preferredDisplay.value_or(displays.front())));
    std::optional<ScreenPoint> keptPoint;
    if (point && chosen.frame.contains(*point)) {
        keptPoint = point;
    }
    const auto edge = snapshot.dockEdge.value_or(
        nearestLauncherDockEdge(iconDisplay ? icon : std::nullopt, keptPoint, chosen.frame));
    platform::ScreenRect anchorRect;
    if (iconDisplay) {
        anchorRect = *icon;
    } else {
        const auto edgePoint = launcherDockEdgePoint(edge, keptPoint, chosen.frame);
        anchorRect = {edgePoint.x, edgePoint.y, 0, 0};
    }
    const LauncherDockIconAnchor anchor{chosen.displayID, anchorRect, edge, !iconDisplay};
    return LauncherDockPanelResolution::make(anchor, chosen.visibleFrame);
}

std::optional<std::int32_t> Resolver::recordedDockProcessIdentifier() {
    auto& record = dockProcessRecord();
    std::lock_guard lock(record.mutex);
    return record.processIdentifier;
}

platform::ObserverToken Resolver::trackDockProcess() {
    TARVELLO_CHECK_MAIN_THREAD();
    refreshDockProcessRecord();
    return platform::Workspace::current().observeRunningApplications(
        [] { MainQueue::async([] { refreshDockProcessRecord(); }); });
}

} // namespace tarvello
