#include "keyboard/layers/HintModeController.h"

#include "foundation/TarvelloSettingsHintModeExclusions.h"
#include "foundation/TarvelloSettingsKeyboard.h"
#include "keyboard/GlobalKeyEventMonitor.h"
#include "keyboard/HintTrace.h"
#include "keyboard/layers/HintElementActions.h"
#include "keyboard/layers/HintElementScan.h"
#include "keyboard/layers/HintLabels.h"
#include "keyboard/layers/HintRoleSets.h"
#include "keyboard/layers/SearchByLabelController.h"
#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/core/ProcessInfo.h"
#include "platform/desktop/Accessibility.h"
#include "platform/desktop/Workspace.h"
#include "workspace/core/RunModeMirror.h"
#include "workspace/core/WindowQuery.h"

#include <cctype>

namespace tarvello {

namespace {

constexpr std::uint8_t dockLauncherRunMode = 1;

ElementHintTapState& tapState() {
    return GlobalKeyEventMonitor::shared().elementHintState();
}

KeyboardLayerServices& services() {
    return KeyboardLayerServices::current();
}

} // namespace

platform::ServiceSlot<HintModeController>& HintModeController::serviceSlot() {
    static platform::ServiceSlot<HintModeController> slot(
        [] { return std::make_shared<HintModeController>(); });
    return slot;
}

bool HintModeController::isDockLauncherRunMode() {
    return readRunModeMirror() == dockLauncherRunMode;
}

HintDisplayRange
HintModeController::restoreDisplayRange(const platform::RunningApplicationPtr& application) {
    TARVELLO_CHECK_MAIN_THREAD();
    activeApplicationKey_ = hintApplicationKey(application.get());
    activeProcessIdentifier_ =
        application ? std::optional(application->processIdentifier()) : std::nullopt;
    displayRange_ = HintDisplayRange::standard;
    if (activeApplicationKey_) {
        displayRange_ = rememberedDisplayRangesByApplication_.value(*activeApplicationKey_)
                            .value_or(HintDisplayRange::standard);
    }
    return displayRange_;
}

void HintModeController::activate(const std::vector<char>& firstLetters) {
    TARVELLO_CHECK_MAIN_THREAD();
    hintTrace("activate");
    // A tap that shows nothing is otherwise unexplained: each refusal says why.
    auto requirementsHold = [&] {
        auto refuse = [](const std::string& why) {
            platform::Log::line("[Hints] no labels: " + why);
            return false;
        };
        if (!TarvelloSettings::isHintModeEnabled()) {
            return false;
        }
        if (!activeProcessIdentifier_) {
            return refuse("no active application known yet");
        }
        if (!platform::Accessibility::current().isProcessTrusted()) {
            return refuse("accessibility is not trusted");
        }
        auto application =
            platform::Workspace::current().runningApplication(*activeProcessIdentifier_);
        if (!application) {
            return refuse("process " + std::to_string(*activeProcessIdentifier_) +
                          " is not among the running applications yet");
        }
        return !TarvelloSettings::isHintModeExcluded(*application) && !firstLetters.empty() &&
               primaryScreenHeight().has_value();
    };
    if (!requirementsHold() ||
        *activeProcessIdentifier_ == platform::ProcessInfo::current().processIdentifier()) {
        earlyScan_.reset();
        failActivation();
        return;
    }
    ++scanGeneration_;
    isActive_ = true;
    // What changes in the application while its labels show is heard only while the layer is on.
    applicationEvents_ = platform::Accessibility::current().subscribeToEvents(
        *activeProcessIdentifier_, platform::AXEventKind::all);
    lastRemainingLetters_ = firstLetters;
    typedFirstLetter_.reset();
    if (claimEarlyScan(firstLetters)) {
        return;
    }
    const double primaryHeight = *primaryScreenHeight();
    auto screensFrame = screensFrameAX(primaryHeight);
    performWindowQuery(makeAXQueryQueue(), [process = *activeProcessIdentifier_, primaryHeight,
                                            screensFrame, range = displayRange_,
                                            weak = weak_from_this(), generation = scanGeneration_,
                                            firstLetters] {
        scanElements(process, primaryHeight, screensFrame, range, weak, generation, firstLetters);
    });
}

void HintModeController::beginEarlyScan() {
    TARVELLO_CHECK_MAIN_THREAD();
    // One an activation already waits for is not replaced.
    if (isActive_ || (earlyScan_ && earlyScan_->adoptedGeneration)) {
        return;
    }
    earlyScan_.reset();
    const auto target = frontmostScanTarget();
    if (!target || services().launcherPanel->keyboardState().isVisible) {
        return;
    }
    const auto& application = target->first;
    const double primaryHeight = target->second;
    auto key = hintApplicationKey(application.get());
    const auto range =
        key ? rememberedDisplayRangesByApplication_.value(*key).value_or(HintDisplayRange::standard)
            : HintDisplayRange::standard;
    EarlyScan scan;
    scan.processIdentifier = application->processIdentifier();
    scan.range = range;
    scan.token = ++earlyScanToken_;
    scan.startedAt = platform::Clock::current().uptime();
    earlyScan_ = std::move(scan);
    hintTrace("early-scan");
    performWindowQuery(makeAXQueryQueue(), [process = earlyScan_->processIdentifier, primaryHeight,
                                            range, weak = weak_from_this(),
                                            token = earlyScan_->token] {
        auto result = runScan(process, primaryHeight, screensFrameAX(primaryHeight), range);
        platform::MainQueue::async([weak, token, result = std::move(result)]() mutable {
            if (auto strong = weak.lock()) {
                strong->receiveEarlyScan(token, std::move(result));
            }
        });
    });
}

std::optional<std::pair<platform::RunningApplicationPtr, double>>
HintModeController::frontmostScanTarget() {
    if (!TarvelloSettings::isHintModeEnabled() ||
        !platform::Accessibility::current().isProcessTrusted()) {
        return std::nullopt;
    }
    auto application = platform::Workspace::current().frontmostApplication();
    const auto primaryHeight = primaryScreenHeight();
    if (!application || !primaryHeight ||
        application->processIdentifier() == platform::ProcessInfo::current().processIdentifier() ||
        TarvelloSettings::isHintModeExcluded(*application)) {
        return std::nullopt;
    }
    return std::pair{application, *primaryHeight};
}

void HintModeController::warmUp() {
    TARVELLO_CHECK_MAIN_THREAD();
    const auto target = frontmostScanTarget();
    if (!target) {
        return;
    }
    performWindowQuery(makeAXQueryQueue(), [process = target->first->processIdentifier(),
                                            primaryHeight = target->second] {
        scanApplicationElements(process, HintDisplayRange::standard, primaryHeight,
                                screensFrameAX(primaryHeight));
    });
}

void HintModeController::dropEarlyScan() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (earlyScan_ && !earlyScan_->adoptedGeneration) {
        earlyScan_.reset();
    }
}

