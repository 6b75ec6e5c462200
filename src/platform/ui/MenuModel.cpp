#include "platform/ui/MenuModel.h"

#include "platform/text/UTF8.h"

#include <algorithm>

namespace tarvello::platform {

namespace {

bool isASCIILetter(char32_t scalar) {
    return (scalar >= U'a' && scalar <= U'z') || (scalar >= U'A' && scalar <= U'Z');
}

bool isASCIISymbol(char32_t scalar) {
    return scalar > 0x20 && scalar < 0x7F && !isASCIILetter(scalar);
}

char32_t lowercased(char32_t scalar) {
    return scalar >= U'A' && scalar <= U'Z' ? scalar - U'A' + U'a' : scalar;
}

std::optional<char32_t> onlyScalar(std::string_view text) {
    auto scalars = decodeUTF8(text);
    return scalars.size() == 1 ? std::optional(scalars.front()) : std::nullopt;
}

} // namespace

MenuItem MenuItem::separator() {
    MenuItem item;
    item.isSeparator = true;
    return item;
}

std::optional<std::string> MenuItem::symbolName() const {
    if (const auto* symbol = std::get_if<SymbolImage>(&image)) {
        return symbol->name();
    }
    return std::nullopt;
}

bool matchesKeyEquivalent(const MenuItem& item, const KeyInput& key) {
    auto wanted = onlyScalar(item.keyEquivalent);
    if (!wanted) {
        return false;
    }
    auto shift = (key.modifierFlags & ModifierFlag::shift) != 0;
    auto typed = onlyScalar(key.charactersIgnoringModifiers.empty()
                                ? charactersForKeyCode(key.keyCode, shift)
                                : key.charactersIgnoringModifiers);
    if (!typed || lowercased(*typed) != lowercased(*wanted)) {
        return false;
    }
    auto required = item.keyEquivalentModifierMask & ModifierFlag::modifierKeysMask;
    auto held = key.modifierFlags & ModifierFlag::modifierKeysMask;
    if (*wanted >= U'A' && *wanted <= U'Z') {
        required |= ModifierFlag::shift;
    }
    if (isASCIISymbol(*wanted)) {
        required &= ~ModifierFlag::shift;
        held &= ~ModifierFlag::shift;
    }
    return required == held;
}

const MenuItem* MenuModel::itemForKeyEquivalent(const KeyInput& key) const {
    for (const auto& entry : items) {
        if (entry.isSeparator || !entry.isEnabled) {
            continue;
        }
        if (entry.action && matchesKeyEquivalent(entry, key)) {
            return &entry;
        }
        if (entry.submenu) {
            if (const auto* found = entry.submenu->itemForKeyEquivalent(key)) {
                return found;
            }
        }
    }
    return nullptr;
}

bool MenuModel::performKeyEquivalent(const KeyInput& key) const {
    const auto* found = itemForKeyEquivalent(key);
    if (!found) {
        return false;
    }
    // The action may rebuild this menu; it runs on its own copy.
    auto chosen = *found;
    chosen.action(chosen);
    return true;
}

const MenuItem* MenuModel::item(std::string_view title) const {
    auto it = std::find_if(items.begin(), items.end(), [&](const MenuItem& entry) {
        return !entry.isSeparator && entry.title == title;
    });
    return it == items.end() ? nullptr : &*it;
}

MenuItem* MenuModel::item(std::string_view title) {
    return const_cast<MenuItem*>(std::as_const(*this).item(title));
}

} // namespace tarvello::platform
