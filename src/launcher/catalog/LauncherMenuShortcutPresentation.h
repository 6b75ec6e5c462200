#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace tarvello {

// The readable form of a menu item's keyboard shortcut ("⌃⌥⌘Page Up", "⇧⌘A"), made from the
// four raw shortcut attributes that accessibility exposes.
struct LauncherMenuShortcutPresentation {
    struct Modifiers {
        std::uint8_t rawValue = 0;

        static const Modifiers control;
        static const Modifiers option;
        static const Modifiers shift;
        static const Modifiers command;

        constexpr Modifiers() = default;
        constexpr explicit Modifiers(std::uint8_t raw) : rawValue(raw) {}
        constexpr Modifiers(std::initializer_list<Modifiers> members) {
            for (auto member : members) {
                rawValue |= member.rawValue;
            }
        }

        constexpr bool isEmpty() const { return rawValue == 0; }
        constexpr bool contains(Modifiers member) const {
            return (rawValue & member.rawValue) == member.rawValue;
        }
        constexpr Modifiers unionWith(Modifiers other) const {
            return Modifiers(static_cast<std::uint8_t>(rawValue | other.rawValue));
        }
        constexpr Modifiers intersection(Modifiers other) const {
            return Modifiers(static_cast<std::uint8_t>(rawValue & other.rawValue));
        }
        constexpr Modifiers symmetricDifference(Modifiers other) const {
            return Modifiers(static_cast<std::uint8_t>(rawValue ^ other.rawValue));
        }
        constexpr void insert(Modifiers member) { rawValue |= member.rawValue; }
        constexpr void remove(Modifiers member) {
            rawValue = static_cast<std::uint8_t>(rawValue & ~member.rawValue);
        }
        constexpr bool isSubset(Modifiers of) const { return (rawValue & ~of.rawValue) == 0; }
        constexpr bool isDisjoint(Modifiers with) const { return (rawValue & with.rawValue) == 0; }

        constexpr bool operator==(const Modifiers&) const = default;
    };

    std::string displayText;
    std::optional<std::string> keyEquivalent;
    Modifiers modifiers;

    // None when neither the glyph, the character nor the key code names a key. The modifier
    // mask is the accessibility one: 1 shift, 2 option, 4 control, 8 no Command.
    static std::optional<LauncherMenuShortcutPresentation>
    make(const std::optional<std::string>& character, std::optional<std::int64_t> virtualKeyCode,
         std::optional<std::int64_t> glyph, std::optional<std::uint32_t> modifierMask);

    static std::optional<std::string> glyphKeyName(std::int64_t glyph);
    static std::optional<std::string> glyphKeyEquivalent(std::int64_t glyph);
    static std::optional<std::string> functionKeyName(char32_t character);
    static std::optional<std::string> characterKeyName(std::string_view character);
    static std::optional<std::string> characterKeyEquivalent(std::string_view character);
    static std::optional<std::string> keyCodeName(std::int64_t keyCode);
    static std::optional<std::string> keyCodeKeyEquivalent(std::int64_t keyCode);
    // None for surrogates and values beyond U+10FFFF.
    static std::optional<std::string> characterFromScalar(std::uint32_t scalar);

    bool operator==(const LauncherMenuShortcutPresentation&) const = default;
};

inline constexpr LauncherMenuShortcutPresentation::Modifiers
    LauncherMenuShortcutPresentation::Modifiers::control(std::uint8_t{1});
inline constexpr LauncherMenuShortcutPresentation::Modifiers
    LauncherMenuShortcutPresentation::Modifiers::option(std::uint8_t{2});
inline constexpr LauncherMenuShortcutPresentation::Modifiers
    LauncherMenuShortcutPresentation::Modifiers::shift(std::uint8_t{4});
inline constexpr LauncherMenuShortcutPresentation::Modifiers
    LauncherMenuShortcutPresentation::Modifiers::command(std::uint8_t{8});

} // namespace tarvello
