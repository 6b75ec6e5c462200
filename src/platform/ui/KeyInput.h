#pragma once

#include "platform/desktop/KeyCodes.h"
#include "platform/desktop/ModifierFlags.h"
#include "platform/desktop/TextEditingCommand.h"

#include <QKeySequence>
#include <Qt>

#include <optional>
#include <string>
#include <string_view>

class QKeyEvent;

namespace tarvello::platform {

// A key press as the program's rules read it: the physical key, the modifier flags and what
// the key types.
struct KeyInput {
    VirtualKeyCode keyCode = 0;
    ModifierFlags modifierFlags = ModifierFlag::none;
    // UTF-8 text the key types with Shift alone taken into account ("h", "H", ","); keys that
    // type nothing give the desktop's function-key characters (U+F704 for F1, U+F700 for Up).
    std::string charactersIgnoringModifiers;
    bool isRepeat = false;
    // UTF-8 text the key types with every modifier held; empty when it types nothing.
    std::string characters = {};
};

// The one translation of Qt's key events. The Ctrl key stands for Command, the Super key for
// Control and Alt for Option; arrows, Home, End, the page keys, forward delete, Help and the
// function keys carry the Function flag, as the desktop's own events do.
KeyInput keyInputFromQt(const QKeyEvent& event);
ModifierFlags modifierFlagsFromQt(Qt::KeyboardModifiers modifiers);
Qt::KeyboardModifiers qtModifiers(ModifierFlags flags);

// The key at the place of Qt's key on an ANSI keyboard; for events without a hardware code.
std::optional<VirtualKeyCode> keyCodeForQtKey(int key);
// The key of an X server key code (the kernel's input code + 8).
std::optional<VirtualKeyCode> keyCodeForX11KeyCode(quint32 keyCode);
// The text an ANSI keyboard types for `keyCode` as `charactersIgnoringModifiers` does; empty
// for modifier keys and keys it does not know.
std::string charactersForKeyCode(VirtualKeyCode keyCode, bool shift = false);

// The editing command a text field's editor sends for a key, by the desktop's standard key
// bindings, with Home and End going to the line's ends and Command-arrows left to the editor,
// as on this platform; none for keys that edit or select text.
std::optional<TextEditingCommand> textEditingCommandForKey(const KeyInput& key);

// The shortcut Qt shows for a menu key equivalent and modifier mask; empty when Qt has no key
// for it.
QKeySequence keySequenceForKeyEquivalent(std::string_view keyEquivalent, ModifierFlags mask);

} // namespace tarvello::platform
