#include "keyboard/layers/HintRoleSets.h"

namespace tarvello {

const HintNameSet& hintStructuralRoles() {
    static const HintNameSet set{"AXScrollBar",  "AXSplitter", "AXWindow",    "AXSheet",
                                 "AXScrollArea", "AXTable",    "AXOutline",   "AXList",
                                 "AXBrowser",    "AXToolbar",  "AXTabGroup",  "AXSplitGroup",
                                 "AXLayoutArea", "AXGrowArea", "AXStaticText"};
    return set;
}

const HintNameSet& hintWindowButtonSubroles() {
    static const HintNameSet set{"AXCloseButton", "AXMinimizeButton", "AXZoomButton",
                                 "AXFullScreenButton"};
    return set;
}

const HintNameSet& hintAlwaysHintRoles() {
    static const HintNameSet set{"AXRow",         "AXTextField", "AXTextArea",
                                 "AXSearchField", "AXComboBox",  "AXSlider",
                                 "AXIncrementor", "AXColorWell", "AXDisclosureTriangle"};
    return set;
}

const HintNameSet& hintPressLikeActions() {
    static const HintNameSet set{"AXPress", "AXOpen", "AXShowMenu", "AXPick"};
    return set;
}

const HintNameSet& hintWebControlRoles() {
    static const HintNameSet set{"AXLink",
                                 "AXButton",
                                 "AXCheckBox",
                                 "AXRadioButton",
                                 "AXPopUpButton",
                                 "AXMenuButton",
                                 "AXMenuItem",
                                 "AXTab",
                                 "AXComboBox",
                                 "AXTextField",
                                 "AXTextArea",
                                 "AXSearchField",
                                 "AXDisclosureTriangle",
                                 "AXColorWell",
                                 "AXSlider",
                                 "AXIncrementor"};
    return set;
}

const HintNameSet& hintLimitedProfileRoles() {
    static const HintNameSet set{
        "AXButton",   "AXCheckBox", "AXRadioButton", "AXPopUpButton", "AXMenuButton",
        "AXMenuItem", "AXTab",      "AXTextField",   "AXTextArea",    "AXSearchField",
        "AXComboBox", "AXSlider",   "AXIncrementor", "AXColorWell",   "AXDisclosureTriangle",
        "AXRow"};
    return set;
}

const HintNameSet& hintContainerRoles() {
    static const HintNameSet set{"AXGroup", "AXWebArea", "AXScrollArea", "AXLayoutArea",
                                 "AXSplitGroup"};
    return set;
}

const HintNameSet& hintFocusRoles() {
    static const HintNameSet set{"AXSlider",   "AXIncrementor", "AXStepper", "AXTextField",
                                 "AXTextArea", "AXSearchField", "AXComboBox"};
    return set;
}

const HintNameSet& hintClickPreferredRoles() {
    static const HintNameSet set{"AXRow", "AXCell", "AXCheckBox", "AXRadioButton",
                                 "AXDisclosureTriangle"};
    return set;
}

} // namespace tarvello
