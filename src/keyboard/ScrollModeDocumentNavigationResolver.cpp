#include "keyboard/ScrollModeDocumentNavigationResolver.h"

#include "platform/desktop/KeyCodes.h"

namespace tarvello {

namespace {

using Kind = ScrollModeDocumentNavigationOutcome::Kind;
namespace KeyCode = platform::KeyCode;

bool isLetterG(std::string_view characters) {
    return characters == "g" || characters == "G";
}

ScrollModeDocumentNavigationOutcome outcome(Kind kind, bool beeps = false) {
    return {kind, beeps};
}

} // namespace

ScrollModeDocumentNavigationOutcome
ScrollModeDocumentNavigationResolver::resolve(std::optional<std::string_view> characters,
                                              std::uint16_t keyCode, bool isShifted) {
    bool wasAwaiting = isAwaitingSecondG;
    if (characters && !characters->empty()) {
        if (!isLetterG(*characters)) {
            if (wasAwaiting) {
                isAwaitingSecondG = false;
                return outcome(Kind::cancelledPendingG, keyCode != KeyCode::escape);
            }
            if (keyCode == KeyCode::home) {
                return outcome(Kind::top);
            }
            return outcome(keyCode == KeyCode::end ? Kind::bottom : Kind::notHandled);
        }
        if (wasAwaiting) {
            isAwaitingSecondG = false;
            return outcome(Kind::top);
        }
        if (keyCode == KeyCode::home || keyCode == KeyCode::end || isShifted) {
            return outcome(keyCode == KeyCode::home ? Kind::top : Kind::bottom);
        }
        isAwaitingSecondG = true;
        return outcome(Kind::awaitingSecondG);
    }
    if (wasAwaiting) {
        isAwaitingSecondG = false;
        if (keyCode == KeyCode::escape) {
            return outcome(Kind::cancelledPendingG, false);
        }
        return keyCode == KeyCode::g ? outcome(Kind::top) : outcome(Kind::cancelledPendingG, true);
    }
    switch (keyCode) {
    case KeyCode::home:
        return outcome(Kind::top);
    case KeyCode::end:
        return outcome(Kind::bottom);
    case KeyCode::g:
        if (isShifted) {
            return outcome(Kind::bottom);
        }
        isAwaitingSecondG = true;
        return outcome(Kind::awaitingSecondG);
    default:
        return outcome(Kind::notHandled);
    }
}

} // namespace tarvello
