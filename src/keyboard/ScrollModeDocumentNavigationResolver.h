#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tarvello {

struct ScrollModeDocumentNavigationOutcome {
    enum class Kind { top, bottom, awaitingSecondG, cancelledPendingG, notHandled };

    Kind kind = Kind::notHandled;
    // For `cancelledPendingG`: whether the cancelling key is refused with a beep (any key but
    // Escape).
    bool beeps = false;

    bool operator==(const ScrollModeDocumentNavigationOutcome&) const = default;
};

// The document keys of scroll mode: g g for the top, G or End for the bottom, Home for the top.
struct ScrollModeDocumentNavigationResolver {
    bool isAwaitingSecondG = false;

    // `characters` is the text the key typed, if any; `keyCode` its virtual key code.
    ScrollModeDocumentNavigationOutcome resolve(std::optional<std::string_view> characters,
                                                std::uint16_t keyCode, bool isShifted);
};

} // namespace tarvello
