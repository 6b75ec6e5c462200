#include "tracking/Window.h"

#include "foundation/WindowGeometry.h"
#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/core/ProcessInfo.h"
#include "platform/desktop/WindowServer.h"
#include "runtime/LaunchSwitches.h"
#include "tracking/Application.h"
#include "tracking/OwnWindows.h"
#include "workspace/core/RunModeMirror.h"
#include "workspace/core/SpaceReaders.h"
#include "workspace/core/WindowAdmission.h"
#include "workspace/core/WindowQuery.h"
#include "workspace/core/WorkspaceCore.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace tarvello {

using platform::MainQueue;
using platform::WorkItem;

namespace {

constexpr double barBandHeight = 42;
constexpr double tiledWindowMargin = 7;
constexpr double correctionCooldown = 0.32;
constexpr double resizeSuppression = 0.45;
constexpr double suppressedSizeTolerance = 1;
constexpr double deferredCheckDelay = 0.02;
constexpr std::array<double, 3> initialCheckDelays{0.2, 0.55, 1.1};
constexpr double smallestShrunkHeight = 1;
constexpr double smallestShrink = 1;

double uptime() {
    return platform::Clock::current().uptime();
}

bool isSettling() {
    return WorkspaceCore::shared().isDisplayTopologySettling;
}

std::optional<platform::Size> sanitizedSize(const std::optional<platform::DesktopRect>& frame) {
    return frame ? sanitizedWindowSize(frame->width, frame->height) : std::nullopt;
}

} // namespace

bool Window::shouldCorrectBarOverlap() const {
    if (readRunModeMirror() == runModeMirrorDockLauncher && !isDemoModeEnabled()) {
        return false;
    }
    auto owner = application();
    if (!owner) {
        return false;
    }
    if (owner->runningApplication->processIdentifier() !=
        platform::ProcessInfo::current().processIdentifier()) {
        return true;
    }
    return isOwnSettingsWindow(identifier, findOwnWindow(id).has_value());
}

bool Window::isSuppressedResize(const std::optional<platform::DesktopRect>& observedFrame) {
    if (!tarvelloResizeSuppressionUntil || !tarvelloResizeSuppressedSize) {
        return false;
    }
    if (*tarvelloResizeSuppressionUntil > uptime()) {
        auto size = sanitizedSize(observedFrame);
        if (!size) {
            size = sanitizedSize(frame);
        }
        if (!size) {
            return false;
        }
        if (std::fabs(size->width - tarvelloResizeSuppressedSize->width) <
                suppressedSizeTolerance &&
            std::fabs(size->height - tarvelloResizeSuppressedSize->height) <
                suppressedSizeTolerance) {
            return true;
        }
    }
    clearResizeSuppression();
    return false;
}

void Window::clearResizeSuppression() {
    tarvelloResizeSuppressionUntil.reset();
    tarvelloResizeSuppressedSize.reset();
}

void Window::correctBarOverlap() {
    TARVELLO_CHECK_MAIN_THREAD();
    readGeometryThen([](Window& window, const WindowGeometryRead& read) {
        window.correctBarOverlapWithin(read);
    });
}

void Window::correctBarOverlapWithin(const WindowGeometryRead& read) {
    TARVELLO_CHECK_MAIN_THREAD();
    // A correction on its way ends with a fresh geometry, which the next check starts from.
    if (!shouldCorrectBarOverlap() || isSettling() || isBarOverlapCorrectionInFlight) {
        return;
    }
    if (tarvelloCorrectionCooldownUntil) {
        if (*tarvelloCorrectionCooldownUntil > uptime()) {
            scheduleDeferredBarOverlapCheck(*tarvelloCorrectionCooldownUntil);
            return;
        }
        tarvelloCorrectionCooldownUntil.reset();
    }
    if (!displayID) {
        return;
    }
    auto bounds = read.boundsOf(displayID);
    if (!bounds || !frame || isSuppressedResize(frame)) {
        return;
    }
    auto display = *bounds;
    auto window = *frame;
    double overlap = window.maxY() - (display.maxY() - barBandHeight);
    if (overlap <= 0) {
        return;
    }
    double margin = readTiledWindowMarginsEnabled() ? tiledWindowMargin : 0;
    double need = overlap + margin;
    if (need <= window.minY() - (display.minY() + margin)) {
        writeBarOverlapCorrection(need, std::nullopt, window.origin());
        return;
    }
    double height = std::max(window.height - need, smallestShrunkHeight);
    if (height >= window.height - smallestShrink) {
        return;
    }
    tarvelloResizeSuppressedSize = platform::Size{window.width, height};
    tarvelloResizeSuppressionUntil = uptime() + resizeSuppression;
    writeBarOverlapCorrection(0, platform::Size{window.width, height}, window.origin());
}

