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
    std::lock_guard guard(lock_);
    clearLayerFlags(fields_);
}

void ElementHintTapState::resetAll() {
    std::lock_guard guard(lock_);
    clearLayerFlags(fields_);
    fields_.scrollModeOwnedKeyCodes.clear();
    fields_.scrollModeRepeatQuarantineKeyCodes.clear();
    fields_.scrollModePassthroughKeyCodes.clear();
}

void ElementHintTapState::endHint() {
    std::lock_guard guard(lock_);
    fields_.isHintActive = false;
    fields_.isHintAccumulating = false;
    fields_.hintFirstLetters.clear();
    fields_.hintEscapeReturnProcessIdentifier.reset();
    fields_.suppressesBadgeClearOnClickFlag = false;
}

std::optional<std::int32_t> ElementHintTapState::takeHintEscapeReturnProcessIdentifier() {
    std::lock_guard guard(lock_);
    return std::exchange(fields_.hintEscapeReturnProcessIdentifier, std::nullopt);
}

} // namespace tarvello
