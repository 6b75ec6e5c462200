#include "platform/ui/KeyInput.h"

#include "platform/text/UTF8.h"

#include <QKeyEvent>
#include <QString>

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace tarvello::platform {

namespace {

namespace K = KeyCode;

// The desktop's characters for keys that type nothing.
namespace FunctionCharacter {
constexpr char32_t upArrow = 0xF700;
constexpr char32_t downArrow = 0xF701;
constexpr char32_t leftArrow = 0xF702;
constexpr char32_t rightArrow = 0xF703;
constexpr char32_t f1 = 0xF704;
constexpr char32_t f35 = 0xF726;
constexpr char32_t forwardDelete = 0xF728;
constexpr char32_t home = 0xF729;
constexpr char32_t end = 0xF72B;
constexpr char32_t pageUp = 0xF72C;
constexpr char32_t pageDown = 0xF72D;
constexpr char32_t help = 0xF746;
} // namespace FunctionCharacter

namespace FC = FunctionCharacter;

// Keys that type no letter: Qt's key, its place and what it types.
struct SpecialKey {
    int qtKey;
    VirtualKeyCode code;
    char32_t character;
};

constexpr std::array<SpecialKey, 22> specialKeys{{
    {Qt::Key_Return, K::returnKey, U'\r'},
    {Qt::Key_Enter, K::keypadEnter, 0x03},
    {Qt::Key_Tab, K::tab, U'\t'},
    {Qt::Key_Backtab, K::tab, 0x19},
    {Qt::Key_Space, K::space, U' '},
    {Qt::Key_Backspace, K::deleteKey, 0x7F},
    {Qt::Key_Escape, K::escape, 0x1B},
    {Qt::Key_Delete, K::forwardDelete, FC::forwardDelete},
    {Qt::Key_Home, K::home, FC::home},
    {Qt::Key_End, K::end, FC::end},
    {Qt::Key_PageUp, K::pageUp, FC::pageUp},
    {Qt::Key_PageDown, K::pageDown, FC::pageDown},
    {Qt::Key_Left, K::leftArrow, FC::leftArrow},
    {Qt::Key_Right, K::rightArrow, FC::rightArrow},
    {Qt::Key_Up, K::upArrow, FC::upArrow},
    {Qt::Key_Down, K::downArrow, FC::downArrow},
    {Qt::Key_Help, K::help, FC::help},
    {Qt::Key_Control, K::leftCommand, 0},
    {Qt::Key_Meta, K::leftControl, 0},
    {Qt::Key_Alt, K::leftOption, 0},
    {Qt::Key_Shift, K::leftShift, 0},
    {Qt::Key_CapsLock, K::capsLock, 0},
}};

// The unshifted key of each shifted character on an ANSI keyboard.
constexpr std::array<std::pair<char, char>, 21> shiftedCharacters{{
    {'!', '1'},  {'@', '2'}, {'#', '3'},  {'$', '4'}, {'%', '5'}, {'^', '6'}, {'&', '7'},
    {'*', '8'},  {'(', '9'}, {')', '0'},  {'_', '-'}, {'+', '='}, {'{', '['}, {'}', ']'},
    {'|', '\\'}, {':', ';'}, {'"', '\''}, {'<', ','}, {'>', '.'}, {'?', '/'}, {'~', '`'},
}};

// The kernel's input codes of an ANSI keyboard. The Ctrl keys are Command, the Super keys
// Control and the Alt keys Option.
constexpr std::array<std::pair<quint32, VirtualKeyCode>, 83> inputCodes{{
    {1, K::escape},
    {2, K::digit1},
    {3, K::digit2},
    {4, K::digit3},
    {5, K::digit4},
    {6, K::digit5},
    {7, K::digit6},
    {8, K::digit7},
    {9, K::digit8},
    {10, K::digit9},
    {11, K::digit0},
    {12, K::minus},
    {13, K::equal},
    {14, K::deleteKey},
    {15, K::tab},
    {16, K::q},
    {17, K::w},
    {18, K::e},
    {19, K::r},
    {20, K::t},
    {21, K::y},
    {22, K::u},
    {23, K::i},
    {24, K::o},
    {25, K::p},
    {26, K::leftBracket},
    {27, K::rightBracket},
    {28, K::returnKey},
    {29, K::leftCommand},
    {30, K::a},
    {31, K::s},
    {32, K::d},
    {33, K::f},
    {34, K::g},
    {35, K::h},
    {36, K::j},
    {37, K::k},
    {38, K::l},
    {39, K::semicolon},
    {40, K::quote},
    {41, K::grave},
    {42, K::leftShift},
    {43, K::backslash},
    {44, K::z},
    {45, K::x},
    {46, K::c},
    {47, K::v},
    {48, K::b},
    {49, K::n},
    {50, K::m},
    {51, K::comma},
    {52, K::period},
    {53, K::slash},
    {54, K::rightShift},
    {56, K::leftOption},
    {57, K::space},
    {58, K::capsLock},
    {59, K::f1},
    {60, K::f2},
    {61, K::f3},
    {62, K::f4},
    {63, K::f5},
    {64, K::f6},
    {65, K::f7},
    {66, K::f8},
    {67, K::f9},
    {68, K::f10},
    {87, K::f11},
    {88, K::f12},
    {96, K::keypadEnter},
    {97, K::rightCommand},
    {100, K::rightOption},
    {102, K::home},
    {103, K::upArrow},
    {104, K::pageUp},
    {105, K::leftArrow},
    {106, K::rightArrow},
    {107, K::end},
    {108, K::downArrow},
    {109, K::pageDown},
    {111, K::forwardDelete},
    {125, K::leftControl},
    {126, K::rightControl},
}};

// Ctrl stands for Command, Super (Qt's Meta) for Control, Alt for Option.
constexpr std::array<std::pair<Qt::KeyboardModifier, ModifierFlags>, 5> modifierPairs{{
    {Qt::ShiftModifier, ModifierFlag::shift},
    {Qt::ControlModifier, ModifierFlag::command},
    {Qt::MetaModifier, ModifierFlag::control},
    {Qt::AltModifier, ModifierFlag::option},
    {Qt::KeypadModifier, ModifierFlag::numericPad},
}};

constexpr quint32 x11KeyCodeOffset = 8;
constexpr quint32 inputCodeF13 = 183;

bool isPrintableASCII(int key) {
    return key > 0x20 && key < 0x7F;
}

const SpecialKey* specialKey(int qtKey) {
    auto it = std::find_if(specialKeys.begin(), specialKeys.end(),
                           [&](const SpecialKey& entry) { return entry.qtKey == qtKey; });
    return it == specialKeys.end() ? nullptr : &*it;
}

char unshifted(char character) {
    for (auto [shifted, plain] : shiftedCharacters) {
        if (shifted == character) {
            return plain;
        }
    }
    return character;
}

std::optional<int> functionKeyNumber(int qtKey) {
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F35) {
        return qtKey - Qt::Key_F1 + 1;
    }
    return std::nullopt;
}

std::string charactersForQtKey(int key, bool shift) {
    if (isPrintableASCII(key)) {
        auto character = static_cast<char>(key);
        return std::string(
            1, shift ? character
                     : static_cast<char>(std::tolower(static_cast<unsigned char>(character))));
    }
    if (auto number = functionKeyNumber(key)) {
        return encodeUTF8(FC::f1 + static_cast<char32_t>(*number - 1));
    }
    if (const auto* special = specialKey(key); special && special->character != 0) {
        return encodeUTF8(special->character);
    }
    return {};
}

bool isPrintableText(const QString& text) {
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
}

// The flag a modifier key itself stands for.
ModifierFlags modifierFlagOfKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
        return ModifierFlag::shift;
    case Qt::Key_Control:
        return ModifierFlag::command;
    case Qt::Key_Meta:
        return ModifierFlag::control;
    case Qt::Key_Alt:
        return ModifierFlag::option;
    default:
        return ModifierFlag::none;
    }
}

} // namespace

