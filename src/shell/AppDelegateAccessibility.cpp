#include "shell/AppDelegate.h"

#include "bar/model/TarvelloRelaunch.h"
#include "diagnostics/DebugTelemetry.h"
#include "foundation/TarvelloAccessibilitySettings.h"
#include "keyboard/GlobalKeyEventMonitor.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/desktop/Accessibility.h"
#include "platform/desktop/Desktop.h"
#include "runtime/LaunchSwitches.h"
#include "tracking/Applications.h"
#include "workspace/core/WorkspaceCore.h"

#include <iterator>
#include <optional>
#include <utility>

namespace tarvello {

using platform::MainQueue;

namespace {

bool isTrusted(bool prompt) {
    auto& accessibility = platform::Desktop::current().accessibility();
    return prompt ? accessibility.isProcessTrustedWithPrompt(true)
                  : accessibility.isProcessTrusted();
}

std::optional<bool> trustAnswer(bool prompt) {
    return platform::Desktop::current().accessibility().processTrust(prompt);
}

} // namespace

void AppDelegate::grantWorkspace(bool granted) {
    auto& workspace = WorkspaceCore::shared();
    if (workspace.hasAccessibilityPermission != granted) {
        workspace.hasAccessibilityPermission = granted;
        dependencies_.services.workspace->refreshAccessibilityPermission(granted);
    }
}

void AppDelegate::withdrawRealModels() {
    Applications::shared().accessibilityTrustDidChange(false);
    dependencies_.services.badgeMonitor->setAccessibilityPermission(false);
}

void AppDelegate::recordTrustRefused() {
    TarvelloDiagnostics::recordDebugTelemetry("permission_error", "accessibility", "denied",
                                              "ax_trust_not_granted");
}

void AppDelegate::cancelAccessibilityGrantPoll() {
    if (accessibilityGrantMonitorWorkItem_) {
        accessibilityGrantMonitorWorkItem_->cancel();
        accessibilityGrantMonitorWorkItem_.reset();
    }
    accessibilityGrantMonitorAttempt_ = 0;
}

void AppDelegate::cancelAccessibilityTrustWatchdog() {
    if (accessibilityTrustWatchdogWorkItem_) {
        accessibilityTrustWatchdogWorkItem_->cancel();
        accessibilityTrustWatchdogWorkItem_.reset();
    }
}

void AppDelegate::cancelAccessibilityTrustAnswerWait() {
    if (accessibilityTrustAnswerWorkItem_) {
        accessibilityTrustAnswerWorkItem_->cancel();
        accessibilityTrustAnswerWorkItem_.reset();
    }
    accessibilityTrustAnswerAttempt_ = 0;
    isAccessibilityTrustPromptPending_ = false;
}

void AppDelegate::checkAccessibilityPermission(bool prompt) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (isDemoModeEnabled()) {
        // The models run on fixtures: the workspace is granted, the real models are not.
        hasAccessibilityPermission_ = true;
        cancelAccessibilityGrantPoll();
        shouldRelaunchAfterAccessibilityGrant_ = false;
        cancelAccessibilityTrustWatchdog();
        cancelAccessibilityTrustAnswerWait();
        GlobalKeyEventMonitor::shared().stop(0, true);
        grantWorkspace(true);
        withdrawRealModels();
        return;
    }
    // A prompt asked for while the desktop had no answer is owed to its first answer.
    prompt = prompt || isAccessibilityTrustPromptPending_;
    auto answer = trustAnswer(prompt);
    if (!answer && !accessibilityTrustAnswerWorkItem_ &&
        accessibilityTrustAnswerAttempt_ >=
            static_cast<std::int64_t>(std::size(accessibilityTrustAnswerWaitDelays))) {
        // Silent through every wait: as good as no accessibility service.
        answer = isTrusted(prompt);
    }
    if (!answer) {
        awaitAccessibilityTrustAnswer(prompt);
        return;
    }
    bool wasAwaiting = accessibilityTrustAnswerAttempt_ > 0;
    cancelAccessibilityTrustAnswerWait();
    applyAccessibilityTrust(*answer, prompt);
    if (wasAwaiting && !isInitialSetupPending_) {
        // The preferences shown meanwhile had no answer to show.
        dependencies_.services.settingsWindow->refreshContent();
    }
}

