#include "keyboard/KeyShortcuts.h"

#include "platform/desktop/AXNames.h"
#include "platform/desktop/EventFlags.h"
#include "platform/desktop/KeyCodes.h"
#include "platform/desktop/ModifierFlags.h"

#include <array>
#include <utility>

namespace tarvello {

namespace {

namespace KeyCode = platform::KeyCode;
namespace EventFlag = platform::EventFlag;

template <std::size_t N>
std::optional<int> lookUp(const std::array<std::pair<std::uint16_t, int>, N>& table,
                          std::uint16_t keyCode) {
    for (auto [code, value] : table) {
        if (code == keyCode) {
            return value;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<int> launcherCommandForShortcut(std::uint16_t keyCode, std::uint64_t flags) {
    static constexpr std::array<std::pair<std::uint16_t, int>, 9> commands{{
        {KeyCode::o, 0},
        {KeyCode::r, 1},
        {KeyCode::t, 2},
        {KeyCode::e, 3},
        {KeyCode::h, 4},
        {KeyCode::q, 5},
        {KeyCode::y, 6},
        {KeyCode::i, 7},
        {KeyCode::c, 8},
    }};
    auto modifiers = flags & EventFlag::exactModifiers;
    if (modifiers == EventFlag::command) {
        return lookUp(commands, keyCode);
    }
    if (modifiers == (EventFlag::command | EventFlag::option) && keyCode == KeyCode::c) {
        return 9;
    }
    return std::nullopt;
}

std::optional<StandardEditCommand> standardEditCommandForShortcut(std::uint16_t keyCode,
                                                                  std::uint64_t flags) {
    auto modifiers = flags & EventFlag::exactModifiers;
    if (modifiers == (EventFlag::command | EventFlag::shift)) {
        return keyCode == KeyCode::z ? std::optional(StandardEditCommand::redo) : std::nullopt;
    }
    if (modifiers != EventFlag::command) {
        return std::nullopt;
    }
    switch (keyCode) {
    case KeyCode::x:
        return StandardEditCommand::cut;
    case KeyCode::c:
        return StandardEditCommand::copy;
    case KeyCode::v:
        return StandardEditCommand::paste;
    case KeyCode::a:
        return StandardEditCommand::selectAll;
    case KeyCode::z:
        return StandardEditCommand::undo;
    default:
        return std::nullopt;
    }
}

std::optional<int> itemNumberForDigitKey(std::uint16_t keyCode,
                                         std::optional<std::string_view> characters) {
    if (characters && characters->size() == 1 && (*characters)[0] >= '1' &&
        (*characters)[0] <= '9') {
        return (*characters)[0] - '0';
    }
    static constexpr std::array<std::pair<std::uint16_t, int>, 18> digits{{
        {KeyCode::digit1, 1},
        {KeyCode::digit2, 2},
        {KeyCode::digit3, 3},
        {KeyCode::digit4, 4},
        {KeyCode::digit5, 5},
        {KeyCode::digit6, 6},
        {KeyCode::digit7, 7},
        {KeyCode::digit8, 8},
        {KeyCode::digit9, 9},
        {83, 1},
        {84, 2},
        {85, 3},
        {86, 4},
        {87, 5},
        {88, 6},
        {89, 7},
        {91, 8},
        {92, 9},
    }};
    return lookUp(digits, keyCode);
}

std::optional<int> bracketNavigationStep(std::uint16_t keyCode,
                                         std::optional<std::string_view> characters) {
    if (keyCode == KeyCode::leftBracket) {
        return -1;
    }
    if (keyCode == KeyCode::rightBracket) {
        return 1;
    }
    if (characters == "[" || characters == "{") {
        return -1;
    }
    if (characters == "]" || characters == "}") {
        return 1;
    }
    return std::nullopt;
}

std::optional<int> steppedItemIndex(int value, bool isRelative, std::optional<int> currentIndex,
                                    int count) {
    if (count < 1) {
        return std::nullopt;
    }
    if (!isRelative) {
        return value >= 0 && value < count ? std::optional(value) : std::nullopt;
    }
    if (count <= 1 || !currentIndex || *currentIndex < 0 || *currentIndex >= count) {
        return std::nullopt;
    }
    long long stepped = static_cast<long long>(*currentIndex) + value + count;
    long long wrapped = ((stepped % count) + count) % count;
    return static_cast<int>(wrapped);
}

std::optional<int> tabIndexForKeyEquivalent(std::uint16_t keyCode, std::uint64_t modifierFlags,
                                            std::optional<std::string_view> characters,
                                            std::optional<int> currentIndex, int count) {
    auto modifiers = modifierFlags & platform::ModifierFlag::strictMask;
    if (modifiers == (platform::ModifierFlag::command | platform::ModifierFlag::shift)) {
        auto step = bracketNavigationStep(keyCode, characters);
        return step ? steppedItemIndex(*step, true, currentIndex, count) : std::nullopt;
    }
    if (modifiers == platform::ModifierFlag::command) {
        auto number = itemNumberForDigitKey(keyCode, characters);
        return number ? steppedItemIndex(*number - 1, false, currentIndex, count) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<char> keyCharacterForKeyCode(std::uint16_t keyCode) {
    static constexpr std::array<std::pair<std::uint16_t, char>, 36> table{{
        {0, 'a'},  {1, 's'},  {2, 'd'},  {3, 'f'},  {4, 'h'},  {5, 'g'},  {6, 'z'},  {7, 'x'},
        {8, 'c'},  {9, 'v'},  {11, 'b'}, {12, 'q'}, {13, 'w'}, {14, 'e'}, {15, 'r'}, {16, 'y'},
        {17, 't'}, {18, '1'}, {19, '2'}, {20, '3'}, {21, '4'}, {22, '6'}, {23, '5'}, {25, '9'},
        {26, '7'}, {28, '8'}, {29, '0'}, {31, 'o'}, {32, 'u'}, {34, 'i'}, {35, 'p'}, {37, 'l'},
        {38, 'j'}, {40, 'k'}, {45, 'n'}, {46, 'm'},
    }};
    for (auto [code, character] : table) {
        if (code == keyCode) {
            return character;
        }
    }
    return std::nullopt;
}

bool isTextEntryRole(std::optional<std::string_view> role,
                     std::optional<std::string_view> subrole) {
    namespace Role = platform::AXRole;
    if (subrole == platform::AXSubrole::secureTextField) {
        return true;
    }
    return role == Role::textField || role == Role::textArea || role == Role::searchField ||
           role == Role::comboBox;
}

} // namespace tarvello
