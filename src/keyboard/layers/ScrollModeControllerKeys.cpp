#include "keyboard/layers/ScrollModeController.h"

#include "foundation/TarvelloSettingsKeyboard.h"
#include "keyboard/GlobalKeyEventMonitor.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/desktop/EventTaps.h"
#include "platform/desktop/KeyCodes.h"

#include <cmath>

namespace tarvello {

namespace {

using Outcome = ScrollModeDocumentNavigationOutcome::Kind;
namespace KeyCode = platform::KeyCode;

KeyboardLayerServices& services() {
    return KeyboardLayerServices::current();
}

std::string lowercased(std::string text) {
    for (auto& character : text) {
        if (character >= 'A' && character <= 'Z') {
            character = static_cast<char>(character - 'A' + 'a');
        }
    }
    return text;
}

std::optional<std::string> utf8(std::optional<char32_t> character) {
    if (!character) {
        return std::nullopt;
    }
    char32_t code = *character;
    std::string text;
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
    return text;
}

// Halves away from zero, as the posted deltas need whole points.
std::int32_t wholePoints(double value) {
    return static_cast<std::int32_t>(std::round(value));
}

} // namespace

void ScrollModeController::handleKey(std::optional<char32_t> character, std::uint16_t keyCode,
                                     bool isShifted, bool isRepeat) {
    handleKey(utf8(character), keyCode, isShifted, isRepeat);
}

void ScrollModeController::handleKey(std::optional<std::string> characters, std::uint16_t keyCode,
                                     bool isShifted, bool isRepeat) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!isActive_) {
        return;
    }
    if (isLeavingWindowCommandLayer_) {
        // Keys wait for the window layer's restore; "f" only asks for hint mode after it.
        if (TarvelloSettings::isHintModeEnabled() && characters && lowercased(*characters) == "f" &&
            !isShifted) {
            requestsHintAfterWindowLayerRestoration_ = true;
        }
        return;
    }
    if (isRepeat && heldWindowPrefixKeyCode_ == keyCode) {
        return;
    }
    if (commandLayerState_.activeLayer == ScrollModeCommandLayer::window) {
        handleWindowLayerKey(characters, keyCode, isShifted, isRepeat);
        return;
    }
    handleScrollLayerKey(characters, keyCode, isShifted, isRepeat);
}

void ScrollModeController::handleScrollLayerKey(const std::optional<std::string>& characters,
                                                std::uint16_t keyCode, bool isShifted,
                                                bool isRepeat) {
    if (documentNavigationResolver_.isAwaitingSecondG) {
        if (!isRepeat) {
            handleDocumentKey(characters, keyCode, isShifted, isRepeat, currentScrollPoint());
        }
        return;
    }
    if (keyCode == KeyCode::escape) {
        if (!(isRepeat && commandLayerState_.isWindowExitEscapeHeld)) {
            deactivate();
        }
        return;
    }
    if (inputSelectionActive_) {
        handleInputHintKey(characters);
        return;
    }
    auto point = currentScrollPoint();
    if (handleDocumentKey(characters, keyCode, isShifted, isRepeat, point)) {
        return;
    }
    struct Arrow {
        std::uint16_t keyCode;
        double dx;
        double dy;
    };
    const Arrow arrows[] = {
        {KeyCode::pageUp, 0, fullPageStep_}, {KeyCode::pageDown, 0, -fullPageStep_},
        {KeyCode::leftArrow, lineStep, 0},   {KeyCode::rightArrow, -lineStep, 0},
        {KeyCode::downArrow, 0, -lineStep},  {KeyCode::upArrow, 0, lineStep},
    };
    for (const auto& arrow : arrows) {
        if (arrow.keyCode == keyCode) {
            showCursor(isRepeat);
            scrollBy(arrow.dx, arrow.dy, point);
            return;
        }
    }
    if (!characters || characters->empty()) {
        deactivate();
        return;
    }
    handleCharacterKey(lowercased(*characters), keyCode, isShifted, isRepeat, point);
}

// True when the key belonged to the document keys (g g, G, Home, End).
bool ScrollModeController::handleDocumentKey(const std::optional<std::string>& characters,
                                             std::uint16_t keyCode, bool isShifted, bool isRepeat,
                                             platform::DesktopPoint point) {
    std::optional<std::string_view> text;
    if (characters) {
        text = *characters;
    }
    auto outcome = documentNavigationResolver_.resolve(text, keyCode, isShifted);
    switch (outcome.kind) {
    case Outcome::top:
    case Outcome::bottom:
        showCursor(isRepeat);
        startDocumentBoundaryJump(
            outcome.kind == Outcome::top ? DocumentBoundary::top : DocumentBoundary::bottom, point);
        return true;
    case Outcome::awaitingSecondG:
        cancelDocumentBoundaryJump();
        return true;
    case Outcome::cancelledPendingG:
        if (outcome.beeps) {
            services().beep->beep();
        }
        return true;
    case Outcome::notHandled:
        return false;
    }
    return false;
}

