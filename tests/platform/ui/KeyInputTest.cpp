#include "platform/ui/KeyInput.h"

#include "platform/ui/OffscreenApplication.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

using namespace tarvello::platform;
namespace K = KeyCode;
namespace M = ModifierFlag;

namespace {

class KeyInputTest : public ::testing::Test {
protected:
    void SetUp() override { ensureApplication(); }
};

TEST_F(KeyInputTest, QtEventsBecomeKeyCodesFlagsAndCharacters) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        VirtualKeyCode code;
        ModifierFlags flags;
        std::string characters;
    };
    const Case cases[] = {
        {Qt::Key_H, Qt::NoModifier, "h", K::h, M::none, "h"},
        // Ctrl is Command; Qt's text is then a control character.
        {Qt::Key_H, Qt::ControlModifier, "\x08", K::h, M::command, "h"},
        {Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier, "\x08", K::h, M::command | M::shift,
         "H"},
        {Qt::Key_Q, Qt::MetaModifier, "", K::q, M::control, "q"},
        {Qt::Key_O, Qt::AltModifier, "o", K::o, M::option, "o"},
        {Qt::Key_Comma, Qt::ControlModifier, "", K::comma, M::command, ","},
        // The shifted symbol names the key it is typed on.
        {Qt::Key_Question, Qt::ShiftModifier, "?", K::slash, M::shift, "?"},
        {Qt::Key_Exclam, Qt::ShiftModifier, "!", K::digit1, M::shift, "!"},
        {Qt::Key_5, Qt::KeypadModifier, "5", K::digit5, M::numericPad, "5"},
        {Qt::Key_Space, Qt::NoModifier, " ", K::space, M::none, " "},
        {Qt::Key_Return, Qt::NoModifier, "\r", K::returnKey, M::none, "\r"},
        {Qt::Key_Escape, Qt::NoModifier, "\x1b", K::escape, M::none, "\x1b"},
        {Qt::Key_Backspace, Qt::NoModifier, "\x08", K::deleteKey, M::none, "\x7f"},
        // The function-key group carries the Function flag.
        {Qt::Key_F1, Qt::NoModifier, "", K::f1, M::function, "\uF704"},
        {Qt::Key_F5, Qt::ControlModifier, "", K::f5, M::command | M::function, "\uF708"},
        {Qt::Key_F20, Qt::NoModifier, "", K::f20, M::function, "\uF717"},
        {Qt::Key_Left, Qt::ControlModifier, "", K::leftArrow, M::command | M::function, "\uF702"},
        {Qt::Key_Up, Qt::NoModifier, "", K::upArrow, M::function, "\uF700"},
        {Qt::Key_Delete, Qt::NoModifier, "", K::forwardDelete, M::function, "\uF728"},
        {Qt::Key_PageDown, Qt::NoModifier, "", K::pageDown, M::function, "\uF72D"},
        {Qt::Key_Home, Qt::MetaModifier, "", K::home, M::control | M::function, "\uF729"},
        {Qt::Key_Control, Qt::ControlModifier, "", K::leftCommand, M::command, ""},
        {Qt::Key_Meta, Qt::MetaModifier, "", K::leftControl, M::control, ""},
        // A letter of another layout types itself; its place is unknown without a hardware code.
        {Qt::Key_Eacute, Qt::NoModifier, "é", 0, M::none, "é"},
    };
    for (const auto& c : cases) {
        QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, c.text);
        auto input = keyInputFromQt(event);
        EXPECT_EQ(input.keyCode, c.code) << c.key;
        EXPECT_EQ(input.modifierFlags, c.flags) << c.key;
        EXPECT_EQ(input.charactersIgnoringModifiers, c.characters) << c.key;
        EXPECT_FALSE(input.isRepeat);
    }
    // Releasing a modifier key leaves its flag out.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(keyInputFromQt(release).modifierFlags, M::shift);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_J, Qt::NoModifier, "j", true);
    EXPECT_TRUE(keyInputFromQt(repeat).isRepeat);
    // What the key types with its modifiers, beside what it types with Shift alone.
    QKeyEvent option(QEvent::KeyPress, Qt::Key_B, Qt::AltModifier, "\u222B");
    EXPECT_EQ(keyInputFromQt(option).characters, "\u222B");
    EXPECT_EQ(keyInputFromQt(option).charactersIgnoringModifiers, "\u222B");
    EXPECT_EQ(keyInputFromQt(repeat).characters, "j");
}