// The position read and the write are messages to the window's application, which may answer
// slowly: they never keep the main thread waiting.
void Window::writeBarOverlapCorrection(double rise, std::optional<platform::Size> size,
                                       platform::DesktopPoint origin) {
    isBarOverlapCorrectionInFlight = true;
    std::weak_ptr<Window> weakSelf = weak_from_this();
    performWindowQuery(
        makeAXQueryQueue(), [weakSelf, element = axUIElement, windowID = id, rise, size, origin] {
            bool written = false;
            if (size) {
                written = setSize(element, *size);
            } else {
                auto position = readPosition(element).value_or(origin);
                written = setPosition(element, {position.x, position.y - rise});
            }
            auto read = written ? readWindowGeometry(windowID) : WindowGeometryRead{};
            MainQueue::async([weakSelf, written, shrink = size.has_value(), read] {
                auto self = weakSelf.lock();
                if (!self) {
                    return;
                }
                self->isBarOverlapCorrectionInFlight = false;
                if (!written) {
                    if (shrink) {
                        self->clearResizeSuppression();
                    }
                    return;
                }
                // Newer than any check's read still on its way.
                self->geometryReadGeneration += 1;
                if (!isSettling()) {
                    self->applyGeometry(read.frame, read.displayID);
                }
                self->tarvelloCorrectionCooldownUntil = uptime() + correctionCooldown;
            });
        });
}

void Window::scheduleBarOverlapCheck(BarOverlapCheckReason reason, double delay) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (isSettling()) {
        return;
    }
    std::weak_ptr<Window> weakSelf = weak_from_this();
    replacePendingResizeWorkItem(
        delay,
        [weakSelf, reason] {
            if (auto self = weakSelf.lock()) {
                self->runBarOverlapCheck(reason);
            }
        },
        "bar overlap check");
}

void Window::runBarOverlapCheck(BarOverlapCheckReason reason) {
    bool involvedPointerDrag = std::exchange(pendingMoveInvolvedPointerDrag, false);
    readGeometryThen([reason, involvedPointerDrag](Window& window, const WindowGeometryRead& read) {
        if (window.isSuppressedResize(window.frame)) {
            window.clearResizeSuppression();
            return;
        }
        // A window the user dragged under the bar stays there.
        if (reason == BarOverlapCheckReason::move && involvedPointerDrag) {
            return;
        }
        window.correctBarOverlapWithin(read);
    });
}

void Window::scheduleDeferredBarOverlapCheck(double cooldownEnd) {
    double delay = std::max(cooldownEnd - uptime() + deferredCheckDelay, deferredCheckDelay);
    std::weak_ptr<Window> weakSelf = weak_from_this();
    replacePendingResizeWorkItem(
        delay,
        [weakSelf] {
            if (auto self = weakSelf.lock()) {
                self->readGeometryThen([](Window& window, const WindowGeometryRead& read) {
                    if (window.isSuppressedResize(window.frame)) {
                        window.clearResizeSuppression();
                    } else {
                        window.correctBarOverlapWithin(read);
                    }
                });
            }
        },
        "deferred bar overlap check");
}

// The frame and display reads wait on the window server, which a busy desktop answers slowly:
// they run on the query queue, and a read overtaken by a later one is dropped.
void Window::readGeometryThen(std::function<void(Window&, const WindowGeometryRead&)> then) {
    if (isSettling()) {
        return;
    }
    readGeometryOf(++geometryReadGeneration, std::move(then));
}

void Window::refreshGeometryInBackground() {
    if (isSettling()) {
        return;
    }
    readGeometryOf(geometryReadGeneration, [](Window&, const WindowGeometryRead&) {});
}

void Window::readGeometryOf(std::int64_t generation,
                            std::function<void(Window&, const WindowGeometryRead&)> then) {
    std::weak_ptr<Window> weakSelf = weak_from_this();
    performWindowQuery(
        makeSpaceQueryQueue(), [weakSelf, windowID = id, generation, then = std::move(then)] {
            auto read = readWindowGeometry(windowID);
            MainQueue::async([weakSelf, generation, then, read = std::move(read)] {
                auto self = weakSelf.lock();
                if (!self || generation != self->geometryReadGeneration || isSettling()) {
                    return;
                }
                self->applyGeometry(read.frame, read.displayID);
                then(*self, read);
            });
        });
}

void Window::replacePendingResizeWorkItem(double delay, std::function<void()> check,
                                          std::string label) {
    if (auto pending = std::exchange(pendingResizeWorkItem, nullptr)) {
        pending->cancel();
    }
    pendingResizeWorkItem = WorkItem::make(std::move(check), std::move(label));
    MainQueue::asyncAfter(delay, pendingResizeWorkItem);
}

void Window::scheduleInitialBarOverlapChecks() {
    if (std::exchange(hasScheduledInitialTarvelloCheck, true)) {
        return;
    }
    std::weak_ptr<Window> weakSelf = weak_from_this();
    for (double delay : initialCheckDelays) {
        MainQueue::asyncAfter(delay, [weakSelf] {
            if (auto self = weakSelf.lock()) {
                self->correctBarOverlap();
            }
        });
    }
}

} // namespace tarvello
