#include "foundation/DisplayText.h"
#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/desktop/AXNames.h"
#include "platform/desktop/Accessibility.h"
#include "platform/desktop/WindowServer.h"
#include "tracking/Window.h"

#include "tracking/Application.h"
#include "tracking/Windows.h"
#include "workspace/core/ModelDidChange.h"
#include "workspace/core/WindowQuery.h"
#include "workspace/core/WorkspaceCore.h"

namespace tarvello {

namespace AXAttribute = platform::AXAttribute;
namespace AXNotification = platform::AXNotification;

using platform::AXError;
using platform::Clock;
using platform::MainQueue;
using platform::WorkItem;

namespace {

constexpr int maximumTitleLength = 160;
// Title changes come in bursts while a document loads; one read after they settle.
constexpr double titleRefreshDelay = 0.08;
// The Space a moved window lands on is known once the move has ended.
constexpr double moveSpaceRefreshDelay = 0.18;
constexpr double eventOverlapCheckDelay = 0.12;
constexpr std::uint32_t primaryMouseButton = 1;

void windowObserverCallback(platform::AXObserver&, const platform::AXElement&,
                            const std::string& notification, void* refcon) {
    if (!refcon) {
        return;
    }
    // Held for the length of the call; a window already on its way out is left alone.
    if (auto window = static_cast<Window*>(refcon)->weak_from_this().lock()) {
        window->handleNotification(notification);
    }
}

} // namespace

const std::vector<std::string>& Window::observedWindowNotifications() {
    static const std::vector<std::string> notifications{
        AXNotification::uiElementDestroyed, AXNotification::titleChanged,
        AXNotification::windowMiniaturized, AXNotification::windowDeminiaturized,
        AXNotification::windowResized,      AXNotification::windowMoved};
    return notifications;
}

namespace {

// Blocking: each registration is a message to the window's application, which may answer slowly
// or not at all. Query queue only. None when no notification could be subscribed.
platform::AXObserverPtr registerWindowObserver(std::int32_t processIdentifier,
                                               const platform::AXElement& element, void* refcon) {
    auto creation = platform::Accessibility::current().createObserver(processIdentifier,
                                                                      windowObserverCallback);
    if (creation.error != AXError::success || !creation.observer) {
        return nullptr;
    }
    bool subscribed = false;
    for (const auto& notification : Window::observedWindowNotifications()) {
        auto result = creation.observer->addNotification(element, notification, refcon);
        subscribed |=
            result == AXError::success || result == AXError::notificationAlreadyRegistered;
    }
    return subscribed ? creation.observer : nullptr;
}

} // namespace

void Window::installObserver() {
    auto owner = application();
    if (observer || isObserverRegistrationInFlight || !owner) {
        return;
    }
    auto process = owner->runningApplication->state();
    if (!process.isFinishedLaunching ||
        process.activationPolicy == platform::ActivationPolicy::prohibited) {
        return;
    }
    isObserverRegistrationInFlight = true;
    std::weak_ptr<Window> weakSelf = weak_from_this();
    // The observer is registered with this window's address; its callbacks come only once its
    // source is installed below, by which time a window that went has dropped it unused.
    performWindowQuery(makeAXQueryQueue(),
                       [weakSelf, refcon = static_cast<void*>(this), element = axUIElement,
                        pid = process.processIdentifier] {
                           if (weakSelf.expired()) {
                               return;
                           }
                           auto registered = registerWindowObserver(pid, element, refcon);
                           MainQueue::async([weakSelf, registered] {
                               auto self = weakSelf.lock();
                               if (!self) {
                                   return;
                               }
                               self->isObserverRegistrationInFlight = false;
                               if (self->observer || !registered) {
                                   return;
                               }
                               self->observer = registered;
                               self->observer->addRunLoopSourceToMainRunLoop();
                               self->isObserverRunLoopSourceInstalled = true;
                           });
                       });
}

void Window::endObservation() {
    if (pendingTitleRefreshWorkItem) {
        pendingTitleRefreshWorkItem->cancel();
    }
    if (!observer) {
        return;
    }
    for (const auto& notification : observedWindowNotifications()) {
        observer->removeNotification(axUIElement, notification);
    }
    if (isObserverRunLoopSourceInstalled) {
        observer->removeRunLoopSourceFromMainRunLoop();
    }
}

void Window::handleNotification(std::string_view notification) {
    WorkspaceCore::shared().rescheduleWindowOrderRecoveryQuietRelease();
    auto now = Clock::current().now();
    if (notification == AXNotification::uiElementDestroyed) {
        setFocused(false);
        Windows::shared().remove(id);
        if (auto owner = application()) {
            owner->removeWindow(id);
        }
    } else if (notification == AXNotification::titleChanged) {
        refreshTitle();
        lastAccessedAt = now;
    } else if (notification == AXNotification::windowMiniaturized) {
        setFocused(false);
        lastAccessedAt = now;
        if (!isMinimized) {
            isMinimized = true;
            scheduleModelDidChangeNotification();
        }
    } else if (notification == AXNotification::windowDeminiaturized) {
        lastAccessedAt = now;
        refreshSpaces();
        if (isMinimized) {
            isMinimized = false;
            scheduleModelDidChangeNotification();
        }
        scheduleBarOverlapCheck(BarOverlapCheckReason::resize, eventOverlapCheckDelay);
    } else if (notification == AXNotification::windowResized) {
        lastAccessedAt = now;
        scheduleBarOverlapCheck(BarOverlapCheckReason::resize, eventOverlapCheckDelay);
        scheduleMoveSpaceRefresh();
    } else if (notification == AXNotification::windowMoved) {
        lastAccessedAt = now;
        if (platform::WindowServer::current().pressedMouseButtons() & primaryMouseButton) {
            pendingMoveInvolvedPointerDrag = true;
        }
        scheduleBarOverlapCheck(BarOverlapCheckReason::move, eventOverlapCheckDelay);
        scheduleMoveSpaceRefresh();
    }
}

void Window::refreshTitle() {
    if (isTitleRefreshInFlight) {
        pendingTitleRefreshRequested = true;
        return;
    }
    auto generation = ++titleRefreshGeneration;
    if (pendingTitleRefreshWorkItem) {
        pendingTitleRefreshWorkItem->cancel();
    }
    std::weak_ptr<Window> weakSelf = weak_from_this();
    pendingTitleRefreshWorkItem = WorkItem::make(
        [weakSelf, generation] {
            auto self = weakSelf.lock();
            if (!self || generation != self->titleRefreshGeneration) {
                return;
            }
            self->pendingTitleRefreshWorkItem = nullptr;
            if (self->isTitleRefreshInFlight) {
                self->pendingTitleRefreshRequested = true;
                return;
            }
            self->isTitleRefreshInFlight = true;
            performWindowQuery(makeAXQueryQueue(), [weakSelf, element = self->axUIElement] {
                auto answer = platform::Accessibility::current().copyAttributeValue(
                    element, AXAttribute::title);
                MainQueue::async([weakSelf, read = answer.string(), error = answer.error] {
                    if (auto window = weakSelf.lock()) {
                        window->applyTitleRead(read, error);
                    }
                });
            });
        },
        "window title refresh");
    MainQueue::asyncAfter(titleRefreshDelay, pendingTitleRefreshWorkItem);
}

void Window::applyTitleRead(const std::optional<std::string>& read, AXError error) {
    isTitleRefreshInFlight = false;
    if (auto owner = application()) {
        owner->updateUnresponsiveState(error);
    }
    if (error == AXError::success) {
        auto newTitle = sanitizedDisplayText(
            read ? std::optional<std::string_view>(*read) : std::nullopt, maximumTitleLength);
        if (newTitle != title) {
            title = std::move(newTitle);
            scheduleModelDidChangeNotification();
        }
    }
    if (pendingTitleRefreshRequested) {
        pendingTitleRefreshRequested = false;
        refreshTitle();
    }
}

void Window::scheduleMoveSpaceRefresh() {
    if (pendingMoveSpaceRefreshWorkItem) {
        pendingMoveSpaceRefreshWorkItem->cancel();
    }
    std::weak_ptr<Window> weakSelf = weak_from_this();
    pendingMoveSpaceRefreshWorkItem = WorkItem::make(
        [weakSelf] {
            if (auto self = weakSelf.lock()) {
                self->refreshSpaces();
            }
        },
        "window move Space refresh");
    MainQueue::asyncAfter(moveSpaceRefreshDelay, pendingMoveSpaceRefreshWorkItem);
}

} // namespace tarvello