ModifierFlags modifierFlagsFromQt(Qt::KeyboardModifiers modifiers) {
    ModifierFlags flags = ModifierFlag::none;
    for (auto [modifier, flag] : modifierPairs) {
        if (modifiers & modifier) {
            flags |= flag;
        }
    }
    return flags;
}

Qt::KeyboardModifiers qtModifiers(ModifierFlags flags) {
    Qt::KeyboardModifiers modifiers;
    for (auto [modifier, flag] : modifierPairs) {
        if (flags & flag) {
            modifiers |= modifier;
        }
    }
    return modifiers;
}

std::optional<VirtualKeyCode> keyCodeForQtKey(int key) {
    if (isPrintableASCII(key)) {
        auto character = static_cast<char>(
            std::toupper(static_cast<unsigned char>(unshifted(static_cast<char>(key)))));
        return keyCodeNamed(std::string_view(&character, 1));
    }
    if (auto number = functionKeyNumber(key)) {
        return keyCodeNamed("F" + std::to_string(*number));
    }
    if (const auto* special = specialKey(key)) {
        return special->code;
    }
    return std::nullopt;
}

std::optional<VirtualKeyCode> keyCodeForX11KeyCode(quint32 keyCode) {
    if (keyCode < x11KeyCodeOffset) {
        return std::nullopt;
    }
    auto input = keyCode - x11KeyCodeOffset;
    if (input >= inputCodeF13 && input < inputCodeF13 + 8) {
        return keyCodeNamed("F" + std::to_string(13 + input - inputCodeF13));
    }
    for (auto [code, key] : inputCodes) {
        if (code == input) {
            return key;
        }
    }
    return std::nullopt;
}

