#pragma once

#include "keyboard/KeyboardFocusContext.h"
#include "platform/desktop/Geometry.h"

#include <optional>
#include <string>
#include <string_view>

namespace tarvello {

// The verdict on one element on the way up from the focused one.
struct KeyboardFocusElementClassification {
    enum class Kind {
        textInput,               // final
        scrollContainer,         // with a usable frame
        editableIfValueSettable, // a text role that does not say whether it is editable
        scrollContainerWithoutFrame,
        blocked,       // final: keeps its own keys
        inspectParent, // says nothing
        unknown,       // final
    };
    Kind kind = Kind::unknown;
    KeyboardTextInputContext textInput = KeyboardTextInputContext::editableText;
    platform::DesktopRect frame;

    bool operator==(const KeyboardFocusElementClassification&) const = default;
};

// What the classification reads of one element; a value of the wrong type counts as absent.
struct KeyboardFocusElementSnapshot {
    std::optional<std::string> role{};
    std::optional<std::string> subrole{};
    std::optional<bool> isEnabled{};
    std::optional<bool> isEditable{};
    bool hasEditableAncestor = false;
    bool hasVerticalScrollBar = false;
    bool hasHorizontalScrollBar = false;
    std::optional<platform::DesktopRect> frame{};

    bool operator==(const KeyboardFocusElementSnapshot&) const = default;
    KeyboardFocusElementClassification classification() const;
};

bool isTextInputRole(std::string_view role);
// Controls that use the keys themselves.
bool isBlockingControlRole(std::string_view role);

} // namespace tarvello
