#include "keyboard/layers/WindowCommandController.h"

#include "platform/core/MainThreadCheck.h"
#include "platform/desktop/AXNames.h"
#include "platform/desktop/Accessibility.h"
#include "platform/desktop/Workspace.h"

#include <utility>

namespace tarvello {

namespace {

using Lease = WindowCommandEnhancedAccessibilityLease;
using Fields = WindowCommandSessionToken::Fields;

void beepOnMain() {
    platform::MainQueue::async([] { KeyboardLayerServices::current().beep->beep(); });
}

template <class Completion, class Value>
void completeOnMain(const Completion& completion, Value value) {
    if (completion) {
        platform::MainQueue::async([completion, value] { completion(value); });
    }
}

bool isRunning(std::int32_t processIdentifier) {
    auto application = platform::Workspace::current().runningApplication(processIdentifier);
    return application && !application->isTerminated();
}

// Retried 150, 450 and 900 ms apart, three attempts at most.
double retryDelay(int attemptsLeft) {
    return attemptsLeft == 3 ? 0.15 : attemptsLeft == 2 ? 0.45 : 0.9;
}

void forgetGeneration(WindowCommandSessionToken& token, std::uint64_t generation) {
    token.withLock([generation](Fields& fields) {
        fields.enhancedAccessibilityLeases.erase(generation);
        fields.preparedWindowLayerGenerations.erase(generation);
        fields.failedWindowLayerGenerations.erase(generation);
    });
}

} // namespace

platform::ServiceSlot<WindowCommandController>& WindowCommandController::serviceSlot() {
    static platform::ServiceSlot<WindowCommandController> slot(
        [] { return std::make_shared<WindowCommandController>(); });
    return slot;
}

const platform::DispatchQueue& WindowCommandController::queue() {
    static const platform::DispatchQueue queue("co.morvane.Tarvello.window-command");
    return queue;
}

void WindowCommandController::onQueue(std::function<void(WindowCommandController&)> work,
                                      double delay) {
    std::weak_ptr<WindowCommandController> weak = weak_from_this();
    auto block = [weak, work = std::move(work)] {
        if (auto controller = weak.lock()) {
            work(*controller);
        }
    };
    if (delay > 0) {
        queue().asyncAfter(delay, std::move(block));
    } else {
        queue().async(std::move(block));
    }
}

// Entries

void WindowCommandController::prepareScrollModeActivation(
    std::int32_t processIdentifier, std::function<void(bool clean)> completion) {
    onQueue([processIdentifier, completion = std::move(completion)](auto& controller) {
        controller.recoverStoredLeases(processIdentifier);
        completeOnMain(completion, !controller.recoveryStore_.containsLease(processIdentifier));
    });
}

void WindowCommandController::enterWindowLayer(std::int32_t processIdentifier,
                                               std::uint64_t layerGeneration,
                                               WindowCommandSessionTokenPtr token,
                                               bool disablesEnhancedInterface,
                                               std::function<void(bool prepared)> completion) {
    onQueue([=, token = std::move(token), completion = std::move(completion)](auto& controller) {
        controller.enter(processIdentifier, layerGeneration, token, disablesEnhancedInterface,
                         completion);
    });
}

void WindowCommandController::leaveWindowLayer(std::uint64_t layerGeneration,
                                               WindowCommandSessionTokenPtr token,
                                               std::function<void(bool restored)> completion) {
    onQueue([=, token = std::move(token), completion = std::move(completion)](auto& controller) {
        completeOnMain(completion, controller.leave(layerGeneration, token));
    });
}

// The lease

void WindowCommandController::recoverStoredLeases(std::int32_t processIdentifier) {
    for (const auto& [key, lease] : recoveryStore_.snapshot()) {
        if (lease.processIdentifier != processIdentifier) {
            continue;
        }
        if (!isRunning(processIdentifier) ||
            restoreEnhancedUserInterface(lease.applicationElement)) {
            recoveryStore_.remove(key);
        }
    }
}

void WindowCommandController::enter(std::int32_t processIdentifier, std::uint64_t generation,
                                    const WindowCommandSessionTokenPtr& token,
                                    bool disablesEnhancedInterface,
                                    const std::function<void(bool)>& completion) {
    recoverStoredLeases(processIdentifier);
    if (!token->isCurrent(generation)) {
        return;
    }
    if (recoveryStore_.containsLease(processIdentifier)) {
        token->markFailed(generation);
        beepOnMain();
        completeOnMain(completion, false);
        return;
    }
    auto application = platform::Accessibility::current().applicationElement(processIdentifier);
    platform::Accessibility::current().setMessagingTimeout(application, messagingTimeout);
    Lease lease{processIdentifier, application, false};
    if (disablesEnhancedInterface && readEnhancedUserInterface(application) == true) {
        if (!token->isCurrent(generation)) {
            return;
        }
        auto result = platform::Accessibility::current().setAttributeValue(
            application, platform::AXAttribute::enhancedUserInterface, platform::AXValue(false));
        if (result != platform::AXError::success) {
            token->markFailed(generation);
            beepOnMain();
            completeOnMain(completion, false);
            return;
        }
        lease.shouldRestoreEnhancedUserInterface = true;
        if (!token->markPrepared(lease, generation)) {
            // Closed meanwhile: the leave queued behind this request switches it on again.
            token->withLock(
                [&](Fields& fields) { fields.enhancedAccessibilityLeases[generation] = lease; });
            return;
        }
        completeOnMain(completion, true);
        return;
    }
    if (token->markPrepared(lease, generation)) {
        completeOnMain(completion, true);
    }
}

bool WindowCommandController::leave(std::uint64_t generation,
                                    const WindowCommandSessionTokenPtr& token) {
    auto lease = token->withLock([generation](Fields& fields) -> std::optional<Lease> {
        auto found = fields.enhancedAccessibilityLeases.find(generation);
        if (found == fields.enhancedAccessibilityLeases.end()) {
            return std::nullopt;
        }
        return found->second;
    });
    if (!lease) {
        forgetGeneration(*token, generation);
        return true;
    }
    RecoveryKey key{token->recoveryIdentifier, generation};
    bool restored = true;
    // An application that has quit needs nothing switched back.
    if (lease->shouldRestoreEnhancedUserInterface && isRunning(lease->processIdentifier)) {
        restored = restoreEnhancedUserInterface(lease->applicationElement);
    }
    if (restored) {
        recoveryStore_.remove(key);
        forgetGeneration(*token, generation);
        return true;
    }
    lease->shouldRestoreEnhancedUserInterface = true;
    recoveryStore_.store(key, *lease);
    scheduleRestoreRetry(key, 3);
    beepOnMain();
    return false;
}

void WindowCommandController::scheduleRestoreRetry(const RecoveryKey& key, int attemptsLeft) {
    if (attemptsLeft <= 0) {
        return;
    }
    onQueue([key, attemptsLeft](auto& controller) { controller.retryRestore(key, attemptsLeft); },
            retryDelay(attemptsLeft));
}

void WindowCommandController::retryRestore(const RecoveryKey& key, int attemptsLeft) {
    auto lease = recoveryStore_.lease(key);
    if (!lease) {
        return;
    }
    if (!isRunning(lease->processIdentifier) ||
        restoreEnhancedUserInterface(lease->applicationElement)) {
        recoveryStore_.remove(key);
        return;
    }
    scheduleRestoreRetry(key, attemptsLeft - 1);
}

} // namespace tarvello
