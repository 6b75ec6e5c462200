#include "bar/model/WindowPlacement.h"

#include "tracking/Application.h"
#include "tracking/Window.h"

#include <algorithm>
#include <cmath>

namespace tarvello {

namespace {

constexpr double nearlySameFrame = 3;
constexpr double minimumOverlap = 0.82;
constexpr double maximumSizeDifference = 0.18;
constexpr double maximumCentreDistance = 72;

double relativeDifference(double left, double right) {
    auto larger = std::max(left, right);
    return larger > 0 ? std::abs(left - right) / larger : 0;
}

} // namespace

bool TarvelloWindowPlacementContext::matches(const TarvelloWindowPlacementContext& candidate,
                                             const TarvelloWindowPlacementContext& reference) {
    if (candidate.applicationProcessIdentifier != reference.applicationProcessIdentifier) {
        return false;
    }
    if (candidate.displayID && reference.displayID &&
        *candidate.displayID != *reference.displayID) {
        return false;
    }
    if (!candidate.frame || !reference.frame) {
        return false;
    }
    const auto& n = *candidate.frame;
    const auto& s = *reference.frame;
    if (std::abs(n.x - s.x) <= nearlySameFrame && std::abs(n.y - s.y) <= nearlySameFrame &&
        std::abs(n.width - s.width) <= nearlySameFrame &&
        std::abs(n.height - s.height) <= nearlySameFrame) {
        return true;
    }
    auto overlapWidth = std::min(n.maxX(), s.maxX()) - std::max(n.minX(), s.minX());
    auto overlapHeight = std::min(n.maxY(), s.maxY()) - std::max(n.minY(), s.minY());
    if (!(overlapWidth > 0 && overlapHeight > 0)) {
        return false;
    }
    auto smallerArea = std::min(n.width * n.height, s.width * s.height);
    if (!(smallerArea > 0)) {
        return false;
    }
    auto centreDistance = std::hypot(n.midX() - s.midX(), n.midY() - s.midY());
    return overlapWidth * overlapHeight / smallerArea >= minimumOverlap &&
           relativeDifference(n.width, s.width) <= maximumSizeDifference &&
           relativeDifference(n.height, s.height) <= maximumSizeDifference &&
           centreDistance <= maximumCentreDistance;
}

TarvelloWindowPlacementContext makePlacementContext(const Window& window) {
    TarvelloWindowPlacementContext context;
    if (auto owner = window.application()) {
        context.applicationProcessIdentifier = owner->runningApplication->processIdentifier();
    }
    context.displayID = window.displayID;
    context.frame = window.frame;
    for (const auto& space : window.spaces) {
        context.spaceIDs.insert(space->id);
    }
    return context;
}

} // namespace tarvello
