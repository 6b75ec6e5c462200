#include "keyboard/KeyboardFocusElementSnapshot.h"

#include "keyboard/FrameGeometry.h"
#include "platform/desktop/AXNames.h"

#include <set>

namespace tarvello {

namespace {

using Classification = KeyboardFocusElementClassification;
using Kind = Classification::Kind;
namespace AXRole = platform::AXRole;

const std::set<std::string_view>& blockingControlRoles() {
    static const std::set<std::string_view> roles = {
        "AXBrowser",    "AXButton",      "AXCheckBox",
        "AXColorWell",  "AXDateField",   "AXDisclosureTriangle",
        "AXGrid",       "AXIncrementor", "AXList",
        "AXMenu",       "AXMenuBar",     "AXMenuItem",
        "AXOutline",    "AXPopUpButton", "AXRadioButton",
        "AXRadioGroup", "AXScrollBar",   "AXSegmentedControl",
        "AXSlider",     "AXSplitter",    "AXSwitch",
        "AXTabGroup",   "AXTable",       "AXTimeField",
        "AXToolbar",
    };
    return roles;
}

Classification verdict(Kind kind) {
    return {kind, KeyboardTextInputContext::editableText, {}};
}

} // namespace

bool isTextInputRole(std::string_view role) {
    return role == AXRole::textField || role == AXRole::textArea || role == AXRole::searchField ||
           role == AXRole::comboBox;
}

bool isBlockingControlRole(std::string_view role) {
    return blockingControlRoles().count(role) != 0;
}

Classification KeyboardFocusElementSnapshot::classification() const {
    bool isSecure = subrole == platform::AXSubrole::secureTextField;
    if (isSecure) {
        return verdict(Kind::blocked);
    }
    bool isTextRole = role && isTextInputRole(*role);
    if (isTextRole || isEditable == true || hasEditableAncestor) {
        if (isEnabled == false || isEditable == false) {
            return verdict(Kind::blocked);
        }
        if (isEditable == true || !isTextRole || hasEditableAncestor) {
            return verdict(Kind::textInput);
        }
        return verdict(Kind::editableIfValueSettable);
    }
    if (isEnabled == false) {
        return verdict(Kind::blocked);
    }
    if (!role || *role == AXRole::unknown) {
        return verdict(Kind::unknown);
    }
    if (isBlockingControlRole(*role)) {
        return verdict(Kind::blocked);
    }
    bool isLandmark = subrole && subrole->starts_with(platform::AXSubrole::landmarkPrefix);
    if (*role == AXRole::scrollArea || *role == AXRole::webArea || hasVerticalScrollBar ||
        hasHorizontalScrollBar || isLandmark) {
        if (frame && isUsableFrame(*frame)) {
            return {Kind::scrollContainer, KeyboardTextInputContext::editableText, *frame};
        }
        return verdict(Kind::scrollContainerWithoutFrame);
    }
    return verdict(Kind::inspectParent);
}

} // namespace tarvello