// A desktop too busy to answer has not refused: counting it as a refusal would tell the user to
// grant what is granted and relaunch the program once the answer came. The state stands, and
// the check runs again until it has an answer.
void AppDelegate::awaitAccessibilityTrustAnswer(bool prompt) {
    isAccessibilityTrustPromptPending_ = isAccessibilityTrustPromptPending_ || prompt;
    if (!wasAccessibilityTrustAnswered_ && !isInitialSetupPending_) {
        // Nothing that needs trust starts, but the bars hold back their permission notice.
        grantWorkspace(true);
    }
    if (accessibilityTrustAnswerWorkItem_) {
        return;
    }
    if (accessibilityTrustAnswerAttempt_ == 0) {
        platform::Log::component("Shell", "no answer yet whether accessibility is trusted; "
                                          "asking again shortly");
    }
    auto delay = accessibilityTrustAnswerWaitDelays[accessibilityTrustAnswerAttempt_];
    accessibilityTrustAnswerAttempt_ += 1;
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    accessibilityTrustAnswerWorkItem_ = platform::WorkItem::make([weak] {
        if (auto delegate = weak.lock()) {
            delegate->accessibilityTrustAnswerWorkItem_.reset();
            delegate->checkAccessibilityPermission(false);
        }
    });
    MainQueue::asyncAfter(delay, accessibilityTrustAnswerWorkItem_);
}

void AppDelegate::applyAccessibilityTrust(bool trusted, bool prompt) {
    auto& keyMonitor = GlobalKeyEventMonitor::shared();
    bool previous = hasAccessibilityPermission_;
    hasAccessibilityPermission_ = trusted;
    if (!std::exchange(wasAccessibilityTrustAnswered_, true) && isInitialSetupPending_) {
        // The launch could not tell: its first answer stands in.
        wasAccessibilityTrustedWhenInitialSetupBegan_ = trusted;
    }

    if (isInitialSetupPending_) {
        withdrawRealModels();
        keyMonitor.stop(0, true);
        cancelAccessibilityTrustWatchdog();
        if (trusted) {
            // Setup completion starts the bars in this process.
            cancelAccessibilityGrantPoll();
            shouldRelaunchAfterAccessibilityGrant_ = false;
        } else if (prompt) {
            recordTrustRefused();
            armRelaunchAfterAccessibilityGrant();
        }
        dependencies_.services.settingsWindow->refreshContent();
        return;
    }

    grantWorkspace(trusted);
    Applications::shared().accessibilityTrustDidChange(trusted);
    dependencies_.services.badgeMonitor->setAccessibilityPermission(trusted);
    if (trusted) {
        keyMonitor.start();
        dependencies_.services.hintWarmer->start();
        scheduleAccessibilityTrustWatchdog();
        if (!previous) {
            relaunchAfterAccessibilityGrant();
        }
        return;
    }
    cancelAccessibilityTrustWatchdog();
    keyMonitor.stop(0, true);
    if (prompt) {
        recordTrustRefused();
        armRelaunchAfterAccessibilityGrant();
    }
}

void AppDelegate::observeAccessibilitySettings() {
    TARVELLO_CHECK_MAIN_THREAD();
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    accessibilitySettingsObservation_ = platform::NotificationCenter::defaultCenter().addObserver(
        tarvelloAccessibilitySettingsDidOpen, nullptr, platform::DispatchQueue::main(),
        [weak](const platform::Notification&) {
            auto delegate = weak.lock();
            if (!delegate) {
                return;
            }
            if (!delegate->hasAccessibilityPermission_) {
                delegate->armRelaunchAfterAccessibilityGrant();
            }
            delegate->checkAccessibilityPermission(false);
        });
}