TEST_F(KeyInputTest, HardwareCodesNameThePlaceWhateverTheLayoutTypes) {
    // A German layout types "z" on the ANSI Y key (kernel code 21, X server code 29).
    QKeyEvent event(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier, 29, 0, 0, "z");
    auto input = keyInputFromQt(event);
    EXPECT_EQ(input.keyCode, K::y);
    EXPECT_EQ(input.charactersIgnoringModifiers, "z");

    struct Case {
        quint32 x11;
        std::optional<VirtualKeyCode> code;
    };
    const Case cases[] = {
        {9, K::escape},
        {38, K::a},
        {24, K::q},
        {59, K::comma},
        {36, K::returnKey},
        {37, K::leftCommand},
        {105, K::rightCommand},
        {133, K::leftControl},
        {64, K::leftOption},
        {67, K::f1},
        {96, K::f12},
        {191, K::f13},
        {198, K::f20},
        {113, K::leftArrow},
        {119, K::forwardDelete},
        {0, std::nullopt},
        {7, std::nullopt},
        {199, std::nullopt},
        {255, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(keyCodeForX11KeyCode(c.x11), c.code) << c.x11;
    }
}

TEST_F(KeyInputTest, ModifierFlagsAndQtModifiersRoundTrip) {
    for (ModifierFlags flags : {M::none, M::shift, M::control, M::option, M::command, M::numericPad,
                                M::modifierKeysMask}) {
        EXPECT_EQ(modifierFlagsFromQt(qtModifiers(flags)), flags) << flags;
    }
    EXPECT_EQ(qtModifiers(M::command), Qt::ControlModifier);
    EXPECT_EQ(qtModifiers(M::control), Qt::MetaModifier);
    EXPECT_EQ(qtModifiers(M::option), Qt::AltModifier);
}

TEST_F(KeyInputTest, CharactersOfKeyCodesAsAnANSIKeyboardTypesThem) {
    EXPECT_EQ(charactersForKeyCode(K::h), "h");
    EXPECT_EQ(charactersForKeyCode(K::h, true), "H");
    EXPECT_EQ(charactersForKeyCode(K::comma), ",");
    EXPECT_EQ(charactersForKeyCode(K::f5), "\uF708");
    EXPECT_EQ(charactersForKeyCode(K::f17), "\uF714");
    EXPECT_EQ(charactersForKeyCode(K::tab), "\t");
    EXPECT_EQ(charactersForKeyCode(K::downArrow), "\uF701");
    EXPECT_EQ(charactersForKeyCode(K::leftShift), "");
    EXPECT_EQ(charactersForKeyCode(K::keypadClear), "");
    EXPECT_EQ(charactersForKeyCode(200), "");
}

TEST_F(KeyInputTest, EditingKeysBecomeTheEditorsCommands) {
    using enum TextEditingCommand;
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        std::optional<TextEditingCommand> command;
    };
    const Case cases[] = {
        {Qt::Key_Return, Qt::NoModifier, insertNewline},
        {Qt::Key_Enter, Qt::KeypadModifier, insertNewline},
        {Qt::Key_Return, Qt::ShiftModifier, insertNewline},
        {Qt::Key_Return, Qt::ControlModifier, std::nullopt},
        {Qt::Key_Escape, Qt::NoModifier, cancelOperation},
        {Qt::Key_Left, Qt::NoModifier, moveLeft},
        {Qt::Key_Right, Qt::NoModifier, moveRight},
        {Qt::Key_Up, Qt::NoModifier, moveUp},
        {Qt::Key_Down, Qt::NoModifier, moveDown},
        {Qt::Key_Left, Qt::ShiftModifier, std::nullopt}, // extends the selection
        {Qt::Key_Left, Qt::AltModifier, std::nullopt},   // moves by word
        {Qt::Key_Left, Qt::ControlModifier, std::nullopt},
        {Qt::Key_Right, Qt::ControlModifier, std::nullopt},
        {Qt::Key_Home, Qt::NoModifier, moveToBeginningOfLine},
        {Qt::Key_End, Qt::NoModifier, moveToEndOfLine},
        {Qt::Key_P, Qt::MetaModifier, moveUp},
        {Qt::Key_N, Qt::MetaModifier, moveDown},
        {Qt::Key_A, Qt::NoModifier, std::nullopt},
    };
    for (const auto& c : cases) {
        QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
        EXPECT_EQ(textEditingCommandForKey(keyInputFromQt(event)), c.command)
            << c.key << " " << c.modifiers.toInt();
    }
}

TEST_F(KeyInputTest, KeyEquivalentsShowAsQtShortcuts) {
    struct Case {
        std::string keyEquivalent;
        ModifierFlags mask;
        QKeySequence expected;
    };
    const Case cases[] = {
        {"h", M::command, QKeySequence(Qt::CTRL | Qt::Key_H)},
        {"H", M::command, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H)},
        {",", M::command, QKeySequence(Qt::CTRL | Qt::Key_Comma)},
        {"s", M::control | M::option | M::shift,
         QKeySequence(Qt::META | Qt::ALT | Qt::SHIFT | Qt::Key_S)},
        {"\uF708", M::none, QKeySequence(Qt::Key_F5)},
        {"\uF726", M::command, QKeySequence(Qt::CTRL | Qt::Key_F35)},
        {"\uF702", M::command, QKeySequence(Qt::CTRL | Qt::Key_Left)},
        {"\r", M::command, QKeySequence(Qt::CTRL | Qt::Key_Return)},
        {"", M::command, QKeySequence()},
        {"ab", M::command, QKeySequence()},
        {"é", M::command, QKeySequence()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(keySequenceForKeyEquivalent(c.keyEquivalent, c.mask), c.expected)
            << c.keyEquivalent;
    }
}

} // namespace
