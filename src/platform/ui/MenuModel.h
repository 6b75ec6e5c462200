#pragma once

#include "platform/desktop/ModifierFlags.h"
#include "platform/ui/KeyInput.h"
#include "platform/ui/SymbolImage.h"

#include <QImage>

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarvello::platform {

struct MenuModel;

enum class MenuItemState { off, on, mixed };

// One entry of a menu. An item without an action does nothing when chosen (the parent of a
// submenu, a label); a separator is only a line.
struct MenuItem {
    using Image = std::variant<std::monostate, SymbolImage, QImage>;
    using Action = std::function<void(const MenuItem&)>;

    std::string title;
    // Runs with the item as it was shown.
    Action action;
    // One character (UTF-8), where the desktop's function-key characters stand for F1 to F35
    // and the navigation keys; an upper-case letter implies Shift. Empty: none.
    std::string keyEquivalent;
    ModifierFlags keyEquivalentModifierMask = ModifierFlag::command;
    bool isEnabled = true;
    MenuItemState state = MenuItemState::off;
    Image image;
    std::string toolTip;
    // What the item stands for; its action reads it.
    std::any representedObject;
    std::shared_ptr<MenuModel> submenu;
    bool isSeparator = false;

    static MenuItem separator();
    // The symbol's name when the image is a symbol.
    std::optional<std::string> symbolName() const;
};

// A menu as a view builds it: shown by the `MenuPresenter`, asked for key equivalents by the
// window it belongs to. Items keep the enabled state they are given. Main thread.
struct MenuModel {
    std::string title;
    std::vector<MenuItem> items;
    // The delegate: as the menu opens, and as it closes (before the chosen item's action runs).
    std::function<void()> willOpen;
    std::function<void()> didClose;

    // The first enabled item with an action whose key equivalent `key` is, submenus searched
    // where they stand; none when no item takes it.
    const MenuItem* itemForKeyEquivalent(const KeyInput& key) const;
    // Runs that item's action; false when no item takes the key.
    bool performKeyEquivalent(const KeyInput& key) const;
    // The first item with this title, in this menu alone.
    const MenuItem* item(std::string_view title) const;
    MenuItem* item(std::string_view title);
};

// Whether `key` is the item's key equivalent: the same character, and exactly the item's
// modifiers among Shift, Control, Option and Command (Shift is part of a symbol it types).
bool matchesKeyEquivalent(const MenuItem& item, const KeyInput& key);

} // namespace tarvello::platform
