#pragma once

namespace tarvello::platform {

// The commands a text field's editor offers its delegate before performing them itself; a
// delegate that handles one keeps the editor from doing it.
enum class TextEditingCommand {
    insertNewline,
    cancelOperation,
    moveLeft,
    moveRight,
    moveUp,
    moveDown,
    moveToBeginningOfLine,
    moveToEndOfLine,
};

} // namespace tarvello::platform
