#include "platform/atspi/AtSpiVocabulary.h"

#include "platform/desktop/AXNames.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace tarvello::platform {

namespace {

struct RoleEntry {
    std::string_view name;
    AtSpiRoleMapping mapping;
};

// docs/x11-desktop.md keeps this table in words.
constexpr RoleEntry roleTable[] = {
    {"push button", {AXRole::button, nullptr}},
    {"button", {AXRole::button, nullptr}},
    {"push button menu", {AXRole::menuButton, nullptr}},
    {"toggle button", {AXRole::checkBox, "AXToggle"}},
    {"switch", {AXRole::checkBox, "AXSwitch"}},
    {"check box", {AXRole::checkBox, nullptr}},
    {"radio button", {AXRole::radioButton, nullptr}},
    {"link", {AXRole::link, nullptr}},
    {"page tab", {AXRole::tab, nullptr}},
    {"page tab list", {AXRole::tabGroup, nullptr}},
    {"entry", {AXRole::textField, nullptr}},
    {"text", {AXRole::textField, nullptr}},
    {"text box", {AXRole::textField, nullptr}}, // GTK 4's text views
    {"password text", {AXRole::textField, AXSubrole::secureTextField}},
    {"terminal", {AXRole::textArea, nullptr}},
    {"spin button", {AXRole::incrementor, nullptr}},
    {"slider", {AXRole::slider, nullptr}},
    {"dial", {AXRole::slider, nullptr}},
    {"scroll bar", {AXRole::scrollBar, nullptr}},
    {"scroll pane", {AXRole::scrollArea, nullptr}},
    {"split pane", {AXRole::splitGroup, nullptr}},
    {"separator", {AXRole::splitter, nullptr}},
    {"menu bar", {AXRole::menuBar, nullptr}},
    {"menu", {AXRole::menu, nullptr}},
    {"popup menu", {AXRole::menu, nullptr}},
    {"menu item", {AXRole::menuItem, nullptr}},
    {"check menu item", {AXRole::menuItem, nullptr}},
    {"radio menu item", {AXRole::menuItem, nullptr}},
    {"menu item checkbox", {AXRole::menuItem, nullptr}}, // GTK 4's names
    {"menu item radio", {AXRole::menuItem, nullptr}},
    {"tearoff menu item", {AXRole::menuItem, nullptr}},
    {"tool bar", {AXRole::toolbar, nullptr}},
    {"label", {AXRole::staticText, nullptr}},
    {"static", {AXRole::staticText, nullptr}},
    {"caption", {AXRole::staticText, nullptr}},
    {"heading", {AXRole::staticText, nullptr}},
    {"accelerator label", {AXRole::staticText, nullptr}},
    {"image", {AXRole::image, nullptr}},
    {"icon", {AXRole::image, nullptr}},
    {"table", {AXRole::table, nullptr}},
    {"tree table", {AXRole::outline, nullptr}},
    {"tree", {AXRole::outline, nullptr}},
    {"list", {AXRole::list, nullptr}},
    {"list box", {AXRole::list, nullptr}},
    {"list item", {AXRole::row, nullptr}},
    {"table row", {AXRole::row, nullptr}},
    {"tree item", {AXRole::row, nullptr}},
    {"table cell", {AXRole::cell, nullptr}},
    {"color chooser", {AXRole::colorWell, nullptr}},
    {"tool tip", {AXRole::helpTag, nullptr}},
    {"document web", {AXRole::webArea, nullptr}},
    {"document frame", {AXRole::webArea, nullptr}},
    {"frame", {AXRole::window, AXSubrole::standardWindow}},
    {"window", {AXRole::window, AXSubrole::standardWindow}},
    {"dialog", {AXRole::window, AXSubrole::dialog}},
    {"alert", {AXRole::window, AXSubrole::dialog}},
    {"file chooser", {AXRole::window, AXSubrole::dialog}},
    {"panel", {AXRole::group, nullptr}},
    {"filler", {AXRole::group, nullptr}},
    {"grouping", {AXRole::group, nullptr}},
    {"group", {AXRole::group, nullptr}}, // GTK 4's boxes and grids
    {"section", {AXRole::group, nullptr}},
    {"form", {AXRole::group, nullptr}},
    {"viewport", {AXRole::group, nullptr}},
    {"status bar", {AXRole::group, nullptr}},
    {"info bar", {AXRole::group, nullptr}},
    {"progress bar", {"AXProgressIndicator", nullptr}},
    {"level bar", {"AXLevelIndicator", nullptr}},
    {"application", {AXRole::application, nullptr}},
};

struct ActionEntry {
    std::string_view name; // lower case
    const char* action;
};

// GTK says "click", "press", "activate", "toggle"; Qt "Press", "Toggle", "ShowMenu",
// "Increase", "Decrease"; both are compared without case.
constexpr ActionEntry actionTable[] = {
    {"click", AXAction::press},
    {"press", AXAction::press},
    {"activate", AXAction::press},
    {"toggle", AXAction::press},
    {"jump", AXAction::press},
    {"open", AXAction::press},
    {"showmenu", AXAction::showMenu},
    {"show menu", AXAction::showMenu},
    {"menu", AXAction::showMenu},
    {"popup", AXAction::showMenu},
    {"increase", "AXIncrement"},
    {"increment", "AXIncrement"},
    {"decrease", "AXDecrement"},
    {"decrement", "AXDecrement"},
    {"confirm", "AXConfirm"},
    {"expand or contract", AXAction::press},
    {"expand or collapse", AXAction::press},
};

std::string lowered(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return result;
}

} // namespace

AtSpiRoleMapping axRoleOf(std::string_view roleName, std::uint64_t states) {
    for (const auto& entry : roleTable) {
        if (entry.name != roleName) {
            continue;
        }
        std::string_view role = entry.mapping.role;
        if (role == AXRole::textField && AtSpiState::has(states, AtSpiState::multiLine)) {
            return {AXRole::textArea, nullptr};
        }
        return entry.mapping;
    }
    if (roleName == "combo box") {
        return {AtSpiState::has(states, AtSpiState::editable) ? AXRole::comboBox
                                                              : AXRole::popUpButton,
                nullptr};
    }
    return {AXRole::unknown, nullptr};
}

std::optional<const char*> axActionOf(std::string_view toolkitAction) {
    auto name = lowered(toolkitAction);
    for (const auto& entry : actionTable) {
        if (entry.name == name) {
            return entry.action;
        }
    }
    return std::nullopt;
}

} // namespace tarvello::platform