void ScrollModeController::handleCharacterKey(const std::string& key, std::uint16_t keyCode,
                                              bool isShifted, bool isRepeat,
                                              platform::DesktopPoint point) {
    auto scroll = [&](double dx, double dy) {
        showCursor(isRepeat);
        scrollBy(dx, dy, point);
    };
    if (isShifted && key == "h") {
        return scroll(horizontalPageStep_, 0);
    }
    if (isShifted && key == "l") {
        return scroll(-horizontalPageStep_, 0);
    }
    if (key == "j") {
        return scroll(0, -lineStep);
    }
    if (key == "k") {
        return scroll(0, lineStep);
    }
    if (key == "h") {
        return scroll(lineStep, 0);
    }
    if (key == "l") {
        return scroll(-lineStep, 0);
    }
    if (key == "d") {
        return scroll(0, -halfPageStep_);
    }
    if (key == "u") {
        return scroll(0, halfPageStep_);
    }
    if (key == "f" && !isShifted) {
        if (TarvelloSettings::isHintModeEnabled()) {
            GlobalKeyEventMonitor::shared().exitScrollModeToBadges(std::nullopt);
        }
        return;
    }
    if (key == "b") {
        return;
    }
    if (key == "s" || key == "." || key == "," || key == "a") {
        if (!cycleTarget(key == "s" || key == ".")) {
            return;
        }
        showCursor(isRepeat);
        if (key == "s" && !isShifted) {
            flashTargetHighlight();
        } else {
            hideTargetHighlight();
        }
        return;
    }
    if (key == "/") {
        if (TarvelloSettings::isHintModeEnabled()) {
            deactivate();
            services().hintMode->activateSearchByLabel();
        }
        return;
    }
    if (key == "i") {
        return showInputHints();
    }
    if (key == "?") {
        return toggleCommandGuide();
    }
    if (key == "w" && !isShifted && !isRepeat) {
        return enterWindowLayer(keyCode);
    }
    deactivate();
}

void ScrollModeController::forgetPendingDocumentJumpPrefix() {
    documentNavigationResolver_.isAwaitingSecondG = false;
}

void ScrollModeController::releaseHeldScrollModeKey(std::uint16_t keyCode) {
    if (heldWindowPrefixKeyCode_ == keyCode) {
        heldWindowPrefixKeyCode_.reset();
    }
    if (keyCode == KeyCode::escape) {
        commandLayerState_.isWindowExitEscapeHeld = false;
    }
}

void ScrollModeController::showCursor(bool isRepeat) {
    if (!isRepeat) {
        services().workspace->showScrollModeCursorIndicator();
    }
}

// Smooth scrolling

void ScrollModeController::scrollBy(double dx, double dy, platform::DesktopPoint point) {
    cancelDocumentBoundaryJump();
    scrollTargetPoint_ = point;
    pendingScrollDX_ += dx;
    pendingScrollDY_ += dy;
    startScrollTimer();
}

void ScrollModeController::startScrollTimer() {
    if (scrollTimer_) {
        return;
    }
    std::weak_ptr<ScrollModeController> weak = weak_from_this();
    scrollTimer_ = platform::RepeatingTimer::schedule(
        platform::DispatchQueue::main(), scrollTimerInterval, scrollTimerInterval, 0, [weak] {
            if (auto controller = weak.lock()) {
                controller->scrollTimerTick();
            }
        });
}

void ScrollModeController::scrollTimerTick() {
    auto stepOf = [](double pending) {
        return std::abs(pending) < 1 ? pending : scrollDecay * pending;
    };
    double stepX = stepOf(pendingScrollDX_);
    double stepY = stepOf(pendingScrollDY_);
    pendingScrollDX_ -= stepX;
    pendingScrollDY_ -= stepY;
    if (scrollTargetPoint_) {
        auto wheelY = wholePoints(stepY);
        auto wheelX = wholePoints(stepX);
        if (wheelX != 0 || wheelY != 0) {
            platform::ScrollWheelEvent event;
            event.units = platform::ScrollEventUnit::pixel;
            event.wheelCount = 2;
            event.wheel1 = wheelY;
            event.wheel2 = wheelX;
            event.continuous = 1;
            event.scrollPhase = scrollGestureBegan_ ? 2 : 1;
            event.location = *scrollTargetPoint_;
            if (platform::EventPoster::current().postScrollWheelEvent(event)) {
                scrollGestureBegan_ = true;
            }
        }
    }
    if (std::abs(pendingScrollDX_) < 0.5 && std::abs(pendingScrollDY_) < 0.5) {
        endScrollGesture();
    }
}

void ScrollModeController::postScrollEnd() {
    platform::ScrollWheelEvent event;
    event.units = platform::ScrollEventUnit::pixel;
    event.wheelCount = 2;
    event.continuous = 1;
    event.scrollPhase = 4;
    event.location = *scrollTargetPoint_;
    platform::EventPoster::current().postScrollWheelEvent(event);
}

void ScrollModeController::endScrollGesture() {
    if (auto timer = std::exchange(scrollTimer_, nullptr)) {
        timer->cancel();
    }
    pendingScrollDX_ = 0;
    pendingScrollDY_ = 0;
    if (scrollGestureBegan_ && scrollTargetPoint_) {
        postScrollEnd();
    }
    scrollGestureBegan_ = false;
    scrollTargetPoint_.reset();
}

} // namespace tarvello