void AppDelegate::armRelaunchAfterAccessibilityGrant() {
    if (hasAccessibilityPermission_ || isAccessibilityGrantRelaunchScheduled_) {
        return;
    }
    shouldRelaunchAfterAccessibilityGrant_ = true;
    cancelAccessibilityGrantPoll();
    scheduleAccessibilityGrantPoll();
}

void AppDelegate::scheduleAccessibilityGrantPoll() {
    constexpr auto polls = static_cast<std::int64_t>(std::size(accessibilityGrantPollDelays));
    if (!shouldRelaunchAfterAccessibilityGrant_ || isAccessibilityGrantRelaunchScheduled_ ||
        accessibilityGrantMonitorAttempt_ >= polls) {
        accessibilityGrantMonitorWorkItem_.reset();
        return;
    }
    auto delay = accessibilityGrantPollDelays[accessibilityGrantMonitorAttempt_];
    accessibilityGrantMonitorAttempt_ += 1;
    if (accessibilityGrantMonitorWorkItem_) {
        accessibilityGrantMonitorWorkItem_->cancel();
    }
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    accessibilityGrantMonitorWorkItem_ = platform::WorkItem::make([weak] {
        auto delegate = weak.lock();
        if (!delegate) {
            return;
        }
        delegate->accessibilityGrantMonitorWorkItem_.reset();
        delegate->checkAccessibilityPermission(false);
        if (!delegate->hasAccessibilityPermission_ &&
            delegate->shouldRelaunchAfterAccessibilityGrant_ &&
            !delegate->isAccessibilityGrantRelaunchScheduled_) {
            delegate->scheduleAccessibilityGrantPoll();
        }
    });
    MainQueue::asyncAfter(delay, accessibilityGrantMonitorWorkItem_);
}

bool AppDelegate::relaunchAfterAccessibilityGrant() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!shouldRelaunchAfterAccessibilityGrant_ || isAccessibilityGrantRelaunchScheduled_) {
        return false;
    }
    isAccessibilityGrantRelaunchScheduled_ = true;
    cancelAccessibilityGrantPoll();
    platform::Log::system(
        "Accessibility permission granted; relaunching Tarvello to apply trusted AX state.");
    auto application = dependencies_.services.application;
    TarvelloRelaunch relaunch{[application] { application->beep(); },
                              [application] { application->terminate(); }};
    if (relaunch.scheduleRelaunch(accessibilityGrantRelaunchDelay)) {
        return true;
    }
    isAccessibilityGrantRelaunchScheduled_ = false;
    shouldRelaunchAfterAccessibilityGrant_ = false;
    return false;
}

void AppDelegate::scheduleAccessibilityTrustWatchdog() {
    if (!hasAccessibilityPermission_ || !isCoreRuntimeStarted_ || !isBackgroundRuntimeActive_) {
        return;
    }
    cancelAccessibilityTrustWatchdog();
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    accessibilityTrustWatchdogWorkItem_ = platform::WorkItem::make([weak] {
        auto delegate = weak.lock();
        if (!delegate) {
            return;
        }
        delegate->accessibilityTrustWatchdogWorkItem_.reset();
        if (isTrusted(false) == delegate->hasAccessibilityPermission_) {
            delegate->scheduleAccessibilityTrustWatchdog();
        } else {
            delegate->checkAccessibilityPermission(false);
        }
    });
    MainQueue::asyncAfter(accessibilityTrustWatchdogInterval, accessibilityTrustWatchdogWorkItem_);
}

void AppDelegate::applicationDidBecomeActive() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!isDemoModeEnabled() && didFinishApplicationLaunch_ &&
        !isSecondaryInstanceWithoutRuntimeOwnership_) {
        checkAccessibilityPermission(false);
    }
}

} // namespace tarvello
