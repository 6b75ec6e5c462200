#include "keyboard/layers/ScrollModeController.h"

#include "keyboard/GlobalKeyEventMonitor.h"
#include "platform/core/DispatchQueue.h"
#include "platform/desktop/EventFlags.h"
#include "platform/desktop/EventTaps.h"
#include "platform/desktop/EventTypes.h"
#include "platform/desktop/KeyCodes.h"
#include "platform/desktop/Workspace.h"

#include <algorithm>
#include <utility>

namespace tarvello {

namespace {

constexpr int burstEvents = 512;
constexpr int eventsPerBatch = 8;
constexpr double batchInterval = 1.0 / 120;
constexpr std::int32_t burstLines = 10;
constexpr double defaultTargetHeight = 600;
// Caps Lock, Shift, Control, Option and Command: a held modifier must not turn Home or End into
// a selection.
constexpr std::uint64_t clearedModifierFlags = 0x1F0000;

const platform::DispatchQueue& documentBoundaryQueue() {
    static const platform::DispatchQueue queue("co.morvane.Tarvello.scroll-document-boundary",
                                               platform::DispatchQueue::Kind::serial,
                                               platform::QualityOfService::userInitiated);
    return queue;
}

double pixelsPerLine(double targetHeight) {
    return targetHeight >= 1 ? std::max(targetHeight / 10, 10.0) : 10.0;
}

bool isFrontmost(std::int32_t processIdentifier) {
    auto frontmost = platform::Workspace::current().frontmostApplication();
    return frontmost && frontmost->processIdentifier() == processIdentifier;
}

} // namespace

void ScrollModeController::cancelDocumentBoundaryJump() {
    if (auto token = std::exchange(documentBoundaryJumpToken_, nullptr)) {
        token->cancel();
    }
    ++documentBoundaryJumpGeneration_;
}

void ScrollModeController::startDocumentBoundaryJump(DocumentBoundary direction,
                                                     platform::DesktopPoint point) {
    endScrollGesture();
    cancelDocumentBoundaryJump();
    if (!activeProcessIdentifier_) {
        return;
    }
    auto processIdentifier = *activeProcessIdentifier_;
    auto session = activateGeneration_;
    auto jumpGeneration = documentBoundaryJumpGeneration_;
    auto targetCount = scrollTargetsAX_.size();
    auto token = std::make_shared<ScrollModeDocumentBoundaryJumpToken>();
    documentBoundaryJumpToken_ = token;
    double height = currentTargetIndex_ < scrollTargetsAX_.size()
                        ? scrollTargetsAX_[currentTargetIndex_].height
                        : (windowFrameAX_ ? windowFrameAX_->height : defaultTargetHeight);
    std::weak_ptr<ScrollModeController> weak = weak_from_this();
    documentBoundaryQueue().async([weak, processIdentifier, token, targetCount, session,
                                   jumpGeneration, direction, point, height] {
        bool keysApply =
            ScrollModeFocusProbes::isFocusInNonEditableWebContent(processIdentifier, *token);
        bool usesBurst = !(targetCount < 2 && keysApply);
        platform::MainQueue::async([weak, session, processIdentifier, jumpGeneration, usesBurst,
                                    direction, point, height] {
            if (auto controller = weak.lock()) {
                controller->jumpToDocumentBoundary(session, processIdentifier, jumpGeneration,
                                                   usesBurst, direction, point, height);
            }
        });
    });
}

void ScrollModeController::jumpToDocumentBoundary(
    std::uint64_t session, std::int32_t processIdentifier, std::uint64_t jumpGeneration,
    bool usesBurst, DocumentBoundary direction, platform::DesktopPoint point, double targetHeight) {
    if (!isActive_ || activateGeneration_ != session ||
        activeProcessIdentifier_ != processIdentifier ||
        documentBoundaryJumpGeneration_ != jumpGeneration || !isFrontmost(processIdentifier)) {
        return;
    }
    documentBoundaryJumpToken_ = nullptr;
    if (!usesBurst && postBoundaryKeys(processIdentifier, direction)) {
        return;
    }
    // Down and "j" scroll by negative deltas, so the bottom is reached by negative lines.
    std::int32_t lines = direction == DocumentBoundary::bottom ? -burstLines : burstLines;
    postScrollBurst({lines, point, targetHeight, jumpGeneration}, burstEvents);
}

bool ScrollModeController::postBoundaryKeys(std::int32_t processIdentifier,
                                            DocumentBoundary direction) {
    auto& poster = platform::EventPoster::current();
    if (!poster.createEventSource()) {
        return false;
    }
    auto keyCode =
        direction == DocumentBoundary::top ? platform::KeyCode::home : platform::KeyCode::end;
    for (auto type : {platform::EventType::keyDown, platform::EventType::keyUp}) {
        platform::InputEvent event;
        event.type = type;
        event.keyCode = keyCode;
        event.flags &= ~clearedModifierFlags;
        event.userData = GlobalKeyEventMonitor::syntheticEventMarker;
        if (!poster.postKeyboardEventToProcess(processIdentifier, event)) {
            return type != platform::EventType::keyDown;
        }
    }
    return true;
}

void ScrollModeController::postScrollBurst(BurstPlan plan, int remaining) {
    if (!isActive_ || documentBoundaryJumpGeneration_ != plan.jumpGeneration || remaining <= 0) {
        return;
    }
    auto& poster = platform::EventPoster::current();
    if (!poster.createEventSource()) {
        return;
    }
    int count = std::min(remaining, eventsPerBatch);
    for (int index = 0; index < count; ++index) {
        platform::ScrollWheelEvent event;
        event.units = platform::ScrollEventUnit::line;
        event.wheelCount = 1;
        event.wheel1 = plan.lineDelta;
        event.location = plan.point;
        event.pixelsPerLine = pixelsPerLine(plan.targetHeight);
        poster.postScrollWheelEvent(event); // an event that cannot be made is skipped
    }
    if (remaining - count < 1) {
        return;
    }
    std::weak_ptr<ScrollModeController> weak = weak_from_this();
    platform::MainQueue::asyncAfter(batchInterval, [weak, plan, rest = remaining - count] {
        if (auto controller = weak.lock()) {
            controller->postScrollBurst(plan, rest);
        }
    });
}

} // namespace tarvello
