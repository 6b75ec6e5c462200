#include "keyboard/ElementHintTapState.h"

#include <utility>

namespace tarvello {

void ElementHintTapState::claimScrollModeKey(std::uint16_t keyCode) {
    std::lock_guard guard(lock_);
    fields_.scrollModePassthroughKeyCodes.erase(keyCode);
    fields_.scrollModeOwnedKeyCodes.insert(keyCode);
    fields_.scrollModeRepeatQuarantineKeyCodes.insert(keyCode);
}

void ElementHintTapState::releaseScrollModeKeyToApplication(std::uint16_t keyCode) {
    std::lock_guard guard(lock_);
    fields_.scrollModeOwnedKeyCodes.erase(keyCode);
    fields_.scrollModeRepeatQuarantineKeyCodes.erase(keyCode);
    fields_.scrollModePassthroughKeyCodes.insert(keyCode);
}

std::optional<char> ElementHintTapState::acceptedHintLetter(char32_t character) const {
    if (character >= 'A' && character <= 'Z') {
        character += 'a' - 'A';
    }
    if (character < 'a' || character > 'z') {
        return std::nullopt;
    }
    auto letter = static_cast<char>(character);
    std::lock_guard guard(lock_);
    if (!fields_.isHintActive) {
        return std::nullopt;
    }
    if (fields_.isHintAccumulating || fields_.hintFirstLetters.count(letter)) {
        return letter;
    }
    return std::nullopt;
}

std::optional<char> ElementHintTapState::takeTypedHintLetter(char32_t character) {
    auto letter = acceptedHintLetter(character);
    if (letter) {
        // The main thread notes the first letter only when it reads it; a second letter typed
        // before that must not fall through to the bar's own labels.
        std::lock_guard guard(lock_);
        fields_.isHintAccumulating = true;
    }
    return letter;
}

void ElementHintTapState::clearLayerFlags(Fields& fields) {
    fields.isHintActive = false;
    fields.isHintAccumulating = false;
    fields.hintFirstLetters.clear();
    fields.isScrollModeActiveFlag = false;
    fields.isElementSearchActiveFlag = false;
    fields.hintEscapeReturnProcessIdentifier.reset();
    fields.suppressesBadgeClearOnClickFlag = false;
}

void ElementHintTapState::resetLayerFlags() {
    withLock([](Fields& fields) { clearLayerFlags(fields); });
}

void ElementHintTapState::resetAll() {
    withLock([](Fields& fields) {
        clearLayerFlags(fields);
        fields.scrollModeOwnedKeyCodes.clear();
        fields.scrollModeRepeatQuarantineKeyCodes.clear();
        fields.scrollModePassthroughKeyCodes.clear();
    });
}

void ElementHintTapState::endHint() {
    withLock([](Fields& fields) {
        fields.isHintActive = false;
        fields.isHintAccumulating = false;
        fields.hintFirstLetters.clear();
        fields.hintEscapeReturnProcessIdentifier.reset();
        fields.suppressesBadgeClearOnClickFlag = false;
    });
}

std::optional<std::int32_t> ElementHintTapState::takeHintEscapeReturnProcessIdentifier() {
    std::lock_guard guard(lock_);
    return std::exchange(fields_.hintEscapeReturnProcessIdentifier, std::nullopt);
}

} // namespace tarvello