std::string charactersForKeyCode(VirtualKeyCode keyCode, bool shift) {
    for (const auto& special : specialKeys) {
        if (special.code == keyCode && special.qtKey != Qt::Key_Backtab) {
            return special.character == 0 ? std::string() : encodeUTF8(special.character);
        }
    }
    auto name = keyCodeName(keyCode);
    if (!name) {
        return {};
    }
    if (name->size() == 1) {
        return charactersForQtKey(static_cast<unsigned char>(name->front()), shift);
    }
    if (name->front() == 'F' && name->size() <= 3) {
        return encodeUTF8(FC::f1 +
                          static_cast<char32_t>(std::stoi(std::string(name->substr(1))) - 1));
    }
    return {};
}

KeyInput keyInputFromQt(const QKeyEvent& event) {
    KeyInput input;
    input.modifierFlags = modifierFlagsFromQt(event.modifiers());
    // The flags say what is held after the event, as the desktop's do for a modifier key:
    // Qt leaves the key's own modifier out of its press.
    if (auto own = modifierFlagOfKey(event.key()); own != ModifierFlag::none) {
        input.modifierFlags = event.type() == QEvent::KeyRelease ? input.modifierFlags & ~own
                                                                 : input.modifierFlags | own;
    }
    input.isRepeat = event.isAutoRepeat();
    // Hardware codes are the X server's only on X11; offscreen and synthetic events have none.
    auto code =
        event.nativeScanCode() != 0 ? keyCodeForX11KeyCode(event.nativeScanCode()) : std::nullopt;
    input.keyCode = code.value_or(keyCodeForQtKey(event.key()).value_or(0));
    if (carriesFunctionFlag(input.keyCode)) {
        input.modifierFlags |= ModifierFlag::function;
    }
    // Qt's text is what the layout types, but with Ctrl held it is a control character.
    auto text = event.text();
    input.characters = text.toStdString();
    input.charactersIgnoringModifiers =
        isPrintableText(text)
            ? text.toStdString()
            : charactersForQtKey(event.key(), input.modifierFlags & ModifierFlag::shift);
    return input;
}

std::optional<TextEditingCommand> textEditingCommandForKey(const KeyInput& key) {
    using enum TextEditingCommand;
    const auto modifiers = key.modifierFlags & ModifierFlag::modifierKeysMask;
    switch (key.keyCode) {
    case K::returnKey:
    case K::keypadEnter:
        return modifiers & ModifierFlag::commandKeysMask ? std::nullopt
                                                         : std::optional(insertNewline);
    case K::escape:
        return modifiers == ModifierFlag::none ? std::optional(cancelOperation) : std::nullopt;
    case K::home:
        return modifiers == ModifierFlag::none ? std::optional(moveToBeginningOfLine)
                                               : std::nullopt;
    case K::end:
        return modifiers == ModifierFlag::none ? std::optional(moveToEndOfLine) : std::nullopt;
    // Command-arrows stay the editor's own (by word here): the panel's keys turn pages on them.
    case K::leftArrow:
        return modifiers == ModifierFlag::none ? std::optional(moveLeft) : std::nullopt;
    case K::rightArrow:
        return modifiers == ModifierFlag::none ? std::optional(moveRight) : std::nullopt;
    case K::upArrow:
        return modifiers == ModifierFlag::none ? std::optional(moveUp) : std::nullopt;
    case K::downArrow:
        return modifiers == ModifierFlag::none ? std::optional(moveDown) : std::nullopt;
    case K::p:
        return modifiers == ModifierFlag::control ? std::optional(moveUp) : std::nullopt;
    case K::n:
        return modifiers == ModifierFlag::control ? std::optional(moveDown) : std::nullopt;
    default:
        return std::nullopt;
    }
}

QKeySequence keySequenceForKeyEquivalent(std::string_view keyEquivalent, ModifierFlags mask) {
    auto scalars = decodeUTF8(keyEquivalent);
    if (scalars.size() != 1) {
        return {};
    }
    auto scalar = scalars.front();
    int key = 0;
    if (scalar > 0x20 && scalar < 0x7F) {
        auto character = static_cast<char>(scalar);
        if (std::isupper(static_cast<unsigned char>(character))) {
            mask |= ModifierFlag::shift;
        }
        key = std::toupper(static_cast<unsigned char>(character));
    } else if (scalar >= FC::f1 && scalar <= FC::f35) {
        key = Qt::Key_F1 + static_cast<int>(scalar - FC::f1);
    } else {
        for (const auto& special : specialKeys) {
            if (special.character == scalar) {
                key = special.qtKey;
                break;
            }
        }
    }
    if (key == 0) {
        return {};
    }
    return QKeySequence(QKeyCombination(qtModifiers(mask), static_cast<Qt::Key>(key)));
}

} // namespace tarvello::platform
