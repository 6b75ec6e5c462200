#include "platform/x11/X11AtSpiAccessibilityTables.h"

#include "platform/desktop/AXNames.h"
#include "platform/x11/X11DesktopEvents.h"

#include <cctype>
#include <string>

namespace tarvello::platform {

inline namespace x11atspi {

DesktopRect scaled(const DesktopRect& rect, double scale) {
    return {rect.x * scale, rect.y * scale, rect.width * scale, rect.height * scale};
}

AXError errorOf(AtSpiOutcome outcome) {
    switch (outcome) {
    case AtSpiOutcome::answered:
        return AXError::success;
    case AtSpiOutcome::gone:
        return AXError::invalidElement;
    case AtSpiOutcome::timedOut:
        return AXError::cannotComplete;
    case AtSpiOutcome::unsupported:
        return AXError::attributeUnsupported;
    case AtSpiOutcome::failed:
        break;
    }
    return AXError::failure;
}

bool isWindowToken(std::uint64_t token) {
    return X11Element::kindOf(token) == X11Element::windowKind;
}

AtSpiRoleMapping placedRole(const AtSpiNode& node, const std::string& parentRoleName) {
    auto mapping = axRoleOf(node.roleName, node.states);
    if (node.roleName == "menu") {
        if (parentRoleName == "menu bar") {
            return {AXRole::menuBarItem, nullptr};
        }
        if (parentRoleName == "menu" || parentRoleName == "popup menu") {
            return {AXRole::menuItem, nullptr};
        }
    }
    return mapping;
}

bool isMenu(const AtSpiNode& node) {
    return node.roleName == "menu" || node.roleName == "popup menu";
}

bool isPopover(const AtSpiNode& node) {
    return AtSpiState::has(node.states, AtSpiState::visible) &&
           (isMenu(node) || node.roleName == "dialog" || node.roleName == "window");
}

bool isValueRole(std::string_view role) {
    return role == AXRole::slider || role == AXRole::incrementor || role == AXRole::scrollBar ||
           role == "AXProgressIndicator" || role == "AXLevelIndicator";
}

bool isTextRole(std::string_view role) {
    return role == AXRole::textField || role == AXRole::textArea || role == AXRole::comboBox ||
           role == AXRole::searchField;
}

std::optional<Shortcut> shortcutOf(const std::string& binding) {
    if (binding.empty()) {
        return std::nullopt;
    }
    Shortcut shortcut;
    bool command = false;
    int extra = 0;
    std::size_t at = 0;
    while (at < binding.size() && binding[at] == '<') {
        auto end = binding.find('>', at);
        if (end == std::string::npos) {
            return std::nullopt;
        }
        auto name = binding.substr(at + 1, end - at - 1);
        if (name == "Control" || name == "Primary" || name == "Ctrl") {
            command = true;
        } else if (name == "Shift") {
            extra |= 1;
        } else if (name == "Alt" || name == "Mod1") {
            extra |= 2;
        } else if (name == "Super") {
            extra |= 4;
        }
        at = end + 1;
    }
    auto key = binding.substr(at);
    if (key.empty()) {
        return std::nullopt;
    }
    if (key.size() == 1) {
        key[0] = char(std::toupper(static_cast<unsigned char>(key[0])));
    }
    shortcut.character = key;
    shortcut.modifiers = extra | (command ? 0 : 8);
    return shortcut;
}

double timeoutOf(const AXElement& element, double fallback) {
    return element.messagingTimeout() > 0 ? element.messagingTimeout() : fallback;
}

} // namespace x11atspi

} // namespace tarvello::platform
