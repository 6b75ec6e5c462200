#include "tracking/Window.h"

#include "app/runtime/LaunchSwitches.h"
#include "foundation/WindowGeometry.h"
#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/core/ProcessInfo.h"
#include "platform/desktop/WindowServer.h"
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
    auto& windowServer = platform::WindowServer::current();
    auto screens = windowServer.displays();
    auto screen = std::find_if(screens.begin(), screens.end(),
                               [&](const auto& display) { return display.displayID == displayID; });
    if (screen == screens.end() || !frame || isSuppressedResize(frame)) {
        return;
    }
    auto window = *frame;
    auto display = windowServer.displayBounds(*displayID).value_or(screen->bounds);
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
    performWindowQuery(makeAXQueryQueue(), [weakSelf, element = axUIElement, rise, size, origin] {
        bool written = false;
        if (size) {
            written = setSize(element, *size);
        } else {
            auto position = readPosition(element).value_or(origin);
            written = setPosition(element, {position.x, position.y - rise});
        }
        MainQueue::async([weakSelf, written, shrink = size.has_value()] {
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
            self->refreshGeometry();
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
    refreshGeometry();
    if (isSuppressedResize(frame)) {
        clearResizeSuppression();
        return;
    }
    // A window the user dragged under the bar stays there.
    if (reason == BarOverlapCheckReason::move && involvedPointerDrag) {
        return;
    }
    correctBarOverlap();
}

void Window::scheduleDeferredBarOverlapCheck(double cooldownEnd) {
    double delay = std::max(cooldownEnd - uptime() + deferredCheckDelay, deferredCheckDelay);
    std::weak_ptr<Window> weakSelf = weak_from_this();
    replacePendingResizeWorkItem(
        delay,
        [weakSelf] {
            auto self = weakSelf.lock();
            if (!self) {
                return;
            }
            self->refreshGeometry();
            if (self->isSuppressedResize(self->frame)) {
                self->clearResizeSuppression();
            } else {
                self->correctBarOverlap();
            }
        },
        "deferred bar overlap check");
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
                self->refreshGeometry();
                self->correctBarOverlap();
            }
        });
    }
}

} // namespace tarvello
