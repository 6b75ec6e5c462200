#include "keyboard/GlobalKeyEventMonitor.h"

#include "keyboard/KeyShortcuts.h"
#include "keyboard/KeyboardLayerServices.h"
#include "keyboard/KeyboardLayoutCache.h"
#include "platform/desktop/EventFlags.h"
#include "platform/desktop/KeyCodes.h"

namespace tarvello {

using platform::InputEvent;
namespace EventFlag = platform::EventFlag;

std::optional<char32_t>
GlobalKeyEventMonitor::translateKeyCode(const platform::KeyboardLayout& layout,
                                        std::uint16_t keyCode) {
    auto text = platform::translate(layout, keyCode);
    if (text.empty()) {
        return std::nullopt;
    }
    char16_t first = text.units[0];
    if (first >= 0xD800 && first <= 0xDBFF && text.length > 1) {
        char16_t second = text.units[1];
        if (second >= 0xDC00 && second <= 0xDFFF) {
            return 0x10000 + ((static_cast<char32_t>(first) - 0xD800) << 10) + (second - 0xDC00);
        }
    }
    if (first >= 0xD800 && first <= 0xDFFF) {
        return std::nullopt;
    }
    return first;
}

InputEvent* GlobalKeyEventMonitor::handleScrollModeKey(InputEvent& event) {
    auto keyCode = static_cast<std::uint16_t>(event.keyCode);
    if (event.flags & EventFlag::commandModifiers) {
        elementHintState_.releaseScrollModeKeyToApplication(keyCode);
        postLeaveScrollMode();
        return &event;
    }
    if (keyCode == platform::KeyCode::space) {
        elementHintState_.releaseScrollModeKeyToApplication(keyCode);
        postForgetPendingDocumentJumpPrefix();
        return &event;
    }
    bool isRepeat = event.autorepeat != 0;
    if (!isRepeat) {
        elementHintState_.withLock([keyCode](auto& fields) {
            fields.scrollModePassthroughKeyCodes.erase(keyCode);
            fields.scrollModeOwnedKeyCodes.insert(keyCode);
        });
    }
    auto character = typedCharacter(event);
    if (!character) {
        if (auto layout = KeyboardLayoutCache::shared().layoutDataSnapshot()) {
            character = translateKeyCode(*layout, keyCode);
        }
    }
    if (!character) {
        if (auto ansi = keyCharacterForKeyCode(keyCode)) {
            character = static_cast<char32_t>(*ansi);
        }
    }
    bool isShifted = (event.flags & EventFlag::shift) != 0;
    postToMain([character, keyCode, isShifted, isRepeat](GlobalKeyEventMonitor&) {
        KeyboardLayerServices::current().scrollMode->handleKey(character, keyCode, isShifted,
                                                               isRepeat);
    });
    return nullptr;
}

} // namespace tarvello
