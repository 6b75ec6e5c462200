#include "keyboard/layers/ScrollModeController.h"

#include "foundation/TarvelloSettingsKeyboard.h"
#include "keyboard/layers/HintApplicationRules.h"
#include "keyboard/layers/WindowCommandKeys.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/desktop/KeyCodes.h"
#include "platform/text/Folding.h"

namespace tarvello {

namespace {

KeyboardLayerServices& services() {
    return KeyboardLayerServices::current();
}

} // namespace

void ScrollModeController::enterWindowLayer(std::uint16_t keyCode) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!activeProcessIdentifier_ || !windowCommandSessionToken_) {
        deactivate();
        return;
    }
    auto token = windowCommandSessionToken_;
    auto generation = token->openWindowLayerGeneration();
    if (!generation) {
        deactivate();
        return;
    }
    endScrollGesture();
    documentNavigationResolver_.isAwaitingSecondG = false;
    cancelDocumentBoundaryJump();
    hideTargetHighlight();
    windowCommandLayerGeneration_ = generation;
    bool disablesEnhancedInterface = isEnhancedInterfaceBundleIdentifier(activeBundleIdentifier_);
    std::weak_ptr<ScrollModeController> weak = weak_from_this();
    auto session = activateGeneration_;
    services().windowLayer->enterWindowLayer(
        *activeProcessIdentifier_, *generation, token, disablesEnhancedInterface,
        [weak, session, token, generation = *generation](bool prepared) {
            if (auto controller = weak.lock()) {
                controller->windowLayerPrepared(session, token, generation, prepared);
            }
        });
    commandLayerState_ = {ScrollModeCommandLayer::window, false};
    heldWindowPrefixKeyCode_ = keyCode;
    publishIndicatorPresentation(ScrollModeIndicatorPresentation::window);
    presentCommandGuideIfVisible();
}

void ScrollModeController::windowLayerPrepared(std::uint64_t scrollGeneration,
                                               const WindowCommandSessionTokenPtr& token,
                                               std::uint64_t layerGeneration, bool prepared) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (isActive_ && activateGeneration_ == scrollGeneration &&
        windowCommandSessionToken_ == token && windowCommandLayerGeneration_ == layerGeneration &&
        commandLayerState_.activeLayer == ScrollModeCommandLayer::window && !prepared) {
        exitWindowLayer();
    }
}

void ScrollModeController::exitWindowLayer() {
    if (isLeavingWindowCommandLayer_) {
        return;
    }
    isLeavingWindowCommandLayer_ = true;
    commandLayerState_ = {ScrollModeCommandLayer::scroll, false};
    closeWindowLayer(windowLayerExitCompletion(WindowLayerExit::afterFailure));
}

void ScrollModeController::closeWindowLayer(std::function<void(bool restored)> completion) {
    auto generation = std::exchange(windowCommandLayerGeneration_, std::nullopt);
    if (generation && windowCommandSessionToken_) {
        windowCommandSessionToken_->closeWindowLayerGeneration(*generation);
        services().windowLayer->leaveWindowLayer(*generation, windowCommandSessionToken_,
                                                 std::move(completion));
        return;
    }
    if (completion) {
        completion(true);
    }
}

std::function<void(bool)> ScrollModeController::windowLayerExitCompletion(WindowLayerExit exit) {
    std::weak_ptr<ScrollModeController> weak = weak_from_this();
    auto session = activateGeneration_;
    auto token = windowCommandSessionToken_;
    return [weak, session, token, exit](bool restored) {
        auto controller = weak.lock();
        if (!controller || !controller->isActive_ || controller->activateGeneration_ != session ||
            controller->windowCommandSessionToken_ != token) {
            return;
        }
        controller->completeWindowLayerExit(exit, restored);
    };
}

void ScrollModeController::completeWindowLayerExit(WindowLayerExit exit, bool restored) {
    TARVELLO_CHECK_MAIN_THREAD();
    isLeavingWindowCommandLayer_ = false;
    if (!restored) {
        if (exit == WindowLayerExit::afterHintHandOver) {
            requestsHintAfterWindowLayerRestoration_ = false;
            hintReturnProcessIdentifierAfterWindowLayerRestoration_.reset();
        }
        deactivate();
        return;
    }
    if (requestsHintAfterWindowLayerRestoration_) {
        auto returnProcess =
            std::exchange(hintReturnProcessIdentifierAfterWindowLayerRestoration_, std::nullopt);
        requestsHintAfterWindowLayerRestoration_ = false;
        leaveForHintMode(returnProcess);
        return;
    }
    bool inWindowLayer = exit == WindowLayerExit::afterEscape &&
                         commandLayerState_.activeLayer == ScrollModeCommandLayer::window;
    publishIndicatorPresentation(inWindowLayer ? ScrollModeIndicatorPresentation::window
                                               : ScrollModeIndicatorPresentation::scroll);
    presentCommandGuideIfVisible();
}

void ScrollModeController::handleWindowLayerKey(const std::optional<std::string>& characters,
                                                std::uint16_t keyCode, bool isShifted,
                                                bool isRepeat) {
    if (keyCode == platform::KeyCode::escape) {
        if (isLeavingWindowCommandLayer_) {
            return;
        }
        isLeavingWindowCommandLayer_ = true;
        // The held flag keeps the Escape's autorepeats from ending scroll mode.
        commandLayerState_ = {ScrollModeCommandLayer::scroll, true};
        closeWindowLayer(windowLayerExitCompletion(WindowLayerExit::afterEscape));
        return;
    }
    if (characters) {
        auto key = platform::lowercased(*characters);
        if (key == "f" && !isShifted) {
            handOverToHintMode(std::nullopt);
            return;
        }
        if (key == "?") {
            toggleCommandGuide();
            return;
        }
    }
    if (!activeProcessIdentifier_ || !windowCommandSessionToken_ ||
        !windowCommandLayerGeneration_) {
        deactivate();
        return;
    }
    auto command = windowCommandForKey(characters, keyCode, isShifted);
    if (command == WindowCommand::none) {
        services().beep->beep();
        return;
    }
    if (isRepeat && isClosingWindowCommand(command)) {
        return;
    }
    showCursor(isRepeat);
    services().windowLayer->performCommand(command, *activeProcessIdentifier_, activateGeneration_,
                                           *windowCommandLayerGeneration_,
                                           windowCommandSessionToken_);
}

void ScrollModeController::endAfterClosingWindowCommand(std::int32_t processIdentifier,
                                                        std::uint64_t scrollGeneration,
                                                        std::uint64_t layerGeneration,
                                                        const WindowCommandSessionTokenPtr& token) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (isActive_ && activeProcessIdentifier_ == processIdentifier &&
        activateGeneration_ == scrollGeneration &&
        windowCommandLayerGeneration_ == layerGeneration && windowCommandSessionToken_ == token) {
        deactivate();
    }
}

} // namespace tarvello
