#include "keyboard/KeyboardFocusContext.h"

#include "keyboard/TerminalFocusRules.h"
#include "platform/desktop/AXNames.h"

namespace tarvello {

bool KeyboardFocusContext::operator==(const KeyboardFocusContext& other) const {
    if (kind != other.kind) {
        return false;
    }
    switch (kind) {
    case Kind::text:
        return textInput == other.textInput;
    case Kind::scrollable:
    case Kind::scrollScanCandidate:
        return frame == other.frame && focusPoint == other.focusPoint;
    case Kind::blocked:
    case Kind::unknown:
        return true;
    }
    return true;
}

bool isInteractiveTerminalShell(const std::optional<std::string>& bundleIdentifier,
                                const std::optional<std::string>& role,
                                const std::optional<std::string>& description) {
    auto* rule = bundleIdentifier ? terminalFocusRule(*bundleIdentifier) : nullptr;
    return rule && rule->shellDescription && role == platform::AXRole::textArea &&
           description == *rule->shellDescription;
}

} // namespace tarvello
