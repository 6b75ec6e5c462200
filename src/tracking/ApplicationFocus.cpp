#include "platform/core/DispatchQueue.h"
#include "platform/desktop/AXNames.h"
#include "platform/desktop/Accessibility.h"
#include "platform/text/Trimming.h"
#include "tracking/Application.h"
#include "tracking/OwnWindows.h"
#include "tracking/Window.h"
#include "workspace/core/ModelDidChange.h"
#include "workspace/core/WindowQuery.h"
#include "workspace/core/WorkspaceCore.h"

#include <utility>

namespace tarvello {

namespace AXAttribute = platform::AXAttribute;
using platform::AXError;
using platform::MainQueue;
using platform::WorkItem;

namespace {

// A window that is not yet in the model has its focus re-read once the model caught up.
constexpr double deferredMissingWindowRefreshDelay = 0.2;
constexpr double unknownWindowRefreshDelay = 0.05;

bool isSettling() {
    return WorkspaceCore::shared().isDisplayTopologySettling;
}

bool hasSpacesAndDisplay(const Window& window) {
    return !window.spaces.empty() && window.displayID;
}

} // namespace

WindowIDAttributeResult readWindowIDAttribute(std::string_view attribute,
                                              const platform::AXElement& element) {
    auto& accessibility = platform::Accessibility::current();
    auto answer = accessibility.copyAttributeValue(element, attribute);
    if (!answer.succeeded()) {
        return {std::nullopt, answer.error};
    }
    auto window = answer.element();
    if (!window) {
        return {std::nullopt, AXError::success};
    }
    auto number = accessibility.windowNumber(*window);
    if (number.error != AXError::success) {
        return {std::nullopt, number.error};
    }
    return {number.windowNumber ? std::optional(number.windowNumber) : std::nullopt,
            AXError::success};
}

void Application::performWindowAttributeQuery(WindowAttribute which,
                                              std::function<void()> completion) {
    if (isSettling()) {
        return;
    }
    bool focused = which == WindowAttribute::focused;
    auto generation = focused ? ++focusedWindowRefreshGeneration : ++mainWindowRefreshGeneration;
    auto token = WorkspaceCore::shared().beginWindowOrderRecoveryActivity();
    auto pid = runningApplication->processIdentifier();
    performWindowQuery(makeAXQueryQueue(), [weak = weakSelf(), element = axUIElement, pid, focused,
                                            generation, token, completion = std::move(completion)] {
        auto read = readWindowIDAttribute(
            focused ? AXAttribute::focusedWindow : AXAttribute::mainWindow, element);
        MainQueue::async([weak, pid, focused, generation, token, completion, read] {
            auto self = weak.lock();
            if (self && self->runningApplication->processIdentifier() == pid && !isSettling() &&
                generation == (focused ? self->focusedWindowRefreshGeneration
                                       : self->mainWindowRefreshGeneration)) {
                if (focused) {
                    self->applyFocusedWindowQueryResult(read.windowID, read.error);
                } else {
                    self->mainWindowID = read.windowID;
                }
                self->updateUnresponsiveState(read.error);
                completion();
            }
            WorkspaceCore::shared().endWindowOrderRecoveryActivity(token);
        });
    });
}

void Application::refreshFocusedWindow(std::function<void()> completion) {
    performWindowAttributeQuery(WindowAttribute::focused, std::move(completion));
}

void Application::applyFocusedWindowQueryResult(std::optional<std::uint32_t> windowID,
                                                AXError error) {
    if (windowID) {
        focusedWindowID = windowID;
        return;
    }
    if (keepsSteamFocus()) {
        return;
    }
    if (error == AXError::cannotComplete && isFocused && window(focusedWindowID)) {
        return;
    }
    focusedWindowID.reset();
}

bool Application::keepsSteamFocus() const {
    auto bundle = runningApplication->bundleIdentifier();
    auto held = window(focusedWindowID);
    return bundle &&
           platform::trimmingWhitespaceAndNewlines(*bundle) == "com.valvesoftware.steam.helper" &&
           isFocused && held && isListable(*held);
}

void Application::handleFocusedOrMainWindowChanged(WindowAttribute which) {
    bool focused = which == WindowAttribute::focused;
    if (needsWindowRefresh(focused ? focusedWindowID : mainWindowID)) {
        scheduleCoalescedWindowRefresh(focused ? "AX focus changed to an unknown window"
                                               : "AX main window changed to an unknown window",
                                       unknownWindowRefreshDelay);
    }
    reconcileFocusedWindow();
    scheduleDeferredMissingWindowRefresh(focused ? "focused window changed"
                                                 : "main window changed");
}

void Application::reconcileFocusedWindow() {
    if (isFocusProxy()) {
        return;
    }
    if (!isFocused) {
        focusedWindowID.reset();
        setFocusedWindow(nullptr);
        scheduleModelDidChangeNotification();
        return;
    }
    if (!focusedWindowID) {
        focusedWindowID = mainWindowID;
    }
    if (auto focused = window(focusedWindowID); focused && isListable(*focused)) {
        setFocusedWindow(focused);
        return;
    }
    bool mainExamined = mainWindowID && mainWindowID != focusedWindowID;
    if (auto main = mainExamined ? window(mainWindowID) : nullptr; main && isListable(*main)) {
        setFocusedWindow(main);
        return;
    }
    auto candidate = mainExamined ? mainWindowID : focusedWindowID;
    std::shared_ptr<Window> flagged;
    for (const auto& [id, held] : windowsStorage.storage) {
        if (held->isFocused) {
            flagged = held;
        }
    }
    auto candidateWindow = window(candidate);
    bool candidateUnresolved = !candidateWindow || !hasSpacesAndDisplay(*candidateWindow);
    if (flagged && isListable(*flagged) && candidate && *candidate != flagged->id &&
        candidateUnresolved) {
        return; // the new focused window is still being fetched
    }
    setFocusedWindow(nullptr);
}

void Application::setFocusedWindow(const std::shared_ptr<Window>& given) {
    auto target = given && isListable(*given) ? given : nullptr;
    std::shared_ptr<Window> previous;
    for (const auto& [id, held] : windowsStorage.storage) {
        if (held->isFocused) {
            previous = held;
        }
    }
    // The callee may not change the table, but keep the windows alive through the loop anyway.
    std::vector<std::shared_ptr<Window>> windows;
    for (const auto& [id, held] : windowsStorage.storage) {
        windows.push_back(held);
    }
    for (const auto& held : windows) {
        bool isTarget = target && held->id == target->id;
        if (isTarget && !hasSpacesAndDisplay(*held) && !isSettling()) {
            held->refreshSpaces();
        }
        held->setFocused(isTarget);
    }
    if (previous && target && previous != target) {
        previous->refreshGeometryInBackground();
    }
}

bool Application::isFocusProxy() {
    if (!isOwnApplication(*runningApplication) || isOwnSettingsWindowKey()) {
        return false;
    }
    if (isFocused || focusedWindowID) {
        isFocused = false;
        focusedWindowID.reset();
        setFocusedWindow(nullptr);
        scheduleModelDidChangeNotification();
    }
    return true;
}

bool Application::needsWindowRefresh(std::optional<std::uint32_t> windowID) const {
    if (!windowID) {
        return windowsStorage.storage.empty();
    }
    auto held = window(windowID);
    return !held || !held->frame || !hasSpacesAndDisplay(*held);
}

void Application::followDeferredMissingWindows(const std::string& label) {
    if (needsWindowRefresh(focusedWindowID)) {
        scheduleCoalescedWindowRefresh("deferred missing focused window: " + label,
                                       unknownWindowRefreshDelay);
    } else if (needsWindowRefresh(mainWindowID)) {
        scheduleCoalescedWindowRefresh("deferred missing main window: " + label,
                                       unknownWindowRefreshDelay);
    }
    reconcileFocusedWindow();
}

void Application::scheduleDeferredMissingWindowRefresh(std::string label) {
    auto& workspace = WorkspaceCore::shared();
    if (auto item = std::exchange(pendingWindowRefreshWorkItem, nullptr)) {
        item->cancel();
    }
    workspace.endWindowOrderRecoveryActivity(
        std::exchange(pendingWindowRefreshRecoveryActivity, std::nullopt));
    auto token = workspace.beginWindowOrderRecoveryActivity();
    pendingWindowRefreshRecoveryActivity = token;
    pendingWindowRefreshWorkItem = WorkItem::make(
        [weak = weakSelf(), token, label] {
            auto self = weak.lock();
            if (!self) {
                WorkspaceCore::shared().endWindowOrderRecoveryActivity(token);
                return;
            }
            self->pendingWindowRefreshWorkItem = nullptr;
            self->pendingWindowRefreshRecoveryActivity.reset();
            self->refreshMainAndFocusedWindows([token, label](Application* self, bool) {
                if (self) {
                    self->followDeferredMissingWindows(label);
                }
                WorkspaceCore::shared().endWindowOrderRecoveryActivity(token);
            });
        },
        label);
    MainQueue::asyncAfter(deferredMissingWindowRefreshDelay, pendingWindowRefreshWorkItem);
}

} // namespace tarvello