void HintModeController::receiveEarlyScan(std::int64_t token, ScanResult result) {
    if (!earlyScan_ || earlyScan_->token != token) {
        return;
    }
    if (!earlyScan_->adoptedGeneration) {
        earlyScan_->result = std::move(result);
        return;
    }
    auto scan = std::move(*earlyScan_);
    earlyScan_.reset();
    deliverScanResults(*scan.adoptedGeneration, std::move(result.elements), scan.adoptedLetters,
                       result.focusedWindow);
}

bool HintModeController::claimEarlyScan(const std::vector<char>& firstLetters) {
    if (!earlyScan_) {
        return false;
    }
    // A re-scan after an action, or a press long ago, needs a fresh look.
    const bool answers =
        !isAwaitingRescan_ && !earlyScan_->adoptedGeneration &&
        earlyScan_->processIdentifier == activeProcessIdentifier_ &&
        earlyScan_->range == displayRange_ &&
        platform::Clock::current().uptime() - earlyScan_->startedAt <= earlyScanLifetime;
    if (!answers) {
        earlyScan_.reset();
        return false;
    }
    if (!earlyScan_->result) {
        earlyScan_->adoptedGeneration = scanGeneration_;
        earlyScan_->adoptedLetters = firstLetters;
        return true;
    }
    auto result = std::move(*earlyScan_->result);
    earlyScan_.reset();
    deliverScanResults(scanGeneration_, std::move(result.elements), firstLetters,
                       result.focusedWindow);
    return true;
}

void HintModeController::failActivation() {
    if (isAwaitingRescan_) {
        deactivate();
    }
    // In the bar run mode the badges stay up without labels.
    if (isDockLauncherRunMode()) {
        deactivate();
        GlobalKeyEventMonitor::shared().clearActiveBadgeContext(false);
    }
}

HintModeController::ScanResult HintModeController::runScan(int processIdentifier,
                                                           double primaryHeight,
                                                           platform::DesktopRect screensFrame,
                                                           HintDisplayRange range) {
    hintTrace("scan-start");
    auto elements = scanApplicationElements(processIdentifier, range, primaryHeight, screensFrame);
    hintTrace("scan-window");
    auto extras = collectMenuBarExtraElements(primaryHeight);
    elements.insert(elements.end(), std::make_move_iterator(extras.begin()),
                    std::make_move_iterator(extras.end()));
    auto focusedWindow = focusedWindowFrame(processIdentifier, primaryHeight, screensFrame);
    hintTrace("scan-end");
    return {std::move(elements), focusedWindow};
}

void HintModeController::scanElements(int processIdentifier, double primaryHeight,
                                      platform::DesktopRect screensFrame, HintDisplayRange range,
                                      std::weak_ptr<HintModeController> controller,
                                      std::int64_t generation, std::vector<char> firstLetters) {
    auto result = runScan(processIdentifier, primaryHeight, screensFrame, range);
    platform::MainQueue::async([controller, generation, result = std::move(result),
                                firstLetters = std::move(firstLetters)]() mutable {
        if (auto strong = controller.lock()) {
            strong->deliverScanResults(generation, std::move(result.elements), firstLetters,
                                       result.focusedWindow);
        }
    });
}

void HintModeController::deliverScanResults(std::int64_t generation,
                                            std::vector<HintElement> elements,
                                            const std::vector<char>& firstLetters,
                                            std::optional<platform::ScreenRect> focusedWindow) {
    TARVELLO_CHECK_MAIN_THREAD();
    hintTrace("delivered");
    if (!isActive_ || generation != scanGeneration_) {
        return;
    }
    applyScanResults(std::move(elements), firstLetters, focusedWindow);
}

void HintModeController::applyScanResults(std::vector<HintElement> elements,
                                          const std::vector<char>& firstLetters,
                                          std::optional<platform::ScreenRect> focusedWindow) {
    isAwaitingRescan_ = false;
    tapState().withLock([](auto& fields) { fields.isHintAccumulating = false; });
    tapState().withLock([](auto& fields) { fields.suppressesBadgeClearOnClickFlag = false; });

    auto labels = makeHintLabels(static_cast<int>(elements.size()), firstLetters);
    const auto count = std::min(elements.size(), labels.size());
    if (count == 0) {
        platform::Log::line("[Hints] no labels: nothing to label in process " +
                            std::to_string(activeProcessIdentifier_.value_or(0)));
        tapState().withLock([](auto& fields) {
            fields.isHintActive = false;
            fields.hintFirstLetters.clear();
            fields.isHintAccumulating = false;
        });
        if (isDockLauncherRunMode()) {
            deactivate();
            GlobalKeyEventMonitor::shared().clearActiveBadgeContext(false);
        }
        return;
    }
    elements.resize(count);
    labels.resize(count);
    elements_ = std::move(elements);
    orderedLabels_ = std::move(labels);
    labelToIndex_.clear();
    std::set<char> firstCharacters;
    for (std::size_t index = 0; index < count; ++index) {
        labelToIndex_[orderedLabels_[index]] = index;
        firstCharacters.insert(orderedLabels_[index].front());
    }
    if (!overlay_) {
        overlay_ = services().hintOverlay;
    }
    std::vector<platform::ScreenRect> frames;
    std::vector<std::string> roles;
    std::vector<bool> menuBarExtras;
    for (const auto& element : elements_) {
        frames.push_back(element.frameCocoa);
        roles.push_back(element.role);
        menuBarExtras.push_back(element.isMenuBarExtra);
    }
    auto labelFrames =
        overlay_->show(frames, orderedLabels_, roles, menuBarExtras, focusedWindow,
                       isDockLauncherRunMode() ? std::optional(displayRange_) : std::nullopt);
    std::vector<std::pair<platform::ScreenRect, platform::AXElement>> targets;
    for (std::size_t index = 0; index < std::min(labelFrames.size(), count); ++index) {
        targets.emplace_back(labelFrames[index], elements_[index].element);
    }
    hintTrace("shown");
    services().inspector->start(targets);
    tapState().withLock([&](auto& fields) {
        fields.isHintActive = true;
        fields.hintFirstLetters = firstCharacters;
    });
}

void HintModeController::handleTypedLetter(char letter, std::uint8_t mode) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!isActive_ || isAwaitingRescan_) {
        return;
    }
    const char typed = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    if (!typedFirstLetter_) {
        typedFirstLetter_ = typed;
        tapState().withLock([](auto& fields) { fields.isHintAccumulating = true; });
        std::set<std::size_t> matching;
        for (const auto& [label, index] : labelToIndex_) {
            if (label.front() == typed) {
                matching.insert(index);
            }
        }
        if (matching.empty()) {
            clearTypedLetter();
        } else if (overlay_) {
            overlay_->updateVisibleLabels(1, matching);
        }
        return;
    }
    const std::string label{*typedFirstLetter_, typed};
    clearTypedLetter();
    auto found = labelToIndex_.find(label);
    if (found == labelToIndex_.end() || found->second >= elements_.size()) {
        services().beep->beep();
        return;
    }
    auto element = elements_[found->second];
    const bool endsOnFocus = mode == HintActionMode::defaultAction && !element.isWebContent &&
                             contains(hintFocusRoles(), element.role);
    if (TarvelloSettings::hintModeStaysOpen() && !endsOnFocus) {
        performActionAndRescan(element, mode);
        return;
    }
    deactivate();
    GlobalKeyEventMonitor::shared().clearActiveBadgeContext(false);
    performWindowQuery(makeAXQueryQueue(),
                       [element, mode] { performElementAction(element, mode); });
}

void HintModeController::clearTypedLetter() {
    typedFirstLetter_.reset();
    tapState().withLock([](auto& fields) { fields.isHintAccumulating = false; });
    if (overlay_) {
        std::set<std::size_t> all;
        for (std::size_t index = 0; index < elements_.size(); ++index) {
            all.insert(index);
        }
        overlay_->updateVisibleLabels(0, all);
    }
}

void HintModeController::performElementAction(const HintElement& element, std::uint8_t mode) {
    performHintElementAction(element, mode);
}

void HintModeController::clearLabels() {
    typedFirstLetter_.reset();
    if (overlay_) {
        overlay_->hide();
    }
    services().inspector->stop();
    elements_.clear();
    labelToIndex_.clear();
    orderedLabels_.clear();
}

void HintModeController::prepareForRescan() {
    isAwaitingRescan_ = true;
    clearLabels();
    // The tap keeps owning letters, and the action's own click does not end the badge layer.
    tapState().withLock([](auto& fields) {
        fields.isHintActive = true;
        fields.hintFirstLetters.clear();
    });
    tapState().withLock([](auto& fields) { fields.isHintAccumulating = true; });
    tapState().withLock([](auto& fields) { fields.suppressesBadgeClearOnClickFlag = true; });
}

void HintModeController::performActionAndRescan(const HintElement& element, std::uint8_t mode) {
    prepareForRescan();
    performWindowQuery(makeAXQueryQueue(),
                       [element, mode] { performElementAction(element, mode); });
    platform::MainQueue::asyncAfter(
        rescanDelay, [weak = weak_from_this(), letters = lastRemainingLetters_] {
            auto controller = weak.lock();
            if (controller && controller->isActive_ && controller->isAwaitingRescan_) {
                controller->activate(letters);
            }
        });
}

void HintModeController::stepDisplayRange(int delta) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!isActive_) {
        return;
    }
    auto range = hintDisplayRangeFromRawValue(rawValue(displayRange_) + delta);
    if (!range) {
        services().beep->beep();
        return;
    }
    displayRange_ = *range;
    rememberDisplayRange();
    presentDisplayRangeStatus();
    if (!lastRemainingLetters_.empty()) {
        prepareForRescan();
        activate(lastRemainingLetters_);
    }
}

void HintModeController::rememberDisplayRange() {
    if (!activeApplicationKey_) {
        return;
    }
    if (displayRange_ == HintDisplayRange::standard) {
        rememberedDisplayRangesByApplication_.removeValue(*activeApplicationKey_);
    } else {
        rememberedDisplayRangesByApplication_.setValue(displayRange_, *activeApplicationKey_);
    }
}

void HintModeController::presentDisplayRangeStatus() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (isDockLauncherRunMode()) {
        if (overlay_) {
            overlay_->updateDisplayRangeStatus(displayRange_);
        }
        return;
    }
    services().workspace->presentHintDisplayRange(displayRange_);
}

void HintModeController::activateSearchByLabel() {
    SearchByLabelController::shared().activate();
}

void HintModeController::deactivateSearchByLabel(bool reactivatingOrigin) {
    SearchByLabelController::shared().deactivate(reactivatingOrigin);
}

void HintModeController::deactivate() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!isActive_) {
        return;
    }
    isActive_ = false;
    isAwaitingRescan_ = false;
    applicationEvents_.reset();
    if (earlyScan_ && earlyScan_->adoptedGeneration) {
        earlyScan_.reset();
    }
    clearLabels();
    activeApplicationKey_.reset();
    activeProcessIdentifier_.reset();
    tapState().withLock([](auto& fields) {
        fields.isHintActive = false;
        fields.hintFirstLetters.clear();
        fields.isHintAccumulating = false;
    });
    tapState().withLock([](auto& fields) { fields.suppressesBadgeClearOnClickFlag = false; });
}

} // namespace tarvello
